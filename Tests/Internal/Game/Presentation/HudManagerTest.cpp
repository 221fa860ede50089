// The HUD's rules that hold without a scene: the ticker queue and its order, the score pop-up queue
// and the saturation of its three products, the pop-up slots, the pending markers' area colours for
// 0, 1 and many areas, the pause menu's hand-over to the controls screen and back, and the
// compass's phases. The parts themselves are drawn in the game modes' window tests.

#include "Game/Presentation/Compass.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/ProgressFlags.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
class HudManagerTest : public ::testing::Test
{
protected:
    HeldSingleton<GameClock> clock;
    HeldSingleton<HudManager> hud;

    void SetUp() override
    {
        clock->renderStep = true;
        clock->timeScale = 1.0f;
    }

    // Runs the compass until it is idle with nothing queued; the texts it showed, in order.
    std::vector<std::string> runTicker(Compass& compass)
    {
        for (int pass = 0; pass < 200 && !(compass.isIdle() && compass.requests.empty()); ++pass)
            compass.update();
        std::vector<std::string> shown;
        for (const Ogre::UTFString& text : compass.shownTexts)
            shown.push_back(text.asUTF8());
        return shown;
    }
};
}

TEST_F(HudManagerTest, TheTickerTakesTenTextsAndShowsThemInOrder)
{
    for (int index = 0; index < 11; ++index)
        EXPECT_EQ(hud->addNotification(std::to_string(index), false), index < 10) << index;
    EXPECT_EQ(hud->countTickerTexts(), HudManager::tickerCapacity);
    // A waiting text refuses an idle-only one.
    EXPECT_FALSE(hud->addNotification("idle", true));

    // The compass made later takes the waiting texts over and types them one by one.
    hud->compass = new Compass(nullptr, Ogre::ColourValue::White);
    hud->update();
    EXPECT_EQ(hud->ticker.size(), 0u);
    EXPECT_EQ(hud->compass->texts.size(), 10u);
    const std::vector<std::string> shown = runTicker(*hud->compass);
    ASSERT_EQ(shown.size(), 10u);
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(shown[static_cast<size_t>(index)], std::to_string(index));
    // Idle and empty again: an idle-only text is taken.
    EXPECT_TRUE(hud->addNotification("idle", true));
    // Not while the ticker is busy with it.
    hud->compass->update();
    EXPECT_FALSE(hud->compass->isIdle());
    EXPECT_FALSE(hud->addNotification("second", true));
}

TEST_F(HudManagerTest, ARequestWithoutTextFadesOutAndReturnsToIdle)
{
    Compass compass(nullptr, Ogre::ColourValue::White);
    compass.requests.push_back(0);
    EXPECT_TRUE(runTicker(compass).empty());
    EXPECT_TRUE(compass.isIdle());
    EXPECT_TRUE(compass.requests.empty());
    // Reset drops everything waiting at once.
    compass.queueText("a");
    compass.queueText("b");
    compass.update();
    hud->compass = new Compass(nullptr, Ogre::ColourValue::White);
    hud->compass->queueText("c");
    hud->resetCompass();
    EXPECT_TRUE(hud->compass->texts.empty());
    EXPECT_TRUE(hud->compass->requests.empty());
    EXPECT_EQ(hud->compass->phase, Compass::Idle);
}

TEST_F(HudManagerTest, ScorePopupsShowOnePerRenderStepAndTheirThreeProductsSaturate)
{
    HeldSingleton<ScoreManager> score;
    score->difficulty = 3; // four times the points
    HudManager::ScorePopup popup;
    popup.score = std::numeric_limits<int64_t>::max() / 2;
    popup.points = 10;
    hud->addScorePopup(popup);
    popup.score = 7;
    hud->addScorePopup(popup);
    EXPECT_EQ(hud->scorePopups.size(), 2u);

    // Not on a pass without a render step.
    clock->renderStep = false;
    hud->update();
    EXPECT_EQ(hud->scorePopups.size(), 2u);
    clock->renderStep = true;
    hud->update();
    // Without the hit axis's parts the queue still drains (the texts: HudManagerWorldTest).
    EXPECT_EQ(hud->scorePopups.size(), 1u);
    hud->update();
    EXPECT_TRUE(hud->scorePopups.empty());

    EXPECT_EQ(HudManager::saturatedProduct(std::numeric_limits<int64_t>::max() / 2 + 1, 2),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(HudManager::saturatedProduct(-5, 4), -20);
    EXPECT_EQ(HudManager::saturatedProduct(std::numeric_limits<int64_t>::min() / 2 - 1, 4),
              std::numeric_limits<int64_t>::min());
    // The chain and point products saturate as the score does, at every difficulty's factor.
    const int64_t large = std::numeric_limits<int64_t>::max() / 3;
    popup.score = popup.chainPoints = popup.points = large;
    for (const auto& [difficulty, expected] :
         std::vector<std::pair<int, int64_t>>{{1, large}, {2, 2 * large}, {3, std::numeric_limits<int64_t>::max()}})
    {
        const HudManager::PopupValues values = HudManager::popupValues(popup, difficulty);
        EXPECT_EQ(values.score, expected) << difficulty;
        EXPECT_EQ(values.chainPoints, expected) << difficulty;
        EXPECT_EQ(values.points, expected) << difficulty;
    }
    // The point pop-ups cycle through slots 2 to 5.
    std::vector<int> slots = {2};
    for (int step = 0; step < 5; ++step)
        slots.push_back(HudManager::nextPopupSlotAfter(slots.back()));
    EXPECT_EQ(slots, (std::vector<int>{2, 3, 4, 5, 2, 3}));
    EXPECT_EQ(HudManager::rankStars(0), "");
    EXPECT_EQ(HudManager::rankStars(3), "*** ");
    EXPECT_EQ(HudManager::rankStars(7), "*.7 ");
    // A rank announcement carries one star per won trial before its label and level.
    const std::string plain = HudManager::rankAnnouncementText(0, 4).asUTF8();
    EXPECT_EQ(plain.substr(plain.size() - 2), ".4");
    EXPECT_EQ(HudManager::rankAnnouncementText(2, 4).asUTF8(), "** " + plain);
    EXPECT_EQ(HudManager::rankAnnouncementText(4000000000u, 4).asUTF8(), "*.2147483647 " + plain);
}

TEST_F(HudManagerTest, PendingMarkersStepThroughTheAreasAndNeedAreas)
{
    struct Case
    {
        int k;
        int currentArea;
        int areaCount;
        int expected;
    };
    const Case cases[] = {
        // No areas: no area to step through (the session's fallback colour answers).
        {1, 0, 0, -1},
        {3, 2, 0, -1},
        // One area: every step lands on it.
        {1, 0, 1, 0},
        {2, 0, 1, 0},
        // Many: from the area before the current one, area 0 skipped when stepping round.
        {1, 0, 5, 1},
        {1, 3, 5, 3},
        {2, 3, 5, 4},
        {3, 3, 5, 1},
        {4, 4, 5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HudManager::pendingMarkerArea(c.k, c.currentArea, c.areaCount), c.expected)
            << "k " << c.k << ", area " << c.currentArea << " of " << c.areaCount;
    // Rebuilding with no catalogue at all changes nothing.
    hud->compass = new Compass(nullptr, Ogre::ColourValue::White);
    hud->rebuildCompass();
    EXPECT_TRUE(hud->compass->getMarkers().empty());
    EXPECT_TRUE(hud->compass->getPendings().empty());
}

TEST_F(HudManagerTest, ThePauseMenuHandsOverToTheControlsScreenAndBack)
{
    size_t handlers = 1;
    hud->countStateHandlers = [&handlers] { return handlers; };
    delete hud->pauseMenu;
    hud->pauseMenu = new MenuSelector({Ogre::UTFString("Resume"), Ogre::UTFString("Controls"), Ogre::UTFString("Exit")},
                                      Ogre::ColourValue::White, 0.05f);
    hud->pauseMenuState = HudManager::PauseFadingOut;
    // Without screen effects the fade counts as over: the controls screen is asked for.
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseControlsRequested);
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseControlsRequested);
    handlers = 2; // pushed over the play state
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseControlsShown);
    // The controls screen stands in front: the pause menu's overlay is hidden meanwhile.
    EXPECT_TRUE(hud->pauseMenu->isOverlayHidden());
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseControlsShown);
    handlers = 1; // it removed itself
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseRestoring);
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseIdle);
    EXPECT_FALSE(hud->isLeavingForControls());
    EXPECT_FALSE(hud->pauseMenu->isOverlayHidden());
    // A reset in the middle of a hand-over ends it.
    hud->pauseMenuState = HudManager::PauseControlsShown;
    hud->reset();
    EXPECT_EQ(hud->pauseMenuState, HudManager::PauseIdle);
}

TEST_F(HudManagerTest, ItemRingsAndTheTimedSolarMapWaitForTheirParts)
{
    // Without rings there is nothing to consume; without the map nothing opens.
    hud->consumeItemRing();
    EXPECT_EQ(hud->getItemRing(0), nullptr);
    hud->openSolarMapFor(4.0f);
    EXPECT_FALSE(hud->solarMapShown);
    EXPECT_FALSE(hud->hasPanel());
}

TEST(SharedColourTest, TheLightsFollowTheColourAndItsComplement)
{
    const float white = 0.15f / std::sqrt(1.0f + 1.3225f + 0.9025f);
    const SharedColour::LightSetting sun = SharedColour::lightFor(0, Ogre::ColourValue(1, 1, 1, 1));
    EXPECT_EQ(std::string(sun.name), "DirectionalLight0");
    EXPECT_EQ(sun.colour, Ogre::ColourValue(0, 0, 0, 1));
    for (int index = 1; index < SharedColour::lightCount; ++index)
    {
        const SharedColour::LightSetting fill = SharedColour::lightFor(index, Ogre::ColourValue(1, 1, 1, 1));
        EXPECT_EQ(std::string(fill.name), "DirectionalLight" + std::to_string(index));
        EXPECT_NEAR(fill.colour.r, white, 1e-6f);
        EXPECT_NEAR(fill.colour.g, white, 1e-6f);
    }
    // Black: the fills and the background go black, the sun takes the white complement.
    const Ogre::ColourValue dark(0, 0, 0, 0.5f);
    EXPECT_EQ(SharedColour::lightFor(2, dark).colour, Ogre::ColourValue(0, 0, 0, 0.5f));
    EXPECT_EQ(SharedColour::backgroundFor(dark), Ogre::ColourValue(0, 0, 0, 0.5f));
    const Ogre::ColourValue complement = SharedColour::lightFor(0, dark).colour;
    EXPECT_NEAR(complement.r, 0.2f / std::sqrt(1.0f + 1.3225f + 0.9025f), 1e-6f);
    EXPECT_FLOAT_EQ(complement.a, 0.5f);
    // The ambient light keeps parts of every hue readable: a neutral floor lifted towards the
    // colour, opaque and never above 1.
    const Ogre::ColourValue blueAmbient = SharedColour::ambientFor(Ogre::ColourValue(0, 0, 1, 0.5f));
    EXPECT_GE(blueAmbient.r, 0.5f);
    EXPECT_GE(blueAmbient.g, 0.5f);
    EXPECT_GT(blueAmbient.b, blueAmbient.r);
    EXPECT_EQ(blueAmbient.a, 1.0f);
    const Ogre::ColourValue whiteAmbient = SharedColour::ambientFor(Ogre::ColourValue(4, 4, 4, 1));
    EXPECT_LE(std::max({whiteAmbient.r, whiteAmbient.g, whiteAmbient.b}), 1.0f);
    // The sun shines from the sun towards the player; the player at the sun gives no direction.
    EXPECT_EQ(sunLightDirection(Ogre::Vector3(1000000, 0, 0), Ogre::Vector3::ZERO), Ogre::Vector3(-1, 0, 0));
    EXPECT_EQ(sunLightDirection(Ogre::Vector3(5, 5, 5), Ogre::Vector3(5, 5, 5)), Ogre::Vector3::ZERO);
}

TEST(ProgressFlagsTest, OnlyTheFirstAreasNearGoalsRaiseTheirFlags)
{
    struct Case
    {
        int code;
        int goal;
        int area;
        float ratio;
        int expected;
    };
    const Case cases[] = {
        {2000, 0, 0, 0.4f, 2}, {2000, 1, 0, 0.4f, 3}, {2000, 3, 0, 0.1f, 5}, {2001, 2, 0, 0.4f, 4},
        // Too far, another area, another goal or code: nothing.
        {2000, 0, 0, 0.5f, -1}, {2000, 0, 1, 0.1f, -1}, {2000, 2, 0, 0.1f, -1}, {2001, 0, 0, 0.1f, -1},
        {3000, 0, 0, 0.1f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressFlags::flagFor(c.code, c.goal, c.area, c.ratio), c.expected)
            << c.code << " goal " << c.goal << " area " << c.area << " ratio " << c.ratio;
    EXPECT_FLOAT_EQ(ProgressFlags::remainingRatio(Ogre::Vector3(0, 0, 0), Ogre::Vector3(10, 0, 0),
                                                  Ogre::Vector3(6, 0, 0)),
                    0.4f);
    // Reference and target together: never near.
    EXPECT_GT(ProgressFlags::remainingRatio(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO), 1.0f);
}
