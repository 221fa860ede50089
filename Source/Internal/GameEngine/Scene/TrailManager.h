#pragma once
// Owns every trail of a play state: hands trails out by pool key (kind + 100 x chain pool
// index), takes released ones back for reuse, steps them on logic steps and rebuilds their
// chains on render steps. Logic thread only.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <vector>

class ModelObject;
class Trail;

class TrailManager
{
public:
    static constexpr size_t reservedTrails = 300;

    TrailManager();
    virtual ~TrailManager();
    TrailManager(const TrailManager&) = delete;
    TrailManager& operator=(const TrailManager&) = delete;

    // A trail following owner: a released one of the same key when there is one, else a new one.
    Trail* acquireTrail(ModelObject* owner, int kind, unsigned pointCount, float length, float width,
                        const Ogre::ColourValue& colour, const Ogre::Vector3& offset, int turbulence);
    // Every logic step.
    virtual void step();
    // Every pass; acts on render steps only.
    virtual void refresh();
    // The render steps refresh has acted on so far. Scene nodes, and so the owners' positions,
    // change only on render steps: a trail compares it between its steps to tell an owner at
    // rest from one that had no chance to move.
    unsigned getRenderStepCount() const { return renderSteps; }
    // Deletes every trail of both lists exactly once (a restart of the play state).
    virtual void clear();

    // Moves a trail's entry from the active to the free list (Trail::release).
    void releaseTrail(Trail* trail);

    struct Entry
    {
        Trail* trail;
        int key;
    };
    const std::vector<Entry>& getActive() const { return active; }
    const std::vector<Entry>& getFree() const { return freeList; }

private:
    std::vector<Entry> active;
    std::vector<Entry> freeList;
    unsigned renderSteps = 0;
};
