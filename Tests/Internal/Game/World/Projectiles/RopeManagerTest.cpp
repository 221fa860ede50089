// The rope manager on the shared window's physics world: a delayed release on the first logic
// step past its delay, tasks of the caller kept and stepped in order, and a clear that leaves
// neither ropes nor tasks.

#include "Internal/Game/World/ElementTestSupport.h"

#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

namespace
{
// A caller's task that finishes after a number of steps.
class CountingTask : public RopeTask
{
public:
    CountingTask(SoftObjectRope* rope, int steps) : rope(rope), steps(steps) {}
    void update() override
    {
        ++updates;
        if (--steps <= 0)
            finish();
    }
    SoftObjectRope* getRope() const override { return rope; }
    void finish() override { rope = nullptr; }

    SoftObjectRope* rope;
    int steps;
    int updates = 0;
};

class RopeManagerTest : public WorldTest
{
protected:
    SoftObjectRope* rope()
    {
        return ropes.createRope(Ogre::Vector3::ZERO, Ogre::Vector3(0.0f, 0.0f, 20.0f), nullptr, nullptr, 1.0f,
                                Ogre::ColourValue::Red);
    }
    void step()
    {
        advance(10);
        ropes.update();
        ropes.updateFrame();
    }

    SoftBodyPhysics softBodies;
    RopeManager ropes;
};

TEST_F(RopeManagerTest, DelayedReleaseOnTheFirstStepPastItsDelay)
{
    SoftObjectRope* first = rope();
    ropes.releaseRope(first, 1.5f);
    ASSERT_EQ(ropes.getTasks().size(), 1u);
    for (int n = 0; n < 150; ++n)
        step();
    EXPECT_TRUE(ropes.holdsRope(first)); // exactly 1500 ms: not yet past
    step();
    EXPECT_FALSE(ropes.holdsRope(first));
    EXPECT_TRUE(ropes.getTasks().empty());
    // A rope released at once goes now; one the manager does not hold is left alone.
    SoftObjectRope* second = rope();
    ropes.releaseRope(second, 0.0f);
    EXPECT_EQ(ropes.getRopeCount(), 0u);
    ropes.releaseRope(second, 0.0f);
}

TEST_F(RopeManagerTest, CallerTasksRunInOrderAndLeaveWhenDone)
{
    SoftObjectRope* held = rope();
    CountingTask shortTask(held, 1);
    CountingTask longTask(held, 3);
    ropes.addTask(&shortTask);
    ropes.addTask(&longTask);
    step();
    // The short task finished; the long one, moved into its place, was still stepped.
    EXPECT_EQ(shortTask.updates, 1);
    EXPECT_EQ(longTask.updates, 1);
    ASSERT_EQ(ropes.getTasks().size(), 1u);
    step();
    step();
    EXPECT_TRUE(ropes.getTasks().empty());
    EXPECT_TRUE(ropes.holdsRope(held)); // a caller's task does not release
}

TEST_F(RopeManagerTest, ClearWithAPendingReleaseLeavesNothing)
{
    SoftObjectRope* first = rope();
    rope();
    ropes.releaseRope(first, 1.5f);
    ropes.clear();
    EXPECT_EQ(ropes.getRopeCount(), 0u);
    EXPECT_TRUE(ropes.getTasks().empty());
    EXPECT_FALSE(ropes.holdsRope(first));
    for (int n = 0; n < 200; ++n)
        step();
    EXPECT_EQ(ropes.getRopeCount(), 0u);
}
}
