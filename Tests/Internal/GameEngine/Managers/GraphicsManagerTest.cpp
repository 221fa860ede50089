#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/PhysicsDebugDrawer.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Platform/Platform.h"

#include <OgreException.h>
#include <OgreFrameListener.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>
#include <RenderSystems/GL/OgreGLContext.h>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btIDebugDraw.h>
#include <btBulletCollisionCommon.h>

#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <chrono>
#include <thread>

// Xlib's macros (None, Bool, Status) last, after every header they would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

namespace
{
// Records which thread made it current, to check the hand-over without a window.
class RecordingContext : public Ogre::GLContext
{
public:
    void setCurrent() override
    {
        ++currentCalls;
        current = std::this_thread::get_id();
    }
    void endCurrent() override
    {
        ++endCalls;
        current = std::thread::id();
    }
    Ogre::GLContext* clone() const override { return nullptr; }

    int currentCalls = 0;
    int endCalls = 0;
    std::thread::id current;
};

// One finished frame: hand over on a render step, wait, then settle on a pass that is no render step.
void handOverAndSettle(GraphicsManager& graphics, GameClock& clock)
{
    clock.renderStep = true;
    graphics.renderFrame();
    graphics.waitForRenderThread();
    clock.renderStep = false;
    graphics.renderFrame();
}
}

TEST(GlContextHandOver, TurnsPassBetweenThreadsAndAForgottenReleaseIsRefused)
{
    RecordingContext context;
    GlContextHandOver handOver;
    handOver.attach(&context); // the creating thread holds it
    EXPECT_TRUE(handOver.isHeldByThisThread());

    std::thread other([&] { EXPECT_FALSE(handOver.beginTurn()); });
    other.join();
    EXPECT_EQ(handOver.getRefusedTurns(), 1);

    handOver.endTurn();
    EXPECT_EQ(context.endCalls, 1);
    std::thread renderer([&] {
        EXPECT_TRUE(handOver.beginTurn());
        EXPECT_EQ(context.current, std::this_thread::get_id());
        handOver.endTurn();
    });
    renderer.join();
    EXPECT_FALSE(handOver.isHeld());
    EXPECT_TRUE(handOver.beginTurn());
    EXPECT_TRUE(handOver.beginTurn()); // taking a turn already held changes nothing
    EXPECT_EQ(context.currentCalls, 2);
    handOver.endTurn();
    handOver.endTurn(); // releasing what this thread does not hold does nothing
    EXPECT_EQ(context.endCalls, 3);
}

TEST(GraphicsManager, StartsIdleWithWindowDefaultSceneAnchorMeshAndDefaultsFile)
{
    std::filesystem::remove(GraphicsTestEnvironment::temporaryFolder() + "/Graphics.xml");
    GraphicsTestEnvironment::shutDown();
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);
    EXPECT_TRUE(Singleton<GameClock>::instance->renderIdle);
    ASSERT_NE(graphics->renderWindow, nullptr);
    EXPECT_EQ(static_cast<int>(graphics->renderWindow->getWidth()), graphics->settings.resolutionX);
    ASSERT_NE(graphics->getCurrentScene(), nullptr);
    EXPECT_EQ(graphics->getCurrentScene()->getName(), "DefaultScene");
    EXPECT_NE(graphics->findSceneListeners(graphics->getCurrentScene()->getRootSceneNode()), nullptr);
    EXPECT_EQ(graphics->findSceneListeners(nullptr), nullptr);
    EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists("dummy0.mesh", "General"));
    EXPECT_NE(Singleton<NotificationLog>::instance, nullptr);
    EXPECT_FALSE(graphics->videoModes.empty());
    EXPECT_TRUE(std::filesystem::exists(GraphicsTestEnvironment::temporaryFolder() + "/Graphics.xml"));
    // Between frames the logic thread holds the GL context.
    EXPECT_TRUE(graphics->getGlContextHandOver().isHeldByThisThread());
    EXPECT_FALSE(graphics->isWindowClosed());
}

TEST(GraphicsManager, FrameHandOffMovesThroughTheRenderStates)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;

    graphics->syncWithRenderThread(); // idle: returns at once
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);

    clock.realMs = 1000;
    clock.lastRenderStepRealMs = 1000;
    clock.averageRenderMs = 20;
    clock.renderStep = true;
    const uint32_t framesBefore = graphics->frameNumber;
    graphics->renderFrame();
    EXPECT_FALSE(clock.renderIdle);
    EXPECT_EQ(graphics->frameStamp, 1000u);
    EXPECT_EQ(graphics->frameNumber, framesBefore + 1);
    EXPECT_FALSE(graphics->getGlContextHandOver().isHeldByThisThread());

    graphics->waitForRenderThread();
    EXPECT_EQ(graphics->getRenderState(), RenderState::FrameFinished);
    EXPECT_FALSE(clock.renderIdle); // not settled yet

    clock.realMs = 1016;
    clock.renderStep = false;
    graphics->renderFrame();
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);
    EXPECT_EQ(graphics->frameNumber, framesBefore + 1); // settling hands nothing over
    EXPECT_TRUE(clock.renderIdle);
    EXPECT_EQ(clock.averageRenderMs, 18u);
    EXPECT_TRUE(graphics->getGlContextHandOver().isHeldByThisThread());
    EXPECT_EQ(graphics->getGlContextHandOver().getRefusedTurns(), 0);
    // The settled frame's cost, as the loop statistics log it: the window's counts and the
    // render thread's drawing time.
    const GraphicsManager::FrameCost& cost = graphics->getLastFrameCost();
    EXPECT_EQ(cost.batches, graphics->renderWindow->getStatistics().batchCount);
    EXPECT_EQ(cost.triangles, graphics->renderWindow->getStatistics().triangleCount);
    EXPECT_GT(cost.drawMicroseconds, 0u);
}

// GPU resources made on the logic thread between frames need the context it was handed.
// The mouse area is the options' resolution from the start (not the window's own size), and a
// reshape writes the new resolution.
TEST(GraphicsManager, TheMouseAreaFollowsTheResolutionOfTheOptions)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    const GraphicsSettings saved = graphics->settings;
    graphics->settings.resolutionX = static_cast<int32_t>(graphics->renderWindow->getWidth()) + 160;
    graphics->settings.resolutionY = static_cast<int32_t>(graphics->renderWindow->getHeight()) + 90;
    Singleton<InputManager>::create();
    InputManager& input = *Singleton<InputManager>::instance;
    ASSERT_TRUE(graphics->attachInput(input));
    const MouseReading* mouse = input.getDevices().getMouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->width, graphics->settings.resolutionX);
    EXPECT_EQ(mouse->height, graphics->settings.resolutionY);
    EXPECT_EQ(input.mouseState.width, graphics->settings.resolutionX);

    graphics->settings.resolutionX = 640;
    graphics->settings.resolutionY = 480;
    graphics->reshapeWindow();
    input.capture();
    EXPECT_EQ(input.getDevices().getMouse()->width, 640);
    EXPECT_EQ(input.mouseState.height, 480);

    Singleton<InputManager>::destroy();
    graphics->settings = saved;
    graphics->reshapeWindow();
}

TEST(GraphicsManager, LogicThreadCreatesGpuResourcesBetweenFrames)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            "HandOverTexture", "General", Ogre::TEX_TYPE_2D, 16, 16, 0, Ogre::PF_R8G8B8A8);
        unsigned int name = 0;
        texture->getCustomAttribute("GLID", &name);
        EXPECT_NE(name, 0u);
        handOverAndSettle(*graphics, clock);
        Ogre::TextureManager::getSingleton().remove(texture);
    }
    EXPECT_EQ(graphics->getGlContextHandOver().getRefusedTurns(), 0);
}

TEST(GraphicsManager, DebugLinesExistOnlyBetweenHandOffAndSettlement)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();

    handOverAndSettle(*graphics, clock);
    EXPECT_FALSE(sceneManager->hasManualObject("3DLines"));

    graphics->debugLineVertices = {Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X};
    graphics->debugLineColours = {Ogre::ColourValue::Red, Ogre::ColourValue::Green};
    clock.renderStep = true;
    graphics->renderFrame();
    graphics->waitForRenderThread();
    EXPECT_TRUE(sceneManager->hasManualObject("3DLines"));
    graphics->syncWithRenderThread();
    EXPECT_FALSE(sceneManager->hasManualObject("3DLines"));
    EXPECT_FALSE(sceneManager->hasSceneNode("3DLinesNode"));
    EXPECT_TRUE(graphics->debugLineVertices.empty());
}

// The physics world's debug lines ride on the hand-off; a line that arrives while a frame is
// drawn waits in the delayed-function queue (kind 23) until the frame is settled.
TEST(GraphicsManager, PhysicsDebugLinesAreDrawnAndDeferredWhileAFrameIsInFlight)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    Singleton<PhysicsManager>::create();
    Singleton<DelayedFunctionQueue>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    DelayedFunctionQueue& queue = *Singleton<DelayedFunctionQueue>::instance;
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();

    btBoxShape box(btVector3(1, 1, 1));
    btCollisionObject body;
    body.setCollisionShape(&box);
    physics.getWorld()->addCollisionObject(&body);

    handOverAndSettle(*graphics, clock); // debug mode 0: nothing is drawn
    EXPECT_FALSE(sceneManager->hasManualObject("3DLines"));

    physics.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    clock.renderStep = true;
    graphics->renderFrame();
    EXPECT_TRUE(sceneManager->hasManualObject("3DLines"));
    EXPECT_GE(graphics->debugLineVertices.size(), 24u); // at least the box's twelve edges
    physics.setDebugMode(0);

    // Drawn while the render thread owns the scene: queued, not added.
    const size_t drawn = graphics->debugLineVertices.size();
    graphics->addDebugLine(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Y, Ogre::ColourValue::Red, Ogre::ColourValue::Blue);
    EXPECT_EQ(graphics->debugLineVertices.size(), drawn);
    ASSERT_EQ(queue.size(), 1u);
    graphics->syncWithRenderThread();
    EXPECT_FALSE(sceneManager->hasManualObject("3DLines"));
    queue.run();
    ASSERT_EQ(graphics->debugLineVertices.size(), 2u);
    EXPECT_EQ(graphics->debugLineVertices[1], Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(graphics->debugLineColours[1], Ogre::ColourValue::Blue);
    graphics->clearDebugLines();

    physics.getWorld()->removeCollisionObject(&body);
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<PhysicsManager>::destroy();
}

// A contact shows as its normal, five times the penetration distance long, in the contact
// colour lightened by 0.5 (kept within 1) and opaque.
TEST(GraphicsManager, PhysicsContactPointsAreLongerLighterLines)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    graphics->syncWithRenderThread(); // the render thread is idle: lines join the lists at once
    Singleton<GameClock>::instance->renderIdle = true;
    graphics->clearDebugLines();
    PhysicsDebugDrawer drawer;
    drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 0.2f, 7, btVector3(0.2f, 0.7f, 0.1f));
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0.25f, 0.5f, 1.0f));
    ASSERT_EQ(graphics->debugLineVertices.size(), 4u);
    EXPECT_EQ(graphics->debugLineVertices[0], Ogre::Vector3(1, 2, 3));
    EXPECT_TRUE(graphics->debugLineVertices[1].positionEquals(Ogre::Vector3(1, 3, 3), 1e-6f));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(graphics->debugLineColours[i].r, 0.7f, 1e-6f);
        EXPECT_NEAR(graphics->debugLineColours[i].g, 1.0f, 1e-6f);
        EXPECT_NEAR(graphics->debugLineColours[i].b, 0.6f, 1e-6f);
        EXPECT_EQ(graphics->debugLineColours[i].a, 1.0f);
    }
    EXPECT_EQ(graphics->debugLineColours[3], Ogre::ColourValue(0.25f, 0.5f, 1.0f, 1.0f)) << "plain lines keep their colour";
    graphics->clearDebugLines();
}

// The debug overlay key (F3) also switches the physics outlines and contacts on and off.
TEST(GraphicsManager, DebugOverlayKeySwitchesThePhysicsDebugMode)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(graphics->overlayManager, nullptr);
    Singleton<PhysicsManager>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    const bool shownBefore = graphics->overlayManager->isOverlayVisible(0);
    graphics->applyGraphicsKeys(true, false, false, false, false);
    const int shownMode = btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawContactPoints;
    EXPECT_EQ(physics.getDebugMode(), shownBefore ? 0 : shownMode);
    graphics->applyGraphicsKeys(true, false, false, false, false);
    EXPECT_EQ(physics.getDebugMode(), shownBefore ? shownMode : 0);
    EXPECT_EQ(graphics->overlayManager->isOverlayVisible(0), shownBefore);
    Singleton<PhysicsManager>::destroy();
}

namespace
{
class FailingFrameListener : public Ogre::FrameListener
{
public:
    bool frameStarted(const Ogre::FrameEvent&) override
    {
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "test frame failure", "frameStarted");
    }
};
}

// OGRE failing on the render thread during a frame closes the game down instead of ending the
// program: the window reads as closed and the reason is kept for the exit message.
TEST(GraphicsManager, FrameFailureOnTheRenderThreadReadsAsAClosedWindow)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    FailingFrameListener listener;
    graphics->root->addFrameListener(&listener);
    handOverAndSettle(*graphics, clock);
    EXPECT_TRUE(graphics->isWindowClosed());
    EXPECT_TRUE(graphics->hasRenderFailed());
    EXPECT_NE(graphics->getRenderFailure().find("test frame failure"), std::string::npos) << graphics->getRenderFailure();
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);
    // Later frames are reported done without drawing, so the logic thread never hangs.
    handOverAndSettle(*graphics, clock);
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);
    graphics->root->removeFrameListener(&listener);
    GraphicsTestEnvironment::shutDown();
}

// A set-up failure (here a missing resources.cfg) is reported to the waiting logic thread
// instead of ending the program silently, and the manager still shuts down cleanly.
TEST(GraphicsManager, SetUpFailureIsReportedAndShutsDownInOrder)
{
    GraphicsTestEnvironment::shutDown();
    Singleton<GameClock>::create();
    Singleton<GraphicsManager>::create();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    graphics->settingsPath = GraphicsTestEnvironment::temporaryFolder() + "/Graphics.xml";
    graphics->resourcesPath = GraphicsTestEnvironment::temporaryFolder() + "/missing-resources.cfg";
    EXPECT_FALSE(graphics->startRenderThread());
    EXPECT_NE(graphics->getStartFailure().find("missing-resources.cfg"), std::string::npos) << graphics->getStartFailure();
    EXPECT_EQ(graphics->getRenderState(), RenderState::NoRenderThread);
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();

    // OGRE starts again afterwards in the same process.
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
}

namespace
{
// A connection of the test's own to the X server the window is on.
struct TestDisplay
{
    TestDisplay() : display(XOpenDisplay(nullptr)) {}
    ~TestDisplay()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display;
};

Window windowOf(GraphicsManager* graphics)
{
    Window window = 0;
    graphics->renderWindow->getCustomAttribute("WINDOW", &window);
    return window;
}

void renderFrame(GraphicsManager* graphics)
{
    GameClock* clock = Singleton<GameClock>::instance;
    clock->renderStep = true;
    graphics->renderFrame();
    graphics->syncWithRenderThread();
    clock->renderStep = false;
}

// The shared window and a connection of the test's own to the X server it is on.
class GraphicsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(test.display, nullptr);
        window = windowOf(graphics);
        ASSERT_NE(window, 0u);
    }

    GraphicsManager* graphics = nullptr;
    TestDisplay test;
    Window window = 0;
};
}

// The pointer over the window shows nothing once a frame has been drawn, also when the settings
// ask for the system cursor; the window carries the game's icon for the window manager.
TEST_F(GraphicsWindow, WindowHidesThePointerAndCarriesTheIcon)
{

    graphics->settings.isMouseCursorVisible = true;
    XWarpPointer(test.display, None, window, 0, 0, 0, 0, 50, 50);
    XSync(test.display, False);
    renderFrame(graphics);
    XSync(test.display, False);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(test.display, &eventBase, &errorBase));
    // The render thread's own X connection sends the cursor change; the server may take a moment
    // before it has handled that connection's requests, whatever this connection has synced.
    bool anyVisible = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (anyVisible && std::chrono::steady_clock::now() < end)
    {
        XFixesCursorImage* cursor = XFixesGetCursorImage(test.display);
        ASSERT_NE(cursor, nullptr);
        anyVisible = false;
        for (size_t i = 0; i < static_cast<size_t>(cursor->width) * cursor->height; ++i)
            anyVisible = anyVisible || (cursor->pixels[i] >> 24) != 0;
        XFree(cursor);
        if (anyVisible)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(anyVisible) << "the pointer shows over the window";

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(test.display, window, XInternAtom(test.display, "_NET_WM_ICON", False), 0, 1 << 20,
                                 False, XA_CARDINAL, &type, &format, &count, &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr) << "the window has no icon";
    const unsigned long* icon = reinterpret_cast<const unsigned long*>(data);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    EXPECT_EQ(count, 2u + 64u * 64u);
    size_t opaque = 0;
    for (unsigned long i = 2; i < count; ++i)
        opaque += ((icon[i] >> 24) & 0xFF) == 0xFF; // Xlib hands 32-bit items over as longs
    EXPECT_GT(opaque, 64u * 64u / 8) << "the icon is empty";
    XFree(data);
}

// A frame is shown whole, early in the next one: after each frame the window shows the one
// before (its background colour), never a frame half drawn or the frame just drawn.
TEST_F(GraphicsWindow, EachFrameIsShownWholeEarlyInTheNextFrame)
{
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    Ogre::Camera* camera = sceneManager->createCamera("FrameShownCamera");
    Ogre::Viewport* viewport = graphics->renderWindow->addViewport(camera);
    viewport->setOverlaysEnabled(false);
    const int x = static_cast<int>(graphics->renderWindow->getWidth() / 2);
    const int y = static_cast<int>(graphics->renderWindow->getHeight() / 2);
    // The window's middle pixel as 0xRRGGBB, once the server has it (the render thread's own X
    // connection sends the picture).
    const auto shows = [&](unsigned long colour) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do
        {
            XImage* image = XGetImage(test.display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFFul : 0;
            if (image)
                XDestroyImage(image);
            if (pixel == colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    };
    const Ogre::ColourValue colours[] = {Ogre::ColourValue::Red, Ogre::ColourValue::Blue, Ogre::ColourValue::Green,
                                         Ogre::ColourValue::White};
    const unsigned long shown[] = {0xFF0000ul, 0x0000FFul, 0x00FF00ul, 0xFFFFFFul};
    for (size_t frame = 0; frame < 4; ++frame)
    {
        viewport->setBackgroundColour(colours[frame]);
        renderFrame(graphics);
        if (frame > 0)
        {
            EXPECT_TRUE(shows(shown[frame - 1])) << "frame " << frame << " does not show the frame before";
        }
    }
    graphics->renderWindow->removeViewport(viewport->getZOrder());
    sceneManager->destroyCamera(camera);
}

// The render thread reads the window's events itself: hidden and shown again, the flags the
// main loop reads follow; a new size reaches the window; a close request from the window manager
// is taken, however many other events come with it. The manager is shut down after, since a
// closed window stays closed.
TEST_F(GraphicsWindow, TheWindowsEventsReachTheMainLoopsFlagsAndTheCloseRequestIsTaken)
{
    // The render thread pumps between frames as well; a few seconds bound a wait that fails.
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };

    XUnmapWindow(test.display, window);
    XSync(test.display, False);
    EXPECT_TRUE(waitFor([&] { return !graphics->isWindowVisible() && !graphics->isWindowActive(); }));
    XMapWindow(test.display, window);
    XSync(test.display, False);
    EXPECT_TRUE(waitFor([&] { return graphics->isWindowVisible() && graphics->isWindowActive(); }));

    const unsigned int width = graphics->renderWindow->getWidth();
    XResizeWindow(test.display, window, width / 2, graphics->renderWindow->getHeight());
    XSync(test.display, False);
    EXPECT_TRUE(waitFor([&] { return graphics->renderWindow->getWidth() == width / 2; }));

    EXPECT_FALSE(graphics->isWindowClosed());
    for (int i = 0; i < 50; ++i)
        XResizeWindow(test.display, window, width / 2 + static_cast<unsigned int>(i % 2), graphics->renderWindow->getHeight());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(test.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(test.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(test.display, window, False, NoEventMask, &event);
    XSync(test.display, False);
    EXPECT_TRUE(waitFor([&] { return graphics->isWindowClosed(); }));
    GraphicsTestEnvironment::shutDown();
}

// The monitor count comes from the X server: with two monitors a saved monitor index of 1
// stays and full screen waits for the player's own switch; with one monitor the index is
// dropped. The test's X server is its own, so adding a monitor there disturbs no other test.
TEST(GraphicsManager, MonitorRulesFollowTheServersMonitors)
{
    TestDisplay test;
    ASSERT_NE(test.display, nullptr);
    const std::string settingsFile = GraphicsTestEnvironment::temporaryFolder() + "/Graphics.xml";
    for (const int monitors : {1, 2})
    {
        SCOPED_TRACE(std::to_string(monitors) + " monitors");
        if (monitors == 2)
        {
            XRRMonitorInfo* extra = XRRAllocateMonitor(test.display, 0);
            extra->name = XInternAtom(test.display, "SECOND", False);
            extra->x = 640;
            extra->width = 640;
            extra->height = 720;
            extra->mwidth = 300;
            extra->mheight = 340;
            XRRSetMonitor(test.display, DefaultRootWindow(test.display), extra);
            XFree(extra);
            XSync(test.display, False);
        }
        EXPECT_EQ(Platform::countMonitors(), monitors);

        GraphicsTestEnvironment::shutDown();
        GraphicsSettings saved;
        saved.forcedMonitorIndex = 1;
        saved.isFullScreen = monitors == 2; // one monitor would keep it: no full-screen window here
        saved.pwnCount = 0;
        ASSERT_TRUE(GraphicsOptions::writeSettings(saved, settingsFile));
        GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->settings.forcedMonitorIndex, monitors == 2 ? 1 : -1);
        EXPECT_FALSE(graphics->settings.isFullScreen);
    }
    GraphicsTestEnvironment::shutDown();
    std::filesystem::remove(settingsFile);
}
