/*
 * Creates ropes, releases them at once or after a delay, and runs the tasks that work on them. A
 * delayed release is itself a task, which calls back into releaseRope when its time comes. A task
 * signals its end by returning a null rope, and update then takes it off the list. Tasks made here
 * are also kept in a second list, which decides what gets deleted.
 */
#include "Game/World/Projectiles/RopeManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/SoftObjectRope.h"

#include <algorithm>

// Releases its rope once game time has passed the due time.
class RopeManager::DelayedRelease : public RopeTask
{
public:
    DelayedRelease(RopeManager& manager, SoftObjectRope* rope, uint32_t due) : manager(manager), rope(rope), due(due) {}
    void update() override
    {
        if (!rope || GameClock::currentGameMs() <= due)
            return;
        SoftObjectRope* released = rope;
        // From here the task reports no rope, so the manager's update drops and deletes it after
        // this call returns.
        finish();
        manager.releaseRope(released, 0.0f);
    }
    SoftObjectRope* getRope() const override { return rope; }
    void finish() override { rope = nullptr; }

private:
    RopeManager& manager;
    SoftObjectRope* rope;
    uint32_t due;
};

RopeManager::RopeManager() : pool(capacity) {}

RopeManager::~RopeManager()
{
    clear();
}

SoftObjectRope* RopeManager::createRope(const Ogre::Vector3& endFirst, const Ogre::Vector3& endSecond,
                                        btRigidBody* bodyFirst, btRigidBody* bodySecond, float mass,
                                        const Ogre::ColourValue& colour)
{
    // Ropes never reach the free list, so this builds a new one in practice.
    SoftObjectRope* rope = pool.acquire(0);
    if (!rope)
    {
        rope = new SoftObjectRope(endFirst, endSecond, bodyFirst, bodySecond, ropeType, ropeElements, mass);
        pool.add(rope, 0);
    }
    rope->setColour(colour);
    return rope;
}

bool RopeManager::holdsRope(const SoftObjectRope* rope) const
{
    const auto& active = pool.getActive();
    // Compares addresses only and never follows the pointer, so a holder may ask about a rope that
    // has already been deleted.
    return rope && std::any_of(active.begin(), active.end(),
                               [rope](const ObjectPool<SoftObjectRope>::Entry& entry) { return entry.object == rope; });
}

void RopeManager::releaseRope(SoftObjectRope* rope, float delaySeconds)
{
    if (!holdsRope(rope))
        return;
    if (delaySeconds > 0.0f)
    {
        // At game time 12000 a delay of 0.5 s gives 12500, and the rope goes on the first update
        // with a later time than that.
        const uint32_t releaseMs = GameClock::currentGameMs() + static_cast<uint32_t>(delaySeconds * 1000.0f);
        auto* task = new DelayedRelease(*this, rope, releaseMs);
        // Listed twice: here for deletion, in tasks to be run.
        ownTasks.push_back(task);
        tasks.push_back(task);
        return;
    }
    // Tasks still working on the rope are finished first, so none touches it once deleted.
    for (RopeTask* task : tasks)
        if (task->getRope() == rope)
            task->finish();
    // The task list keeps its length during an immediate release, so a task may call this from its
    // own update; finished tasks leave later.
    pool.destroy(rope, 0);
}

void RopeManager::addTask(RopeTask* task)
{
    if (task)
        tasks.push_back(task);
}

void RopeManager::removeTask(RopeTask* task)
{
    // The task itself is not deleted; that remains the caller's job.
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
}

void RopeManager::dropTask(size_t index)
{
    RopeTask* task = tasks[index];
    // Filling the gap with the last task avoids shifting the rest, at the price of list order.
    tasks[index] = tasks.back();
    tasks.pop_back();
    const auto own = std::find(ownTasks.begin(), ownTasks.end(), task);
    if (own != ownTasks.end())
    {
        ownTasks.erase(own);
        delete task;
    }
}

void RopeManager::update()
{
    // An index survives the list growing, which iterators would not if a task's update adds
    // another task.
    size_t index = 0;
    while (index < tasks.size())
    {
        tasks[index]->update();
        if (!tasks[index]->getRope())
            dropTask(index); // the last task, moved here, is updated in this same step
        else
            ++index;
    }
}

void RopeManager::updateFrame()
{
    // Tasks run before the chains, so a chain is updated after whatever its task changed in this
    // pass.
    for (RopeTask* task : tasks)
        task->updateFrame();
    pool.forEachActive([](SoftObjectRope* rope) { rope->updateChain(); });
}

void RopeManager::clear()
{
    // Callers' tasks are only forgotten, without finish, so they may still name a deleted rope;
    // holders must ask holdsRope first.
    tasks.clear();
    for (RopeTask* task : ownTasks)
        delete task;
    ownTasks.clear();
    pool.clear();
}

void RopeManager::shiftOrigin(const Ogre::Vector3& offset)
{
    for (const auto& entry : pool.getActive())
        entry.object->translate(offset);
}
