// How the game modes end and leave a run: the state each requests when the goal manager's
// sub-state says the run is over, the start area carried out of a story or arcade run, the back
// actions, the backups turned off for a run and on again after it, and the enemies that come.

#include "Game/Presentation/HudArmourLine.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudManager.h"
#include "GameEngine/Scene/Prompter.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"

#include "Internal/Game/States/GameModeTestSupport.h"

#include <algorithm>

namespace
{
constexpr int droneType = 17;      // the unit-type table's "Drone.xml"
constexpr int trialBossType = 25;  // "DaimonTrial.xml"

class GameModeRunTest : public GameModeTest
{
protected:
    // Sets the sub-state and answers the state the mode requests on the next passes.
    int requestAfterSubState(int subState)
    {
        Singleton<GoalManager>::instance->subState = subState;
        const int before = game->currentStateId;
        runUntil([&] { return game->requestedStateId != before || game->currentStateId != before; });
        return game->requestedStateId != before ? game->requestedStateId : game->currentStateId;
    }
};
} // namespace

TEST_F(GameModeRunTest, TheEndOfARunRequestsTheModesNextState)
{
    struct Case
    {
        int mode;
        int subState;
        bool beatsRanking; // the run's score is above every ranking entry
        int expected;
    };
    const Case cases[] = {
        // Story and test levels never enter a ranking, however high the score.
        {29, 5, true, 36},
        {33, 5, true, 36},
        {35, 5, true, 21},
        {35, 5, false, 36},
        {34, 5, true, 21},
        {34, 5, false, 36},
        {32, 5, true, 21},
        {32, 5, false, 36},
        // A finished run: the rankings screen, and from a dream back into the story.
        {29, 4, false, 28},
        {35, 4, false, 28},
        {32, 4, false, 29},
        // Boss trial and versus have no rule of their own for sub-state 5.
        {30, 5, true, 0},
        {31, 5, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", sub-state " + std::to_string(c.subState));
        ASSERT_TRUE(enter(c.mode));
        ScoreManager* score = Singleton<ScoreManager>::instance;
        score->score = c.beatsRanking ? ScoreManager::maximumScore : 0;
        if (c.expected == 0)
        {
            Singleton<GoalManager>::instance->subState = c.subState;
            for (int i = 0; i < 20; ++i)
                pass();
            EXPECT_EQ(game->requestedStateId, c.mode);
            EXPECT_EQ(game->currentStateId, c.mode);
        }
        else
            EXPECT_EQ(requestAfterSubState(c.subState), c.expected);
        if (c.mode == 29 && c.subState == 5)
        {
            EXPECT_EQ(score->newEntryIndex, -1);
        }
        enter(1);
    }
}

TEST_F(GameModeRunTest, AFinishedDreamRunLeavesTheTickerMessageForTheStory)
{
    ASSERT_TRUE(enter(32));
    SessionManager* session = Singleton<SessionManager>::instance;
    session->tickerMessagePending = false;
    EXPECT_EQ(requestAfterSubState(4), 29);
    EXPECT_TRUE(session->tickerMessagePending);
    ASSERT_TRUE(enter(29));
    EXPECT_FALSE(session->tickerMessagePending);
    ASSERT_EQ(Singleton<HudManager>::instance->countTickerTexts(), 1u);
}

TEST_F(GameModeRunTest, TheSavedShipAreaBecomesTheStartAreaOnce)
{
    const int startArea = Singleton<SessionManager>::instance->startArea;
    for (int modeId : {29, 35})
    {
        SCOPED_TRACE(modeId);
        ASSERT_TRUE(enter(modeId));
        AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        SessionManager* session = Singleton<SessionManager>::instance;
        catalogue->unitArea = 0;
        catalogue->unitAreaSaved = true;
        catalogue->savedUnitArea = 3;
        Singleton<GoalManager>::instance->subState = 5;
        // Several passes of the mode while the sub-state holds (the game, which would switch
        // states and end the mode with its catalogue, is not run meanwhile): the area is taken
        // once and not overwritten.
        StateSceneHandler* running = game->getHandlers().back();
        for (int i = 0; i < 10; ++i)
            running->update();
        EXPECT_EQ(session->startArea, 3);
        EXPECT_EQ(catalogue->savedUnitArea, 1);
        EXPECT_FALSE(catalogue->unitAreaSaved);
        enter(1);
    }
    // Without a saved area the area of the flown ship is the start area.
    ASSERT_TRUE(enter(29));
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    catalogue->unitAreaSaved = false;
    catalogue->unitArea = 1;
    Singleton<GoalManager>::instance->subState = 5;
    pass();
    EXPECT_EQ(Singleton<SessionManager>::instance->startArea, 1);
    Singleton<SessionManager>::instance->startArea = startArea;
}

TEST_F(GameModeRunTest, AStoryEndsWithTheTravelFlagClearedWhileTheTrialBossWaits)
{
    for (int modeId : {29, 33})
        for (bool bossWaits : {false, true})
        {
            SCOPED_TRACE(std::to_string(modeId) + (bossWaits ? ", trial boss waiting" : ""));
            ASSERT_TRUE(enter(modeId));
            SessionManager* session = Singleton<SessionManager>::instance;
            UnitManager* units = Singleton<UnitManager>::instance;
            Player* adversary = session->adversaryPlayer;
            if (bossWaits && units->countUnitsOfType(adversary, 16) == 0)
                units->createUnitType16(units->findUnitFile(16), adversary, Ogre::Vector3::ZERO,
                                        Ogre::Quaternion::IDENTITY, 1.0f, false);
            ASSERT_EQ(units->countUnitsOfType(adversary, 16) != 0, bossWaits);
            session->travelFlag = true;
            Singleton<GoalManager>::instance->subState = 5;
            pass();
            EXPECT_EQ(session->travelFlag, !bossWaits);
            enter(1);
        }
}

TEST_F(GameModeRunTest, BackActionsLeaveForTheModesStates)
{
    struct Case
    {
        int mode;
        bool storyFlag;
        int expected;
    };
    const Case cases[] = {
        {33, true, 20}, {34, true, 6}, {34, false, 9}, {29, false, 6}, {30, false, 6}, {31, false, 6}, {32, false, 6},
        {35, false, 6},
    };
    SessionManager* session = Singleton<SessionManager>::instance;
    const bool storyFlag = session->storyFlag;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.storyFlag ? ", story" : ""));
        ASSERT_TRUE(enter(c.mode));
        session->storyFlag = c.storyFlag;
        game->getHandlers().back()->onBack();
        EXPECT_EQ(game->requestedStateId, c.expected);
        enter(1);
    }
    session->storyFlag = storyFlag;
}

TEST_F(GameModeRunTest, BackupsAreOffWhileAnUnsavedRunPlays)
{
    struct Case
    {
        int mode;
        bool enabledBefore;
        bool enabledDuring;
    };
    // Arcade, score attack and test levels turn them off and on again when they end; the story
    // turns them on; the other modes leave them as they are.
    const Case cases[] = {{35, true, false}, {34, true, false}, {33, true, false}, {29, false, true},
                          {30, false, false}, {31, true, true}, {32, false, false}};
    BackupManager* backups = Singleton<BackupManager>::instance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        backups->enabled = c.enabledBefore;
        ASSERT_TRUE(enter(c.mode));
        EXPECT_EQ(backups->enabled, c.enabledDuring);
        enter(1);
        const bool turnedOff = c.enabledBefore && !c.enabledDuring;
        EXPECT_EQ(backups->enabled, turnedOff ? true : c.enabledDuring);
    }
    backups->enabled = true;
}

TEST_F(GameModeRunTest, EnemiesOfTheGoalsCome)
{
    // The population controller spawns for the adversary alone, from its pool: in the levels
    // modes the mission spawner once the ship has come part of the way to its goal, in score
    // attack the budget spawner's scout that leads to the first light column.
    for (int modeId : {29, 33, 34, 35})
    {
        SCOPED_TRACE(modeId);
        ASSERT_TRUE(enter(modeId));
        PopulationController* population = Singleton<PopulationController>::instance;
        Player* adversary = Singleton<SessionManager>::instance->adversaryPlayer;
        ASSERT_NE(adversary, nullptr);
        EXPECT_EQ(population->getPlayers(), std::vector<Player*>{adversary});
        const ElementPool& pool =
            Singleton<UnitManager>::instance->getPools().at(static_cast<size_t>(adversary->getIndex()));
        const GoalManager* goals = Singleton<GoalManager>::instance;
        Unit* ship = Singleton<SessionManager>::instance->playerUnit;
        ASSERT_NE(ship, nullptr);
        const auto halfWay = [&] {
            Ogre::Vector3 position;
            ship->getPosition(position);
            ship->setPosition(position + 0.5f * (goals->getGoalPosition() - position));
        };
        for (int i = 0; i < 5; ++i)
            pass();
        halfWay();
        EXPECT_TRUE(runUntil([&] { return !pool.getActive().empty(); }));
        enter(1);
    }
}

TEST_F(GameModeRunTest, TheScoutsPointsBuyScoreAttacksNextEnemy)
{
    // Past the first light column the score buys the enemies: the 10 points of the scout shot
    // down (a budget of 7.5) buy a drone, the cheapest of the goals' enemies. The pick among them
    // is random, one a second: a minute of game time makes it nearly sure.
    ASSERT_TRUE(enter(34));
    GoalManager* goals = Singleton<GoalManager>::instance;
    ASSERT_NE(goals->lightColumns, nullptr);
    goals->lightColumns->advancedCount = 1;
    Singleton<ScoreManager>::instance->score = 10;
    const Player* adversary = Singleton<SessionManager>::instance->adversaryPlayer;
    const UnitManager* units = Singleton<UnitManager>::instance;
    bool bought = false;
    for (int round = 0; round < 2 && !bought; ++round)
        bought = runUntil([&] { return units->countUnitsOfType(adversary, droneType) > 0; });
    EXPECT_TRUE(bought);
    EXPECT_LE(Singleton<PopulationController>::instance->getSpent(), 7.5f);
    enter(1);
}

TEST_F(GameModeRunTest, ScoreAttacksTrialBossComesAtItsCallAndItsDeathMovesTheColumnsOn)
{
    // Score attack as its menu starts it (no story or arcade run): the pick-up that calls the
    // trial boss leaves the columns waiting on it, so it must come from the pool, and only its
    // death moves them on.
    SessionManager* session = Singleton<SessionManager>::instance;
    const bool story = session->storyFlag;
    const bool arcade = session->arcadeFlag;
    session->storyFlag = session->arcadeFlag = false;
    ASSERT_TRUE(enter(34));
    GoalManager* goals = Singleton<GoalManager>::instance;
    LightColumns* columns = goals->lightColumns;
    ASSERT_NE(columns, nullptr);
    ASSERT_TRUE(runUntil([&] { return columns->state == 2; }));
    columns->pickUpsLeft = 1;
    columns->setActive(true);
    ASSERT_TRUE(runUntil([&] { return columns->bossCalls == 1; }));
    const uint64_t advanced = columns->advancedCount;
    const Ogre::Vector3 spawnPoint = columns->getBossSpawnPoint();

    const Player* adversary = session->adversaryPlayer;
    const UnitManager* units = Singleton<UnitManager>::instance;
    ASSERT_TRUE(runUntil([&] { return units->countUnitsOfType(adversary, trialBossType) > 0; }));
    Unit* boss = units->findUnitOfType(trialBossType);
    ASSERT_NE(boss, nullptr);
    Ogre::Vector3 position;
    boss->getPosition(position);
    EXPECT_LT(position.distance(spawnPoint), 100.0f);
    EXPECT_EQ(columns->advancedCount, advanced);

    // Its last hit: the life gone, and the change reported as a hit reports it.
    const float lifeBefore = boss->getLife();
    boss->setLife(0.0f);
    boss->reportLifeChange(lifeBefore);
    EXPECT_TRUE(runUntil([&] { return columns->advancedCount == advanced + 1; }));
    session->storyFlag = story;
    session->arcadeFlag = arcade;
    enter(1);
}

TEST_F(GameModeRunTest, EveryModePausesAndResumes)
{
    const GameClock* clock = Singleton<GameClock>::instance;
    for (int modeId = 29; modeId <= 35; ++modeId)
    {
        SCOPED_TRACE(modeId);
        ASSERT_TRUE(enter(modeId));
        for (int i = 0; i < 10; ++i)
            pass();
        auto* mode = dynamic_cast<PlayStateSceneHandler*>(game->getHandlers().back());
        ASSERT_NE(mode, nullptr);
        mode->togglePause();
        EXPECT_EQ(clock->timeScale, 0.0f);
        mode->togglePause();
        EXPECT_EQ(clock->timeScale, 1.0f);
        enter(1);
    }
}

TEST_F(GameModeRunTest, EveryModesHudShowsTheSessionsScoreAndArmour)
{
    for (int modeId : {29, 30, 31, 32, 33, 34, 35})
    {
        SCOPED_TRACE("mode " + std::to_string(modeId));
        ASSERT_TRUE(enter(modeId));
        HudManager* hud = Singleton<HudManager>::instance;
        ASSERT_NE(hud->getScorePrompter(), nullptr);
        ASSERT_NE(hud->getMessagePrompter(), nullptr);
        ASSERT_NE(hud->getCockpit(), nullptr);
        ASSERT_NE(hud->getArmourLine(), nullptr);
        ASSERT_NE(hud->pauseMenu, nullptr);
        // The run may end while the test waits on drawn frames (on a busy machine the game's clock
        // runs on while the render thread draws one, and an enemy's hits can end the run first):
        // the HUD is read only while its mode runs, and the ship has four pieces of armour (or its
        // maximum, if more) for the waits while the world moves.
        const auto ended = [&] { return game->currentStateId != modeId || Singleton<HudManager>::instance != hud; };
        UnitHuman* ship = Singleton<SessionManager>::instance->playerUnit->asUnitHuman();
        ASSERT_NE(ship, nullptr);
        ship->armourMaximum = std::max(ship->armourMaximum, 4u);
        ship->armourCount = ship->armourMaximum;
        // A hit's score reaches the score text within a few rendered passes.
        ScoreManager* score = Singleton<ScoreManager>::instance;
        score->registerHit(40, true);
        const int64_t expected = score->score;
        runUntil([&] { return ended() || hud->scorePopups.empty(); });
        ASSERT_FALSE(ended()) << "the run ended while its score was awaited";
        const int64_t factor = score->difficulty == 2 ? 2 : score->difficulty == 3 ? 4 : 1;
        EXPECT_NE(hud->getScorePrompter()->getShownText().asUTF8().find(std::to_string(expected * factor)),
                  std::string::npos);
        // The armour line shows once the cockpit is up, which may take the start's presentation.
        runUntil([&] { return ended() || !hud->getArmourLine()->getShownText().empty(); });
        ASSERT_FALSE(ended()) << "the run ended while its armour line was awaited";
        // From here the game's time stands still, as under the pause menu, and the HUD goes on
        // drawing: no hit can take armour or end the run while the line is read. The boss trial's
        // boss, at the ship from the start, ended its run at load 60 with four pieces to take.
        GameClock* clock = Singleton<GameClock>::instance;
        clock->pauseTimeScale();
        // Versus shows each ship's whole status, its boost's charge after the armour.
        const auto line = [&] {
            return modeId == 31 ? HudArmourLine::statusText(hudText(253, "Armour"), ship->armourCount,
                                                            ship->armourMaximum, ship->getLife(),
                                                            ship->getMaximumLife(), hudText(255, "Boost"), 1.0f)
                                : HudArmourLine::armourText(hudText(253, "Armour"), ship->armourCount,
                                                            ship->armourMaximum);
        };
        ship->armourCount = ship->armourMaximum;
        EXPECT_TRUE(runUntil([&] { return hud->getArmourLine()->getShownText() == line(); }))
            << "shown: " << hud->getArmourLine()->getShownText().asUTF8();
        // A piece of armour lost shows in the HUD's armour line.
        ship->armourCount -= 1;
        EXPECT_TRUE(runUntil([&] { return hud->getArmourLine()->getShownText() == line(); }))
            << "shown: " << hud->getArmourLine()->getShownText().asUTF8();
        clock->resumeTimeScale();
    }
}
