// The squadrons of the test levels: hornets and lancers called ahead of the flight ship, bosses
// in turn, and what they do once in play.

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SquadronScene.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <map>

namespace
{
// Fixture for the squadron tests: each test builds its own FlightScene and SquadronScene, and
// those that need time to pass drive both through step().
class SquadronSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        // step() and TearDown() reach both managers through their singletons without a null check,
        // so they have to exist before a test body starts.
        createShells<AffectorManager, ProjectileManager>();
    }
    void TearDown() override
    {
        // The shots and affectors are cleared while the base fixture's world is still up; the base
        // tear-down therefore comes last, the reverse of SetUp().
        Singleton<ProjectileManager>::instance->clear();
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Logic and frame passes of 10 ms of the shows and the shots, each with its physics step.
    void step(FlightScene& flight, SquadronScene& squadron, int count)
    {
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        for (int pass = 0; pass < count; ++pass)
        {
            // The clock moves first, so both halves of the pass see the new time. The 10 ms here
            // and the 0.01 s given to the physics step are the same span and must be changed
            // together.
            advance(10);
            flight.fixedUpdate();
            squadron.fixedUpdate();
            projectiles->update();
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            flight.update();
            squadron.update();
            projectiles->updateFrame();
        }
    }
};

TEST_F(SquadronSceneTest, ASquadronOfHornetsAndLancersComesInAheadOfTheShip)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    // The squadron keeps to the flight it is given by pointer; declared second, it is destroyed
    // first.
    SquadronScene squadron(&flight);
    const std::vector<UnitAI*> placed = squadron.callSquadron();
    ASSERT_EQ(placed.size(), static_cast<size_t>(SquadronScene::hornetCount + SquadronScene::lancerCount));
    std::map<int, int> types;
    Ogre::Vector3 shipPosition;
    flight.getShip()->getPosition(shipPosition);
    for (UnitAI* unit : placed)
    {
        // A missing key starts at zero, so the map needs no preparation before counting.
        ++types[unit->getUnitType()];
        EXPECT_EQ(unit->getOwner(), flight.getAdversary());
        EXPECT_NE(unit->getAgent(), nullptr);
        Ogre::Vector3 position;
        unit->getPosition(position);
        // Ahead means further along +z: with the ship at z = 0, a unit at z = 150 would fail and
        // one at 151 pass.
        EXPECT_GT(position.z - shipPosition.z, 150.0f);
    }
    EXPECT_EQ(types[SquadronScene::hornetType], SquadronScene::hornetCount);
    EXPECT_EQ(types[SquadronScene::lancerType], SquadronScene::lancerCount);
}

TEST_F(SquadronSceneTest, BossesComeInTurn)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    SquadronScene squadron(&flight);
    // One call is made per table entry and compared with that entry, so the bosses have to come in
    // table order, starting from the first.
    for (int type : SquadronScene::bossTypes)
    {
        UnitAI* boss = squadron.callBoss();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->getUnitType(), type);
        EXPECT_TRUE(boss->isBoss());
    }
    // The literal matches the number of entries in bossTypes; a longer or shorter table needs it
    // changed too.
    EXPECT_EQ(squadron.getBossesCalled(), 3);
}

TEST_F(SquadronSceneTest, TheSquadronFormsAttacksAndFires)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    SquadronScene squadron(&flight);
    const std::vector<UnitAI*> placed = squadron.callSquadron();
    ASSERT_FALSE(placed.empty());
    std::vector<Ogre::Vector3> start;
    for (UnitAI* unit : placed)
    {
        Ogre::Vector3 position;
        // getPosition() also returns the position it fills in, which is what gets stored. The
        // index in start matches the index in placed, and the distance check below relies on that.
        start.push_back(unit->getPosition(position));
    }
    // Counts unit-passes, not units: one unit in formation for 50 passes adds 50. Later states
    // count as well because the test is >=.
    int inFormation = 0;
    for (int pass = 0; pass < 800; ++pass)
    {
        step(flight, squadron, 1);
        for (UnitAI* unit : placed)
            inFormation += unit->getAgent() && unit->getAgent()->state >= UnitAgent::stateInFormation;
    }
    EXPECT_GT(inFormation, 0);
    int moved = 0;
    int fired = 0;
    for (size_t index = 0; index < placed.size(); ++index)
    {
        Ogre::Vector3 position;
        placed[index]->getPosition(position);
        moved += position.distance(start[index]) > 20.0f;
        // The run lasted 800 passes of 10 ms, or 8 s, so a smaller value puts the last shot within
        // it.
        fired += placed[index]->getSecondsSinceLastShot() < 8.0f;
    }
    // Integer division: of 5 units, more than 2 must have moved over 20 units from their start.
    EXPECT_GT(moved, static_cast<int>(placed.size()) / 2);
    EXPECT_GT(fired, 0);
}

TEST_F(SquadronSceneTest, TheControllerBringsDestroyedUnitsBackUntilStopped)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    SquadronScene squadron(&flight);
    squadron.callSquadron();
    // The toggle further down only switches reinforcements off if they are on at this point.
    ASSERT_TRUE(squadron.isReinforcing());
    UnitManager* units = flight.getUnits();
    // Pool entries that are dead or already marked destroyed may still be listed as active, so
    // both are left out of the count.
    const auto living = [units](int type) {
        int count = 0;
        for (const auto& entry : units->getPools()[1].getActive())
            count += entry.typeId == type && entry.object->getLife() != 0.0f && !entry.object->isDestroyed();
        return count;
    };
    const auto destroyHornets = [units] {
        for (const auto& entry : units->getPools()[1].getActive())
            if (entry.typeId == SquadronScene::hornetType && !entry.object->isDestroyed())
                entry.object->destroyAfter(0.0f);
    };
    EXPECT_EQ(living(SquadronScene::hornetType), SquadronScene::hornetCount);
    destroyHornets();
    // Checked before any pass runs: the hornets must stop counting as living at once, not after a
    // step.
    EXPECT_EQ(living(SquadronScene::hornetType), 0);
    // 400 passes give the controller 4 s to refill the squadron; the count must then match
    // exactly, so extra hornets fail too.
    step(flight, squadron, 400);
    EXPECT_EQ(living(SquadronScene::hornetType), SquadronScene::hornetCount);

    squadron.toggleReinforcements();
    destroyHornets();
    // The same 4 s that sufficed for the refill above, so a count of zero shows the controller has
    // stopped rather than not yet acted.
    step(flight, squadron, 400);
    EXPECT_EQ(living(SquadronScene::hornetType), 0);
}
}
