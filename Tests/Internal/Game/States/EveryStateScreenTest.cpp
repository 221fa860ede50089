// Every state of the game in one game object with its window, render thread and the game's own
// layer, as the program builds it: each state id 1 to 38 but 24 reaches its own handler and runs
// twenty seconds of game time (2000 logic steps, stepped as fast as the game allows) without an
// error line in the log; the back action on each screen leads where that screen's back goes; and
// the texts a player reads on the screens that show them over models or pictures are there.

#include "Game/Rules/GameRulesLayer.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/StateSceneHandler.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/FrameWait.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/LogLines.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <OgreEntity.h>
#include <OgreOverlay.h>
#include <OgreOverlayElement.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An action that reports a fresh press on every read, put in place of the real one for a pass.
struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    void poll() override {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

class EveryStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The game makes its own window: a shared one started earlier in this process goes first.
        GraphicsTestEnvironment::shutDown();
        setenv("ALSOFT_DRIVERS", "null", 1);
        counterNs = 1000000000LL;
        Platform::setPerformanceCounterSource([] { return counterNs; });
        // The first state is a quick one; each test enters its states as "--state N" would.
        Game::setStartStateId(9);
        layer = new GameRulesLayer();
        Game::setGameLayer(layer);
        Singleton<Game>::create();
    }
    static void TearDownTestSuite()
    {
        if (Singleton<Game>::instance)
            Singleton<Game>::destroy();
        Game::setGameLayer(nullptr);
        Game::setStartStateId(GameState::testLevels);
        Platform::setPerformanceCounterSource(nullptr);
        delete layer;
        layer = nullptr;
    }
    void SetUp() override
    {
        game = Singleton<Game>::instance;
        ASSERT_NE(game, nullptr);
        ASSERT_FALSE(game->hasStartUpFailed()) << game->getFailure();
        clock = Singleton<GameClock>::instance;
    }

    // One pass, 10 ms after the last: one logic step.
    void pass()
    {
        counterNs += 10000000LL;
        game->frame();
    }
    // One logic step and then passes (without time) until a render step: a frame drawn for the
    // step, however long the render thread takes (within passUntilRenderStep's limit).
    // True when one of its passes was a logic step.
    bool renderedStep()
    {
        counterNs += 10000000LL;
        bool logicStep = false;
        passUntilRenderStep(
            *clock,
            [&] {
                game->frame();
                logicStep = logicStep || clock->logicStep;
            },
            renderFailed);
        return logicStep;
    }
    static bool renderFailed()
    {
        const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        return graphics && graphics->hasRenderFailed();
    }
    // Requests the state (a quit the last state asked for is dropped, as a new start would) and
    // runs passes until it is the current one; false after three thousand passes without it.
    bool enter(int stateId)
    {
        game->requestedStateId = stateId;
        for (int index = 0; index < 3000 && !renderFailed(); ++index)
        {
            if (game->currentStateId == stateId && !game->getHandlers().empty())
                return true;
            pass();
        }
        return false;
    }
    // Runs the logic steps from the current state on, wherever its screens lead, and stops early
    // when the program is asked to end; the steps run. Every drawnEvery-th step waits for a
    // frame: the screens move their phases on render steps, by the clock's time, so four frames
    // a second carry them through their timelines as a player's frames would (the staff roll
    // ends the program after its 16 s), at a fraction of the drawing.
    int runSteps(int steps, int drawnEvery = 25)
    {
        int done = 0;
        while (done < steps && game->requestedStateId != GameState::quit && !renderFailed())
        {
            bool logicStep = false;
            if (done % drawnEvery == 0)
                logicStep = renderedStep();
            else
            {
                pass();
                logicStep = clock->logicStep;
            }
            if (logicStep)
                ++done;

        }
        return done;
    }
    // The back action pressed for one logic step and up to the next render step: the screens
    // read it on their input step, the game's own back key on a render step.
    void pressBack()
    {
        InputManager* input = Singleton<InputManager>::instance;
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(input->hasAction(InputManager::backAction));
        std::unique_ptr<InputAction>& slot = input->actions[static_cast<size_t>(InputManager::backAction)];
        std::unique_ptr<InputAction> real(new PressedAction());
        std::swap(slot, real);
        renderedStep();
        std::swap(slot, real);
    }

    static GameRulesLayer* layer;
    static int64_t counterNs;
    Game* game = nullptr;
    GameClock* clock = nullptr;
};

GameRulesLayer* EveryStateTest::layer = nullptr;
int64_t EveryStateTest::counterNs = 0;

// Each state id 1 to 38 but 24, one case each (so the suite can run in shards side by side);
// 13 pushes the controls screen over a running mode, the test levels.
std::vector<int> everyStateId()
{
    std::vector<int> ids;
    for (int stateId = 1; stateId <= GameState::last; ++stateId)
        if (stateId != GameState::unused)
            ids.push_back(stateId);
    return ids;
}

class EveryStateRunTest : public EveryStateTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EveryStateRunTest, ReachesItsOwnScreenAndRunsTwentySecondsWithoutAnError)
{
    const int stateId = GetParam();
    CapturedLog log;
    if (stateId == GameState::controlsOverlay)
    {
        ASSERT_TRUE(game->isPlayStateActive() || enter(GameState::testLevels));
        const int under = game->currentStateId;
        game->requestedStateId = GameState::controlsOverlay;
        for (int step = 0; step < 300 && game->getHandlers().size() < 2; ++step)
            pass();
        ASSERT_EQ(game->getHandlers().size(), 2u);
        auto* controls = dynamic_cast<ControlsStateSceneHandler*>(game->getHandlers().back());
        ASSERT_NE(controls, nullptr);
        EXPECT_TRUE(controls->isPushedOver());
        EXPECT_EQ(game->currentStateId, under);
    }
    else
        ASSERT_TRUE(enter(stateId)) << log.text();
    const int steps = runSteps(2000);
    EXPECT_FALSE(renderFailed());
    // Only a state that ends the program stops short (the staff roll after its 16 s).
    if (steps < 2000)
    {
        EXPECT_EQ(game->requestedStateId, GameState::quit) << steps << " steps";
    }
    EXPECT_EQ(logErrorLines(log.text()), std::vector<std::string>()) << log.text();
}

INSTANTIATE_TEST_SUITE_P(EachState, EveryStateRunTest, ::testing::ValuesIn(everyStateId()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "State" + std::to_string(info.param);
                         });

// The back action on each screen once it reads input: where it leads, or that it leads nowhere
// (the screens without a back, and the menus whose back asks a question first). The play states'
// pause exits and the controls screen's return are tested with the modes and the factory. One
// case a screen, so the suite can run in shards side by side.
constexpr int stays = 0;
constexpr int modesHome = -2; // the mode's home: the home state in the test mode (the story flag), else 9

struct BackCase
{
    int stateId;
    int after; // the state requested after the back, stays, or modesHome
    int cameFrom = 0; // a state entered first, where the back depends on the state before
};

const BackCase backCases[] = {
    {1, GameState::quit},
    {2, stays},
    {3, stays},
    {4, stays},
    {5, GameState::home},
    // The home menus highlight their exit and ask.
    {6, stays},
    {7, stays},
    {8, stays},
    {9, GameState::home},
    {10, GameState::home},
    // The options sub-menu asks before it leaves.
    {11, stays},
    {14, 15},
    {15, GameState::home},
    {16, GameState::home},
    {17, GameState::home},
    {18, GameState::home},
    {19, GameState::home},
    {20, GameState::quit},
    // The name entry asks whether the name is finished.
    {21, stays},
    // Entered after the name entry: on to the stage select.
    {22, 36, 21},
    {23, stays},
    {25, stays},
    {26, 1},
    {27, GameState::home},
    {28, stays},
    {36, stays},
    {37, 20},
    {38, modesHome},
};

class EveryStateBackTest : public EveryStateTest, public ::testing::WithParamInterface<BackCase>
{
};

TEST_P(EveryStateBackTest, BackGoesWhereThatScreenLeads)
{
    const BackCase c = GetParam();
    const SessionManager* session = Singleton<SessionManager>::instance;
    ASSERT_NE(session, nullptr);
    // A state switch keeps a running fade, and a screen's entrance waits it out: the case starts
    // without one the screen before left running (the prologue's fade-in, 1.5 s, would hold the
    // next screen's entrance past the back below).
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    ASSERT_NE(graphics, nullptr);
    graphics->resetScreenEffects();
    if (c.cameFrom != 0)
    {
        ASSERT_TRUE(enter(c.cameFrom));
    }
    ASSERT_TRUE(enter(c.stateId));
    // Past the screen's fade-in (0.5 s), well before any screen leads on by itself (3 s); the
    // screens' phases move on render steps, so every fifth step here is drawn.
    for (int step = 0; step < 80; ++step)
        step % 5 ? pass() : static_cast<void>(renderedStep());
    ASSERT_EQ(game->currentStateId, c.stateId);
    ASSERT_EQ(game->requestedStateId, c.stateId);
    pressBack();
    // The back's fade (up to 1 s) and one more frame.
    for (int step = 0; step < 150 && game->requestedStateId == c.stateId; ++step)
        step % 5 ? pass() : static_cast<void>(renderedStep());
    const int expected = c.after == stays       ? c.stateId
                         : c.after == modesHome ? (session->storyFlag ? GameState::home : 9)
                                                : c.after;
    EXPECT_EQ(game->requestedStateId, expected);
}

INSTANTIATE_TEST_SUITE_P(EachScreen, EveryStateBackTest, ::testing::ValuesIn(backCases),
                         [](const ::testing::TestParamInfo<BackCase>& info) {
                             return "State" + std::to_string(info.param.stateId);
                         });
}

// The texts of the screens that show them among models or on a picture: each text by its words,
// shown and drawn after every model of the scene (so no ship, ray or ring covers it), or the
// screen's sheet picture shown in full on its overlay. One case a screen.
struct TextCase
{
    int stateId;
    std::vector<std::string> texts; // 3D texts that must show
    std::string picture;           // the picture material on the picture overlay, or none
};

const TextCase textCases[] = {
    // The level selection's key names, typed with its first page, stand below the showcase ship.
    {37, {"Keyboard and mouse", "Joystick"}, ""},
    // The ship selection's title, with the rays and the ships behind it.
    {38, {"Choose your ship"}, ""},
    {19, {}, "QuickStart"},
    {17, {}, "SelectionGlyph"},
};

void collectScene(const Ogre::SceneNode* node, std::vector<const MovableText*>& texts, int& lastModelGroup)
{
    for (const Ogre::MovableObject* object : node->getAttachedObjects())
    {
        if (const auto* text = dynamic_cast<const MovableText*>(object))
            texts.push_back(text);
        else if (dynamic_cast<const Ogre::Entity*>(object) && object->isVisible())
            lastModelGroup = std::max(lastModelGroup, static_cast<int>(object->getRenderQueueGroup()));
    }
    for (const Ogre::Node* child : node->getChildren())
        collectScene(static_cast<const Ogre::SceneNode*>(child), texts, lastModelGroup);
}

// A typed caption stands between blanks.
bool shows(const MovableText* text, const std::string& words)
{
    return text->getCaption().asUTF8().find(words) != std::string::npos;
}

class EveryStateTextTest : public EveryStateTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(EveryStateTextTest, ItsTextsShowOverItsModelsOrOnItsPicture)
{
    const TextCase c = GetParam();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    ASSERT_NE(graphics, nullptr);
    graphics->resetScreenEffects();
    ASSERT_TRUE(enter(c.stateId));
    // Until every text has been typed (the level selection's first page types its key names a
    // few seconds in), at most twelve seconds of game time, every tenth step drawn.
    std::vector<std::string> missing = c.texts;
    std::vector<const MovableText*> texts;
    int lastModelGroup = 0;
    for (int round = 0; round < 12 && (round == 0 || !missing.empty()); ++round)
    {
        runSteps(100, 10);
        ASSERT_EQ(game->currentStateId, c.stateId);
        graphics->waitForRenderThread();
        texts.clear();
        lastModelGroup = 0;
        collectScene(graphics->getCurrentScene()->getSceneManager()->getRootSceneNode(), texts, lastModelGroup);
        missing.erase(std::remove_if(missing.begin(), missing.end(),
                                     [&](const std::string& words) {
                                         return std::any_of(texts.begin(), texts.end(), [&](const MovableText* text) {
                                             return shows(text, words);
                                         });
                                     }),
                      missing.end());
    }
    std::string shown;
    for (const MovableText* text : texts)
        shown += " \"" + text->getCaption().asUTF8() + "\"";
    EXPECT_TRUE(missing.empty()) << "not shown: " << (missing.empty() ? "" : missing.front()) << "; shown:" << shown;
    for (const std::string& words : c.texts)
        for (const MovableText* text : texts)
            if (shows(text, words))
            {
                EXPECT_TRUE(text->isVisible()) << words;
                EXPECT_TRUE(text->isDrawnOnTop()) << words;
                EXPECT_GT(static_cast<int>(text->getRenderQueueGroup()), lastModelGroup) << words;
            }
    if (!c.picture.empty())
    {
        ScreenEffects* effects = graphics->screenEffects;
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(effects->getOverlay(ScreenEffects::AdScreen), nullptr);
        EXPECT_TRUE(effects->getOverlay(ScreenEffects::AdScreen)->isVisible());
        const Ogre::OverlayElement* sprite = effects->getSprite(3);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_EQ(sprite->getMaterialName(), c.picture);
        EXPECT_FLOAT_EQ(ScreenEffects::getElementAlpha(sprite), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EachScreen, EveryStateTextTest, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return "State" + std::to_string(info.param.stateId);
                         });
