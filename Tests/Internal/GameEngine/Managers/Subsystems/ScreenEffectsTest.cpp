#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreCamera.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayElement.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using SE = ScreenEffects;

// The graphics manager's own screen effects, cleared, on a clock the test moves by hand.
class ScreenEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        effects = graphics->screenEffects;
        ASSERT_NE(effects, nullptr);
        clock = Singleton<GameClock>::instance;
        clock->timeScale = 1.0f;
        at(100000);
        effects->reset();
    }
    void TearDown() override
    {
        if (effects)
            effects->reset();
    }

    // Sets both clocks to ms and runs one update.
    void at(uint32_t ms, bool update = false)
    {
        clock->realMs = ms;
        clock->gameMs = ms;
        if (update)
            effects->update();
    }
    void updateAt(uint32_t ms) { at(ms, true); }

    bool shown(int screen) const
    {
        return effects->getOverlay(screen)->isVisible() && effects->getPanel(screen)->isVisible();
    }
    float alpha(int screen) const { return ScreenEffects::getElementAlpha(effects->getPanel(screen)); }
    bool spriteOn(int sprite, int screen) const
    {
        for (Ogre::OverlayContainer* root : effects->getOverlay(screen)->get2DElements())
            if (root == effects->getSprite(sprite))
                return true;
        return false;
    }

    GraphicsManager* graphics = nullptr;
    ScreenEffects* effects = nullptr;
    GameClock* clock = nullptr;
};
}

TEST_F(ScreenEffectsTest, WhiteFlashRisesToItsPeakAndFallsAway)
{
    // 0.8 s: a quarter (0.2 s) rising, the rest falling.
    effects->startEffect(0.8f, SE::WhiteFlash, false);
    updateAt(100000); // starts: the flash is shown, its first timed step comes next
    EXPECT_TRUE(shown(SE::FlashScreen));
    struct Row
    {
        uint32_t ms;
        float alpha;
        bool peak;
        bool shown;
        size_t records;
    };
    const std::vector<Row> rows = {
        {100100, 0.5f, false, true, 1}, {100200, 1.0f, true, true, 1}, {100500, 0.5f, true, true, 1},
        {100800, 0.0f, false, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.ms);
        updateAt(row.ms);
        EXPECT_NEAR(alpha(SE::FlashScreen), row.alpha, 1e-4);
        EXPECT_EQ(effects->isFlashAtPeak(), row.peak);
        EXPECT_EQ(shown(SE::FlashScreen), row.shown);
        EXPECT_EQ(effects->getRecords().size(), row.records);
    }
}

TEST_F(ScreenEffectsTest, FadesEndBlackOrClearAndEmptyTheQueue)
{
    effects->queueEffect(SE::FadeToBlack, 0.5f);
    updateAt(100000);
    updateAt(100250);
    EXPECT_NEAR(alpha(SE::FadeScreen), 0.5f, 1e-4);
    updateAt(100500);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_TRUE(shown(SE::FadeScreen));
    EXPECT_FLOAT_EQ(alpha(SE::FadeScreen), 1.0f);

    effects->queueEffect(SE::FadeIn, 1.0f);
    updateAt(101000);
    updateAt(101250);
    EXPECT_NEAR(alpha(SE::FadeScreen), 0.75f, 1e-4);
    updateAt(102000);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_FALSE(shown(SE::FadeScreen));
}

TEST_F(ScreenEffectsTest, StartRulesOfBothQueueingKinds)
{
    // Different kinds started together run together.
    effects->startEffect(0.5f, SE::WhiteFlash, false);
    effects->startEffect(0.5f, SE::FadeToBlack, false);
    // A queued record waits behind everything queued before it.
    effects->queueEffect(SE::FadeIn, 0.5f);
    updateAt(100000);
    const std::vector<EffectRecord>& records = effects->getRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].state, 5);
    EXPECT_EQ(records[1].state, 4);
    EXPECT_EQ(records[2].state, 0);
    updateAt(100500); // the fade ends; the flash passes its peak
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, 6);
    EXPECT_EQ(records[1].state, 0);
    updateAt(100600); // the flash ends and is removed at the end of this update
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, 0);
    updateAt(100700); // now first in the queue: starts
    EXPECT_EQ(records[0].state, 3);
    EXPECT_EQ(records[0].startTime, 100700u);
}

// Two waiting records of one kind used to wait for each other for ever; the earlier one starts.
TEST_F(ScreenEffectsTest, TwoWaitingRecordsOfOneKindRunOneAfterTheOther)
{
    effects->startEffect(0.5f, SE::FadeToBlack, false);
    effects->startEffect(0.5f, SE::FadeToBlack, false);
    const std::vector<EffectRecord>& records = effects->getRecords();
    updateAt(100000);
    EXPECT_EQ(records[0].state, 4);
    EXPECT_EQ(records[1].state, 0);
    updateAt(100500);
    ASSERT_EQ(records.size(), 1u);
    updateAt(100600);
    EXPECT_EQ(records[0].state, 4);
    EXPECT_EQ(effects->countRunning(SE::FadeToBlack), 1);
    EXPECT_EQ(effects->countRunning(SE::allKinds), 0);
    updateAt(101100);
    EXPECT_TRUE(effects->isEmpty());
}

TEST_F(ScreenEffectsTest, PictureInWithoutDurationStaysShown)
{
    effects->queueEffect(SE::PictureIn, 0.0f);
    updateAt(100000);
    EXPECT_FALSE(spriteOn(3, SE::AdScreen));
    updateAt(100000); // first timed step: added and shown, still transparent
    EXPECT_TRUE(spriteOn(3, SE::AdScreen));
    EXPECT_TRUE(shown(SE::AdScreen));
    EXPECT_FLOAT_EQ(alpha(SE::AdScreen), 0.0f);
    updateAt(100000); // second: full alpha, finished
    EXPECT_FLOAT_EQ(alpha(SE::AdScreen), 1.0f);
    EXPECT_FLOAT_EQ(ScreenEffects::getElementAlpha(effects->getSprite(3)), 1.0f);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_TRUE(shown(SE::AdScreen));
    EXPECT_TRUE(effects->getSprite(3)->isVisible());

    effects->queueEffect(SE::PictureOut, 0.0f);
    for (int i = 0; i < 3; ++i)
        updateAt(100100);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_FALSE(spriteOn(3, SE::AdScreen));
    EXPECT_FALSE(shown(SE::AdScreen));
}

TEST_F(ScreenEffectsTest, StoppingEverythingCompletesEachRecordInOneUpdate)
{
    effects->startEffect(5.0f, SE::FadeToBlack, false);
    effects->startEffect(2.0f, SE::ShowLogo1, false);
    effects->startEffect(1.0f, SE::PicturePulse, false);
    effects->queueEffect(SE::FadeIn, 1.0f); // still waiting: dropped without showing anything
    updateAt(100000);
    EXPECT_EQ(effects->stopEffect(SE::allKinds), 4);
    updateAt(100010);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_TRUE(shown(SE::FadeScreen)); // a stopped fade to black ends black
    EXPECT_FLOAT_EQ(alpha(SE::FadeScreen), 1.0f);
    EXPECT_TRUE(spriteOn(1, SE::BannerScreen)); // a pending logo is shown
    EXPECT_TRUE(shown(SE::BannerScreen));
    EXPECT_FALSE(spriteOn(3, SE::AdScreen)); // a pulse ends hidden
    EXPECT_FALSE(shown(SE::AdScreen));
    EXPECT_FALSE(effects->isFlashAtPeak());
}

TEST_F(ScreenEffectsTest, GameTimeRecordsFollowGameTimeOnlyWhileItRuns)
{
    effects->startEffect(1.0f, SE::FadeToBlack, true);
    updateAt(100000);
    ASSERT_EQ(effects->getRecords()[0].gameTime, 1);
    clock->realMs = 100500; // game time stands still
    effects->update();
    EXPECT_FLOAT_EQ(alpha(SE::FadeScreen), 0.0f);
    clock->gameMs = 100500;
    effects->update();
    EXPECT_NEAR(alpha(SE::FadeScreen), 0.5f, 1e-4);
    effects->clearAll();

    clock->timeScale = 0.0f;
    effects->startEffect(1.0f, SE::FadeToBlack, true);
    EXPECT_EQ(effects->getRecords()[0].gameTime, 0);

    // A record queued behind the others (a screen's leave flash) takes the flag the same way.
    effects->queueEffect(SE::WhiteFlash, 0.3f, true);
    EXPECT_EQ(effects->getRecords()[1].gameTime, 0);
    clock->timeScale = 1.0f;
    effects->queueEffect(SE::WhiteFlash, 0.3f, true);
    EXPECT_EQ(effects->getRecords()[2].gameTime, 1);
    effects->queueEffect(SE::FadeToBlack, 0.5f);
    EXPECT_EQ(effects->getRecords()[3].gameTime, 0);
}

TEST_F(ScreenEffectsTest, LogoSpritesAreCentredAgainAfterAResize)
{
    const Ogre::OverlayElement* logo = effects->getSprite(0);
    const float width = logo->getWidth();
    const float height = logo->getHeight();
    EXPECT_GT(width, 0.0f);
    effects->rebuildSprites(1000, 600);
    EXPECT_FLOAT_EQ(logo->getLeft(), (1000 - width) * 0.5f);
    EXPECT_FLOAT_EQ(logo->getTop(), (600 - height) * 0.5f);
    effects->rebuildSprites(graphics->settings.resolutionX, graphics->settings.resolutionY);

    // placeSprite measures in the panel's rectangle.
    Ogre::OverlayElement* ad = effects->getPanel(SE::AdScreen);
    ad->setPosition(0.5f, 0.25f);
    ad->setDimensions(0.5f, 0.5f);
    effects->placeSprite(3, SE::AdScreen, 0.5f, 0.5f, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(effects->getSprite(3)->getLeft(), 0.75f);
    EXPECT_FLOAT_EQ(effects->getSprite(3)->getTop(), 0.5f);
    EXPECT_FLOAT_EQ(effects->getSprite(3)->getWidth(), 0.25f);
    EXPECT_FLOAT_EQ(effects->getSprite(3)->getHeight(), 0.125f);
    ad->setPosition(0, 0);
    ad->setDimensions(1, 1);
}

// A rendered frame: a fade-in half way shows the white background through black at half alpha.
TEST_F(ScreenEffectsTest, RenderedFadeShowsItsAlpha)
{
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    Ogre::Camera* camera = sceneManager->createCamera("ScreenEffectsTestCamera");
    Ogre::Viewport* viewport = graphics->renderWindow->addViewport(camera, 90);
    viewport->setBackgroundColour(Ogre::ColourValue::White);
    viewport->setOverlaysEnabled(true);

    auto centrePixel = [&](float fadeAlphaExpected) {
        clock->renderStep = true;
        graphics->renderFrame();
        graphics->waitForRenderThread();
        clock->renderStep = false;
        graphics->renderFrame();
        EXPECT_NEAR(alpha(SE::FadeScreen), fadeAlphaExpected, 1e-4);
        Ogre::RenderWindow* window = graphics->renderWindow;
        const uint32_t x = window->getWidth() / 2;
        const uint32_t y = window->getHeight() / 2;
        std::vector<uint8_t> pixel(4);
        Ogre::PixelBox box(1, 1, 1, Ogre::PF_BYTE_RGBA, pixel.data());
        window->copyContentsToMemory(Ogre::Box(x, y, x + 1, y + 1), box);
        return static_cast<int>(pixel[1]);
    };

    effects->startEffect(1.0f, SE::FadeIn, false);
    updateAt(100000);
    updateAt(100000);
    EXPECT_LE(centrePixel(1.0f), 2); // black
    at(100500);
    EXPECT_NEAR(centrePixel(0.5f), 127, 4);
    at(101000);
    EXPECT_GE(centrePixel(0.0f), 253); // cleared: background only
    EXPECT_TRUE(effects->isEmpty());

    graphics->renderWindow->removeViewport(90);
    sceneManager->destroyCamera(camera);
}

// A back action clears the effects at any pass of the loop, also while the render thread draws a
// frame that holds their overlays: the reset first lets that frame end.
TEST_F(ScreenEffectsTest, TheManagersResetWaitsForTheFrameInFlight)
{
    effects->startEffect(1.0f, SE::FadeToBlack, false);
    updateAt(100000);
    updateAt(100100);
    ASSERT_TRUE(shown(SE::FadeScreen));
    clock->renderStep = true;
    graphics->renderFrame();
    clock->renderStep = false;
    graphics->resetScreenEffects();
    EXPECT_EQ(graphics->getRenderState(), RenderState::Idle);
    EXPECT_TRUE(effects->isEmpty());
    EXPECT_FALSE(shown(SE::FadeScreen));
    EXPECT_EQ(alpha(SE::FadeScreen), 1.0f);
}
