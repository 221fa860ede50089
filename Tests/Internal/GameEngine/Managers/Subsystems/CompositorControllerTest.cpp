#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderCapture.h"

#include <OgreCompositorManager.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
// The process's shared controller: its destructor removes every compositor from OGRE, as the
// game does at shutdown, so it outlives this suite and any other that uses one.
class CompositorControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { controller = GraphicsTestEnvironment::compositorController(); }
    static void TearDownTestSuite() { controller = nullptr; }
    void SetUp() override
    {
        ASSERT_NE(controller, nullptr);
        sceneManager = GraphicsTestEnvironment::graphics()->getCurrentScene()->getSceneManager();
        first = std::make_unique<RenderCapture>(sceneManager, "CompositorCaptureA");
        second = std::make_unique<RenderCapture>(sceneManager, "CompositorCaptureB");
        controller->glowFamily = 0;
        controller->screenFilter = 0;
        controller->postEffects = true;
        controller->setGlowType(3);
        controller->addCompositors(first->viewport);
        controller->addCompositors(second->viewport);
    }
    void TearDown() override
    {
        controller->forgetGlowInstances();
        for (auto* capture : {first.get(), second.get()})
            Ogre::CompositorManager::getSingleton().removeCompositorChain(capture->viewport);
        first.reset();
        second.reset();
    }

    // The scene consults the graphics manager's controller: lend it this one while f runs.
    template <typename F> static void withSceneController(F f)
    {
        GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
        CompositorController* gameController = graphics->compositorController;
        graphics->compositorController = controller;
        f(*graphics->getCurrentScene());
        graphics->compositorController = gameController;
    }

    // The scene's background colour, also given to the captures (which are not the scene's rigs).
    void setBackground(const Ogre::ColourValue& colour)
    {
        withSceneController([&](Scene& scene) { scene.setBackgroundColour(colour); });
        first->viewport->setBackgroundColour(colour);
        second->viewport->setBackgroundColour(colour);
    }

    static CompositorController* controller;
    Ogre::SceneManager* sceneManager = nullptr;
    std::unique_ptr<RenderCapture> first;
    std::unique_ptr<RenderCapture> second;
};
CompositorController* CompositorControllerTest::controller = nullptr;
}

TEST_F(CompositorControllerTest, EveryCompositorIsAddedDisabledExceptTheCurrentGlow)
{
    for (const std::string& name : controller->compositorNames)
        EXPECT_TRUE(controller->hasInstance(name)) << name;
    EXPECT_EQ(controller->instances.size(), 28u);
    EXPECT_EQ(controller->countEnabled("Glow0"), 2u);
    EXPECT_EQ(controller->countEnabled(CompositorController::overLayersName), 2u);
    for (const char* name : {"Glow1", "GlowSimple0", "MotionBlur", "RedEye", "OldTV", "ScanLines", "Tiling"})
        EXPECT_FALSE(controller->isEnabled(name)) << name;
}

TEST_F(CompositorControllerTest, GlowTypesStepAndMapToTheirCompositors)
{
    struct Case
    {
        int requested;
        int selected;
    };
    for (const Case& test : {Case{0, 1}, Case{5, 1}, Case{4, 4}, Case{2, 2}, Case{-3, 1}})
    {
        controller->setGlowType(test.requested);
        EXPECT_EQ(controller->glowType, test.selected) << test.requested;
    }
    controller->setGlowType(4);
    controller->nextGlowType();
    EXPECT_EQ(controller->glowType, 1);
    EXPECT_EQ(controller->countEnabled("Glow2"), 2u);
    EXPECT_FALSE(controller->isEnabled("Glow3"));
    controller->nextGlowFamily();
    EXPECT_EQ(controller->countEnabled("GlowSimple2"), 2u);
    EXPECT_FALSE(controller->isEnabled("Glow2"));
    EXPECT_EQ(controller->getGlowCompositorName(5), "Bloom");
    EXPECT_EQ(controller->getGlowCompositorName(7), "");
}

// The scene manager shows the fog the scene stores, set under whichever glow, and only while a
// full glow is active.
TEST_F(CompositorControllerTest, FogShownIsTheScenesStoredFogUnderAFullGlow)
{
    const Ogre::ColourValue red(1.0f, 0.0f, 0.0f), blue(0.0f, 0.0f, 1.0f), white = Ogre::ColourValue::White;
    struct Step
    {
        int family;       // glow family switched to first
        bool setFog;      // then store this fog through the scene
        Ogre::ColourValue colour;
        float density, start, end;
        Ogre::FogMode shownMode; // the scene manager's fog afterwards
        Ogre::ColourValue shownColour;
        float shownEnd;
    };
    const Step steps[] = {
        {0, true, red, 0.01f, 0.0f, 0.0f, Ogre::FOG_EXP2, red, 0.0f},           // shown at once
        {1, false, white, 0, 0, 0, Ogre::FOG_NONE, white, 1.0f},               // simple glow: off
        {1, true, blue, -1.0f, 10.0f, 100.0f, Ogre::FOG_NONE, white, 1.0f},    // stored only
        {0, false, white, 0, 0, 0, Ogre::FOG_LINEAR, blue, 100.0f},            // the stored fog, not red
        {1, false, white, 0, 0, 0, Ogre::FOG_NONE, white, 1.0f},
        {0, false, white, 0, 0, 0, Ogre::FOG_LINEAR, blue, 100.0f},
    };
    withSceneController([&](Scene& scene) {
        const int savedMode = scene.fogMode;
        const Ogre::ColourValue savedColour = scene.fogColour;
        const float savedDensity = scene.fogDensity, savedStart = scene.fogStart, savedEnd = scene.fogEnd;
        controller->setGlowType(2);
        int index = 0;
        for (Step step : steps)
        {
            SCOPED_TRACE(index++);
            if (controller->glowFamily != step.family)
                controller->nextGlowFamily();
            if (step.setFog)
                scene.setFog(step.colour, step.density, step.start, step.end);
            EXPECT_EQ(sceneManager->getFogMode(), step.shownMode);
            EXPECT_EQ(sceneManager->getFogColour(), step.shownColour);
            EXPECT_FLOAT_EQ(sceneManager->getFogEnd(), step.shownEnd);
        }
        EXPECT_EQ(controller->countEnabled("Glow1"), 2u);

        // A scene without fog leaves the scene manager's fog under a full glow as it is.
        scene.fogMode = Ogre::FOG_NONE;
        sceneManager->setFog(Ogre::FOG_EXP, red, 0.5f);
        controller->enableGlow();
        EXPECT_EQ(sceneManager->getFogMode(), Ogre::FOG_EXP);

        scene.fogMode = savedMode;
        scene.fogColour = savedColour;
        scene.fogDensity = savedDensity;
        scene.fogStart = savedStart;
        scene.fogEnd = savedEnd;
        sceneManager->setFog(Ogre::FOG_NONE);
    });
}

TEST_F(CompositorControllerTest, PostEffectsSwitchEverythingAndSpecialEffectsFollowTheFlag)
{
    controller->nextScreenFilter();
    EXPECT_EQ(controller->countEnabled("ScanLines"), 2u); // both viewports switch together
    controller->applyPostEffects(false);
    for (const std::string& name : controller->compositorNames)
        EXPECT_FALSE(controller->isEnabled(name)) << name;
    controller->enableRedEye();
    EXPECT_FALSE(controller->isEnabled("RedEye"));
    controller->applyPostEffects(true);
    EXPECT_TRUE(controller->isEnabled("Glow0"));
    EXPECT_TRUE(controller->isEnabled("ScanLines"));
    EXPECT_FALSE(controller->isEnabled("RedEye"));
    controller->enableRedEye();
    EXPECT_EQ(controller->countEnabled("RedEye"), 2u);
    controller->disableRedEye();
    EXPECT_FALSE(controller->isEnabled("RedEye"));
}

// Post effects off is the player's setting: no later switch and no rig added meanwhile shows a
// compositor until post effects come on again, and then every rig gets the current glow and
// filter.
TEST_F(CompositorControllerTest, PostEffectsOffHoldForNewRigsAndSwitchesUntilTurnedOn)
{
    controller->applyPostEffects(false);
    RenderCapture third(sceneManager, "CompositorCaptureC");
    controller->addCompositors(third.viewport);
    controller->nextGlowType();
    controller->nextScreenFilter();
    controller->nextGlowFamily();
    controller->enableGlow();
    controller->enableScreenFilter();
    for (const std::string& name : controller->compositorNames)
        EXPECT_FALSE(controller->isEnabled(name)) << name;

    controller->applyPostEffects(true);
    EXPECT_EQ(controller->countEnabled(controller->getGlowCompositorName(controller->glowType)), 3u);
    EXPECT_EQ(controller->countEnabled("ScanLines"), 3u);
    Ogre::CompositorManager::getSingleton().removeCompositorChain(third.viewport);
}

// The captures show the picture without overlays: the screen effects' black fade screen is up
// from the start and would cover it.
TEST_F(CompositorControllerTest, ScanLinesDarkenEveryOtherRowOfTheRenderedFrame)
{
    first->viewport->setBackgroundColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f));
    first->viewport->setOverlaysEnabled(false);
    controller->applyPostEffects(false);
    const std::vector<uint8_t> plain = first->render();
    controller->applyPostEffects(true);
    controller->disableGlow();
    controller->screenFilter = 1;
    controller->enableScreenFilter();
    const std::vector<uint8_t> filtered = first->render();
    const size_t column = RenderCapture::width / 2 * 4;
    const size_t row = RenderCapture::width * 4;
    const int plainDifference = std::abs(plain[100 * row + column] - plain[101 * row + column]);
    const int filteredDifference = std::abs(filtered[100 * row + column] - filtered[101 * row + column]);
    EXPECT_LT(plainDifference, 3);
    EXPECT_TRUE(controller->isEnabled("ScanLines"));
    EXPECT_GT(filteredDifference, 30);
}

// The scene gives the full glows its background colour as their scene clear colour; the glow
// texture itself must still start black, or the whole background glows (and brightens by the
// glow's strength).
TEST_F(CompositorControllerTest, FullGlowsLeaveAnEmptyBackgroundAsItIs)
{
    first->viewport->setOverlaysEnabled(false);
    first->camera->setFarClipDistance(1.0f); // nothing of the scene in view
    setBackground(Ogre::ColourValue(0.3f, 0.2f, 0.1f, 1.0f));

    controller->applyPostEffects(false);
    const std::vector<uint8_t> plain = first->render();
    ASSERT_NEAR(plain[0], 77, 2);
    controller->applyPostEffects(true);
    const size_t centre = (RenderCapture::height / 2 * RenderCapture::width + RenderCapture::width / 2) * 4;
    for (int type = 1; type <= 4; ++type)
    {
        controller->setGlowType(type);
        const std::vector<uint8_t> glowing = first->render();
        const std::string name = controller->getGlowCompositorName(type);
        EXPECT_EQ(controller->countEnabled(name), 2u);
        for (size_t channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(glowing[channel], plain[channel], 2) << name;
            EXPECT_NEAR(glowing[centre + channel], plain[centre + channel], 2) << name;
        }
    }
}

// Both rigs' glow chains clear to the background colour, and a change after the glow has been
// drawn shows at once.
TEST_F(CompositorControllerTest, EveryRigsGlowClearsToTheBackgroundColour)
{
    for (auto* capture : {first.get(), second.get()})
    {
        capture->viewport->setOverlaysEnabled(false);
        capture->camera->setFarClipDistance(1.0f); // nothing of the scene in view
    }
    for (const Ogre::ColourValue& colour : {Ogre::ColourValue(0.0f, 0.5f, 0.0f), Ogre::ColourValue(0.3f, 0.2f, 0.1f),
                                            Ogre::ColourValue(0.1f, 0.1f, 0.6f)})
    {
        setBackground(colour);
        for (auto* capture : {first.get(), second.get()})
        {
            SCOPED_TRACE(capture == first.get() ? "first rig" : "second rig");
            const std::vector<uint8_t> pixels = capture->render();
            EXPECT_NEAR(pixels[0], colour.r * 255.0f, 2);
            EXPECT_NEAR(pixels[1], colour.g * 255.0f, 2);
            EXPECT_NEAR(pixels[2], colour.b * 255.0f, 2);
        }
    }
}

// A menu raised over a running scene stands in the render queues above the skies (101 here, as
// the pause menu's tiles and words). Every compositor renders the scene's own queues into its
// textures and puts out a quad, so with glow or a screen filter on, the menu was drawn nowhere:
// a paused run showed only the dimmed picture. It is drawn over the chain's picture with the
// compositors off and with every glow of both families and every screen filter, also after
// post effects were switched off and on.
TEST_F(CompositorControllerTest, TheLayersAboveTheSkiesAreDrawnOverEveryChain)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("OverLayersTestWhite", "General");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    Ogre::Entity* cube = sceneManager->createEntity(Ogre::SceneManager::PT_CUBE);
    cube->setMaterial(material);
    cube->setRenderQueueGroup(101);
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0.0f, 0.0f, -300.0f));
    node->attachObject(cube);
    first->viewport->setOverlaysEnabled(false);
    setBackground(Ogre::ColourValue::Black);
    auto expectDrawn = [&](const std::string& setting) {
        const std::vector<uint8_t> pixels = first->render();
        // The filters darken rows or tile edges: most of the middle stays bright.
        EXPECT_GE(RenderCapture::countBright(pixels, 0.45f, 0.45f, 0.55f, 0.55f, 128), 64 * 48 / 2) << setting;
    };

    controller->applyPostEffects(false);
    expectDrawn("compositors off");
    controller->applyPostEffects(true);
    for (int family = 0; family < 2; ++family)
    {
        if (controller->glowFamily != family)
            controller->nextGlowFamily();
        for (int type = 1; type <= 4; ++type)
        {
            controller->setGlowType(type);
            expectDrawn(controller->getGlowCompositorName(type));
        }
    }
    for (int filter = 1; filter <= 2; ++filter)
    {
        controller->disableScreenFilter();
        controller->screenFilter = filter;
        controller->enableScreenFilter();
        expectDrawn("screen filter " + std::to_string(filter) + " over " +
                    controller->getGlowCompositorName(controller->glowType));
    }
    controller->applyPostEffects(false);
    controller->applyPostEffects(true);
    expectDrawn("post effects off and on again");

    node->detachAllObjects();
    sceneManager->destroySceneNode(node);
    sceneManager->destroyEntity(cube);
    Ogre::MaterialManager::getSingleton().remove(material);
}

namespace
{
// A capture's camera moved far from whatever else the shared scene holds, looking down -z, its
// view reaching 2,000 units.
struct FarView
{
    FarView(Ogre::SceneManager* sceneManager, RenderCapture& capture, const Ogre::Vector3& place)
        : sceneManager(sceneManager), camera(capture.camera)
    {
        node = sceneManager->getRootSceneNode()->createChildSceneNode(place);
        node->attachObject(camera);
        camera->setFarClipDistance(2000.0f);
    }
    ~FarView()
    {
        node->detachAllObjects();
        sceneManager->destroySceneNode(node);
    }
    // A node 1,000 units ahead of the camera.
    Ogre::SceneNode* ahead() const
    {
        return sceneManager->getRootSceneNode()->createChildSceneNode(node->getPosition() +
                                                                       Ogre::Vector3(0.0f, 0.0f, -1000.0f));
    }
    Ogre::SceneManager* sceneManager;
    Ogre::Camera* camera;
    Ogre::SceneNode* node = nullptr;
};

// A lit object for the glow pictures: a cube in plain grey, white in the "Glow" scheme, alone in
// front of a far view.
struct GlowingCube
{
    // Without the glow technique the cube is an ordinary lit grey object, which the glow passes
    // draw black; the offset moves it sideways.
    GlowingCube(Ogre::SceneManager* sceneManager, const FarView& view, bool glows = true, float offset = 0.0f)
        : sceneManager(sceneManager)
    {
        const std::string name = glows ? "GlowPictureCube" : "GlowPicturePlainCube";
        material = Ogre::MaterialManager::getSingleton().create(name, "General");
        Ogre::Pass* plain = material->getTechnique(0)->getPass(0);
        plain->setLightingEnabled(!glows);
        plain->setAmbient(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        plain->setSelfIllumination(glows ? Ogre::ColourValue::Black : Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        plain->setDiffuse(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        if (glows)
        {
            Ogre::Technique* glow = material->createTechnique();
            glow->setSchemeName("Glow");
            glow->createPass()->setLightingEnabled(false);
        }
        material->load();
        cube = sceneManager->createEntity(Ogre::SceneManager::PT_CUBE);
        cube->setMaterial(material);
        node = view.ahead();
        node->translate(offset, 0.0f, 0.0f);
        node->attachObject(cube);
    }
    ~GlowingCube()
    {
        node->detachAllObjects();
        sceneManager->destroySceneNode(node);
        sceneManager->destroyEntity(cube);
        Ogre::MaterialManager::getSingleton().remove(material);
    }
    Ogre::SceneManager* sceneManager;
    Ogre::MaterialPtr material;
    Ogre::Entity* cube = nullptr;
    Ogre::SceneNode* node = nullptr;
};

// Brightness of a pixel: the mean of red, green and blue.
float brightness(const std::vector<uint8_t>& pixels, int x, int y)
{
    const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * RenderCapture::width + x) * 4];
    return (pixel[0] + pixel[1] + pixel[2]) / 3.0f;
}

// The glow as it would be at the window's full resolution: the glowing objects drawn at full size
// and blurred there with the chain's nine-tap Gaussian, its taps as far apart and as wide in window
// pixels as the chain's are in its smaller texture's, then scaled by the glow's strength.
std::vector<float> fullResolutionGlow(const std::vector<uint8_t>& glowSource, float textureScale, float strength)
{
    const int width = static_cast<int>(RenderCapture::width), height = static_cast<int>(RenderCapture::height);
    const float weights[5] = {0.227027f, 0.194595f, 0.121622f, 0.054054f, 0.016216f};
    const float spacing = 1.5f / textureScale;
    const int texel = static_cast<int>(std::lround(1.0f / textureScale));
    std::vector<float> source(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            source[static_cast<size_t>(y) * width + x] = brightness(glowSource, x, y);
    auto blur = [&](const std::vector<float>& in, int dx) {
        std::vector<float> out(in.size());
        const int lines = dx ? height : width, length = dx ? width : height;
        std::vector<double> prefix(static_cast<size_t>(length) + 1);
        for (int line = 0; line < lines; ++line)
        {
            auto at = [&](int along) {
                const int x = dx ? along : line, y = dx ? line : along;
                return static_cast<size_t>(y) * width + x;
            };
            for (int along = 0; along < length; ++along)
                prefix[along + 1] = prefix[along] + in[at(along)];
            // The sum over [from, to], the picture's edge pixels repeated beyond it.
            auto span = [&](int from, int to) {
                double sum = 0.0;
                if (from < 0)
                    sum += in[at(0)] * (std::min(to, -1) - from + 1);
                if (to >= length)
                    sum += in[at(length - 1)] * (to - std::max(from, length) + 1);
                const int a = std::clamp(from, 0, length), b = std::clamp(to + 1, 0, length);
                return sum + (b > a ? prefix[b] - prefix[a] : 0.0);
            };
            for (int along = 0; along < length; ++along)
            {
                double sum = 0.0;
                for (int i = -4; i <= 4; ++i)
                {
                    // A tap reads between two texels of the smaller texture, and the blurred glow
                    // is stretched over the window between its texels again: each tap covers the
                    // window pixels within a texel of its place.
                    const int centre = along + static_cast<int>(std::lround(i * spacing));
                    sum += span(centre - texel, centre + texel) / (2 * texel + 1) * weights[std::abs(i)];
                }
                out[at(along)] = static_cast<float>(sum) * (dx == 0 ? strength : 1.0f);
            }
        }
        return out;
    };
    return blur(blur(source, 1), 0);
}

// Mean brightness over the square ring between two distances (in pixels, the larger of the x and
// y distances) outside the box's edges.
template <typename Pixel>
float ringMean(const Pixel& pixelAt, int left, int top, int right, int bottom, int inner, int outer)
{
    double sum = 0.0;
    int count = 0;
    for (int y = top - outer; y <= bottom + outer; ++y)
        for (int x = left - outer; x <= right + outer; ++x)
        {
            const int distance = std::max({left - x, x - right, top - y, y - bottom});
            if (distance < inner || distance > outer)
                continue;
            sum += pixelAt(x, y);
            ++count;
        }
    return count ? static_cast<float>(sum / count) : 0.0f;
}

// The sum of the brightness steps between neighbouring pixels along rows and columns in a box:
// how much crisp edge a picture has there.
float edgeEnergy(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom)
{
    double sum = 0.0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            sum += std::abs(brightness(pixels, x + 1, y) - brightness(pixels, x, y)) +
                   std::abs(brightness(pixels, x, y + 1) - brightness(pixels, x, y));
    return static_cast<float>(sum);
}
}

// The glows blur a smaller copy of the glowing objects and add it over the scene drawn in place.
// Around a lit object the halo stays within a measured margin of the same glow made at the
// window's full resolution (a Gaussian of the same reach over the object drawn full size), just
// beside the object and further out, for every glow type; the object itself keeps its colour plus
// glow.
TEST_F(CompositorControllerTest, LitObjectsGlowAsBrightlyAsAFullResolutionGlow)
{
    first->viewport->setOverlaysEnabled(false);
    setBackground(Ogre::ColourValue::Black);
    const FarView view(sceneManager, *first, Ogre::Vector3(0.0f, 200000.0f, 0.0f));
    GlowingCube lit(sceneManager, view);
    GlowingCube unlit(sceneManager, view, false, -350.0f); // on the left, away from the halo
    const int unlitX = 117, unlitY = static_cast<int>(RenderCapture::height) / 2;

    controller->applyPostEffects(false);
    const std::vector<uint8_t> plain = first->render();
    first->viewport->setMaterialScheme("Glow");
    const std::vector<uint8_t> glowSource = first->render();
    first->viewport->setMaterialScheme(Ogre::MaterialManager::DEFAULT_SCHEME_NAME);
    // What has no glow technique draws black in the glow passes, lit or not.
    ASSERT_GT(brightness(plain, unlitX, unlitY), 60.0f) << "the plain cube is not in the picture";
    EXPECT_LT(brightness(glowSource, unlitX, unlitY), 2.0f);

    // The glowing cube's box on the picture (the right half), from its plain grey.
    int left = RenderCapture::width, top = RenderCapture::height, right = -1, bottom = -1;
    for (int y = 0; y < static_cast<int>(RenderCapture::height); ++y)
        for (int x = static_cast<int>(RenderCapture::width) / 3; x < static_cast<int>(RenderCapture::width); ++x)
            if (brightness(plain, x, y) > 60.0f)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 30) << "the cube is not in the picture";
    ASSERT_NEAR(brightness(glowSource, (left + right) / 2, (top + bottom) / 2), 255.0f, 2.0f);

    controller->applyPostEffects(true);
    struct Case
    {
        int type;
        float textureScale;
        float strength;
    };
    for (const Case& test : {Case{1, 0.5f, 0.8f}, Case{2, 0.25f, 1.4f}, Case{3, 0.25f, 1.0f}, Case{4, 0.125f, 2.0f}})
    {
        controller->setGlowType(test.type);
        const std::string name = controller->getGlowCompositorName(test.type);
        SCOPED_TRACE(name);
        const std::vector<uint8_t> glowing = first->render();
        const std::vector<float> reference = fullResolutionGlow(glowSource, test.textureScale, test.strength);
        auto shown = [&](int x, int y) { return brightness(glowing, x, y); };
        auto expected = [&](int x, int y) {
            return std::min(255.0f, brightness(plain, x, y) +
                                        reference[static_cast<size_t>(y) * RenderCapture::width + x]);
        };
        auto background = [&](int x, int y) { return brightness(plain, x, y); };
        // The tap spacing in window pixels sets the halo's reach.
        const int reach = static_cast<int>(6.0f / test.textureScale);
        for (auto [inner, outer] : {std::pair{2, reach / 2}, std::pair{reach / 2, reach}})
        {
            const float halo = ringMean(shown, left, top, right, bottom, inner, outer);
            const float full = ringMean(expected, left, top, right, bottom, inner, outer);
            const float none = ringMean(background, left, top, right, bottom, inner, outer);
            EXPECT_GT(halo, none + 10.0f) << "no halo from " << inner << " to " << outer << " pixels out";
            // Measured: the chains' halos came 0.97 to 1.55 times as bright over the background as
            // the full-resolution glow's (the smaller texture draws the object's edge texels whole).
            EXPECT_GE(halo - none, 0.8f * (full - none)) << "halo from " << inner << " to " << outer << " pixels out";
            EXPECT_LE(halo - none, 1.8f * (full - none))
                << "halo from " << inner << " to " << outer << " pixels out";
        }
        EXPECT_NEAR(shown((left + right) / 2, (top + bottom) / 2), expected((left + right) / 2, (top + bottom) / 2),
                    12.0f);
        EXPECT_NEAR(shown(unlitX, unlitY), background(unlitX, unlitY), 3.0f) << "the plain cube glows";
    }
}

// A glowing text (as the HUD's are) keeps its crisp glyph edges under the glow: the glow is
// added over the scene drawn at the window's full resolution, never a smaller copy of it.
TEST_F(CompositorControllerTest, TextUnderTheGlowIsAsSharpAsWithoutIt)
{
    first->viewport->setOverlaysEnabled(false);
    setBackground(Ogre::ColourValue::Black);
    const FarView view(sceneManager, *first, Ogre::Vector3(0.0f, -200000.0f, 0.0f));
    MovableText text(Ogre::UTFString("Armour 0123"), "Latin", "Glow", 40.0f, Ogre::ColourValue::White, false);
    text.setTextAlignment(1, 1);
    // Taken off the scene before the text goes, however the test ends.
    struct Holder
    {
        Ogre::SceneManager* sceneManager;
        Ogre::SceneNode* node;
        ~Holder()
        {
            node->detachAllObjects();
            sceneManager->destroySceneNode(node);
        }
    } holder{sceneManager, view.ahead()};
    holder.node->attachObject(&text);

    controller->applyPostEffects(false);
    const std::vector<uint8_t> plain = first->render();
    const float plainEdges = edgeEnergy(plain, 20, 20, RenderCapture::width - 21, RenderCapture::height - 21);
    ASSERT_GT(plainEdges, 5000.0f) << "the text is not in the picture";
    controller->applyPostEffects(true);
    for (int type = 1; type <= 4; ++type)
    {
        controller->setGlowType(type);
        const std::vector<uint8_t> glowing = first->render();
        EXPECT_GT(edgeEnergy(glowing, 20, 20, RenderCapture::width - 21, RenderCapture::height - 21), 0.9f * plainEdges)
            << controller->getGlowCompositorName(type);
    }
}

// Motion blur keeps a running sum of the frames, each new frame a fifth of it: an object shows
// whole in the first frame, and once it is gone its ghost fades by four fifths a frame.
TEST_F(CompositorControllerTest, MotionBlurLeavesAFadingGhost)
{
    first->viewport->setOverlaysEnabled(false);
    setBackground(Ogre::ColourValue::Black);
    controller->applyPostEffects(true);
    controller->disableGlow();
    const FarView view(sceneManager, *first, Ogre::Vector3(200000.0f, 0.0f, 0.0f));
    auto cube = std::make_unique<GlowingCube>(sceneManager, view, false);
    const int x = static_cast<int>(RenderCapture::width) / 2, y = static_cast<int>(RenderCapture::height) / 2;
    controller->enableMotionBlur();
    ASSERT_TRUE(controller->isEnabled("MotionBlur"));
    const float whole = brightness(first->render(), x, y);
    EXPECT_NEAR(whole, 127.0f, 3.0f);
    cube.reset();
    float expected = whole;
    for (int frame = 1; frame <= 3; ++frame)
    {
        expected *= 0.8f;
        EXPECT_NEAR(brightness(first->render(), x, y), expected, 3.0f) << "frame " << frame << " after";
    }
    controller->disableMotionBlur();
    controller->enableGlow();
}
