// The dream levels: the altar totem and the actions it holds back, the warning shown when the
// player tries them, the old-TV flicker with its random durations, and the gate that ends the dream.

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/States/Play/Modes/DreamLevelsGameMode.h"
#include "Game/States/StateFactory.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

#include "Internal/Game/States/GameModeTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Answers presses and deflections of the actions a test names, on trailing bindings only, and
// keeps the trailing counts it is given.
class ScriptedTrailingController : public IdleController
{
public:
    bool wasPressedTrailing(int k) override { return pressed.count(k) != 0; }
    bool isHeld(int k) override { return held.count(k) != 0; }
    bool isActiveTrailing(int k) override { return deflected.count(k) != 0; }
    unsigned int getTrailingCount(int k) override { return counts[k]; }
    void setTrailingCount(int k, unsigned int n) override { counts[k] = n; }

    std::set<int> pressed;
    std::set<int> deflected;
    std::set<int> held;
    std::map<int, unsigned int> counts;
};

const int heldActions[] = {8, 12, 18, 19, 20, 21, 22, 23, 24, 25};

class DreamLevelsGameModeTest : public GameModeTest
{
protected:
    void SetUp() override
    {
        GameModeTest::SetUp();
        ASSERT_TRUE(enter(32));
        dream = mode<DreamLevelsGameMode>();
        ASSERT_NE(dream, nullptr);
        session = Singleton<SessionManager>::instance;
        ASSERT_NE(session->playerUnit, nullptr);
        controllers = session->playerUnit->getController();
        ASSERT_NE(controllers, nullptr);
        scripted = new ScriptedTrailingController();
        controllers->add(scripted);
        // The counts the start gave the real controllers, which the scripted one joined too late.
        for (int action : heldActions)
            scripted->counts[action] = controllers->get(0)->getTrailingCount(action);
    }
    // Passes in which the HUD was given the warning text (its log line), among count passes.
    std::vector<uint32_t> warningTimes(int count)
    {
        std::string warning = Singleton<GameLanguage>::instance->getText(80).asUTF8();
        std::replace(warning.begin(), warning.end(), '\n', '|');
        const std::string shown = ", \"" + warning + "\")";
        CapturedLog log;
        std::vector<uint32_t> times;
        for (int i = 0; i < count; ++i)
        {
            const int before = log.count(shown);
            pass();
            if (log.count(shown) > before)
                times.push_back(GameClock::currentGameMs());
        }
        return times;
    }

    // Flies the ship into the gate beyond the dream's marker, once the marker is taken, and
    // checks that the dream ends in the story. With presenterBusy an event is queued as the gate
    // opens.
    void flyIntoTheGateBeyondTheMarker(bool presenterBusy);

    DreamLevelsGameMode* dream = nullptr;
    SessionManager* session = nullptr;
    ControllerList* controllers = nullptr;
    ScriptedTrailingController* scripted = nullptr; // owned by the list
};
} // namespace

TEST_F(DreamLevelsGameModeTest, TheAltarHoldsTheActionsBackUntilItFalls)
{

    ASSERT_TRUE(dream->isWatchingAltar());
    ASSERT_NE(dream->getAltarTotem(), nullptr);
    for (int action : heldActions)
        EXPECT_EQ(controllers->get(0)->getTrailingCount(action), 100u) << action;

    dream->getAltarTotem()->setLife(0.0f);
    pass();
    EXPECT_FALSE(dream->isWatchingAltar());
    for (int action : heldActions)
        EXPECT_EQ(scripted->counts[action], 0u) << action;

    // It happens once: later passes give nothing back again.
    for (int action : heldActions)
        scripted->counts[action] = 7;
    for (int i = 0; i < 5; ++i)
        pass();
    for (int action : heldActions)
        EXPECT_EQ(scripted->counts[action], 7u) << action;
}

// Mended: the altar had no vital hull, and a totem without one takes no damage: no fire could
// bring it down, and the flight stayed held back for the whole dream. Nor did the bolts after the
// first reach it: the flash at the muzzle pushed each light bolt away at thousands of units per
// second. The ship's guns, which the altar does not hold back, now bring it down and give the
// flight back, and the held ship keeps its place and aim while they fire.
TEST_F(DreamLevelsGameModeTest, TheShipsGunsBringTheAltarDown)
{
    Element* altar = dream->getAltarTotem();
    ASSERT_NE(altar, nullptr);
    const float life = altar->getLife();
    ASSERT_GT(life, 0.0f);
    scripted->held.insert(0); // the twin guns
    // The held ship stays where it was aimed while it fires: its bolts glance back off the altar,
    // and a spent bolt pushes nothing (one used to knock the ship round, and its guns then missed).
    Unit* ship = session->playerUnit;
    Ogre::Vector3 start;
    ship->getPosition(start);
    Ogre::Quaternion aim;
    ship->getOrientation(aim);
    EXPECT_TRUE(runUntil([&] { return altar->getLife() < life; })) << "a bolt takes life from the altar";
    EXPECT_TRUE(runUntil([&] { return !dream->isWatchingAltar(); })) << "the altar falls";
    Ogre::Vector3 end;
    ship->getPosition(end);
    Ogre::Quaternion endAim;
    ship->getOrientation(endAim);
    EXPECT_LT(end.distance(start), 0.01f) << "the ship moved from " << start << " to " << end;
    EXPECT_GT(endAim.zAxis().dotProduct(aim.zAxis()), 0.9999f) << "the ship was turned while it fired";
    scripted->held.clear();
    for (int action : heldActions)
        EXPECT_EQ(scripted->counts[action], 0u) << action;
}

// The altar stands ahead of the ship and clear of it: the start view shows it in front, and a
// ship held still by the altar stays where it was placed (its collision shape once reached the
// ship and pushed it aside at the start).
TEST_F(DreamLevelsGameModeTest, TheAltarStandsAheadOfTheShipAndClearOfIt)
{
    Element* altar = dream->getAltarTotem();
    ASSERT_NE(altar, nullptr);
    Ogre::Vector3 start, altarPosition;
    Ogre::Quaternion orientation;
    session->playerUnit->getPosition(start);
    session->playerUnit->getOrientation(orientation);
    altar->getPosition(altarPosition);
    const Ogre::Vector3 toAltar = altarPosition - start;
    EXPECT_NEAR(toAltar.length(), 44.8f, 0.01f);
    EXPECT_GT(toAltar.dotProduct(orientation.zAxis()), 44.0f) << "the altar stands behind the ship";

    for (int i = 0; i < 100; ++i)
        pass();
    Ogre::Vector3 after;
    session->playerUnit->getPosition(after);
    EXPECT_LT(after.distance(start), 0.1f) << "the ship moved from " << start << " to " << after;
}

TEST_F(DreamLevelsGameModeTest, TryingAHeldActionShowsTheWarning)
{
    // A fire action warns in every pass that sees it.
    scripted->pressed = {12};
    EXPECT_EQ(warningTimes(20).size(), 20u);
    scripted->pressed.clear();

    // A flight action warns at most once per half second.
    scripted->deflected = {21};
    const std::vector<uint32_t> times = warningTimes(200);
    ASSERT_GE(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i] - times[i - 1], 500u);

    // Once the altar has fallen nothing warns.
    scripted->pressed = {8};
    dream->getAltarTotem()->setLife(0.0f);
    EXPECT_TRUE(warningTimes(60).empty());
}

TEST_F(DreamLevelsGameModeTest, NoAltarIsWatchedPastTheFirstGoal)
{
    // Another totem stands last in the totem list; past the first goal no altar is placed, and
    // that totem must not be taken for it.
    TotemManager* totems = Singleton<TotemManager>::instance;
    ASSERT_NE(totems->createTotem(2, Ogre::Vector3(0.0f, 0.0f, 300.0f), Ogre::Quaternion::IDENTITY), nullptr);
    GoalManager* goals = Singleton<GoalManager>::instance;
    goals->missionManager.currentIndex = 1;
    dream->placeWatchedAltar();
    EXPECT_FALSE(dream->isWatchingAltar());
    EXPECT_EQ(dream->getAltarTotem(), nullptr);
    for (int i = 0; i < 5; ++i)
        pass();
}

void DreamLevelsGameModeTest::flyIntoTheGateBeyondTheMarker(bool presenterBusy)
{
    dream->getAltarTotem()->setLife(0.0f);
    GoalManager* goals = Singleton<GoalManager>::instance;
    MissionManager& missions = goals->missionManager;
    ASSERT_EQ(missions.records.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return missions.getCurrentRecord()->isWaiting(); }));
    ASSERT_EQ(missions.getCurrentRecord()->goalNotice, 2000);
    goals->onEvent(2000); // the marker taken
    ASSERT_TRUE(runUntil([&] { return missions.currentIndex == 1; }));
    EXPECT_EQ(missions.getCurrentRecord()->goalNotice, 40);
    EXPECT_EQ(game->currentStateId, 32);

    // The goal the compass now shows is the gate, and the ship flies into it along its axis.
    const auto& gates = Singleton<GateManager>::instance->getPool().getActive();
    ASSERT_EQ(gates.size(), 1u);
    Ogre::Vector3 gatePosition;
    gates.front().object->getPosition(gatePosition);
    EXPECT_LT(gatePosition.distance(missions.getCurrentRecord()->worldPosition), 1.0f);
    // Once the pause that marks the goal has passed (a gate passes a ship straight through while
    // an event shows), the ship is carried into it along its axis; the world may recentre on the way.
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    ASSERT_TRUE(runUntil([&] { return presenter->isIdle(); }));
    Gate* gate = gates.front().object->asGate();
    ASSERT_NE(gate, nullptr);
    Unit* ship = session->playerUnit;
    ship->setPosition(gatePosition - Ogre::Vector3(0.0f, 0.0f, 150.0f));
    CapturedLog log;
    bool queued = false;
    bool cleared = false;
    const bool woken = runUntil([&] {
        if (game->currentStateId != 32)
            return true; // the dream's ship and gate are gone with it
        if (presenterBusy && !queued && gate->travelPhase == 1)
        {
            presenter->queue.push_back({});
            queued = true;
        }
        else if (queued && !cleared && gate->travelPhase != 1)
        {
            // The stand-in event goes at the first check after the opening, before the gate's
            // next pass can queue one of its own, should the presenter not have taken it up (an
            // empty event ends at once).
            if (!presenter->queue.empty())
                presenter->queue.erase(presenter->queue.begin());
            cleared = true;
        }
        Ogre::Vector3 at;
        Ogre::Vector3 target;
        ship->getPosition(at);
        gate->getPosition(target);
        if (at.z < target.z + 100.0f)
            ship->setPosition(Ogre::Vector3(target.x, target.y, at.z + 3.0f));
        return false;
    });
    ASSERT_TRUE(woken);
    EXPECT_EQ(queued, presenterBusy);
    EXPECT_EQ(game->currentStateId, 29);
    // The story's start tells that a dream is over.
    const std::string over = Singleton<GameLanguage>::instance->getText(141).asUTF8();
    EXPECT_TRUE(runUntil([&] { return log.count("HUD: ticker \"" + over + "\"") > 0; }));
}

// Mended: the dream had no way out. Its one goal, the marker among the souls, was its last, and a
// finished dream leaves only through a gate's passage (the presentation of the player's unit that
// it starts), so the run went on past its marker with nothing more to do. The gate beyond the
// marker is now its last goal: flown into, it ends the dream and hands back to the story.
TEST_F(DreamLevelsGameModeTest, TheGateBeyondTheMarkerEndsTheDreamInTheStory)
{
    flyIntoTheGateBeyondTheMarker(false);
}

// Mended: a gate whose opening finds the presenter busy passes the ship at once, without its
// show; the dream's gate then moved the ship on and left it in the dream, with no way out.
TEST_F(DreamLevelsGameModeTest, TheGateBeyondTheMarkerEndsTheDreamAlsoWhenAnEventShowsAsItOpens)
{
    flyIntoTheGateBeyondTheMarker(true);
}

TEST_F(DreamLevelsGameModeTest, TheOldTvFilterFlickersForItsRandomDurations)
{
    // Render steps 20 ms apart: the filter switches on the first one past each duration.
    const auto runUntilSwitched = [&](bool on) {
        for (int step = 0; step < 500; ++step)
        {
            if (!renderPass(20))
                return false;
            if (dream->isOldTvOn() == on)
                return true;
        }
        return false;
    };
    // Short off periods keep the test quick: the durations in force are drawn again until the
    // off period is short (the filter reads them when it next switches).
    const auto drawShortOffPeriod = [&] {
        for (int draw = 0; dream->getOffDuration() > 2.2f && draw < 10000; ++draw)
            dream->randomiseFlicker();
        ASSERT_LE(dream->getOffDuration(), 2.2f) << "no short off period in 10000 draws";
    };
    drawShortOffPeriod();
    ASSERT_TRUE(runUntilSwitched(true));
    const uint32_t on = GameClock::currentGameMs();
    drawShortOffPeriod();
    const float onDuration = dream->getOnDuration();
    const float offDuration = dream->getOffDuration();
    ASSERT_TRUE(runUntilSwitched(false));
    const uint32_t off = GameClock::currentGameMs();
    EXPECT_NEAR((off - on) * 0.001f, onDuration, 0.0201f);
    ASSERT_TRUE(runUntilSwitched(true));
    EXPECT_NEAR((GameClock::currentGameMs() - off) * 0.001f, offDuration, 0.0201f);

    for (int i = 0; i < 2000; ++i)
    {
        dream->randomiseFlicker();
        ASSERT_GE(dream->getOffDuration(), DreamLevelsGameMode::shortestOff);
        ASSERT_LT(dream->getOffDuration(), DreamLevelsGameMode::longestOff);
        ASSERT_GE(dream->getOnDuration(), DreamLevelsGameMode::shortestOn);
        ASSERT_LT(dream->getOnDuration(), DreamLevelsGameMode::longestOn);
    }
}

TEST(DreamLevelsFlickerTest, DurationsStayBelowTheirUpperBound)
{
    struct Case
    {
        uint32_t word;
        float shortest;
        float longest;
        float expected;
    };
    const Case cases[] = {
        {0u, 2.0f, 6.0f, 2.0f},
        {0x80000000u, 2.0f, 6.0f, 4.0f},
        {0x80000000u, 0.3f, 0.5f, 0.4f},
        // The largest words would round onto the bound in single precision.
        {0xFFFFFFFFu, 2.0f, 6.0f, std::nextafter(6.0f, 0.0f)},
        {0xFFFFFFFFu, 0.3f, 0.5f, std::nextafter(0.5f, 0.0f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DreamLevelsGameMode::flickerDuration(c.word, c.shortest, c.longest), c.expected) << c.word;
    EXPECT_LT(DreamLevelsGameMode::flickerDuration(0xFFFFFFFFu, 2.0f, 6.0f), 6.0f);
    EXPECT_LT(DreamLevelsGameMode::flickerDuration(0xFFFFFF80u, 0.3f, 0.5f), 0.5f);
}

TEST_F(DreamLevelsGameModeTest, PausingWorksOnItsOneiricLevel)
{
    GameClock* clock = Singleton<GameClock>::instance;
    ASSERT_NE(clock->timeScale, 0.0f);
    dream->togglePause();
    EXPECT_EQ(clock->timeScale, 0.0f);
    dream->togglePause();
    EXPECT_NE(clock->timeScale, 0.0f);
}

namespace
{
// The game modes' layer with the real controls screen, pushed over the running states.
class DreamControlsLayer : public GameModeLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override
    {
        if (started && stateId == GameState::controls)
            return createStateSceneHandler(stateId);
        return GameModeLayer::createStateHandler(stateId);
    }
};

class DreamControlsTest : public GameModeTest
{
protected:
    static void SetUpTestSuite() { startGame(new DreamControlsLayer()); }

    // Every action's bindings and hold, in table order: what the player's controls are.
    static std::vector<std::string> bindings()
    {
        const InputManager* input = Singleton<InputManager>::instance;
        std::vector<std::string> table;
        for (int index = 0; index < input->actionCount(); ++index)
        {
            const InputAction& action = input->action(index);
            std::string line = std::to_string(index) + " hold " + std::to_string(action.trailingCount) + ":";
            for (const auto& binding : action.bindings)
            {
                const InputSource& source = binding->getSource();
                line += " " + std::to_string(source.device) + "/" + std::to_string(source.kind) + "/" +
                        std::to_string(source.index) + "/" + std::to_string(source.mode);
            }
            table.push_back(line);
        }
        return table;
    }
    // The key bound to block position k of the first controller, -1 for none.
    static int keyOf(int k)
    {
        const InputManager* input = Singleton<InputManager>::instance;
        const InputSource* source =
            input->findBindingByDevice(input->controllerActionIndex(0, k), InputSource::keyboardDevice);
        return source ? source->index : -1;
    }
};
} // namespace

// Mended: leaving the controls screen over the dream reloaded the profile and then exchanged the
// bindings of the paired weapon actions (fire and boost among them), which nothing had exchanged
// before: they stayed exchanged for the rest of the dream. Leaving now gives back exactly the
// bindings the player had, by either way out, with the altar's hold on the actions. The quick
// restart exchanges the ship's paired slots instead, once per leaving: the exit row and the
// screen's destruction both end the leaving by the exit row, and each exchanging would undo it.
TEST_F(DreamControlsTest, LeavingTheControlsScreenKeepsEveryBindingAndTheAltarsHold)
{
    ASSERT_TRUE(enter(32));
    SessionManager* session = Singleton<SessionManager>::instance;
    ASSERT_TRUE(session->arePlayerActionsSuspended());
    const std::vector<std::string> before = bindings();
    ASSERT_NE(keyOf(8), keyOf(12));
    ASSERT_TRUE(session->canQuickRestart());
    ControllerList* controllers = session->player->getControllers();
    ASSERT_NE(controllers, nullptr);
    ASSERT_EQ(controllers->slotAction(12), 12);
    bool exchanged = false;
    for (const bool byExitRow : {false, true, false, true})
    {
        SCOPED_TRACE(byExitRow ? "exit row" : "back key");
        game->requestedStateId = GameState::controlsOverlay;
        ASSERT_TRUE(runUntil([&] { return mode<ControlsStateSceneHandler>() != nullptr; }));
        ControlsStateSceneHandler* controls = mode<ControlsStateSceneHandler>();
        if (byExitRow)
        {
            ASSERT_TRUE(runUntil([&] { return controls->getMenu()->getMode() == MenuSelector::Active; }));
            // Accepted at the menu's next reading of its input, as a key press is.
            controls->getMenu()->setSelectedIndex(ControlsStateSceneHandler::exitEntry);
            controls->getMenu()->forceAccept();
        }
        else
            game->beginBack();
        ASSERT_TRUE(runUntil([&] { return mode<DreamLevelsGameMode>() != nullptr; }));
        EXPECT_EQ(bindings(), before);
        // The altar still holds the actions back.
        EXPECT_TRUE(session->arePlayerActionsSuspended());
        // Each leaving exchanged the pairs once.
        exchanged = !exchanged;
        const std::pair<int, int> pairs[] = {{8, 12}, {18, 19}, {20, 21}, {22, 23}, {24, 25}};
        for (const auto& pair : pairs)
        {
            EXPECT_EQ(controllers->slotAction(pair.first), exchanged ? pair.second : pair.first);
            EXPECT_EQ(controllers->slotAction(pair.second), exchanged ? pair.first : pair.second);
        }
        EXPECT_EQ(controllers->slotAction(0), 0);
    }
}
