// The showcase screens in a game object run without a window: the credits' blocks on the game
// clock (standing still while the time scale is 0) up to the home state; the level selection's showcase
// pick (also without any area), levels file and page loop; the colour screen's grid moves,
// its confirm and back (a confirm after back has locked the input is not taken), the colours it
// stores and the state it leads to, its picture layout; the timed-text screen's reversed title,
// its skip by the accept action and by 24 s of real time, and its back.

#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ColourStateSceneHandler.h"
#include "Game/States/FrontEnd/CreditsStateSceneHandler.h"
#include "Game/States/FrontEnd/InfoTextStateSceneHandler.h"
#include "Game/States/FrontEnd/LevelSelectionStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/ScreenText.h"
#include "GameEngine/Scene/TextPair.h"

#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

// A general action pressed in every step it is read.
struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

class ShowcaseScreensTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        Game::setStartStateId(26);
        HeadlessGameFixture::SetUp();
        session = std::make_unique<HeldSingleton<SessionManager>>();
        for (int index = 0; index < InputManager::generalActionCount; ++index)
            input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
        Singleton<InputManager>::instance = &input;
    }

    void TearDown() override
    {
        Singleton<InputManager>::instance = nullptr;
        session.reset();
        HeadlessGameFixture::TearDown();
        Game::setStartStateId(33);
    }

    // The actions held down for one update of the handler.
    void pressDuring(std::initializer_list<int> actions, StateSceneHandler& handler)
    {
        for (int action : actions)
            input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        handler.handleInput();
        handler.update();
        for (int action : actions)
            input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    }

    FactoryLayer layer;
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    InputManager input;
};
}

TEST_F(ShowcaseScreensTest, TheColourGridMovesByTheTableAndClampsAtItsEdges)
{
    struct Move
    {
        std::initializer_list<int> actions;
        int pair;
        int tone;
    };
    // Up 2, down 3, left 4, right 5.
    const Move moves[] = {
        {{2}, 0, 0},    // up at the top changes nothing
        {{4}, 0, 0},    // left at the warm tone changes nothing
        {{3}, 1, 0},    // down
        {{2, 3}, 1, 0}, // opposite presses in one step cancel
        {{5}, 1, 1},    // right
        {{5}, 1, 1},    // right at the cool tone
        {{3}, 2, 1},    // down
        {{3}, 2, 1},    // down at the bottom
        {{4, 2}, 1, 0}, // two moves at once
    };
    ColourStateSceneHandler screen;
    screen.update(); // the enter step: no effects wait in a run without a window
    ASSERT_EQ(screen.getPhase(), 1);
    for (const Move& move : moves)
    {
        pressDuring(move.actions, screen);
        EXPECT_EQ(screen.getPairIndex(), move.pair);
        EXPECT_EQ(screen.getToneIndex(), move.tone);
    }
    EXPECT_EQ(screen.getMaterialNames()[3], "Cool1");
    EXPECT_EQ(screen.getFlashMaterialNames()[4], "FlashWarm2");
}

TEST_F(ShowcaseScreensTest, ConfirmStoresTheColourAndItsPartnerAndLeadsOn)
{
    (*session)->warmColours = {Ogre::ColourValue(1, 0, 0), Ogre::ColourValue(1, 0.5f, 0), Ogre::ColourValue(1, 1, 0)};
    (*session)->coolColours = {Ogre::ColourValue(0, 0, 1), Ogre::ColourValue(0, 1, 1), Ogre::ColourValue(0.5f, 0, 1)};
    ColourStateSceneHandler screen;
    screen.update();
    pressDuring({3}, screen);
    pressDuring({3}, screen);
    pressDuring({5}, screen);
    // A confirm in the same step as a move takes the choice as it was.
    pressDuring({10, 2}, screen);
    EXPECT_EQ(screen.getPairIndex(), 2);
    EXPECT_EQ(screen.getPhase(), 2);
    screen.update(); // confirm
    EXPECT_EQ((*session)->firstColour, Ogre::ColourValue(0.5f, 0, 1));
    EXPECT_EQ((*session)->secondColour, Ogre::ColourValue(1, 1, 0));
    game->requestedStateId = GameState::none;
    for (int step = 0; step < 4; ++step)
        screen.update();
    EXPECT_EQ(game->requestedStateId, 18);

    // Where the screen leads: the title unless the session asks for play.
    EXPECT_EQ(ColourStateSceneHandler::nextStateAfterChoice(false, 30), 18);
    EXPECT_EQ(ColourStateSceneHandler::nextStateAfterChoice(true, 30), 30);
    EXPECT_EQ(ColourStateSceneHandler::nextStateAfterChoice(true, 31), 29);
    EXPECT_EQ(ColourStateSceneHandler::nextStateAfterChoice(true, 0), 29);
}

TEST_F(ShowcaseScreensTest, AConfirmAfterBackIsNotTakenAndBackGoesHome)
{
    ColourStateSceneHandler screen;
    screen.update();
    game->requestedStateId = GameState::none;
    screen.lockInput(); // what the game's back does first
    pressDuring({10}, screen);
    pressDuring({3}, screen);
    EXPECT_EQ(screen.getPhase(), 1);
    EXPECT_EQ(screen.getPairIndex(), 0);
    screen.onBack();
    EXPECT_EQ(game->requestedStateId, 6);
}

TEST_F(ShowcaseScreensTest, TheColourPictureKeepsItsShapeAndAPictureWithoutSizeHasNone)
{
    EXPECT_FLOAT_EQ(ColourStateSceneHandler::pictureWidth(128.0f, 64.0f, 16.0f / 9.0f), 0.8437f);
    EXPECT_FLOAT_EQ(ColourStateSceneHandler::pictureWidth(64.0f, 128.0f, 4.0f / 3.0f), 0.2812f);
    EXPECT_EQ(ColourStateSceneHandler::pictureWidth(0.0f, 64.0f, 16.0f / 9.0f), -1.0f);
    EXPECT_EQ(ColourStateSceneHandler::pictureWidth(64.0f, 0.0f, 16.0f / 9.0f), -1.0f);
    EXPECT_EQ(ColourStateSceneHandler::pictureWidth(64.0f, 64.0f, 0.0f), -1.0f);
    // A session without colours still gives six cells.
    (*session)->warmColours.clear();
    (*session)->coolColours.clear();
    ColourStateSceneHandler screen;
    EXPECT_EQ(screen.getColours().size(), 6u);
}

TEST_F(ShowcaseScreensTest, TheTimedTextLeavesOnAcceptOrAfterItsTimeAndBackGoesToTheLanguages)
{
    auto* page = dynamic_cast<InfoTextStateSceneHandler*>(game->getHandlers().back());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTitleText()->main->getCaption(), Ogre::UTFString("MODULE OF SPACE\nTHANKS, PILOTS!"));
    EXPECT_EQ(page->getPhase(), 0);
    // Accept during the fade-in does nothing.
    pressDuring({10}, *page);
    EXPECT_EQ(page->getPhase(), 1);
    pressDuring({10}, *page);
    EXPECT_EQ(page->getPhase(), 3); // left (2) and, in the same update, its fade queued

    // Left alone: 24 s of real time from the entry.
    InfoTextStateSceneHandler waiting;
    waiting.update();
    ASSERT_EQ(waiting.getPhase(), 1);
    const uint32_t entered = clock->realMs;
    while (clock->realMs - entered < 23900)
        pass(50);
    waiting.handleInput();
    EXPECT_EQ(waiting.getPhase(), 1);
    while (clock->realMs - entered <= 24000)
        pass(50);
    waiting.handleInput();
    EXPECT_EQ(waiting.getPhase(), 2);
    game->requestedStateId = GameState::none;
    for (int step = 0; step < 4; ++step)
        waiting.update();
    EXPECT_EQ(game->requestedStateId, 12);

    // Back locks the input: the page no longer leaves for the controls, and goes to state 1.
    InfoTextStateSceneHandler locked;
    locked.update();
    locked.lockInput();
    pressDuring({10}, locked);
    EXPECT_EQ(locked.getPhase(), 1);
    locked.onBack();
    EXPECT_EQ(game->requestedStateId, 1);
}

// On the shared window: the ring the colour screen flies is drawn (a model is left out of the
// scene until it is given an alpha).
TEST(ColourScreenWindowTest, TheCompassRingIsInTheScene)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    HeldSingleton<SessionManager> session;
    ColourStateSceneHandler screen;
    ASSERT_TRUE(screen.getCompassRing());
    EXPECT_EQ(screen.getCompassRing()->getAlpha(), 1.0f);
}

TEST(LevelSelectionRulesTest, TheShowcaseEntryRotatesInAttractRunsAndAnEmptyCatalogueShowsNone)
{
    unsigned counter = 0;
    EXPECT_EQ(LevelSelectionStateSceneHandler::pickShowcaseEntry(0, counter, true), -1);
    EXPECT_EQ(counter, 0u);
    EXPECT_EQ(LevelSelectionStateSceneHandler::pickShowcaseEntry(3, counter, false), 0);
    EXPECT_EQ(counter, 1u);
    const int shown[] = {1, 2, 0, 1};
    for (int expected : shown)
        EXPECT_EQ(LevelSelectionStateSceneHandler::pickShowcaseEntry(3, counter, true), expected);
    counter = 5; // left by a longer catalogue
    EXPECT_EQ(LevelSelectionStateSceneHandler::pickShowcaseEntry(2, counter, true), 1);
    EXPECT_EQ(counter, 0u);

    bool dropFirst = false;
    EXPECT_EQ(LevelSelectionStateSceneHandler::levelsFileFor(true, false, dropFirst), "..//XML//Levels//LevelsDefault.xml");
    EXPECT_TRUE(dropFirst);
    EXPECT_EQ(LevelSelectionStateSceneHandler::levelsFileFor(false, true, dropFirst), "..//XML//Levels//LevelsArcade.xml");
    EXPECT_TRUE(dropFirst);
    EXPECT_EQ(LevelSelectionStateSceneHandler::levelsFileFor(false, false, dropFirst),
              "..//XML//Levels//LevelsScoreAttack.xml");
    EXPECT_FALSE(dropFirst);
    // Without an input manager no binding is named.
    EXPECT_TRUE(LevelSelectionStateSceneHandler::describeActionBinding(-2, 16).empty());
}

TEST(LevelSelectionRulesTest, ANewStoryLeadsIntoTheStoryAndTheSurvivalMenuIntoTheScoreAttack)
{
    struct Road
    {
        int previous;
        int pending;
        int next;
    };
    // The difficulty screen of a new story (the story load leaves 29 pending), the survival
    // menu's score attack, and every other road: a home menu, the difficulty screen with another
    // play state pending, a start from the command line, the controls screen.
    for (const Road& road : {Road{14, 29, 29}, Road{9, 0, 34}, Road{9, 29, 34}, Road{6, 29, 33}, Road{8, 0, 33},
                             Road{14, 0, 33}, Road{14, 30, 33}, Road{-1, 0, 33}, Road{12, 29, 33}})
    {
        SCOPED_TRACE(std::to_string(road.previous) + " with " + std::to_string(road.pending) + " pending");
        EXPECT_EQ(LevelSelectionStateSceneHandler::playStateAfter(road.previous, road.pending), road.next);
    }
}

TEST_F(ShowcaseScreensTest, TheLevelSelectionPagesRunInOrderWithTheirCuesAndLoop)
{
    LevelSelectionStateSceneHandler screen;
    EXPECT_EQ(screen.getPage(), -1);
    std::vector<int> pages;
    // About two runs of the seven pages (96 s each with their transitions), in 50 ms passes.
    for (int step = 0; step < 4200; ++step)
    {
        pass(50);
        screen.handleInput();
        screen.update();
        if (screen.getPage() >= 0 && (pages.empty() || pages.back() != screen.getPage()))
            pages.push_back(screen.getPage());
        if (pages.size() == 9)
            break;
    }
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 0, 1};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(screen.getPhase(), 1);
    // After the loop the cues fire again from the first.
    ASSERT_FALSE(screen.getFiredCues().empty());
    EXPECT_EQ(screen.getFiredCues().front(), 0);
    // The tunnel keeps the speed the second page gave it.
    EXPECT_NEAR(screen.getTunnelSpeed(), 2.2f, 0.02f);
    screen.lockInput();
    screen.onBack();
    EXPECT_EQ(game->requestedStateId, 20);
}

TEST_F(ShowcaseScreensTest, TheLevelSelectionSilencesItsShowUntilItIsLeftByAnyRoad)
{
    SoundManager* sound = Singleton<SoundManager>::instance;
    ASSERT_TRUE(sound);
    if (!sound->isAudioOn())
        GTEST_SKIP() << "no sound driver";
    auto silenced = [sound] {
        for (int id = 0; id < SoundManager::soundCount; ++id)
        {
            const bool quiet = !sound->isNonPositional(id) || id == 90 || id == 69;
            if (sound->getVolumeFactor(id) != (quiet ? 0.0f : 1.0f))
                return false;
        }
        return !sound->trackedUpdates;
    };
    auto restored = [sound] {
        for (int id = 0; id < SoundManager::soundCount; ++id)
            if (sound->getVolumeFactor(id) != 1.0f)
                return false;
        return sound->trackedUpdates;
    };

    // Accept, back and an end of the program while the screen stands: each leaves the sounds
    // as they were, by the screen itself (no state reset runs here).
    enum Road
    {
        Accept,
        Back,
        Shutdown
    };
    const struct
    {
        Road road;
        int next;
    } roads[] = {{Accept, 33}, {Back, 20}, {Shutdown, GameState::none}};
    for (const auto& road : roads)
    {
        {
            LevelSelectionStateSceneHandler screen;
            EXPECT_TRUE(silenced()) << road.road;
            game->requestedStateId = GameState::none;
            for (int step = 0; step < 400 && game->requestedStateId == GameState::none; ++step)
            {
                pass(50);
                if (road.road == Accept && screen.getPhase() == 1)
                    pressDuring({10}, screen);
                else
                {
                    screen.handleInput();
                    screen.update();
                }
                if (road.road == Back && step == 20)
                {
                    screen.lockInput();
                    screen.onBack();
                }
                if (road.road == Shutdown && step == 20)
                    break;
            }
            EXPECT_EQ(game->requestedStateId, road.next) << road.road;
            game->requestedStateId = GameState::none;
            EXPECT_TRUE(silenced()) << road.road;
        }
        EXPECT_TRUE(restored()) << road.road;
    }

    // The game's own switch to the screen and away from it.
    game->requestedStateId = 37;
    pass(50);
    ASSERT_FALSE(game->getHandlers().empty());
    ASSERT_TRUE(dynamic_cast<LevelSelectionStateSceneHandler*>(game->getHandlers().back()));
    EXPECT_TRUE(silenced());
    game->requestedStateId = GameState::quit;
    pass(50);
    EXPECT_TRUE(game->getHandlers().empty());
    EXPECT_TRUE(restored());
}

// An attract run has nobody to accept: after one run of the pages the screen leaves by itself
// for the selection screen, where a player's visit would loop.
TEST_F(ShowcaseScreensTest, TheLevelSelectionOfAnAttractRunGoesOnToTheSelectionAfterItsPages)
{
    Singleton<SessionManager>::instance->attractLoop = true;
    LevelSelectionStateSceneHandler screen;
    std::vector<int> pages;
    // The game's own first screen asks for its next state on the way: only 38 ends the walk.
    for (int step = 0; step < 4200 && game->requestedStateId != LevelSelectionStateSceneHandler::attractState; ++step)
    {
        pass(50);
        screen.handleInput();
        screen.update();
        if (screen.getPage() >= 0 && (pages.empty() || pages.back() != screen.getPage()))
            pages.push_back(screen.getPage());
    }
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(game->requestedStateId, LevelSelectionStateSceneHandler::attractState);
    Singleton<SessionManager>::instance->attractLoop = false;
}

TEST_F(ShowcaseScreensTest, TheCreditsRunTheirBlocksOnGameTimeAndEndAtHome)
{
    // Every stored text reads the right way round once turned: the first block's heading.
    Ogre::UTFString first(CreditsStateSceneHandler::storedBlocks().front().heading);
    reverseWideText(first);
    EXPECT_EQ(first.asUTF8().substr(0, 15), "MODULE OF SPACE");

    CreditsStateSceneHandler credits;
    ASSERT_EQ(credits.remainingBlocks(), 18u);
    EXPECT_EQ(credits.getHeadings().back(), first);
    const uint32_t start = clock->gameMs;
    bool frozenChecked = false;
    uint32_t homeAt = 0;
    for (int step = 0; step < 8000 && homeAt == 0; ++step)
    {
        pass(50);
        credits.update();
        if (!frozenChecked && credits.remainingBlocks() == 10)
        {
            // Frozen game time: no block advances.
            clock->timeScale = 0.0f;
            for (int frozen = 0; frozen < 200; ++frozen)
            {
                pass(50);
                credits.update();
            }
            EXPECT_EQ(credits.remainingBlocks(), 10u);
            clock->timeScale = 1.0f;
            frozenChecked = true;
        }
        if (credits.getPhase() == 6 && game->requestedStateId == 6)
            homeAt = clock->gameMs;
    }
    EXPECT_TRUE(frozenChecked);
    ASSERT_NE(homeAt, 0u);
    EXPECT_EQ(credits.remainingBlocks(), 0u);
    // Pauses, typing, display times and fades of the blocks, the 7 s logo, the 6 s fade and 3 s.
    const float seconds = static_cast<float>(homeAt - start) * 0.001f;
    EXPECT_GT(seconds, 100.0f);
    EXPECT_LT(seconds, 200.0f);
}
