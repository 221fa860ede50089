// The levels show of the test levels: the goals of the first test level played through (the ship
// arrives, the marker is placed and collected, the runner moves on, the enemies of a goal arrive)
// and a gate that changes the level.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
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
}
