#pragma once
// Owns the soft-body ropes that the hook weapon throws between its projectile and what it struck,
// and a list of rope tasks: small timed objects that animate a rope or release it after a delay.
// Ropes never return to the free list: they live until released, cleared or the play resumes.

#include <cstddef>

#include "Game/World/Elements/ObjectPool.h"
#include "Game/World/Elements/PoolManager.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class SoftObjectRope;
class btRigidBody;

// A timed job on a rope. Tasks appended by the hook weapon stay the weapon's own; the manager
// deletes only the tasks it made itself.
class RopeTask
{
public:
    virtual ~RopeTask() = default;
    // Once per logic step.
    virtual void update() = 0;
    // Once per pass.
    virtual void updateFrame() {}
    // The rope worked on; null once the task has finished.
    virtual SoftObjectRope* getRope() const = 0;
    // Forgets the rope: the task is finished.
    virtual void finish() = 0;
};

class RopeManager : public PoolManager
{
public:
    static constexpr int32_t capacity = 50;
    static constexpr int ropeType = 2;
    static constexpr int ropeElements = 32;

    RopeManager();
    ~RopeManager() override;
    RopeManager(const RopeManager&) = delete;
    RopeManager& operator=(const RopeManager&) = delete;

    // A new rope between the end points, anchored to the bodies (either may be null).
    SoftObjectRope* createRope(const Ogre::Vector3& endFirst, const Ogre::Vector3& endSecond, btRigidBody* bodyFirst,
                               btRigidBody* bodySecond, float mass, const Ogre::ColourValue& colour);
    // With a delay above 0 a task releases the rope once that much game time has passed; with 0
    // the rope is deleted now. A rope the manager does not hold is left alone.
    void releaseRope(SoftObjectRope* rope, float delaySeconds);
    // Appends a task of the caller's (not owned).
    void addTask(RopeTask* task);
    // Takes a caller's task off the list (a holder about to delete a task still listed).
    void removeTask(RopeTask* task);
    // Whether the rope is still one of the manager's: clear and resume delete every rope, so a
    // holder checks before it uses one it kept.
    bool holdsRope(const SoftObjectRope* rope) const;

    // Every task in list order; a task whose rope is gone afterwards leaves the list.
    void update() override;
    // Every task's frame update and every rope's chain.
    void updateFrame() override;
    // Drops every task and deletes every rope; the resume step does the same.
    void clear() override;
    void shiftOrigin(const Ogre::Vector3& offset);

    const std::vector<RopeTask*>& getTasks() const { return tasks; }
    size_t getRopeCount() const { return pool.getActive().size(); }

private:
    class DelayedRelease;

    // Removes the task at index (the last takes its place), deleting it when it is ours.
    void dropTask(size_t index);

    ObjectPool<SoftObjectRope> pool;
    std::vector<RopeTask*> tasks;
    std::vector<RopeTask*> ownTasks;
};
