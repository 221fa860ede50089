// The unit manager's camera feed and the soul's look: the track and look points the framing
// handlers of the scene's rig get from the active units, and the soul's render layer and the
// colour of its mark.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreEntity.h>

namespace
{
class UnitCameraFeedTest : public UnitWorldTest
{
protected:
    UnitAI* place(const Ogre::Vector3& position, Player* owner)
    {
        UnitAI* unit = makeAI(17, "Drone.xml", position, owner).release();
        units->getPools()[static_cast<size_t>(owner->getIndex())].add(unit, 17);
        return unit;
    }
    AdvancedCameraHandler* handler(int index) const
    {
        return dynamic_cast<AdvancedCameraHandler*>(rig->getHandler(index));
    }
    Ogre::Vector3 point(int index, size_t slot) const { return handler(index)->getTargetPosition(slot); }
    static void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, const char* what)
    {
        EXPECT_TRUE(actual.positionEquals(expected, 1e-3f)) << what << ": " << actual << " against " << expected;
    }
};

TEST_F(UnitCameraFeedTest, TrackAndLookPointsFromThePools)
{
    const Ogre::Vector3 a(10, 0, 0), b(30, 0, 0), c(0, 0, 40);
    place(a, human);
    place(b, human);
    place(c, adversary);
    const Ogre::Vector3 mean = (a + b + c) / 3.0f;

    // Two frames: the lists are refilled, not appended to.
    for (int frame = 0; frame < 2; ++frame)
        units->updateCameraTracks(false);
    AdvancedCameraHandler* duo = handler(CameraRig::duo);
    ASSERT_EQ(duo->trackLists[0].size(), 2u);
    expectNear(duo->trackLists[0][0].position, a, "duo track of pool 0");
    expectNear(duo->trackLists[0][1].position, c, "duo track of pool 1");
    expectNear(point(CameraRig::duo, 0), (a + c) / 2.0f, "duo frame point");
    expectNear(point(CameraRig::duo, 1), 1000.0f * Ogre::Vector3::UNIT_Y.crossProduct(a - c), "duo look point");
    expectNear(point(CameraRig::spectator, 1), c, "spectator look point");
    expectNear(point(CameraRig::fixed, 1), mean, "fixed look point");
    // Without look-ahead the rolling handler looks at the mean instead of listing it.
    EXPECT_TRUE(handler(CameraRig::rolling)->trackLists[1].empty());
    expectNear(point(CameraRig::rolling, 1), mean, "rolling look point");

    // Only frames with a render step feed the rig.
    units->recycleUnits();
    clock->renderStep = false;
    units->updateCameraTracks(false);
    EXPECT_EQ(duo->trackLists[0].size(), 2u);
    clock->renderStep = true;
    units->updateCameraTracks(false);
    EXPECT_TRUE(duo->trackLists[0].empty());
    expectNear(point(CameraRig::fixed, 1), mean, "no units: the look point stays");
}

TEST_F(UnitCameraFeedTest, LookAheadAndTheHeldObject)
{
    const Ogre::Vector3 a(0, 0, 50), b(0, 20, 50);
    place(a, adversary);
    UnitAI* second = place(b, adversary);
    AdvancedCameraHandler* rolling = handler(CameraRig::rolling);
    AdvancedCameraHandler* active = handler(CameraRig::active);
    // The target faces +X.
    ModelObject* target = square(Ogre::Vector3(5, 0, 0));
    target->setNodeOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    rolling->setTarget(0, target);
    active->setTarget(0, target);
    active->setTargetPosition(0, Ogre::Vector3(0, 3, 4));

    units->updateCameraTracks(true);
    expectNear(rolling->getTargetPosition(1), Ogre::Vector3(1005, 0, 0), "rolling looks ahead");
    expectNear(active->getTargetPosition(1), Ogre::Vector3(5, 600, 800), "active looks along its target position");
    ASSERT_EQ(rolling->trackLists[1].size(), 1u);
    expectNear(rolling->trackLists[1][0].position, (a + b) / 2.0f, "rolling look track");
    // Pool 0 has no unit: no spectator or duo look point.
    expectNear(point(CameraRig::spectator, 1), Ogre::Vector3::ZERO, "spectator");

    // What the player's unit holds is the look track. Mended: the feed left a released object at
    // once; it follows it while the unit still remembers it as its held object (until the camera's
    // track is done with it, or a reset).
    session->playerUnit->holdObject(second);
    units->updateCameraTracks(false);
    ASSERT_EQ(rolling->trackLists[1].size(), 1u);
    expectNear(rolling->trackLists[1][0].position, b, "held object");
    session->playerUnit->releaseObject(second);
    units->updateCameraTracks(false);
    ASSERT_EQ(rolling->trackLists[1].size(), 1u);
    expectNear(rolling->trackLists[1][0].position, b, "released, still remembered");
    session->playerUnit->reset(session->playerUnit->getOwner(), nullptr, nullptr);
    units->updateCameraTracks(false);
    EXPECT_TRUE(rolling->trackLists[1].empty());
    rolling->setTarget(0, nullptr);
    active->setTarget(0, nullptr);
    delete target;
}

TEST_F(UnitCameraFeedTest, SoulsDrawInLayerTwoWithDimmedWhiteMarks)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitAI* soul = units->createUnit(9, adversary, Ogre::Vector3(0, 0, 30), identity, 1.0f, false);
    ASSERT_NE(soul, nullptr);
    ASSERT_NE(soul->getPrompter(), nullptr);
    // Recycled and placed again: the reuse path colours it as well.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(soul->getRenderLayer(), 2);
        ASSERT_NE(soul->getMainHull()->getEntity(), nullptr);
        EXPECT_EQ(soul->getMainHull()->getEntity()->getRenderQueueGroup(), 10);
        soul->reset(adversary, nullptr, nullptr);
        // White at brightness 0.5 (length 1.7958 weighted), dimmed to 0.6 on the texts.
        const float expected = 0.5f / std::sqrt(1.0f + 1.15f * 1.15f + 0.95f * 0.95f) * 0.6f;
        for (TextPair* pair : {soul->getPrompter()->getFront(), soul->getPrompter()->getBack()})
        {
            if (!pair)
                continue;
            const Ogre::ColourValue colour = pair->main->getColour();
            EXPECT_NEAR(colour.r, expected, 1e-4f);
            EXPECT_NEAR(colour.g, expected, 1e-4f);
            EXPECT_NEAR(colour.b, expected, 1e-4f);
        }
        const Prompter& mark = *soul->getPrompter();
        EXPECT_TRUE(mark.getPendingText() == "*" || mark.getShownText() == "*");
        units->recycleUnits();
        ASSERT_EQ(units->createUnit(9, adversary, Ogre::Vector3(0, 0, 30), identity, 1.0f, false), soul);
    }
    // Other units keep the main queue.
    UnitAI* drone = units->createUnit(17, adversary, Ogre::Vector3(0, 0, 60), identity, 1.0f, false);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->getRenderLayer(), 3);
    EXPECT_EQ(drone->getMainHull()->getEntity()->getRenderQueueGroup(), 50);
}
}
