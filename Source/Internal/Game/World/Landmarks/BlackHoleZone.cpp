/*
 * Checks the watched units against the zone's radius on each update, tells a unit when it crosses
 * and counts those inside. While at least one is inside, the nearest camera sets the darkening and
 * the heartbeat. The unit itself remembers that it is inside, so its enter and leave calls must
 * stay paired with the count.
 */
#include "Game/World/Landmarks/BlackHoleZone.h"

#include "Game/Units/Core/Unit.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <algorithm>
#include <cmath>

BlackHoleZone::BlackHoleZone(Element* owner, float radius)
    : owner(owner), radius(radius), lastBeatMs(GameClock::currentGameMs())
{
}

BlackHoleZone::~BlackHoleZone() = default;

void BlackHoleZone::restart()
{
    insideCount = 0;
    lastBeatMs = GameClock::currentGameMs();
}

float BlackHoleZone::veilAlpha(float n)
{
    // n = 0 gives 0.6, n = 0.25 gives 0.35, and from n = 0.6 outward there is no veil.
    return std::max(0.0f, 0.6f - n);
}

void BlackHoleZone::update()
{
    if (!owner)
        return;
    Ogre::Vector3 centre;
    owner->getPosition(centre);
    const std::array<GravityWell::WatchedUnit, 2> watched = GravityWell::watchUnits(centre);
    const float s = owner->getLargestScale();
    const float outer = s + 5000.0f;
    if (!GravityWell::anyWithin(watched, outer * outer))
        return;

    for (size_t index = 0; index < watched.size(); ++index)
    {
        Unit* unit = watched[index].unit;
        if (!unit)
            continue;
        const float d = std::sqrt(watched[index].squaredDistance);
        const bool alive = unit->isMainHullAlive();
        if (unit->isInsideBlackHole(owner))
        {
            // Death ends the stay as distance does. At exactly the radius neither branch fires, so
            // the unit keeps its state.
            if (!alive || d > radius)
            {
                unit->leaveBlackHole();
                GravityWell::clearWatchedVeil(index);
                --insideCount;
            }
        }
        else if (alive && d < radius)
        {
            unit->enterBlackHole(owner);
            GravityWell::colourWatchedVeil(index, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f),
                                               Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
            ++insideCount;
        }
    }
    // With nobody inside, the cameras are left alone and nearness keeps its last value.
    if (insideCount < 1)
        return;

    // The nearest camera sets the darkening and the heartbeat.
    nearness = GravityWell::veilNearestCameras(centre, outer * outer, s * s, radius * radius, &veilAlpha);
    GravityWell::beat(lastBeatMs, nearness);
}
