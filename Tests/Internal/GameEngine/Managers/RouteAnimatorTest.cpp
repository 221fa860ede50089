// The route animator under Xvfb: a route flown over real time with its interpolated pose and its
// end, a route of one pose, and markers that hang on the camera only while a route runs, so that
// a second route (or a reset) never meets a marker that still has a parent.

#include "GameEngine/Managers/RouteAnimator.h"

#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <memory>

namespace
{
class RouteAnimatorTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        savedRealMs = clock->realMs;
        savedRenderStep = clock->renderStep;
        clock->renderStep = true;
        clock->renderIdle = true;
        animator = std::make_unique<RouteAnimator>();
    }
    void TearDown() override
    {
        animator.reset();
        clock->realMs = savedRealMs;
        clock->renderStep = savedRenderStep;
        ModelObjectFixture::TearDown();
    }
    // One render step the way the graphics manager drives the animator.
    void step(uint32_t milliseconds)
    {
        clock->realMs += milliseconds;
        switch (animator->state)
        {
        case RouteAnimator::ready:
            if (!animator->routes.empty())
                animator->startRoute(animator->routes.front());
            break;
        case RouteAnimator::running:
            animator->update(animator->routes.empty() ? nullptr : animator->routes.front());
            break;
        case RouteAnimator::finishing:
            if (!animator->routes.empty())
            {
                delete animator->routes.front();
                animator->routes.pop_front();
            }
            animator->stop();
            break;
        }
    }
    CameraHandler* handler() const { return rig->getCurrentHandler(); }
    ModelObject* upperAnchor() const { return rig->mount->anchors[1]; }
    ModelObject* panelAnchor() const { return rig->mount->anchors[2]; }
    int timesHung(const ModelObject* anchor, const ModelObject* marker) const
    {
        int count = 0;
        for (const ModelObject* child : anchor->getChildren())
            count += child == marker ? 1 : 0;
        return count;
    }

    std::unique_ptr<RouteAnimator> animator;
    uint32_t savedRealMs = 0;
    bool savedRenderStep = true;
};
}

TEST_F(RouteAnimatorTest, FliesThroughItsPointsOverRealTimeAndEndsAtFullProgress)
{
    const Ogre::Quaternion half(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    animator->queueRoute(rig, {Ogre::Vector3(0, 0, 0), Ogre::Vector3(10, 0, 0), Ogre::Vector3(10, 20, 0)},
                         {Ogre::Quaternion::IDENTITY, half}, 2.0f);
    // Game time frozen: the flight runs on the real clock all the same.
    clock->timeScale = 0.0f;
    step(0);
    ASSERT_EQ(animator->state, RouteAnimator::running);
    EXPECT_EQ(animator->getSpiral()->getParent(), upperAnchor());
    EXPECT_EQ(animator->getGear()->getParent(), panelAnchor());

    step(500); // t = 0.25: halfway along the first leg, a quarter of the turn
    EXPECT_TRUE(handler()->position.positionEquals(Ogre::Vector3(5, 0, 0), 1e-3f));
    EXPECT_TRUE(handler()->orientation.equals(Ogre::Quaternion::Slerp(0.25f, Ogre::Quaternion::IDENTITY, half),
                                              Ogre::Radian(1e-3f)));
    EXPECT_FLOAT_EQ(animator->getProgress(), 0.25f);
    // The markers ran on the previous step's progress (0): the gear at (0, 0, 20), unseen.
    EXPECT_TRUE(animator->getGear()->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 20), 1e-4f));
    EXPECT_FLOAT_EQ(animator->getGear()->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(animator->getSpiral()->getAlpha(), 0.07f);

    step(1000); // t = 0.75: halfway along the second leg
    EXPECT_TRUE(handler()->position.positionEquals(Ogre::Vector3(10, 10, 0), 1e-3f));

    const Ogre::Vector3 before = handler()->position;
    step(600); // past the end: the camera is not moved, the markers go
    EXPECT_EQ(animator->state, RouteAnimator::finishing);
    EXPECT_TRUE(handler()->position.positionEquals(before, 1e-4f));
    EXPECT_EQ(animator->getSpiral()->getParent(), nullptr);
    EXPECT_EQ(animator->getGear()->getParent(), nullptr);
    EXPECT_EQ(animator->getSpiral()->getAlpha(), 0.0f);
    step(16);
    EXPECT_EQ(animator->state, RouteAnimator::ready);
    EXPECT_TRUE(animator->routes.empty());
    clock->timeScale = 1.0f;
}

TEST_F(RouteAnimatorTest, ARouteOfOnePoseHoldsTheCameraThere)
{
    const Ogre::Quaternion turn(Ogre::Radian(1.0f), Ogre::Vector3::UNIT_X);
    animator->queueRoute(rig, {Ogre::Vector3(3, 4, 5)}, {turn}, 1.0f);
    step(0);
    for (int pass = 0; pass < 3; ++pass)
    {
        step(200);
        EXPECT_TRUE(handler()->position.positionEquals(Ogre::Vector3(3, 4, 5), 1e-4f));
        EXPECT_TRUE(handler()->orientation.equals(turn, Ogre::Radian(1e-4f)));
    }
    // A route without a point is refused.
    animator->queueRoute(rig, {}, {turn}, 1.0f);
    EXPECT_EQ(animator->routes.size(), 1u);
}

TEST_F(RouteAnimatorTest, FinishStopAndResetTakeTheMarkersOffSoTheNextRouteHangsThemOnce)
{
    // Finished while running: the next step ends the route without moving on to its end.
    animator->queueRoute(rig, {Ogre::Vector3(0, 0, 0), Ogre::Vector3(100, 0, 0)}, {Ogre::Quaternion::IDENTITY}, 1.0f);
    animator->queueRoute(rig, {Ogre::Vector3(0, 0, 0), Ogre::Vector3(0, 100, 0)}, {Ogre::Quaternion::IDENTITY}, 1.0f);
    step(0);
    step(100);
    animator->finish();
    EXPECT_EQ(animator->routes.size(), 1u); // the queued one dropped
    step(16);
    EXPECT_EQ(animator->state, RouteAnimator::ready);
    EXPECT_EQ(animator->getSpiral()->getParent(), nullptr);
    EXPECT_EQ(animator->getGear()->getParent(), nullptr);

    // A second and a third route started: each hangs the markers exactly once.
    for (int route = 0; route < 2; ++route)
    {
        animator->queueRoute(rig, {Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X}, {Ogre::Quaternion::IDENTITY}, 1.0f);
        step(0);
        step(100);
        EXPECT_EQ(timesHung(upperAnchor(), animator->getSpiral()), 1);
        EXPECT_EQ(timesHung(panelAnchor(), animator->getGear()), 1);
        if (route == 0)
            animator->stop();
        else
            animator->reset();
        EXPECT_EQ(timesHung(upperAnchor(), animator->getSpiral()), 0);
        EXPECT_EQ(animator->getGear()->getParent(), nullptr);
    }
    EXPECT_TRUE(animator->routes.empty());

    // Idle, finish drops every queued route.
    animator->queueRoute(rig, {Ogre::Vector3::ZERO}, {Ogre::Quaternion::IDENTITY}, 1.0f);
    animator->finish();
    EXPECT_TRUE(animator->routes.empty());
}

TEST_F(RouteAnimatorTest, MarkersOnARigThatGoesAwayAreLeftWithoutAParent)
{
    CameraRig* second = scene->addCameraRig("RouteAnimatorSecond", 1);
    ASSERT_NE(second, nullptr);
    animator->queueRoute(second, {Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X}, {Ogre::Quaternion::IDENTITY}, 1.0f);
    step(0);
    step(100);
    // The scene's reset deletes the rigs before the animator is reset.
    scene->clear();
    rig = nullptr;
    EXPECT_EQ(animator->getSpiral()->getParent(), nullptr);
    animator->reset();
    EXPECT_EQ(animator->state, RouteAnimator::ready);
}
