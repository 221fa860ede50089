// The altar backdrop and the round frame under Xvfb: the points that follow the cameras, the
// floating-origin shift, one shell triple and one globe per rig placed at its own camera, the
// time scale that stops the shells but not the globes, and a backdrop cleared and built again
// without a deleted visual left in its lists; the versus frame between two cameras.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/RoundFrame.h"
#include "Game/Rules/GoalManager.h"

#include "Internal/GameEngine/Support/HeldSingleton.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

namespace
{
class AltarBackdropWorldTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
        clock->renderStep = true;
        clock->logicStep = false;
        clock->renderIdle = true;
        clock->renderStepSeconds = 0.05f;
        clock->timeScale = 1.0f;
        second = scene->addCameraRig("AltarBackdropSecond", 1);
        ASSERT_NE(second, nullptr);
        second->setCameraHandler(CameraRig::bare);
        second->getCurrentHandler()->activate();
        place(rig, Ogre::Vector3(0, 0, 0));
        place(second, Ogre::Vector3(0, 0, 10));
    }
    void TearDown() override
    {
        backdrop.reset();
        const bool idle = clock->renderIdle;
        *clock = saved;
        clock->renderIdle = idle;
        ModelObjectFixture::TearDown();
    }
    static void place(CameraRig* cameraRig, const Ogre::Vector3& position)
    {
        cameraRig->getCurrentHandler()->position = position;
    }
    static float yawOf(const ModelObject* model)
    {
        return (model->getNodeOrientation() * Ogre::Vector3::UNIT_Z).x;
    }

    std::unique_ptr<AltarBackdrop> backdrop = std::make_unique<AltarBackdrop>();
    CameraRig* second = nullptr;
    GameClock saved;
};
}

TEST_F(AltarBackdropWorldTest, FollowsTheCamerasAndKeepsItsPointsThroughAFloatingOriginShift)
{
    backdrop->update();
    // No units: every point is the mean camera position.
    EXPECT_TRUE(backdrop->followPoint.positionEquals(Ogre::Vector3(0, 0, 5)));
    EXPECT_TRUE(backdrop->actionCentre.positionEquals(Ogre::Vector3(0, 0, 5)));
    EXPECT_TRUE(backdrop->aimPoint.positionEquals(Ogre::Vector3(0, 0, 5)));
    EXPECT_TRUE(backdrop->cameraCentre.positionEquals(Ogre::Vector3(0, 0, 5)));
    EXPECT_FLOAT_EQ(backdrop->reachSquared, 1000000.0f);
    EXPECT_TRUE(backdrop->cameraBack.positionEquals(Ogre::Vector3::UNIT_Z));
    EXPECT_TRUE(backdrop->cameraUp.positionEquals(Ogre::Vector3::UNIT_Y));

    const Ogre::Vector3 offset(-1500, 20, 0);
    backdrop->shiftOrigin(offset);
    EXPECT_TRUE(backdrop->worldOrigin.positionEquals(offset));
    EXPECT_TRUE(backdrop->followPoint.positionEquals(Ogre::Vector3(-1500, 20, 5)));
    EXPECT_TRUE(backdrop->cameraCentre.positionEquals(Ogre::Vector3(-1500, 20, 5)));
    EXPECT_TRUE(backdrop->cameraBack.positionEquals(Ogre::Vector3::UNIT_Z)); // directions stay
    // The scene moves its cameras with the world: the next update finds the same shifted point.
    scene->shiftOrigin(offset);
    backdrop->update();
    EXPECT_TRUE(backdrop->followPoint.positionEquals(Ogre::Vector3(-1500, 20, 5)));
    EXPECT_TRUE(backdrop->worldOrigin.positionEquals(offset));

    // Placed by hand (a world without units), the placed point stands for the units.
    backdrop->place(Ogre::Vector3(7, 0, 0), Ogre::Vector3(0, 0, 3));
    backdrop->update();
    EXPECT_TRUE(backdrop->followPoint.positionEquals(Ogre::Vector3(7, 0, 0)));
    EXPECT_TRUE(backdrop->getHeading().positionEquals(Ogre::Vector3::UNIT_Z));
}

TEST_F(AltarBackdropWorldTest, EachRigHasItsOwnShellsAndGlobeAtItsCameraAndOnlyShownOnesMove)
{
    backdrop->build();
    backdrop->attachToScene();
    // A second build (two set-up paths) adds nothing for rigs that have their visuals.
    backdrop->build();
    backdrop->attachToScene();
    ASSERT_EQ(backdrop->getSkyShells().size(), 2u);
    ASSERT_EQ(backdrop->getGlobes().size(), 2u);
    EXPECT_EQ(backdrop->getSkyShells()[0][0]->getMeshFileName(), "ouranos0.mesh");
    EXPECT_EQ(backdrop->getGlobes()[1]->getMeshFileName(), "tourglobe.mesh");

    // Hidden: neither moved nor turned.
    backdrop->update();
    EXPECT_TRUE(backdrop->getSkyShells()[1][2]->getNodePosition().positionEquals(Ogre::Vector3::ZERO));
    EXPECT_TRUE(backdrop->getGlobes()[1]->getNodePosition().positionEquals(Ogre::Vector3::ZERO));

    backdrop->dimGlyphs();
    backdrop->showPlanets();
    EXPECT_FLOAT_EQ(backdrop->getSkyShells()[0][1]->getAlpha(), 0.3f);
    backdrop->update();
    for (size_t shell = 0; shell < 3; ++shell)
    {
        EXPECT_TRUE(backdrop->getSkyShells()[0][shell]->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 0)));
        EXPECT_TRUE(backdrop->getSkyShells()[1][shell]->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 10)));
    }
    EXPECT_TRUE(backdrop->getGlobes()[1]->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 10)));
    // Shell 0 turns one way, shells 1 and 2 the other.
    EXPECT_GT(yawOf(backdrop->getSkyShells()[0][0]), 0.0f);
    EXPECT_LT(yawOf(backdrop->getSkyShells()[0][1]), 0.0f);

    // Game time frozen: the shells stand, the globes turn on.
    clock->timeScale = 0.0f;
    const float shellYaw = yawOf(backdrop->getSkyShells()[0][0]);
    const float globeYaw = yawOf(backdrop->getGlobes()[0]);
    backdrop->update();
    EXPECT_FLOAT_EQ(yawOf(backdrop->getSkyShells()[0][0]), shellYaw);
    EXPECT_GT(yawOf(backdrop->getGlobes()[0]), globeYaw);

    // Unparented visuals move with the floating origin.
    backdrop->shiftOrigin(Ogre::Vector3(100, 0, 0));
    EXPECT_TRUE(backdrop->getGlobes()[0]->getNodePosition().positionEquals(Ogre::Vector3(100, 0, 0)));
}

TEST_F(AltarBackdropWorldTest, ClearedAndBuiltAgainItsListsHoldOnlyLiveVisuals)
{
    backdrop->build();
    backdrop->attachToScene();
    backdrop->setRoundFrame(new RoundFrame());
    backdrop->clear();
    EXPECT_TRUE(backdrop->getSkyShells().empty());
    EXPECT_TRUE(backdrop->getGlobes().empty());
    EXPECT_EQ(backdrop->getRoundFrame(), nullptr);
    // Every walk after the clear meets nothing deleted.
    backdrop->dimGlyphs();
    backdrop->showPlanets();
    backdrop->setGlyphColour(Ogre::ColourValue::Red);
    backdrop->setLightColour(Ogre::ColourValue::Red);
    backdrop->shiftOrigin(Ogre::Vector3(5, 0, 0));
    backdrop->update();

    backdrop->build();
    backdrop->attachToScene();
    ASSERT_EQ(backdrop->getSkyShells().size(), 2u);
    ASSERT_EQ(backdrop->getGlobes().size(), 2u);
    for (const auto& triple : backdrop->getSkyShells())
        for (ModelObject* shell : triple)
            ASSERT_NE(shell, nullptr);
    // A new frame is taken after the clear; a second one is refused while one is held.
    EXPECT_TRUE(backdrop->setRoundFrame(new RoundFrame()));
    RoundFrame* refused = new RoundFrame();
    EXPECT_FALSE(backdrop->setRoundFrame(refused));
    delete refused;
    backdrop->showPlanets();
    backdrop->update();
    EXPECT_TRUE(backdrop->getGlobes()[0]->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 0)));
}

TEST_F(AltarBackdropWorldTest, TheRoundFrameHangsBetweenTheCamerasAndKeepsItsMarkersLit)
{
    HeldSingleton<GoalManager> goals;
    RoundFrame frame;
    goals->versusRoundsA = 2;
    goals->versusRoundsB = 1;
    frame.update();
    EXPECT_TRUE(frame.getFrame()->getNodePosition().positionEquals(Ogre::Vector3(0, 0, 5)));
    EXPECT_NEAR(frame.getFrame()->getLocalScale().x, 1.0f + 9.0f * 98.0f / 99998.0f, 1e-5f);
    EXPECT_TRUE((frame.getFrame()->getNodeOrientation() * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::UNIT_Z, 1e-3f));
    EXPECT_EQ(frame.getMainMarkers()[1]->getAlpha(), 1.0f);
    EXPECT_EQ(frame.getMainMarkers()[2]->getAlpha(), 0.0f);
    EXPECT_EQ(frame.getAntagonistMarkers()[0]->getAlpha(), 1.0f);
    EXPECT_EQ(frame.getAntagonistMarkers()[1]->getAlpha(), 0.0f);
    // Counts going back to 0 leave the lit markers lit.
    goals->versusRoundsA = 0;
    frame.update();
    EXPECT_EQ(frame.getMainMarkers()[1]->getAlpha(), 1.0f);

    // Both cameras at one point: scale 1, no turn.
    place(second, Ogre::Vector3(0, 0, 0));
    clock->timeScale = 0.0f; // no roll either
    const Ogre::Quaternion before = frame.getFrame()->getNodeOrientation();
    frame.update();
    EXPECT_NEAR(frame.getFrame()->getLocalScale().x, 1.0f, 1e-6f);
    EXPECT_TRUE(frame.getFrame()->getNodeOrientation().equals(before, Ogre::Radian(1e-5f)));
}
