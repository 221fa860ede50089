#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreCamera.h>
#include <OgreCompositorManager.h>
#include <OgreDataStream.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreManualObject.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
Ogre::Image loadPng(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    Ogre::Image image;
    image.load(stream, "png");
    return image;
}

bool nearlyEqual(const Ogre::ColourValue& a, const Ogre::ColourValue& b, float tolerance = 2.5f / 255.0f)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The window's pixels of the last frame (the calling thread holds the GL context between frames).
std::vector<Ogre::ColourValue> readWindow(Ogre::RenderWindow* renderWindow)
{
    const uint32_t width = renderWindow->getWidth(), height = renderWindow->getHeight();
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    const Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, bytes.data());
    renderWindow->copyContentsToMemory(Ogre::Box(0, 0, width, height), box);
    std::vector<Ogre::ColourValue> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (size_t offset = 0; offset < bytes.size(); offset += 4)
        pixels.emplace_back(bytes[offset] / 255.0f, bytes[offset + 1] / 255.0f, bytes[offset + 2] / 255.0f);
    return pixels;
}

// Compares the shot with the window over the middle of the picture: every sampled pixel the
// same and opaque. Returns the number of differing samples and describes the first.
int compareWithWindow(const Ogre::Image& shot, const std::vector<Ogre::ColourValue>& window, uint32_t width,
                      uint32_t height, std::string& firstDifference, int& compared)
{
    int differing = 0;
    compared = 0;
    for (uint32_t y = height / 4; y < height * 3 / 4; y += 7)
        for (uint32_t x = width / 4; x < width * 3 / 4; x += 7)
        {
            const Ogre::ColourValue inWindow = window[static_cast<size_t>(y) * width + x];
            const Ogre::ColourValue inShot = shot.getColourAt(x, y, 0);
            ++compared;
            if (nearlyEqual(inShot, inWindow, 3.0f / 255.0f) && inShot.a > 0.999f)
                continue;
            if (differing++ == 0)
                firstDifference = "at " + std::to_string(x) + "," + std::to_string(y) + " the shot has " +
                                  Ogre::StringConverter::toString(inShot) + ", the window " +
                                  Ogre::StringConverter::toString(inWindow);
        }
    return differing;
}

// A window view with a known background and a coloured quad over part of it.
class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        clock = Singleton<GameClock>::instance;
        folder = GraphicsTestEnvironment::temporaryFolder() + "/shots-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(folder);

        Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
        camera = sceneManager->createCamera("ScreenshotTestCamera");
        camera->setNearClipDistance(0.1f);
        cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode();
        cameraNode->attachObject(camera);
        cameraNode->setPosition(0.0f, 0.0f, 10.0f);
        Ogre::Viewport* viewport = graphics->renderWindow->addViewport(camera);
        viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.4f, 0.6f));

        quad = sceneManager->createManualObject("ScreenshotTestQuad");
        quad->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
        for (const Ogre::Vector3& corner : {Ogre::Vector3(-2, -1, 0), Ogre::Vector3(3, -1, 0), Ogre::Vector3(3, 2, 0),
                                            Ogre::Vector3(-2, 2, 0)})
        {
            quad->position(corner);
            quad->colour(Ogre::ColourValue(0.9f, 0.1f, 0.3f));
        }
        quad->quad(0, 1, 2, 3);
        quad->end();
        sceneManager->getRootSceneNode()->attachObject(quad);
    }

    void TearDown() override
    {
        if (!graphics)
            return;
        graphics->screenshotCaptureTimeoutMs = 5000;
        graphics->renderWindow->removeAllViewports();
        Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
        sceneManager->destroyManualObject(quad);
        sceneManager->destroySceneNode(cameraNode);
        sceneManager->destroyCamera(camera);
    }

    void renderOneFrame()
    {
        clock->renderStep = true;
        graphics->renderFrame();
        graphics->waitForRenderThread();
        clock->renderStep = false;
        graphics->renderFrame();
    }

    // Renders frames until every job has finished (bounded: a job never needs many frames).
    void renderUntilScreenshotsDone()
    {
        for (int frame = 0; frame < 2000 && graphics->getPendingScreenshots() > 0; ++frame)
            renderOneFrame();
        ASSERT_EQ(graphics->getPendingScreenshots(), 0);
    }

    GraphicsManager* graphics = nullptr;
    GameClock* clock = nullptr;
    std::string folder;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneNode* cameraNode = nullptr;
    Ogre::ManualObject* quad = nullptr;
};
}

TEST_F(ScreenshotTest, NumberedShotHoldsTheRenderedViewAndAScaledNamedShotIsSmaller)
{
    renderOneFrame();
    const uint32_t width = graphics->renderWindow->getWidth();
    const uint32_t height = graphics->renderWindow->getHeight();

    ASSERT_TRUE(graphics->takeScreenshot(true, "", folder, 1.0f));
    ASSERT_TRUE(graphics->takeScreenshot(false, "Shot_TMP", folder, 0.5f));
    renderUntilScreenshotsDone();
    EXPECT_EQ(graphics->getScreenshotState(), 0);

    ASSERT_TRUE(fs::exists(folder + "Screenshot00000.png")) << "the missing folder is created";
    const Ogre::Image shot = loadPng(folder + "Screenshot00000.png");
    ASSERT_EQ(shot.getWidth(), width);
    ASSERT_EQ(shot.getHeight(), height);

    // World points inside and outside the quad, projected to pixels with the camera: the quad is
    // off centre in both directions, so a flipped or shifted picture fails.
    const Ogre::Matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    const Ogre::ColourValue quadColour(0.9f, 0.1f, 0.3f), background(0.2f, 0.4f, 0.6f);
    const struct
    {
        Ogre::Vector3 point;
        bool inQuad;
    } probes[] = {{{0, 0, 0}, true},     {{2.5f, 1.5f, 0}, true},  {{-1.5f, -0.5f, 0}, true},
                  {{-2.5f, 0, 0}, false}, {{0, -1.5f, 0}, false}, {{3.5f, 1.5f, 0}, false},
                  {{0, 2.5f, 0}, false}};
    for (const auto& probe : probes)
    {
        const Ogre::Vector3 ndc = viewProjection * probe.point;
        const uint32_t x = static_cast<uint32_t>((ndc.x + 1.0f) * 0.5f * width);
        const uint32_t y = static_cast<uint32_t>((1.0f - ndc.y) * 0.5f * height);
        ASSERT_LT(x, width);
        ASSERT_LT(y, height);
        const Ogre::ColourValue pixel = shot.getColourAt(x, y, 0);
        EXPECT_TRUE(nearlyEqual(pixel, probe.inQuad ? quadColour : background))
            << probe.point << " at " << x << "," << y << " is " << pixel;
    }
    for (uint32_t corner : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(nearlyEqual(shot.getColourAt(corner % 2 ? width - 1 : 0, corner / 2 ? height - 1 : 0, 0),
                                background));

    const Ogre::Image small = loadPng(folder + "Shot_TMP.png");
    EXPECT_EQ(small.getWidth(), static_cast<uint32_t>(0.5f * graphics->settings.resolutionX));
    EXPECT_EQ(small.getHeight(), static_cast<uint32_t>(0.5f * graphics->settings.resolutionY));
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("ScreenshotTexture", "General"));
}

TEST_F(ScreenshotTest, NumberingContinuesAfterTheHighestExistingScreenshot)
{
    fs::create_directories(folder);
    for (const char* existing : {"Screenshot00003.png", "Screenshot00041.png", "Screenshot.png", "Other00090.png"})
        std::ofstream(folder + existing) << "x";

    ASSERT_TRUE(graphics->takeScreenshot(true, "", folder, 0.25f));
    ASSERT_TRUE(graphics->takeScreenshot(true, "", folder, 0.25f));
    renderUntilScreenshotsDone();

    EXPECT_TRUE(fs::exists(folder + "Screenshot00042.png"));
    EXPECT_TRUE(fs::exists(folder + "Screenshot00043.png"));
    EXPECT_EQ(fs::file_size(folder + "Screenshot00041.png"), 1u) << "an earlier screenshot was overwritten";
}

TEST_F(ScreenshotTest, JobWithoutFramesGivesUpAfterItsTimeOut)
{
    graphics->screenshotCaptureTimeoutMs = 20;
    ASSERT_TRUE(graphics->takeScreenshot(false, "Lost", folder, 1.0f));
    // No frame is handed over: the job gives up on its own. The wait below does not serve the
    // request because it only starts after the job has withdrawn it, or serves it itself.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (graphics->getPendingScreenshots() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_EQ(graphics->getPendingScreenshots(), 0) << "the job did not give up within a minute";
    EXPECT_EQ(graphics->getScreenshotState(), 0);
    EXPECT_FALSE(fs::exists(folder + "Lost.png"));

    // A later screenshot works as usual.
    graphics->screenshotCaptureTimeoutMs = 5000;
    ASSERT_TRUE(graphics->takeScreenshot(false, "Later", folder, 0.25f));
    renderUntilScreenshotsDone();
    EXPECT_TRUE(fs::exists(folder + "Later.png"));
}

TEST_F(ScreenshotTest, ShutdownWaitServesAPendingRequestWithoutFrames)
{
    // What the destructor does: with frames stopped it waits for every job, serving the capture
    // itself, long before the job's time-out.
    graphics->screenshotCaptureTimeoutMs = 60000;
    ASSERT_TRUE(graphics->takeScreenshot(false, "AtShutdown", folder, 0.25f));
    graphics->waitForScreenshots();
    EXPECT_EQ(graphics->getPendingScreenshots(), 0);
    EXPECT_TRUE(fs::exists(folder + "AtShutdown.png"));
}

// The manager is freed right after its jobs report done: every job thread must be finished
// with the manager's locks by then (the sanitizer builds catch a job that still touches them).
// The debug overlay's screenshot time is the clock's, taken on the logic thread.
TEST_F(ScreenshotTest, ShutdownRightAfterScreenshotsLeavesNoJobBehind)
{
    clock->realMs = 4321;
    for (int shot = 0; shot < 3; ++shot)
        ASSERT_TRUE(graphics->takeScreenshot(false, "Quick" + std::to_string(shot), folder, 0.25f));
    renderUntilScreenshotsDone();
    renderOneFrame(); // the logic thread notes the ended jobs on its next pass
    EXPECT_EQ(graphics->lastScreenshotTime, 4321u);
    ASSERT_TRUE(graphics->takeScreenshot(false, "Last", folder, 0.25f));
    renderUntilScreenshotsDone();
    TearDown();
    graphics = nullptr;
    GraphicsTestEnvironment::shutDown();
    EXPECT_TRUE(fs::exists(folder + "Last.png"));
}

// A textured model looks in the screenshot as it looks in the window. The asteroid texture is
// mostly translucent: the window shows no alpha, so neither may the file, or viewers blend the
// model with their own background and it looks washed out or white.
TEST_F(ScreenshotTest, TexturedModelLooksInTheShotAsInTheWindow)
{
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    Ogre::Entity* asteroid = nullptr;
    try
    {
        asteroid = sceneManager->createEntity("ScreenshotTestAsteroid", "asteroid0.mesh");
        asteroid->setMaterialName("Asteroid");
    }
    catch (const Ogre::Exception& error)
    {
        GTEST_SKIP() << "no asteroid model: " << error.getDescription();
    }
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5));
    node->attachObject(asteroid);
    node->setScale(Ogre::Vector3(1.5f));
    quad->setVisible(false);
    // The shot holds the 3D view without overlays; so does the window here.
    graphics->renderWindow->getViewport(0)->setOverlaysEnabled(false);
    const Ogre::ColourValue savedAmbient = sceneManager->getAmbientLight();
    sceneManager->setAmbientLight(Ogre::ColourValue(1.0f, 1.0f, 1.0f));

    renderOneFrame();
    ASSERT_TRUE(graphics->takeScreenshot(false, "Textured", folder, 1.0f));
    renderUntilScreenshotsDone();
    const Ogre::Image shot = loadPng(folder + "Textured.png");
    renderOneFrame(); // the scene stands still: the window shows what was captured
    const std::vector<Ogre::ColourValue> window = readWindow(graphics->renderWindow);
    const uint32_t width = graphics->renderWindow->getWidth();
    const uint32_t height = graphics->renderWindow->getHeight();
    ASSERT_EQ(shot.getWidth(), width);
    ASSERT_EQ(window.size(), static_cast<size_t>(width) * height) << "the window could not be read";

    int compared = 0, textured = 0;
    std::string firstDifference;
    EXPECT_EQ(compareWithWindow(shot, window, width, height, firstDifference, compared), 0)
        << "of " << compared << "; " << firstDifference;
    for (uint32_t y = height / 4; y < height * 3 / 4; y += 7)
        for (uint32_t x = width / 4; x < width * 3 / 4; x += 7)
        {
            const Ogre::ColourValue inWindow = window[static_cast<size_t>(y) * width + x];
            if (inWindow.r > 0.05f && inWindow.r > inWindow.b * 1.2f)
                ++textured;
        }
    EXPECT_GT(textured, compared / 20) << "the brown asteroid fills part of the view";

    sceneManager->setAmbientLight(savedAmbient);
    sceneManager->destroySceneNode(node);
    sceneManager->destroyEntity(asteroid);
}

// With compositors on, the shot shows the window's glow: the halo around a glowing part is in
// the picture as it is on the screen. What is drawn over the scene (a menu over a paused run, in
// the queues above the skies, which the chain draws last) is in it too.
TEST_F(ScreenshotTest, ShotShowsTheGlowOfTheWindow)
{
    Ogre::Viewport* windowViewport = graphics->renderWindow->getViewport(0);
    windowViewport->setOverlaysEnabled(false);
    windowViewport->setBackgroundColour(Ogre::ColourValue::Black);
    quad->setMaterialName(0, "Crystal", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    Ogre::ManualObject* layer = sceneManager->createManualObject("ScreenshotTestLayer");
    layer->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
    for (const Ogre::Vector3& corner : {Ogre::Vector3(-0.5f, -0.5f, 0.5f), Ogre::Vector3(0.5f, -0.5f, 0.5f),
                                        Ogre::Vector3(0.5f, 0.5f, 0.5f), Ogre::Vector3(-0.5f, 0.5f, 0.5f)})
    {
        layer->position(corner);
        layer->colour(Ogre::ColourValue(0.1f, 0.8f, 0.2f));
    }
    layer->quad(0, 1, 2, 3);
    layer->end();
    layer->setRenderQueueGroup(100);
    sceneManager->getRootSceneNode()->attachObject(layer);

    CompositorController* gameController = graphics->compositorController;
    // The process's shared controller: one of this test's own would take every compositor
    // definition with it when deleted, leaving none for the tests after it.
    CompositorController* sharedController = GraphicsTestEnvironment::compositorController();
    ASSERT_NE(sharedController, nullptr);
    CompositorController& controller = *sharedController;
    controller.glowFamily = 0;
    controller.postEffects = true;
    controller.setGlowType(3);
    controller.addCompositors(windowViewport);
    ASSERT_TRUE(controller.isEnabled(controller.getGlowCompositorName(3)));
    graphics->compositorController = &controller;

    renderOneFrame();
    const bool taken = graphics->takeScreenshot(false, "Glow", folder, 1.0f);
    renderUntilScreenshotsDone();
    renderOneFrame();
    const std::vector<Ogre::ColourValue> window = readWindow(graphics->renderWindow);
    graphics->compositorController = gameController;
    controller.forgetGlowInstances();
    Ogre::CompositorManager::getSingleton().removeCompositorChain(windowViewport);
    sceneManager->destroyManualObject(layer);
    ASSERT_TRUE(taken);

    const Ogre::Image shot = loadPng(folder + "Glow.png");
    const uint32_t width = graphics->renderWindow->getWidth();
    const uint32_t height = graphics->renderWindow->getHeight();
    ASSERT_EQ(window.size(), static_cast<size_t>(width) * height);
    // The halo: just outside the quad's left edge the window is lit, not black.
    const Ogre::Matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
    const Ogre::Vector3 ndc = viewProjection * Ogre::Vector3(-2.15f, 0.5f, 0.0f);
    const uint32_t x = static_cast<uint32_t>((ndc.x + 1.0f) * 0.5f * width);
    const uint32_t y = static_cast<uint32_t>((1.0f - ndc.y) * 0.5f * height);
    const Ogre::ColourValue halo = window[static_cast<size_t>(y) * width + x];
    ASSERT_GT(halo.r + halo.g + halo.b, 0.05f) << "no glow in the window at " << x << "," << y;
    const Ogre::ColourValue middle = window[static_cast<size_t>(height / 2) * width + width / 2];
    ASSERT_GT(middle.g, 0.6f) << "the layer over the scene is not in the window: " << middle;
    int compared = 0;
    std::string firstDifference;
    EXPECT_EQ(compareWithWindow(shot, window, width, height, firstDifference, compared), 0)
        << "of " << compared << "; " << firstDifference;
}

TEST(ColourRampImage, RowsRampFromBlackToTheColourOrToGrey)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr); // the image codec comes with OGRE's root
    const struct
    {
        Ogre::ColourValue colour;
        Ogre::ColourValue top; // row 15
    } cases[] = {
        {Ogre::ColourValue::ZERO, Ogre::ColourValue(0.9375f, 0.9375f, 0.9375f)},
        {Ogre::ColourValue(1, 0, 0, 1), Ogre::ColourValue(0.9375f, 0, 0)},
        {Ogre::ColourValue(0.5f, 1.0f, 0.25f, 0.0f), Ogre::ColourValue(0.46875f, 0.9375f, 0.234375f)},
    };
    const std::string fileName = GraphicsTestEnvironment::temporaryFolder() + "/ramp.png";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Ogre::StringConverter::toString(c.colour));
        ASSERT_TRUE(saveColourRampImage(fileName, c.colour));
        const Ogre::Image image = loadPng(fileName);
        ASSERT_EQ(image.getWidth(), 16u);
        ASSERT_EQ(image.getHeight(), 16u);
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column : {0u, 7u, 15u})
            {
                const Ogre::ColourValue pixel = image.getColourAt(column, row, 0);
                const Ogre::ColourValue expected = c.top * (row / 15.0f);
                EXPECT_TRUE(nearlyEqual(pixel, expected, 1.5f / 255.0f)) << "row " << row << " column " << column;
                EXPECT_NEAR(pixel.a, 1.0f, 0.001f);
            }
    }
    EXPECT_FALSE(saveColourRampImage(GraphicsTestEnvironment::temporaryFolder() + "/missing/folder/ramp.png",
                                     Ogre::ColourValue::White));
}

// A picture is replaced, never rewritten in place: a second name of the old file keeps the old
// picture whole, and no temporary file stays behind.
TEST(ColourRampImage, ReplacesThePictureThroughATemporaryFile)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    const std::string fileName = GraphicsTestEnvironment::temporaryFolder() + "/replaced.png";
    const std::string otherName = GraphicsTestEnvironment::temporaryFolder() + "/replaced-link.png";
    std::remove(otherName.c_str());
    ASSERT_TRUE(saveColourRampImage(fileName, Ogre::ColourValue(1, 0, 0, 1)));
    ASSERT_EQ(::link(fileName.c_str(), otherName.c_str()), 0);
    ASSERT_TRUE(saveColourRampImage(fileName, Ogre::ColourValue(0, 0, 1, 1)));
    EXPECT_GT(loadPng(otherName).getColourAt(0, 15, 0).r, 0.9f);
    EXPECT_GT(loadPng(fileName).getColourAt(0, 15, 0).b, 0.9f);
    EXPECT_NE(::access((fileName + ".tmp").c_str(), F_OK), 0);
    std::remove(otherName.c_str());
}
