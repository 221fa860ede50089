/*
 * Free helpers for an object that pulls units in, swallows what touches it and tints the view of
 * those who come near. A pull is borrowed from the affector manager with requestPull and given
 * back with releasePull. The distances taken by watchUnits feed anyWithin, while the veil
 * functions reach the camera rigs of the current scene. Nothing is kept here between calls: the
 * affector, the watched units and the time of the last beat stay with the caller.
 */
#include "Game/World/Landmarks/GravityWell.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <vector>

namespace
{
const std::vector<CameraRig*>* sceneRigs()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    return scene ? &scene->cameraRigs : nullptr;
}

// The veil of the rig of the watched unit at index: the first rig for the player, the second for
// the second player when the scene has one.
ModelObject* watchedVeil(size_t index)
{
    const std::vector<CameraRig*>* rigs = sceneRigs();
    if (!rigs || rigs->empty())
        return nullptr;
    // The index is capped at the last rig, so with a single rig index 1 becomes 0 and both units
    // share one veil. The result can still be null when the rig has no veil.
    return (*rigs)[std::min(index, rigs->size() - 1)]->veil;
}
}

namespace GravityWell
{
// Null when there is no manager or it yields no affector; the holder is attached only on success.
// The request points at locals of this call, so it must not outlive it.
Affector* requestPull(Element* owner, AffectorHolder* holder, float startScale, float power,
                      const Ogre::ColourValue& colour)
{
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    if (!affectors)
        return nullptr;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    owner->getPosition(position);
    owner->getOrientation(orientation);
    AffectorRequest request;
    request.requester = owner;
    request.exclusionMode = 1;
    request.type = pullAffectorType;
    request.position = &position;
    request.orientation = &orientation;
    request.startScale = startScale;
    request.power = power;
    request.colour = &colour;
    request.createWhenNoneFree = true;
    Affector* affector = affectors->createAffector(request);
    if (affector)
        affector->setHolder(holder);
    return affector;
}

void releasePull(Affector* affector)
{
    if (!affector)
        return;
    // The holder is detached before the dead check, so even a dead affector stops referring to it.
    affector->setHolder(nullptr);
    if (affector->isDead())
        return;
    affector->stopFollowing();
    affector->vanish(0.0f);
}

// Returns false only for an element without contact response; a null or unswallowable one still
// counts as a contact.
bool swallowOnContact(Element* other, btCollisionShape* otherPart, bool swallowHumans)
{
    if (!other)
        return true;
    if (!other->hasContactResponse())
        return false;
    if (!other->isSwallowable() && !(swallowHumans && other->asUnitHuman()))
        return true;
    // Only a touch on the living main hull destroys; touching another part leaves the element
    // whole.
    if (other->getMainHull() && other->findOwnHull(otherPart) == other->getMainHull() && other->isMainHullAlive())
    {
        other->setColour(Ogre::ColourValue::White, true);
        other->destroyAfter(0.0f);
    }
    return true;
}

std::array<WatchedUnit, 2> watchUnits(const Ogre::Vector3& centre)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    std::array<WatchedUnit, 2> watched;
    watched[0].unit = session ? session->playerUnit : nullptr;
    watched[1].unit = session ? session->secondPlayerUnit : nullptr;
    for (WatchedUnit& entry : watched)
        if (entry.unit)
        {
            Ogre::Vector3 position;
            entry.unit->getPosition(position);
            entry.squaredDistance = position.squaredDistance(centre);
        }
    return watched;
}

// The reach must be squared too: 300 units are passed as 90000. Empty slots never match.
bool anyWithin(const std::array<WatchedUnit, 2>& watched, float squaredReach)
{
    return std::any_of(watched.begin(), watched.end(), [squaredReach](const WatchedUnit& entry) {
        return entry.unit && entry.squaredDistance < squaredReach;
    });
}

void colourWatchedVeil(size_t index, const Ogre::ColourValue& main, const Ogre::ColourValue& second,
                       const float* alpha)
{
    ModelObject* veil = watchedVeil(index);
    if (!veil)
        return;
    veil->setColours(main, second, nullptr, false);
    if (alpha)
        veil->setAlpha(*alpha);
}

void clearWatchedVeil(size_t index)
{
    if (ModelObject* veil = watchedVeil(index))
        veil->setAlpha(0.0f);
}

// Returns 0 at or inside the smaller bound, 1 at the larger, and also 0 when no camera is nearer
// than the start. Rigs farther than one already met keep their veil unchanged.
float veilNearestCameras(const Ogre::Vector3& centre, float startSquared, float innerSquared, float outerSquared,
                         float (*veilAlpha)(float))
{
    float nearest = startSquared;
    float t = 0.0f;
    const std::vector<CameraRig*>* rigs = sceneRigs();
    if (!rigs)
        return t;
    const float low = std::min(innerSquared, outerSquared);
    const float high = std::max(innerSquared, outerSquared);
    for (CameraRig* rig : *rigs)
    {
        if (!rig->mount)
            continue;
        const float d2 = rig->mount->getCameraPosition().squaredDistance(centre);
        if (d2 >= nearest)
            continue;
        nearest = std::clamp(d2, low, high);
        // With bounds 100 and 400, a squared distance of 250 gives 0.5. Equal bounds give 0
        // instead of dividing by zero.
        t = high > low ? std::clamp((nearest - low) / (high - low), 0.0f, 1.0f) : 0.0f;
        if (rig->veil)
            rig->veil->setAlpha(veilAlpha(t));
    }
    return t;
}

bool beat(uint32_t& lastMs, float t)
{
    const uint32_t now = GameClock::currentGameMs();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps. The interval is in
    // seconds, so 0.5 needs more than 500 ms.
    if (static_cast<float>(now - lastMs) <= warningInterval(t) * 1000.0f)
        return false;
    lastMs = now;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(warningSound, Ogre::Vector3::ZERO, 1.0f);
    return true;
}
} // namespace GravityWell
