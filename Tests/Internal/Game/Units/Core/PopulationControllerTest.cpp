// The population controller on the fake clock: the once-a-second decision, requests that keep
// their units in play and widen their scatter, the budget and the scout of the level mode, the
// mission quotas, the seasonal companions, and the input it refuses.

#include "Internal/Game/Units/GroupTestSupport.h"

#include "Game/Rules/LightColumns.h"
#include "Game/Units/Core/PopulationController.h"
#include "GameEngine/Foundation/RandomGenerator.h"

#include <cmath>

namespace
{
class PopulationControllerTest : public GroupWorldTest
{
protected:
    void SetUp() override
    {
        GroupWorldTest::SetUp();
        population = Singleton<PopulationController>::instance;
        population->getPlayers().push_back(adversary);
        clock->season = -1;
        goals->mode = 0;
    }
    // Units of the type waiting in the adversary's free list.
    std::vector<TunedDrone*> placeFree(int type, int count, float value = -1.0f)
    {
        std::vector<TunedDrone*> placed;
        ElementPool& pool = units->getPools()[1];
        for (int index = 0; index < count; ++index)
        {
            TunedDrone* unit = place(type, {0, 0, -5000});
            unit->value = value;
            pool.moveActiveToFree(pool.getActive().size() - 1);
            placed.push_back(unit);
        }
        return placed;
    }
    int materialising(int type) const
    {
        int count = 0;
        for (const ElementPool::Entry& entry : units->getPools()[1].getActive())
            count += entry.typeId == type && entry.object->isMaterialising();
        return count;
    }
    // The level mode past its first light column, with a score.
    void levelMode(int64_t points)
    {
        goals->mode = 1;
        goals->lightColumns->advancedCount = 1;
        score->score = points;
    }
    void step(uint32_t milliseconds = 10)
    {
        advance(milliseconds);
        population->update();
    }

    PopulationController* population = nullptr;
};

TEST_F(PopulationControllerTest, DecidesOnlyAfterMoreThanASecond)
{
    goals->mode = 1;  // before the first light column: a scout a second
    placeFree(27, 1);
    population->update();
    EXPECT_EQ(population->requestCount, 1);
    EXPECT_EQ(population->getLastSpawnTime(), clock->gameMs);
    const struct
    {
        uint32_t milliseconds;
        int asks;
    } steps[] = {{900, 1}, {100, 1}, {1, 2}, {1000, 2}, {2, 3}};
    for (const auto& s : steps)
    {
        step(s.milliseconds);
        EXPECT_EQ(population->requestCount, s.asks) << s.milliseconds;
    }
}

TEST_F(PopulationControllerTest, ScatterWidensEveryStepUpToAThousand)
{
    placeFree(17, 2);
    population->requestSpawn(1, 17, Ogre::Vector3::ZERO, nullptr, 100.0f);
    population->requestSpawn(1, 17, Ogre::Vector3::ZERO, nullptr, 990.0f);
    ASSERT_EQ(population->getRequests().size(), 2u);
    for (int index = 0; index < 100; ++index)
        step();
    EXPECT_NEAR(population->getRequests()[0]->scatter, 100.0f * std::pow(1.001f, 100.0f), 0.01f);
    EXPECT_NEAR(population->getRequests()[0]->scatter, 110.5f, 0.05f);
    EXPECT_EQ(population->getRequests()[1]->scatter, 1000.0f);
    // Each request placed its one unit, within its scatter of the point.
    EXPECT_EQ(materialising(17), 2);
    EXPECT_EQ(units->countUnitsOfRequest(adversary, population->getRequests()[0].get()), 1);
    Ogre::Vector3 position;
    for (const ElementPool::Entry& entry : units->getPools()[1].getActive())
    {
        entry.object->getPosition(position);
        EXPECT_LE(std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(position.z)}), 1000.0f);
    }
}

TEST_F(PopulationControllerTest, ARequestOfThreeKeepsThreeInPlayUntilThreeHaveMadeIt)
{
    std::vector<TunedDrone*> drones = placeFree(17, 5);
    population->requestSpawn(3, 17, {0, 0, 200}, nullptr, 10.0f);
    EXPECT_EQ(population->getPendingCount(17), 3);
    step();
    EXPECT_EQ(materialising(17), 3);
    SpawnRequest* request = population->getRequests().front().get();

    // One vanishes before it made it: it is replaced.
    drones[0]->vanishNow();
    step();
    EXPECT_EQ(materialising(17), 3);
    EXPECT_EQ(request->count, 3);

    // Each that makes it counts the request down.
    int made = 0;
    for (TunedDrone* unit : drones)
        if (unit->isMaterialising() && made < 2)
        {
            unit->finishMaterialising();
            ++made;
        }
    EXPECT_EQ(request->count, 1);
    EXPECT_EQ(population->getPendingCount(17), 1);
    EXPECT_EQ(population->getRemovedCount(17), 2);
    step();
    EXPECT_EQ(materialising(17), 1);
    for (TunedDrone* unit : drones)
        if (unit->isMaterialising())
            unit->finishMaterialising();
    EXPECT_TRUE(population->getRequests().empty());
    EXPECT_EQ(population->getPendingCount(17), 0);
    EXPECT_EQ(population->getRemovedCount(17), 3);
}

TEST_F(PopulationControllerTest, TheBudgetBuysWhatItCanOfOneRandomPick)
{
    placeFree(17, 1, 1500.0f);
    units->setSpawnEntry(17, 10);
    // Entries without an amount, or whose units are worth nothing, are not for sale.
    placeFree(12, 1, 800.0f);
    units->setSpawnEntry(12, 0);
    placeFree(11, 1, -1.0f);
    units->setSpawnEntry(11, 3);
    units->setSpawnEntry(30, 3);  // no unit of the type at all
    population->buildCandidates();
    ASSERT_EQ(population->getCandidates().size(), 1u);
    EXPECT_EQ(population->getCandidates()[0].unitType, 17);
    EXPECT_EQ(population->getCandidates()[0].amount, 10);
    EXPECT_EQ(population->getCandidates()[0].unitValue, 1500.0f);
    levelMode(10000);
    population->update();
    ASSERT_EQ(population->getRequests().size(), 1u);
    EXPECT_EQ(population->getRequests()[0]->count, 5);
    EXPECT_EQ(population->getSpent(), 7500.0f);
    EXPECT_EQ(population->getPendingCount(17), 5);
    // The next second the budget is spent.
    const int asks = population->requestCount;
    step(1001);
    EXPECT_EQ(population->requestCount, asks);
}

TEST_F(PopulationControllerTest, ABudgetShortOfThePickBuysNothingThatSecond)
{
    placeFree(17, 1, 2000.0f);
    units->setSpawnEntry(17, 10);
    population->buildCandidates();
    const struct
    {
        float spent;
        int requested;
    } cases[] = {{1001.0f, 0}, {1000.0f, 1}};
    for (const auto& c : cases)
    {
        population->reset();
        population->buildCandidates();
        population->setSpent(c.spent);
        levelMode(4000);  // 3000 - spent
        step(1001);
        EXPECT_EQ(population->getRequests().size(), c.requested ? 1u : 0u) << c.spent;
        if (c.requested)
        {
            EXPECT_EQ(population->getRequests()[0]->count, c.requested);
        }
    }
    // Nothing is bought while a trial boss lives.
    population->reset();
    population->buildCandidates();
    place(25, {0, 0, 0});
    step(1001);
    EXPECT_TRUE(population->getRequests().empty());
}

TEST_F(PopulationControllerTest, AScoutLeadsTheWayUntilOneHasMadeIt)
{
    goals->mode = 1;
    Ogre::Vector3 ship;
    unit->getPosition(ship);
    goals->lightColumns->currentColumnPoint = ship + Ogre::Vector3(0, 3000, 0);
    std::vector<TunedDrone*> scouts = placeFree(27, 3);
    population->update();
    ASSERT_EQ(population->getRequests().size(), 1u);
    const SpawnRequest& request = *population->getRequests().front();
    EXPECT_EQ(request.unitType, 27);
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(population->lastValue, 100.0f);  // its scatter, as asked
    // A thousand units from the ship towards the goal.
    EXPECT_LT(request.position.distance(ship + Ogre::Vector3(0, 1000, 0)), 0.01f);
    step(1001);
    EXPECT_EQ(population->requestCount, 2);
    for (TunedDrone* scout : scouts)
        if (scout->isMaterialising())
            scout->finishMaterialising();
    EXPECT_GT(population->getRemovedCount(27), 0);
    step(1001);
    step(1001);
    EXPECT_EQ(population->requestCount, 2);
}

TEST_F(PopulationControllerTest, QuotasAreKeptAsFarAsTheSpawnTableAllows)
{
    const struct
    {
        int type;
        int quota;
        int table;  // 0: no entry
        int present;
    } cases[] = {{17, -1, 4, 4}, {12, 6, 4, 4}, {11, 2, 4, 2}, {30, -1, 0, 0}};
    for (const auto& c : cases)
    {
        placeFree(c.type, 6);
        if (c.table)
            units->setSpawnEntry(c.type, c.table);
        MissionRecord record;
        record.status = 1;
        record.goalNotice = 38;  // quotas are kept at once
        record.enemies = {{c.type, c.quota}};
        goals->missionManager.setRecords({record});
        population->reset();
        step(1001);
        EXPECT_EQ(units->countUnitsOfType(adversary, c.type), c.present) << c.type;
        step(1001);
        EXPECT_EQ(units->countUnitsOfType(adversary, c.type), c.present) << c.type << ", a second later";
    }
    // A second player in the list stops the quota spawner.
    population->getPlayers().push_back(human);
    placeFree(18, 2);
    units->setSpawnEntry(18, 2);
    MissionRecord record;
    record.status = 1;
    record.goalNotice = 38;
    record.enemies = {{18, 2}};
    goals->missionManager.setRecords({record});
    population->reset();
    step(1001);
    EXPECT_EQ(units->countUnitsOfType(adversary, 18), 0);
}

TEST_F(PopulationControllerTest, QuotasWaitForATenthOfTheWayAndRefillAsTheSquaredDistanceHalves)
{
    goals->mode = 2;
    goals->targetPosition = {0, 0, 4000};
    std::vector<TunedDrone*> drones = placeFree(17, 6);
    units->setSpawnEntry(17, 4);
    MissionRecord record;
    record.status = 1;
    record.goalNotice = 5;
    record.enemies = {{17, 2}};
    goals->missionManager.setRecords({record});
    step(1001);
    EXPECT_EQ(population->getRecordIndex(), 0);
    EXPECT_FLOAT_EQ(population->getStartDistance(), 4000.0f);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 0);

    unit->setPosition({0, 0, 1000});  // past a tenth of the way
    step(1001);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 2);
    // Both make it into play: the quota is used up, and a lost unit is not replaced...
    for (TunedDrone* drone : drones)
        if (drone->isMaterialising())
            drone->finishMaterialising();
    EXPECT_TRUE(population->getQuotas().empty());
    EXPECT_EQ(population->getRemovedCount(17), 2);
    for (TunedDrone* drone : drones)
        if (!units->getPools()[1].isFree(drone))
        {
            drone->setLife(0.0f);
            break;
        }
    step(1001);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 1);
    // ... until the squared distance to the goal has halved.
    unit->setPosition({0, 0, 2000});
    step(1001);
    EXPECT_FLOAT_EQ(population->getReferenceSquaredDistance(), 4.0e6f);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 2);
}

TEST_F(PopulationControllerTest, BossesComeOnlyOnceWhileTheirRecordLasts)
{
    goals->mode = 2;
    std::vector<TunedDrone*> drones = placeFree(5, 2);
    for (TunedDrone* drone : placeFree(17, 2))
        drones.push_back(drone);
    units->setSpawnEntry(5, 1);
    units->setSpawnEntry(17, 1);
    MissionRecord record;
    record.status = 1;
    record.goalNotice = 1001;  // kept at once
    record.enemies = {{5, 1}, {17, 1}};
    goals->missionManager.setRecords({record});
    step(1001);
    EXPECT_EQ(units->countUnitsOfType(adversary, 5), 1);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 1);
    for (TunedDrone* drone : drones)
        if (drone->isMaterialising())
        {
            drone->finishMaterialising();
            drone->setLife(0.0f);
        }
    EXPECT_EQ(population->getRemovedCount(5), 1);
    population->getQuotas()[5] = 1;
    population->getQuotas()[17] = 1;
    population->spawnQuotaEnemies();
    EXPECT_EQ(units->countUnitsOfType(adversary, 5), 0);
    EXPECT_EQ(units->countUnitsOfType(adversary, 17), 1);
}

TEST_F(PopulationControllerTest, SeasonalCompanionsFollowOnAHighRoll)
{
    placeFree(17, 1);
    place(58, {0, 0, -5000});
    clock->season = 2;
    // Words whose draws after the placing (three offsets, an orientation) roll 1008.
    uint32_t seed = 1;
    for (; seed < 1000000; ++seed)
    {
        RandomGenerator replay(seed, 12345u, 67890u);
        for (int draw = 0; draw < 3; ++draw)
            replay.uniform(-10.0f, 10.0f);
        replay.randomOrientation();
        const float roll = replay.uniform(0.0f, 1010.0f);
        if (roll > 1007.0f && roll <= 1009.0f)
            break;
    }
    ASSERT_LT(seed, 1000000u);
    RandomGenerator::shared().setWords(seed, 12345u, 67890u);
    population->spawnUnits(1, 17, {0, 0, 300}, 10.0f, nullptr);
    ASSERT_EQ(population->getRequests().size(), 1u);
    const SpawnRequest& companions = *population->getRequests().front();
    EXPECT_EQ(companions.unitType, 58);
    EXPECT_EQ(companions.count, 2);
    EXPECT_EQ(companions.position, Ogre::Vector3(0, 0, 300));
    EXPECT_EQ(companions.scatter, 10.0f);
}

TEST_F(PopulationControllerTest, RefusesWhatItCannotCountAndStepsNothingWithoutAPlayer)
{
    placeFree(17, 1);
    for (int type : {-1, 100, 1000000})
        population->requestSpawn(1, type, Ogre::Vector3::ZERO, nullptr, 1.0f);
    population->requestSpawn(0, 17, Ogre::Vector3::ZERO, nullptr, 1.0f);
    // A type the player has none of is not queued either.
    population->requestSpawn(1, 12, Ogre::Vector3::ZERO, nullptr, 1.0f);
    EXPECT_TRUE(population->getRequests().empty());
    EXPECT_EQ(population->requestCount, 5);

    // No mission record: nothing to keep, and no step fails.
    step(1001);
    EXPECT_EQ(population->getRecordIndex(), -1);

    population->getPlayers().clear();
    const uint32_t last = population->getLastSpawnTime();
    population->requestSpawn(1, 17, Ogre::Vector3::ZERO, nullptr, 1.0f);
    step(5000);
    EXPECT_TRUE(population->getRequests().empty());
    EXPECT_EQ(population->getLastSpawnTime(), last);
}

TEST_F(PopulationControllerTest, ARequestDroppedWithItsElementNoLongerBlocksItsType)
{
    placeFree(17, 3);
    TunedDrone* nest = place(12, {0, 0, 0});
    population->requestSpawn(2, 17, Ogre::Vector3::ZERO, nest, 10.0f);
    step();
    EXPECT_EQ(materialising(17), 2);
    EXPECT_EQ(population->getPendingCount(17), 2);
    nest->setLife(0.0f);
    step();
    EXPECT_TRUE(population->getRequests().empty());
    EXPECT_EQ(materialising(17), 0);
    EXPECT_EQ(population->getPendingCount(17), 0);
}

TEST_F(PopulationControllerTest, ResetForgetsRequestsAndTheShiftMovesThem)
{
    placeFree(17, 1);
    population->requestSpawn(1, 17, {1, 2, 3}, nullptr, 10.0f);
    population->shiftOrigin({10, 0, -3});
    EXPECT_EQ(population->getRequests().front()->position, Ogre::Vector3(11, 2, 0));
    population->getQuotas()[17] = 2;
    population->reset();
    EXPECT_TRUE(population->getRequests().empty());
    EXPECT_TRUE(population->getQuotas().empty());
    EXPECT_EQ(population->getPendingCount(17), 0);
    EXPECT_EQ(population->getPlayers().size(), 1u);
}

// Mended: units still materialising kept a pointer to the request that placed them after the
// reset deleted it; their arrival then reported to freed memory, or to a new request that took
// the same address. The units forget a request before it goes.
TEST_F(PopulationControllerTest, UnitsForgetTheRequestsTheResetDeletes)
{
    std::vector<TunedDrone*> drones = placeFree(17, 3);
    population->requestSpawn(2, 17, {0, 0, 200}, nullptr, 10.0f);
    step();
    ASSERT_EQ(materialising(17), 2);
    const SpawnRequest* old = population->getRequests().front().get();
    int placed = 0;
    for (TunedDrone* drone : drones)
        if (drone->isMaterialising())
        {
            EXPECT_EQ(drone->getPopulationRequest(), old);
            ++placed;
        }
    ASSERT_EQ(placed, 2);
    population->reset();
    for (TunedDrone* drone : drones)
        EXPECT_EQ(drone->getPopulationRequest(), nullptr);

    // A new request: the units of the old one that now make it count nothing for it.
    population->requestSpawn(1, 17, {0, 0, 400}, nullptr, 10.0f);
    const int pending = population->getPendingCount(17);
    for (TunedDrone* drone : drones)
        if (drone->isMaterialising())
            drone->finishMaterialising();
    EXPECT_EQ(population->getPendingCount(17), pending);
    EXPECT_EQ(population->getRemovedCount(17), 0);
}
}
