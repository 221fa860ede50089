/*
 * Keeps each trail in one of two lists, active or free, and moves entries between them instead of
 * deleting trails. A request first looks for a free trail with the same key and creates one only
 * if there is none. Removal fills the gap with the last entry, so the lists have no lasting order.
 * The render steps counted in refresh are what trails compare in their own step.
 */
#include "GameEngine/Scene/TrailManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/Trail.h"

TrailManager::TrailManager()
{
    active.reserve(reservedTrails);
    freeList.reserve(reservedTrails);
}

TrailManager::~TrailManager()
{
    clear();
}

Trail* TrailManager::acquireTrail(ModelObject* owner, int kind, unsigned pointCount, float length, float width,
                                  const Ogre::ColourValue& colour, const Ogre::Vector3& offset, int turbulence)
{
    const int chainPoolIndex = Trail::chainPoolIndexFor(pointCount, turbulence != 0);
    // Must agree with Trail::getPoolKey, which releaseTrail compares. Kind 3 with 30 points and
    // turbulence has chain pool index 3 and key 303.
    const int key = kind + 100 * chainPoolIndex;
    for (size_t i = 0; i < freeList.size(); ++i)
        if (freeList[i].key == key)
        {
            // As every pool does: the last free entry takes the reused one's place.
            Entry entry = freeList[i];
            freeList[i] = freeList.back();
            freeList.pop_back();
            active.push_back(entry);
            entry.trail->reinitialise(owner, pointCount, length, width, colour, offset);
            return entry.trail;
        }

    Trail* trail = nullptr;
    if (kind == 1)
        trail = new SimpleTrail(owner, chainPoolIndex, pointCount, length, width, colour, offset);
    else
        trail = new MovingTrail(owner, kind, chainPoolIndex, pointCount, length, width, colour, offset);
    active.push_back({trail, key});
    return trail;
}

// Also collects trails that have lost their owner while still listed as active.
void TrailManager::step()
{
    for (size_t i = 0; i < active.size();)
    {
        if (active[i].trail->isFree())
        {
            freeList.push_back(active[i]);
            active[i] = active.back();
            active.pop_back();
            // The index stays, because the former last entry now sits in this slot and has not
            // been stepped yet.
            continue;
        }
        active[i].trail->step();
        ++i;
    }
}

void TrailManager::refresh()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    // Trails test this count only for being different, so wrapping round to zero does no harm.
    ++renderSteps;
    for (const Entry& entry : active)
        if (!entry.trail->isFree())
            entry.trail->frameUpdate();
}

void TrailManager::clear()
{
    // The lists are taken out before any trail is deleted, so nothing a trail does while it is
    // destroyed can reach them.
    std::vector<Entry> activeTrails;
    std::vector<Entry> freeTrails;
    activeTrails.swap(active);
    freeTrails.swap(freeList);
    // The swap took the reserved storage away with the old lists.
    active.reserve(reservedTrails);
    freeList.reserve(reservedTrails);
    for (const Entry& entry : activeTrails)
        delete entry.trail;
    for (const Entry& entry : freeTrails)
        delete entry.trail;
}

// Called by Trail::release while the owner is still set. A trail that is not in the active list is
// ignored.
void TrailManager::releaseTrail(Trail* trail)
{
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i].trail == trail && active[i].key == trail->getPoolKey())
        {
            freeList.push_back(active[i]);
            active[i] = active.back();
            active.pop_back();
            return;
        }
}
