// The levels show of the test levels: the goals of the first test level played through (the ship
// arrives, the marker is placed and collected, the runner moves on, the enemies of a goal arrive)
// and a gate that changes the level; the light columns of the level mode laid, their bonus taken
// and the trail moved on.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/LevelsScene.h"
#include "Game/Units/Core/UnitHuman.h"

#include "Internal/Game/World/ItemTestSupport.h"

namespace
{
class LevelsSceneTest : public ItemWorldTest
{
protected:
    void step(FlightScene& flight, LevelsScene& levels, int count)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            flight.fixedUpdate();
            flight.update();
            levels.update();
        }
    }
    const MissionManager& missions() const { return goals->missionManager; }
};

TEST_F(LevelsSceneTest, GoalsPlayThroughAndAGateChangesTheLevel)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    LevelsScene levels(nullptr, nullptr, flight.getShip());
    ASSERT_NE(flight.getShip(), nullptr);
    // Asked for early, the show waits for the other shows' start.
    levels.advance();
    EXPECT_FALSE(levels.isStarted());
    step(flight, levels, static_cast<int>(LevelsScene::startDelayMs / 10) + 1);
    ASSERT_TRUE(levels.isStarted());
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    ASSERT_EQ(catalogue->getAreaCount(), 1);
    EXPECT_EQ(catalogue->getCurrentArea()->currentLevel, 0);
    ASSERT_EQ(missions().records.size(), 2u);
    EXPECT_EQ(missions().records[0].goalNotice, 2000);
    EXPECT_EQ(missions().records[0].status, 1);

    // Arrival: the runner's reach test places the marker and the record waits for its pick-up.
    levels.advance();
    step(flight, levels, 15);
    EXPECT_EQ(missions().records[0].status, 2);
    EXPECT_NE(items->findNearestItem(0), nullptr);
    EXPECT_GE(goals->AllTimeItemsSummonedCounter, 1);
    // The pick-up completes it; the runner finishes it and moves on.
    levels.advance();
    step(flight, levels, 2);
    EXPECT_EQ(missions().records[0].status, 4);
    EXPECT_EQ(missions().currentIndex, 1);
    EXPECT_EQ(goals->missionManager.markersCollected, 1);

    // The first gate to another level takes the ship there: the level's goals replace these.
    ASSERT_TRUE(levels.travel());
    step(flight, levels, 2);
    EXPECT_EQ(catalogue->getCurrentArea()->currentLevel, 1);
    EXPECT_EQ(missions().fileName, "..//XML//Goals//GoalsTest1.xml");
    EXPECT_FALSE(missions().records.empty());
}

TEST_F(LevelsSceneTest, TheLightColumnsRunInTheLevelMode)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    LevelsScene levels(nullptr, nullptr, flight.getShip());
    step(flight, levels, static_cast<int>(LevelsScene::startDelayMs / 10) + 1);
    LightColumns* columns = goals->lightColumns;
    ASSERT_NE(columns, nullptr);
    // The item manager runs too, so that a bonus taken expires.
    const auto run = [&](int count) {
        for (int pass = 0; pass < count; ++pass)
        {
            step(flight, levels, 1);
            items->update();
            items->updateFrame();
        }
    };

    // The first press switches to the level mode; the next update lays the trail ahead of the ship.
    levels.runColumns();
    ASSERT_TRUE(levels.isStarted());
    EXPECT_EQ(goals->mode, 1);
    run(2);
    ASSERT_EQ(columns->state, 2);
    EXPECT_EQ(columns->columnTotems.size(), 17u);
    EXPECT_EQ(std::count(columns->columnTotems.begin(), columns->columnTotems.end(), nullptr), 0);
    EXPECT_NE(items->findNearestItem(LightColumns::bonusItemKind), nullptr);
    EXPECT_TRUE(goals->getGoalPosition().positionEquals(columns->columnPoints[0], 0.1f));

    // Each further press takes the current bonus: the trail moves on and the next column carries
    // the next bonus, its point the goal.
    for (uint64_t taken = 1; taken <= 3; ++taken)
    {
        SCOPED_TRACE(taken);
        levels.runColumns();
        run(2);
        EXPECT_EQ(columns->advancedCount, taken);
        EXPECT_EQ(columns->currentIndex, static_cast<int32_t>(taken));
        EXPECT_EQ(columns->pickUpsLeft, static_cast<int32_t>(5 - taken));
        EXPECT_TRUE(goals->getGoalPosition().positionEquals(columns->columnPoints[taken], 0.1f));
        // A press within 2 s of the last pick-up takes nothing.
        levels.runColumns();
        run(2);
        EXPECT_EQ(columns->advancedCount, taken);
        run(200);
    }

    // L goes back to the level's own goals.
    levels.advance();
    EXPECT_EQ(goals->mode, 0);
}
}
