// The story flown through as its compass leads: every level's main goal completes the level and
// opens its way on, which the compass then shows; the first level's marker takes the ship into
// the limbus, whose marker leads on to where the story stands; once every area is complete the
// limbus's milestone brings the trial boss, whose fall leads through the last dream to the
// story's end.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Physics/Component.h"

#include <btBulletDynamicsCommon.h>

#include "Internal/Game/States/GameModeTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

namespace
{
class StoryGameModeTest : public GameModeTest
{
protected:
    // The active marker item; null when none is out.
    static ItemMarker* activeMarker()
    {
        for (const auto& entry : Singleton<ItemManager>::instance->getPool().getActive())
            if (Item* item = entry.object ? entry.object->asItem() : nullptr)
                if (ItemMarker* marker = item->asItemMarker(); marker && !marker->isCollected())
                    return marker;
        return nullptr;
    }
    // Holds the ship on the current goal, still, until the condition holds.
    template <typename Condition>
    bool flyOntoGoalUntil(Condition condition)
    {
        Unit* ship = Singleton<SessionManager>::instance->playerUnit;
        const GoalManager* goals = Singleton<GoalManager>::instance;
        return runUntil([&] {
            if (condition())
                return true;
            ship->setPosition(goals->getGoalPosition());
            return false;
        });
    }
    // As runUntil, for what takes several presentations: up to rounds times its frame budget.
    template <typename Condition>
    bool runLongUntil(Condition condition, int rounds = 4)
    {
        for (int round = 0; round < rounds; ++round)
            if (runUntil(condition))
                return true;
        return false;
    }
    // The area and level the ship is in.
    static std::pair<int, int> where()
    {
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        const Area* area = catalogue->getCurrentArea();
        return {catalogue->currentArea, area ? area->currentLevel : -1};
    }
    // Where the ship's compass points; gate tells whether it shows a gate.
    static Ogre::Vector3 compassTarget(bool* gate = nullptr)
    {
        const Unit* ship = Singleton<SessionManager>::instance->playerUnit;
        const UnitHuman* human = ship ? dynamic_cast<const UnitHuman*>(ship) : nullptr;
        Ogre::Vector3 target = Ogre::Vector3::ZERO;
        bool bossMark = false;
        const bool gateShown = human && human->findGuidanceTarget(target, bossMark);
        if (gate)
            *gate = gateShown;
        return target;
    }
    // The active gate nearest to the point, null when there is none.
    static Gate* gateAt(const Ogre::Vector3& point)
    {
        Gate* nearest = nullptr;
        float best = 0.0f;
        for (const auto& entry : Singleton<GateManager>::instance->getPool().getActive())
            if (Gate* gate = entry.object ? entry.object->asGate() : nullptr)
            {
                Ogre::Vector3 position;
                gate->getPosition(position);
                if (!nearest || position.squaredDistance(point) < best)
                {
                    nearest = gate;
                    best = position.squaredDistance(point);
                }
            }
        return nearest;
    }
    // Holds the ship in the gate until the condition holds; once the gate takes it through, the
    // passage moves it on.
    template <typename Condition>
    bool flyThroughGateUntil(const Gate* gate, Condition condition)
    {
        Unit* ship = Singleton<SessionManager>::instance->playerUnit;
        Ogre::Vector3 position;
        gate->getPosition(position);
        return runLongUntil([&] {
            if (condition())
                return true;
            if (gate->travelPhase == 0 && !ship->isDead())
                ship->setPosition(position);
            return false;
        });
    }
};
} // namespace

TEST_F(StoryGameModeTest, TheFirstLevelsMarkerTakesTheShipIntoTheLimbusAndItsMarkerOn)
{
    ASSERT_TRUE(enter(29));
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    ASSERT_EQ(catalogue->currentArea, 0);
    ASSERT_FALSE(catalogue->isCurrentAreaLimbus());
    const MissionManager& missions = goals->missionManager;
    ASSERT_EQ(missions.records.size(), 2u);

    // The first goal's plain marker, then the second goal's marker, which leads into the limbus.
    ASSERT_TRUE(flyOntoGoalUntil([&] { return missions.currentIndex >= 1; }))
        << "the first goal was not taken; goal index " << missions.currentIndex;
    CapturedLog log;
    ASSERT_TRUE(flyOntoGoalUntil([&] {
        const ItemMarker* marker = activeMarker();
        return marker && marker->getTargetArea() == 1 && catalogue->isAreaLimbus(1);
    })) << "no marker into the limbus came out; goal index " << missions.currentIndex;
    ASSERT_TRUE(flyOntoGoalUntil([&] { return catalogue->isCurrentAreaLimbus(); }))
        << "the ship stayed in area " << catalogue->currentArea << "\n"
        << log.text();

    // In the limbus at once: the goal is where its marker stands (the marker comes out as the
    // ship nears it), and the log says that the goal moved there.
    const std::string text = log.text();
    const size_t travel = text.find("Area travel: the ship is taken into area 1, level 0");
    ASSERT_NE(travel, std::string::npos) << text;
    EXPECT_NE(text.find("Goal: the target moves", travel), std::string::npos) << text;
    const Ogre::Vector3 goal = goals->getGoalPosition();
    // The marker stands where a ship can fly through it: outside every shrine's body by more than
    // the reach that takes it and the ship's half length. One at the shrine's middle could not be
    // reached: the shrine's box pushes the ship back a few units short of it.
    const auto& shrines = Singleton<ShrineManager>::instance->getPool().getActive();
    ASSERT_FALSE(shrines.empty());
    for (const auto& entry : shrines)
        for (int hull = 0; hull < entry.object->getHullCount(); ++hull)
        {
            const btRigidBody* body = entry.object->getHull(hull)->getBody();
            ASSERT_NE(body, nullptr);
            btVector3 low, high;
            body->getAabb(low, high);
            const btVector3 clearance(20.0f, 20.0f, 20.0f);
            low -= clearance;
            high += clearance;
            const bool inside = goal.x > low.x() && goal.x < high.x() && goal.y > low.y() && goal.y < high.y() &&
                                goal.z > low.z() && goal.z < high.z();
            EXPECT_FALSE(inside) << "the marker at " << goal << " is within 20 units of the shrine's body, from ("
                                 << low.x() << ", " << low.y() << ", " << low.z() << ") to (" << high.x() << ", "
                                 << high.y() << ", " << high.z() << ")";
        }
    ItemMarker* back = nullptr;
    ASSERT_TRUE(flyOntoGoalUntil([&] { return (back = activeMarker()) != nullptr; })) << log.text();
    // It leads to the area the ship came from.
    EXPECT_EQ(back->getTargetArea(), 0);
    // It stands at the goal (both where the world's recentring has moved them since).
    Ogre::Vector3 at;
    back->getPosition(at);
    const Ogre::Vector3 goalNow = goals->getGoalPosition();
    EXPECT_TRUE(goalNow.positionEquals(at, 1.0f)) << "goal " << goalNow << ", marker " << at;

    // Taking it brings the ship on to the next level: the one it left is done, and flying it again
    // from its first goal would lead into the limbus again.
    ASSERT_TRUE(flyOntoGoalUntil([&] { return !catalogue->isCurrentAreaLimbus(); }))
        << "the ship stayed in the limbus\n"
        << log.text();
    EXPECT_EQ(catalogue->currentArea, 0);
    EXPECT_EQ(catalogue->getCurrentArea()->currentLevel, 1);
    EXPECT_EQ(log.count("Area travel: the ship is taken into area 0, level 1"), 1) << log.text();
    EXPECT_TRUE(catalogue->getCurrentArea()->isLevelComplete(0));
    EXPECT_EQ(missions.currentIndex, 0);
    enter(1);
}

TEST_F(StoryGameModeTest, EveryLevelsMainGoalOpensTheWayOnToTheStorysEnd)
{
    ASSERT_TRUE(enter(29));
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const MissionManager& missions = goals->missionManager;
    Unit* ship = Singleton<SessionManager>::instance->playerUnit;
    ASSERT_NE(ship, nullptr);
    // The test holds the ship on its goals: the enemies they bring do not end the run.
    ship->startInvulnerability(-1.0f);

    // How each level's main goal leads on: the first level's and the limbus's markers take the
    // ship at once; the other levels open a gate near their main goal, which the compass shows.
    struct Step
    {
        std::pair<int, int> level;
        const char* name;
        std::pair<int, int> next;
        bool byGate;
    };
    const Step steps[] = {
        {{0, 0}, "Cobalt First", {1, 0}, false},
        {{1, 0}, "Limbus", {0, 1}, false},
        {{0, 1}, "Cobalt Second", {0, 2}, true},
        {{0, 2}, "Cobalt Trial", {1, 0}, true},
    };
    CapturedLog log;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(where(), step.level);
        ASSERT_NE(catalogue->getCurrentLevel(), nullptr);
        EXPECT_EQ(catalogue->getCurrentLevel()->name, step.name);
        ASSERT_FALSE(missions.records.empty());
        EXPECT_EQ(missions.currentIndex, 0) << "the level does not start at its first goal";
        EXPECT_TRUE(missions.records.back().mainFlag);
        if (!step.byGate)
        {
            ASSERT_TRUE(flyOntoGoalUntil([&] { return where() != step.level; }))
                << "goal index " << missions.currentIndex << "\n"
                << log.text();
            EXPECT_EQ(where(), step.next);
            continue;
        }
        ASSERT_TRUE(flyOntoGoalUntil([&] { return !goals->hasOpenMission(); }))
            << "goal index " << missions.currentIndex << " of " << missions.records.size();
        // The level counts as done, and the compass shows its way on: the gate into the next
        // level, near the main goal.
        bool gateShown = false;
        Gate* gate = nullptr;
        ASSERT_TRUE(runLongUntil([&] {
            const Ogre::Vector3 target = compassTarget(&gateShown);
            gate = gateShown ? gateAt(target) : nullptr;
            return gate && !gate->sealed;
        })) << "the compass shows no open gate";
        EXPECT_TRUE(catalogue->getCurrentArea()->isLevelComplete(step.level.second));
        EXPECT_EQ(std::make_pair(gate->areaIndex, gate->levelIndex), step.next);
        // (Both where the world's recentring has moved them.)
        Ogre::Vector3 gatePosition;
        gate->getPosition(gatePosition);
        const Ogre::Vector3 mainGoal = missions.records.back().worldPosition;
        EXPECT_LT(gatePosition.distance(mainGoal), 2000.0f) << "the gate stands far from the main goal";
        ASSERT_TRUE(flyThroughGateUntil(gate, [&] { return where() != step.level; })) << log.text();
        EXPECT_EQ(where(), step.next);
    }

    // Back in the limbus with every area complete: its marker is done, and the compass shows the
    // place where the trial boss will come, the milestone's.
    EXPECT_TRUE(catalogue->isAllComplete());
    EXPECT_FALSE(goals->hasOpenMission());
    // The ship lands at the limbus's centre, where its milestone stands, within the reach of its
    // final show.
    Ogre::Vector3 landed;
    ship->getPosition(landed);
    EXPECT_LT(landed.distance(Singleton<ShrineManager>::instance->getCentre()), 4000.0f);
    // The milestone's final show brings the trial boss.
    const UnitManager* units = Singleton<UnitManager>::instance;
    ASSERT_TRUE(runLongUntil([&] { return units->findUnitOfType(16) != nullptr; })) << log.text();
    // Its fall leads into the limbus's dream.
    Unit* boss = units->findUnitOfType(16);
    const float lifeBefore = boss->getLife();
    boss->setLife(0.0f);
    boss->reportLifeChange(lifeBefore);
    ASSERT_TRUE(runLongUntil([&] { return where() == std::make_pair(1, 1); })) << log.text();
    EXPECT_TRUE(catalogue->isCurrentLevelOneiric());
    // (The log says so, as for every other travel: a player's run follows the story by it.)
    EXPECT_EQ(log.count("Area travel: the ship is taken into area 1, level 1"), 1) << log.text();
    // The dream's gate, which the compass shows, ends the story.
    const Ogre::Vector3 target = compassTarget();
    Gate* gate = gateAt(target);
    ASSERT_NE(gate, nullptr);
    Ogre::Vector3 gatePosition;
    gate->getPosition(gatePosition);
    EXPECT_LT(gatePosition.distance(target), 1.0f);
    ASSERT_TRUE(flyThroughGateUntil(gate, [&] { return game->currentStateId == 28; })) << log.text();
    enter(1);
}
