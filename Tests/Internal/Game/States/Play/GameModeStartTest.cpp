// The starts of the seven game modes: the order of their set-up steps, their fade-in, the goal
// mode and score settings they start with, and the factory that builds them by state id.

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Rules/StartVolume.h"
#include "Game/States/Play/Modes/ArcadeGameMode.h"
#include "Game/States/Play/Modes/BossTrialGameMode.h"
#include "Game/States/Play/Modes/DreamLevelsGameMode.h"
#include "Game/States/Play/Modes/ScoreAttackGameMode.h"
#include "Game/States/Play/Modes/StoryGameMode.h"
#include "Game/States/Play/Modes/TestLevelsGameMode.h"
#include "Game/States/Play/Modes/VersusGameMode.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"

#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/Game/States/GameModeTestSupport.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <limits>
#include <set>

namespace
{
const std::set<std::string> startSteps = {
    "loadPlanets", "createPlayers", "attachPlayersToScene", "startGoals", "sendSecondGoalEvent", "placePlayerUnits",
    "buildCandidates", "placeAltarTotem", "warmUpPools", "buildHud", "placeGlyphSprite", "startHud",
    "buildSpaceBackdrop", "recentreWorld", "resetClock"};

// The start steps among the traced names, with the levels file read ("load <file name>").
std::vector<std::string> startOrder(const std::vector<std::string>& trace)
{
    std::vector<std::string> order;
    for (const std::string& step : trace)
    {
        if (startSteps.count(step))
            order.push_back(step);
        else if (step.rfind("load ", 0) == 0)
            order.push_back("load " + step.substr(step.rfind('/') + 1));
    }
    return order;
}

std::vector<std::string> commonOrder(const std::string& levelsFile)
{
    return {"loadPlanets", "createPlayers", "load " + levelsFile, "attachPlayersToScene", "startGoals",
            "sendSecondGoalEvent", "placePlayerUnits", "warmUpPools", "buildHud", "placeGlyphSprite", "startHud",
            "buildSpaceBackdrop", "recentreWorld", "resetClock"};
}

// The duration of the first queued fade in from black, or -1.
float fadeInSeconds()
{
    const ScreenEffects* effects = Singleton<GraphicsManager>::instance->screenEffects;
    for (const EffectRecord& record : effects->getRecords())
        if (record.kind == ScreenEffects::FadeIn)
            return record.duration;
    return -1.0f;
}
// The least distance between the bounding boxes of the element's bodies and the segment from a
// to b, sampled every 2 units along the segment (a box may come nearer between two samples by at
// most 1 unit).
float boxDistance(Element& element, const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    float least = std::numeric_limits<float>::max();
    for (int index = 0; index < element.getHullCount(); ++index)
    {
        Component* hull = element.getHull(index);
        const btRigidBody* body = hull ? hull->getBody() : nullptr;
        if (!body)
            continue;
        btVector3 low;
        btVector3 high;
        body->getAabb(low, high);
        const int samples = std::max(1, static_cast<int>(a.distance(b) / 2.0f));
        for (int sample = 0; sample <= samples; ++sample)
        {
            const Ogre::Vector3 p = a + (b - a) * (static_cast<float>(sample) / static_cast<float>(samples));
            const Ogre::Vector3 inBox(std::clamp(p.x, low.x(), high.x()), std::clamp(p.y, low.y(), high.y()),
                                      std::clamp(p.z, low.z(), high.z()));
            least = std::min(least, p.distance(inBox));
        }
    }
    return least;
}
} // namespace

TEST_F(GameModeTest, EachModesStartVolumeHoldsNoBlockOrAsteroid)
{
    for (int mode : {29, 30, 31, 32, 33, 34, 35})
    {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(enter(mode));
        const SessionManager* session = Singleton<SessionManager>::instance;
        ASSERT_NE(session->playerUnit, nullptr);
        std::vector<Element*> solids;
        for (const ElementPool& pool : Singleton<AsteroidManager>::instance->getPools())
            for (const ElementPool::Entry& entry : pool.getActive())
                solids.push_back(entry.object);
        const size_t asteroids = solids.size();
        EXPECT_GT(asteroids, 0u);
        for (const ElementPool::Entry& entry : Singleton<BlockManager>::instance->getPool().getActive())
            solids.push_back(entry.object);
        std::vector<const Unit*> ships = {session->playerUnit};
        if (mode == 31)
        {
            ASSERT_NE(session->secondPlayerUnit, nullptr);
            ships.push_back(session->secondPlayerUnit);
        }
        for (const Unit* ship : ships)
        {
            Ogre::Vector3 start;
            ship->getPosition(start);
            const Ogre::Vector3 ahead = start + ship->getDirection().normalisedCopy() * StartVolume::lengthAhead;
            for (size_t index = 0; index < solids.size(); ++index)
            {
                Element* solid = solids[index];
                if (solid->isDying() || solid->isDead())
                    continue;
                EXPECT_GE(boxDistance(*solid, start, ahead), StartVolume::radius - 1.0f)
                    << (index < asteroids ? "an asteroid" : "a block") << " in the start volume";
            }
        }
        enter(1);
    }
}

// Every mode starts its players facing the first goal (the trial's boss; versus fights over the
// arena's middle) with the way there open: no block, asteroid, totem, shrine or gate within the
// way's room of the line from the ship to the goal. A landmark that is itself the goal ends the
// way, but a goal marker must be reachable: test level 0 placed its marker inside its shrine,
// whose hull stopped the ship short of it, and the boss trial started with its boss high above
// and behind the ship.
TEST_F(GameModeTest, EachModeStartsFacingAnOpenWayToItsFirstGoal)
{
    for (int mode : {29, 30, 31, 32, 33, 34, 35})
    {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(enter(mode));
        const SessionManager* session = Singleton<SessionManager>::instance;
        const GoalManager* goals = Singleton<GoalManager>::instance;
        ASSERT_NE(session->playerUnit, nullptr);
        Ogre::Vector3 goal = goals->getGoalPosition();
        // The trial's boss waits hidden until the quota spawner brings it in ahead of the ship
        // (where it does, the next test shows).
        if (mode == 30)
        {
            const MissionRecord* record = goals->missionManager.getCurrentRecord();
            ASSERT_NE(record, nullptr);
            Ogre::Vector3 start;
            session->playerUnit->getPosition(start);
            goal = PopulationController::quotaSpawnPoint(start, record->worldPosition);
        }
        // The dream's first goal is its altar, which stands ahead of the player on the way to the
        // level's goal until the player brings it down.
        if (mode == 32)
        {
            const DreamLevelsGameMode* dream = this->mode<DreamLevelsGameMode>();
            ASSERT_NE(dream, nullptr);
            ASSERT_NE(dream->getAltarTotem(), nullptr);
            dream->getAltarTotem()->getPosition(goal);
        }
        const MissionRecord* record = goals->missionManager.getCurrentRecord();
        const bool marker = record && (record->goalNotice == 2000 || record->goalNotice == 3000);
        std::vector<Element*> solids;
        for (const ElementPool& pool : Singleton<AsteroidManager>::instance->getPools())
            for (const ElementPool::Entry& entry : pool.getActive())
                solids.push_back(entry.object);
        const size_t looseSolids = solids.size();
        for (const PooledElementManager* landmarks :
             {static_cast<const PooledElementManager*>(Singleton<BlockManager>::instance),
              static_cast<const PooledElementManager*>(Singleton<TotemManager>::instance),
              static_cast<const PooledElementManager*>(Singleton<ShrineManager>::instance),
              static_cast<const PooledElementManager*>(Singleton<GateManager>::instance)})
            for (const ElementPool::Entry& entry : landmarks->getPool().getActive())
            {
                Ogre::Vector3 at;
                entry.object->getPosition(at);
                if (marker || at.distance(goal) > 1.0f)
                    solids.push_back(entry.object);
            }
        std::vector<const Unit*> ships = {session->playerUnit};
        if (mode == 31)
            ships.push_back(session->secondPlayerUnit);
        for (const Unit* ship : ships)
        {
            ASSERT_NE(ship, nullptr);
            Ogre::Vector3 start;
            ship->getPosition(start);
            ASSERT_GT(start.distance(goal), 10.0f) << "the goal at the start";
            EXPECT_LE(ship->getDirection().angleBetween(goal - start).valueDegrees(), 30.0f)
                << "heading " << ship->getDirection() << ", goal " << goal - start << " away";
            for (size_t index = 0; index < solids.size(); ++index)
            {
                Element* solid = solids[index];
                Ogre::Vector3 at;
                solid->getPosition(at);
                // The versus ships start beside their totems: a landmark at the start stays.
                const bool atStart = index >= looseSolids && boxDistance(*solid, start, start) < StartVolume::radius;
                if (!solid->isDying() && !solid->isDead() && !atStart)
                {
                    EXPECT_GE(boxDistance(*solid, start, goal), StartVolume::wayRadius - 1.0f)
                        << "something on the way at " << at << " from " << start << " to " << goal;
                }
            }
        }
        enter(1);
    }
}

// The boss trial's boss is built hidden when the mode starts and comes into play a moment later
// where the population controller brings it in: the ship, left alone, faces it as it appears.
// The start once faced where the hidden boss had been built, about twenty degrees from where it
// came in.
TEST_F(GameModeTest, TheTrialStartsFacingItsBossAsItComesIntoPlay)
{
    ASSERT_TRUE(enter(30));
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Unit* ship = session->playerUnit;
    ASSERT_NE(ship, nullptr);
    const Ogre::Vector3 heading = ship->getDirection();
    const UnitManager* units = Singleton<UnitManager>::instance;
    const auto bossInPlay = [&] { return units->countUnitsOfType(session->adversaryPlayer, 16) > 0; };
    ASSERT_FALSE(bossInPlay()) << "the boss in play before the first pass";
    ASSERT_TRUE(runUntil(bossInPlay));
    const Unit* boss = units->findUnitOfType(16);
    ASSERT_NE(boss, nullptr);
    Ogre::Vector3 at;
    boss->getPosition(at);
    Ogre::Vector3 position;
    ship->getPosition(position);
    EXPECT_LT(ship->getDirection().angleBetween(heading).valueDegrees(), 1.0f) << "the ship turned by itself";
    EXPECT_LE(heading.angleBetween(at - position).valueDegrees(), 30.0f)
        << "heading " << heading << ", the boss " << at - position << " away";
    enter(1);
}

// The boss trial starts above and ahead of its totem with a clear view: the ship and the chase
// camera's place some 6 units behind and above it keep clear of the totem's bodies. The ship once
// started 4.7 units from the totem's centre, and the camera inside its stone and its ball.
TEST_F(GameModeTest, TheTrialStartsWithTheCameraClearOfItsTotem)
{
    ASSERT_TRUE(enter(30));
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Unit* ship = session->playerUnit;
    ASSERT_NE(ship, nullptr);
    const MissionRecord* record = Singleton<GoalManager>::instance->missionManager.getCurrentRecord();
    ASSERT_TRUE(record && record->object);
    Ogre::Vector3 start;
    ship->getPosition(start);
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    const Ogre::Vector3 camera = start - ship->getDirection() * 8.0f + orientation * Ogre::Vector3::UNIT_Y * 3.0f;
    EXPECT_GE(boxDistance(*record->object, start, camera), 5.0f)
        << "the totem within the view from " << camera << " to the ship at " << start;
    enter(1);
}

// Versus starts its ships one behind the other in lanes 250 units apart: an asteroid near the end
// of the first lane and the start of the second, moved straight out of one of them, lands in the
// other. It is moved out of both.
TEST_F(GameModeTest, AnAsteroidBetweenTheVersusLanesIsClearedOutOfBoth)
{
    struct ClearingState : PlayStateSceneHandler
    {
        using PlayStateSceneHandler::clearStartVolumes;
    };
    ASSERT_TRUE(enter(31));
    const SessionManager* session = Singleton<SessionManager>::instance;
    ASSERT_NE(session->playerUnit, nullptr);
    ASSERT_NE(session->secondPlayerUnit, nullptr);
    std::vector<StartVolume> volumes;
    for (const Unit* ship : {session->playerUnit, session->secondPlayerUnit})
    {
        Ogre::Vector3 start;
        ship->getPosition(start);
        volumes.emplace_back(start, ship->getDirection());
    }
    Element* asteroid = nullptr;
    for (const ElementPool& pool : Singleton<AsteroidManager>::instance->getPools())
        for (const ElementPool::Entry& entry : pool.getActive())
            if (!asteroid && StartVolume::reachOf(*entry.object) > 0.0f)
                asteroid = entry.object;
    ASSERT_NE(asteroid, nullptr);
    // Halfway between the nearest points of the two lanes, and grown to a reach of about 90
    // units: 25 more than half the room between the lanes.
    const Ogre::Vector3 near = volumes[1].nearestAxisPoint(volumes[0].end);
    const Ogre::Vector3 middle = (volumes[0].nearestAxisPoint(near) + near) * 0.5f;
    for (int step = 0; step < 4; ++step)
        asteroid->setScale(asteroid->getScale() * (90.0f / StartVolume::reachOf(*asteroid)));
    asteroid->setPosition(middle);
    ASSERT_TRUE(volumes[0].meets(*asteroid)) << StartVolume::reachOf(*asteroid);
    ASSERT_TRUE(volumes[1].meets(*asteroid)) << StartVolume::reachOf(*asteroid);

    ClearingState::clearStartVolumes();
    EXPECT_FALSE(volumes[0].meets(*asteroid));
    EXPECT_FALSE(volumes[1].meets(*asteroid));
    enter(1);
}

TEST_F(GameModeTest, EachModeStartsInItsOwnOrder)
{
    struct Case
    {
        int mode;
        std::vector<std::string> order;
        float fadeIn;
        int goalMode;
    };
    const Case cases[] = {
        {35, commonOrder("LevelsDefault.xml"), 5.0f, 0},
        {29, commonOrder("LevelsDefault.xml"), 5.0f, 0},
        {33, commonOrder("LevelsTest.xml"), 5.0f, 0},
        {34,
         {"loadPlanets", "createPlayers", "load LevelsScoreAttack.xml", "attachPlayersToScene", "startGoals",
          "sendSecondGoalEvent", "placePlayerUnits", "buildCandidates", "warmUpPools", "buildHud", "placeGlyphSprite",
          "startHud", "buildSpaceBackdrop", "recentreWorld", "resetClock"},
         4.0f, 1},
        {32,
         {"loadPlanets", "createPlayers", "load LevelsDream.xml", "attachPlayersToScene", "startGoals",
          "sendSecondGoalEvent", "placePlayerUnits", "placeAltarTotem", "warmUpPools", "buildHud", "placeGlyphSprite",
          "startHud", "buildSpaceBackdrop", "recentreWorld", "resetClock"},
         8.0f, 0},
        {30,
         {"loadPlanets", "createPlayers", "startGoals", "sendSecondGoalEvent", "placePlayerUnits", "warmUpPools",
          "attachPlayersToScene", "buildHud", "placeGlyphSprite", "startHud", "buildSpaceBackdrop", "recentreWorld",
          "resetClock"},
         3.0f, 2},
        {31,
         {"createPlayers", "startGoals", "loadPlanets", "sendSecondGoalEvent", "placePlayerUnits", "warmUpPools",
          "attachPlayersToScene", "buildHud", "placeGlyphSprite", "startHud", "buildSpaceBackdrop", "recentreWorld",
          "resetClock"},
         3.0f, 3},
    };
    ScoreManager* score = Singleton<ScoreManager>::instance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        score->difficulty = 3;
        score->extendedWeaponry = 0;
        // A flag left from an earlier run: the arcade sets its own, the story, the test levels
        // and score attack clear it, the other modes leave it.
        SessionManager* session = Singleton<SessionManager>::instance;
        session->arcadeFlag = c.mode != 35;
        traced.clear();
        PlayStateSceneHandler::traceHook = recordStep;
        game->requestedStateId = c.mode;
        // The first pass that switches builds the mode; the trace is read right after it.
        ASSERT_TRUE(runUntil([&] { return game->currentStateId == c.mode; }));
        PlayStateSceneHandler::traceHook = nullptr;
        EXPECT_EQ(startOrder(traced), c.order);
        EXPECT_FLOAT_EQ(fadeInSeconds(), c.fadeIn);
        EXPECT_EQ(Singleton<GoalManager>::instance->mode, c.goalMode);
        // Arcade and score attack start a scored run; the others keep the settings.
        const bool scored = c.mode == 34 || c.mode == 35;
        EXPECT_EQ(score->difficulty, scored ? 1 : 3);
        EXPECT_EQ(score->extendedWeaponry, scored ? 2 : 0);
        const bool arcadeKept = c.mode == 30 || c.mode == 31 || c.mode == 32;
        EXPECT_EQ(session->arcadeFlag, c.mode == 35 || arcadeKept);
        session->arcadeFlag = false;
        enter(1);
    }
}

TEST_F(GameModeTest, TheFactoryBuildsTheModeOfEachPlayState)
{
    for (int id : {0, 1, 28, 36, 38, -1})
        EXPECT_EQ(createGameMode(id), nullptr) << id;
    struct Case
    {
        int mode;
        bool (*is)(StateSceneHandler*);
    };
    const Case cases[] = {
        {29, [](StateSceneHandler* h) { return dynamic_cast<StoryGameMode*>(h) != nullptr; }},
        {30, [](StateSceneHandler* h) { return dynamic_cast<BossTrialGameMode*>(h) != nullptr; }},
        {31, [](StateSceneHandler* h) { return dynamic_cast<VersusGameMode*>(h) != nullptr; }},
        {32, [](StateSceneHandler* h) { return dynamic_cast<DreamLevelsGameMode*>(h) != nullptr; }},
        {33, [](StateSceneHandler* h) { return dynamic_cast<TestLevelsGameMode*>(h) != nullptr; }},
        {34, [](StateSceneHandler* h) { return dynamic_cast<ScoreAttackGameMode*>(h) != nullptr; }},
        {35, [](StateSceneHandler* h) { return dynamic_cast<ArcadeGameMode*>(h) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(enter(c.mode));
        ASSERT_FALSE(game->getHandlers().empty());
        EXPECT_TRUE(c.is(game->getHandlers().back()));
        EXPECT_TRUE(game->getHandlers().back()->isPlayState());
        // The one-player modes start the ship with its four armour pieces (the dream's altar keeps
        // them at four): the boss trial's started it with none, and its first hit ended the run.
        if (c.mode != 31)
        {
            const SessionManager* session = Singleton<SessionManager>::instance;
            const UnitHuman* ship = session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr;
            ASSERT_NE(ship, nullptr);
            EXPECT_EQ(ship->armourMaximum, 4u);
            EXPECT_EQ(ship->armourCount, 4u);
        }
        enter(1);
    }
}

TEST_F(GameModeTest, OnlyTheStoryWritesTheStorySlot)
{
    // The modes save into a scratch folder instead of the game's own.
    ScratchFolder scratch("mode-backups");
    BackupManager backups(scratch.folder(), scratch.folder());
    struct Swap
    {
        BackupManager* game = Singleton<BackupManager>::instance;
        explicit Swap(BackupManager* own) { Singleton<BackupManager>::instance = own; }
        ~Swap() { Singleton<BackupManager>::instance = game; }
    } swap(&backups);
    const auto savedFiles = [&scratch] {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path))
            files += entry.path().extension() == ".xml" ? 1 : 0;
        return files;
    };
    // A dungeon save and a checkpoint save in every mode; the story comes last.
    for (int id : {30, 31, 32, 33, 34, 35, 29})
    {
        SCOPED_TRACE(id);
        ASSERT_TRUE(enter(id));
        backups.currentSlot = 0;
        Singleton<GoalManager>::instance->missionManager.onEvent(33);
        backups.save(false);
        EXPECT_EQ(savedFiles(), id == 29 ? 2 : 0);
        enter(1);
    }
}
