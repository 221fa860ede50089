// The unit agent: a unit on its own aims at the nearest enemy and flies towards the point its
// behaviour picks, at most its attack speed ahead; without an enemy it holds its place, and an
// order still running is left alone.

#include "Internal/Game/Units/GroupTestSupport.h"

namespace
{
class UnitAgentTest : public GroupWorldTest
{
protected:
    void SetUp() override
    {
        GroupWorldTest::SetUp();
        agent = placeWithAgent(17, {0, 0, 0});
        unit = &drone(agent);
        unit->attackSpeed = 30.0f;
    }
    UnitAgent* agent = nullptr;
    TunedDrone* unit = nullptr;
};

TEST_F(UnitAgentTest, FliesTowardsTheEnemyAtMostItsAttackSpeedAhead)
{
    TunedDrone* enemy = place(17, {0, 0, 100}, human);
    enemy->setLinearVelocity({3, 0, 0});
    const struct
    {
        int behaviour;
        float attackSpeed;
        Ogre::Vector3 point;
        bool fullSpeed;
    } cases[] = {
        {0, 30.0f, {0, 0, 30}, false},
        {1, 30.0f, {0, 0, 30}, true},
        {0, 500.0f, {0, 0, 100}, false},
        {9, 30.0f, {0, 0, 0}, false},  // kind 9 keeps to its own position
    };
    for (const auto& c : cases)
    {
        unit->behaviour = c.behaviour;
        unit->attackSpeed = c.attackSpeed;
        agent->step();
        const RecordingBehaviour& order = unit->orders();
        EXPECT_NEAR(order.point.distance(c.point), 0.0f, 1e-3f) << c.behaviour;
        EXPECT_EQ(order.fullSpeed, c.fullSpeed) << c.behaviour;
        EXPECT_FALSE(order.untilDead);
        // The kinds that follow the target's motion take its velocity.
        EXPECT_EQ(order.velocity, c.behaviour == 9 ? Ogre::Vector3::ZERO : Ogre::Vector3(3, 0, 0)) << c.behaviour;
    }
    EXPECT_EQ(unit->getWeaponryTarget(), enemy);
}

// Without an enemy the unit holds its place. An order still running (a launch run, an until-dead
// order) is left alone: holding the place then replaced the run's target with where the unit
// stood, and the run ended on the unit's next update without having flown.
TEST_F(UnitAgentTest, HoldsItsPlaceWithoutAnEnemyAndLeavesARunningOrderAlone)
{
    unit->behaviour = 0;
    agent->step();
    EXPECT_EQ(unit->orders().orders, 1);
    EXPECT_EQ(unit->orders().point, unit->position());
    EXPECT_EQ(unit->getWeaponryTarget(), nullptr);

    TunedDrone* enemy = place(17, {0, 0, 100}, human);
    unit->orders().done = false;
    unit->orders().point = {5, 5, 5};
    agent->step();
    agent->step();
    EXPECT_EQ(unit->orders().orders, 1);
    EXPECT_EQ(unit->orders().point, Ogre::Vector3(5, 5, 5));
    EXPECT_EQ(unit->getWeaponryTarget(), enemy);
}

TEST_F(UnitAgentTest, InFormationOrNotComputerControlledItGivesNoOrder)
{
    TunedDrone* enemy = place(17, {0, 0, 100}, human);
    agent->state = UnitAgent::stateInFormation;
    agent->step();
    EXPECT_EQ(unit->orders().orders, 0);
    EXPECT_EQ(unit->getWeaponryTarget(), nullptr);

    // A detached attacker and a unit on a launch run choose for themselves.
    for (int state : {UnitAgent::stateDetached, UnitAgent::stateLaunchRun})
    {
        agent->state = state;
        agent->step();
        EXPECT_EQ(unit->getWeaponryTarget(), enemy) << state;
    }
    const int orders = unit->orders().orders;
    unit->setStructureEnabled(false);
    agent->step();
    EXPECT_EQ(unit->orders().orders, orders);
}
}
