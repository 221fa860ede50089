// The scene's rigs, viewports, fog, lights and render-queue restriction on the real window.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// Ogre gives these values as fractions of the window, measured from its top left corner, so the
// expected rectangles hold at whatever size the window has.
void expectRectangle(const Ogre::Viewport* viewport, float left, float top, float width, float height)
{
    EXPECT_FLOAT_EQ(viewport->getLeft(), left);
    EXPECT_FLOAT_EQ(viewport->getTop(), top);
    EXPECT_FLOAT_EQ(viewport->getWidth(), width);
    EXPECT_FLOAT_EQ(viewport->getHeight(), height);
}

// The tests borrow the graphics environment's current scene instead of building one. Clearing it
// before and after each test keeps rigs and lights from leaking into the next, but a clear does
// not reset everything: the layout mode and the fog outlive it, so a test should set those itself
// before relying on them.
class SceneRigs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        scene = graphics->getCurrentScene();
        ASSERT_NE(scene, nullptr);
        scene->clear();
    }
    void TearDown() override
    {
        // GoogleTest still runs TearDown after a fatal failure in SetUp, so the scene can be null
        // here.
        if (scene)
            scene->clear();
    }

    GraphicsManager* graphics = nullptr;
    Scene* scene = nullptr;
};
}

TEST_F(SceneRigs, LayoutsSplitTheWindowAndAThirdRigIsRefused)
{
    // The second argument becomes the scene's layout mode, although with a single rig it makes no
    // difference to the rectangle.
    CameraRig* first = scene->addCameraRig("First", 1);
    ASSERT_NE(first, nullptr);
    expectRectangle(first->viewport, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(scene->layoutMode, 1);
    EXPECT_EQ(first->viewport->getZOrder(), 0);
    EXPECT_EQ(first->mount->camera->getName(), "CameraFirst");

    scene->layoutViewports(0); // one rig always fills the window
    expectRectangle(first->viewport, 0.0f, 0.0f, 1.0f, 1.0f);
    // The request for mode 0 is not stored while there is one rig; the mode given when the rig was
    // added still stands.
    EXPECT_EQ(scene->layoutMode, 1);

    CameraRig* second = scene->addCameraRig("Second", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->viewport->getZOrder(), 1);
    // Mode 1 stacks the rigs: the first keeps the top half and the second starts at 0.5 of the
    // height.
    expectRectangle(first->viewport, 0.0f, 0.0f, 1.0f, 0.5f);
    expectRectangle(second->viewport, 0.0f, 0.5f, 1.0f, 0.5f);
    // The camera's aspect ratio must follow the halved viewport, or the picture would be
    // stretched. In an 800 by 600 window the half is 800 by 300, so the ratio is 2.67 instead of
    // 1.33. The cast keeps the division from being done in integers.
    EXPECT_NEAR(first->mount->camera->getAspectRatio(),
                static_cast<float>(first->viewport->getActualWidth()) / first->viewport->getActualHeight(), 1e-5f);

    // Refusal is a null return without side effects: the mode 0 that came with the request does
    // not disturb the stacked layout.
    EXPECT_EQ(scene->addCameraRig("Third", 0), nullptr);
    expectRectangle(first->viewport, 0.0f, 0.0f, 1.0f, 0.5f);

    // Mode 0 puts the rigs side by side, the second starting at 0.5 of the width.
    scene->layoutViewports(0);
    expectRectangle(first->viewport, 0.0f, 0.0f, 0.5f, 1.0f);
    expectRectangle(second->viewport, 0.5f, 0.0f, 0.5f, 1.0f);
    scene->setFullScreenCameraRig(second);
    expectRectangle(second->viewport, 0.0f, 0.0f, 1.0f, 1.0f);
    // The rig that loses the window is not removed; its viewport shrinks to no size at the bottom
    // right corner.
    expectRectangle(first->viewport, 1.0f, 1.0f, 0.0f, 0.0f);
    // Filling the window with one rig leaves layoutMode at 0, so passing the stored mode back is
    // enough to restore the split.
    scene->layoutViewports(scene->layoutMode);
    expectRectangle(first->viewport, 0.0f, 0.0f, 0.5f, 1.0f);

    scene->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(second->viewport->getBackgroundColour(), Ogre::ColourValue(0.2f, 0.3f, 0.4f));

    // The count is compared with its earlier value rather than with zero, so viewports on the
    // window that do not belong to these two rigs cannot upset the check.
    const unsigned short viewports = graphics->renderWindow->getNumViewports();
    scene->clear();
    EXPECT_EQ(graphics->renderWindow->getNumViewports(), viewports - 2);
    EXPECT_EQ(scene->layoutMode, 0); // kept across the reset
    EXPECT_EQ(scene->getFirstCameraRig(), nullptr);
}

// A rig put out of sight (one rig's view filling the window) used to be drawn still, at no size:
// its whole view was culled and shaded every frame for no pixel.
TEST_F(SceneRigs, ARigOutOfSightIsNotDrawn)
{
    // Ogre calls this listener before it updates a viewport, so the map holds the number of
    // updates per viewport.
    struct ViewportCounter : Ogre::RenderTargetListener
    {
        std::map<const Ogre::Viewport*, int> updates;
        void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override { ++updates[event.source]; }
    } counter;
    CameraRig* first = scene->addCameraRig("First", 1);
    CameraRig* second = scene->addCameraRig("Second", 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    // Emptying the map first makes every count belong to a single frame. The sync comes last
    // because the counts are read right after the call, when the frame's listener calls must be
    // over.
    auto drawOneFrame = [&] {
        counter.updates.clear();
        clock.renderStep = true;
        graphics->renderFrame();
        clock.renderStep = false;
        graphics->syncWithRenderThread();
    };
    graphics->renderWindow->addListener(&counter);

    scene->setFullScreenCameraRig(second);
    drawOneFrame();
    // A viewport that was never reported has no entry, and operator[] then creates one with the
    // value 0.
    EXPECT_EQ(counter.updates[first->viewport], 0);
    EXPECT_EQ(counter.updates[second->viewport], 1);

    // Laying the rigs out again must bring the hidden one back into drawing, not only give it its
    // size back.
    scene->layoutViewports(0);
    drawOneFrame();
    EXPECT_EQ(counter.updates[first->viewport], 1);
    EXPECT_EQ(counter.updates[second->viewport], 1);
    // The window keeps a plain pointer to the local counter, so it has to be removed before the
    // test returns. The checks since addListener are EXPECTs, which do not leave the function
    // early.
    graphics->renderWindow->removeListener(&counter);
}

TEST_F(SceneRigs, FogIsStoredByDensityAndBadValuesAreIgnored)
{
    struct Case
    {
        float density, start, end;
        int expectedMode;
    };
    // The order matters, since each case starts from the fog the one before it left. A positive
    // density selects mode 2. The third case has neither a positive density nor a valid start, so
    // it must leave that mode 2 in place. The fourth has density 0 and the range 5 to 50, which
    // selects mode 3 again.
    const Case cases[] = {{-1.0f, 10.0f, 100.0f, 3}, {0.01f, 0.0f, 0.0f, 2}, {-1.0f, -1.0f, 100.0f, 2}, {0.0f, 5.0f, 50.0f, 3}};
    for (const Case& c : cases)
    {
        float density = c.density, start = c.start, end = c.end;
        scene->setFog(Ogre::ColourValue::White, density, start, end);
        EXPECT_EQ(scene->fogMode, c.expectedMode) << c.density << " " << c.start;
    }
    EXPECT_FLOAT_EQ(scene->fogStart, 5.0f);
    scene->clear();
    // Clearing the scene keeps the fog: mode and range are still those of the last case.
    EXPECT_EQ(scene->fogMode, 3);
    EXPECT_FLOAT_EQ(scene->fogEnd, 50.0f);
}

TEST_F(SceneRigs, OriginShiftMovesRigsAndPositionalLightsOnly)
{
    CameraRig* rig = scene->addCameraRig("Shift", 1);
    Ogre::Light* sun = scene->createDirectionalLight("ShiftSun", Ogre::Vector3(0.0f, -1.0f, 0.0f), Ogre::ColourValue::White);
    Ogre::Light* lamp = scene->createDirectionalLight("ShiftLamp", Ogre::Vector3(0.0f, -1.0f, 0.0f), Ogre::ColourValue::White);
    // Both lights are made by the same call, so the type is what sets them apart when the origin
    // moves. A directional light has no meaningful position, while a point light must keep its
    // place relative to the rigs.
    lamp->setType(Ogre::Light::LT_POINT);
    const Ogre::Vector3 sunBefore = sun->getParentSceneNode()->getPosition();
    rig->getCurrentHandler()->position = Ogre::Vector3(1.0f, 0.0f, 0.0f);
    scene->shiftOrigin(Ogre::Vector3(0.0f, 0.0f, -1000.0f));
    // The shift is added to the handler's position: (1, 0, 0) + (0, 0, -1000) = (1, 0, -1000).
    EXPECT_TRUE(rig->getCurrentHandler()->position.positionEquals(Ogre::Vector3(1.0f, 0.0f, -1000.0f)));
    EXPECT_TRUE(lamp->getParentSceneNode()->getPosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, -1000.0f)));
    EXPECT_TRUE(sun->getParentSceneNode()->getPosition().positionEquals(sunBefore));
    EXPECT_EQ(scene->lights.size(), 2u);
    scene->clear();
    EXPECT_TRUE(scene->lights.empty());
    // The Ogre light itself must go, not just its entry in the list, because a scene manager
    // refuses a second light of the same name.
    EXPECT_FALSE(scene->getSceneManager()->hasLight("ShiftSun"));
}

TEST_F(SceneRigs, ALightWithoutColourIsLeftOutOfTheDrawnLights)
{
    Ogre::Light* sun = scene->createDirectionalLight("DarkSun", Ogre::Vector3(0.0f, -1.0f, 0.0f), Ogre::ColourValue::Black);
    // A single channel at 0.08 is enough to keep a light drawn; only the black one is hidden.
    Ogre::Light* fill =
        scene->createDirectionalLight("DimFill", Ogre::Vector3(1.0f, 1.0f, 1.0f), Ogre::ColourValue(0.08f, 0.0f, 0.0f));
    EXPECT_FALSE(sun->getVisible());
    EXPECT_TRUE(fill->getVisible());
    // Still the scene's light: it turns with the sun's direction and goes with the scene.
    scene->setSunDirection(Ogre::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Scene::getLightDirection(sun).positionEquals(Ogre::Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(scene->lights.size(), 2u);
    scene->clear();
    EXPECT_FALSE(scene->getSceneManager()->hasLight("DarkSun"));
}

TEST_F(SceneRigs, TopQueueRestrictionIsUndone)
{
    Ogre::SceneManager* manager = scene->getSceneManager();
    scene->renderOnlyTopQueues();
    EXPECT_TRUE(manager->isRenderQueueToBeProcessed(100));
    EXPECT_FALSE(manager->isRenderQueueToBeProcessed(50));
    // The restriction sits in the shared scene manager, so leaving it on would also affect later
    // tests.
    scene->renderAllQueues();
    EXPECT_TRUE(manager->isRenderQueueToBeProcessed(50));
    EXPECT_TRUE(manager->isRenderQueueToBeProcessed(105));
}

TEST_F(SceneRigs, VeilHangsInFrontOfTheCameraAndMovesOnlyWhileShown)
{
    GameClock* clock = Singleton<GameClock>::instance;
    // Scene nodes are moved on render steps, so the flag is raised before the rig is asked to
    // place its veil.
    clock->renderStep = true;
    CameraRig* rig = scene->addCameraRig("Veiled", 1);
    ASSERT_NE(rig->veil, nullptr);
    EXPECT_FLOAT_EQ(rig->veil->getAlpha(), 0.0f);
    rig->setCameraHandler(CameraRig::bare);
    CameraHandler* bare = rig->getCurrentHandler();
    bare->position = Ogre::Vector3(0.0f, 0.0f, 5.0f);
    rig->update();
    EXPECT_TRUE(rig->veil->getNodePosition().positionEquals(Ogre::Vector3::ZERO)); // hidden: not moved

    ModelObject target("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3(0.0f, 0.0f, 20.0f), Ogre::Quaternion::IDENTITY);
    rig->setTarget(&target, false); // places the veil whatever its alpha
    // The handler looks along +Z: the veil sits 0.0505 ahead and the anchors follow the pose.
    EXPECT_TRUE(rig->veil->getNodePosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 5.0505f), 1e-4f));
    // The anchors sit at the camera's own position, without the veil's offset.
    EXPECT_TRUE(rig->mount->anchors[0]->getNodePosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 5.0f)));

    // Any visible alpha makes update() carry the veil along again: 7 + 0.0505 = 7.0505.
    rig->veil->setAlpha(0.5f);
    bare->position = Ogre::Vector3(0.0f, 0.0f, 7.0f);
    rig->update();
    EXPECT_TRUE(rig->veil->getNodePosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 7.0505f), 1e-4f));
    rig->resetHandlers();
    EXPECT_FLOAT_EQ(rig->veil->getAlpha(), 0.0f);
    EXPECT_EQ(rig->currentIndex, 0);
}

// Once per prepared frame the sound listener takes the pose of the first rig's
// current camera mode; a second rig does not move it.
TEST_F(SceneRigs, SoundListenerFollowsTheFirstRigsCurrentMode)
{
    // Another test may have left a sound manager; only one made here is deleted at the end.
    const bool ownsSound = !Singleton<SoundManager>::instance;
    if (ownsSound)
        Singleton<SoundManager>::instance = new SoundManager(new FakeAudio::FakeEngine());
    SoundManager* sound = Singleton<SoundManager>::instance;
    ASSERT_NE(sound->getEngine(), nullptr);

    CameraRig* first = scene->addCameraRig("First", 1);
    CameraRig* second = scene->addCameraRig("Second", 1);
    ASSERT_NE(second, nullptr);
    second->setCameraHandler(CameraRig::bare);
    // Far from the first rig, so a listener that took this pose would fail the origin check below.
    second->getCurrentHandler()->position = Ogre::Vector3(-50.0f, 0.0f, 0.0f);
    // Each pass uses another mode and another pose, so a listener stuck on the first mode or on an
    // old pose is noticed in the second.
    for (int step = 0; step < 2; ++step)
    {
        first->setCameraHandler(step == 0 ? CameraRig::bare : CameraRig::free);
        CameraHandler* handler = first->getCurrentHandler();
        handler->position = Ogre::Vector3(1.0f + step, 2.0f, 3.0f);
        handler->orientation = Ogre::Quaternion(Ogre::Degree(30.0f * (step + 1)), Ogre::Vector3::UNIT_Y);
        handler->velocity = Ogre::Vector3(0.0f, 0.0f, 7.0f + step);
        scene->updateSoundListener(false);
        // The camera's own position is the listener's origin; a point ahead of it lies on +z.
        EXPECT_TRUE(sound->toListenerSpace(handler->position).positionEquals(Ogre::Vector3::ZERO, 1e-4f));
        // In the first pass the 30 degree turn makes the offset (2.5, 0, 4.33), so the world point
        // is (3.5, 2, 7.33), which must come back as (0, 0, 5).
        const Ogre::Vector3 ahead = handler->position + handler->orientation * Ogre::Vector3(0.0f, 0.0f, 5.0f);
        EXPECT_TRUE(sound->toListenerSpace(ahead).positionEquals(Ogre::Vector3(0.0f, 0.0f, 5.0f), 1e-4f))
            << sound->toListenerSpace(ahead);
    }
    if (ownsSound)
    {
        delete sound;
        // The pointer is cleared by hand because the instance was also set by hand; later tests
        // check it for null.
        Singleton<SoundManager>::instance = nullptr;
    }
}
