// The unit-group manager: one group per unit type with the first unit's values, units without
// a group behaviour on their own, and only computer players' groups stepped.

#include "Internal/Game/Units/GroupTestSupport.h"

#include "Game/Units/Core/UnitGroup.h"
#include "Game/Units/Core/UnitGroupManager.h"
#include "Game/Units/Players/ComputerPlayer.h"

namespace
{
// Sorts agents into groups by unit type and steps those groups through their manager. Each test
// tunes its drones first and then adds them, because a group takes its formation, behaviour and
// distance from the first unit that joins. The later tests place a human drone as the enemy and
// update twice, once on a bare manager and once through a computer player that owns one.
class UnitGroupManagerTest : public GroupWorldTest
{
protected:
    UnitAgent* tuned(int type, int formation, int groupBehaviour, float distance)
    {
        UnitAgent* agent = placeWithAgent(type, {0, 0, 500});
        drone(agent).formation = formation;
        drone(agent).groupBehaviour = groupBehaviour;
        drone(agent).groupDistance = distance;
        return agent;
    }
};

TEST_F(UnitGroupManagerTest, OneGroupPerUnitTypeKeepsTheFirstUnitsValues)
{
    UnitGroupManager manager(adversary);
    UnitAgent* first = tuned(17, 2, 3, 150.0f);
    // Same type as the first but with other values in every field, so the checks below show whose
    // values the group kept.
    UnitAgent* second = tuned(17, 4, 0, 10.0f);
    UnitAgent* alone = tuned(18, 2, -1, 0.0f);
    UnitAgent* other = tuned(12, 8, 6, 40.0f);
    for (UnitAgent* agent : {first, second, alone, other})
        manager.addUnit(agent);

    EXPECT_EQ(manager.getAgents(), (std::vector<UnitAgent*>{first, second, alone, other}));
    // Four agents give two groups, for types 17 and 12, because the type 18 unit has group
    // behaviour -1.
    ASSERT_EQ(manager.getGroups().size(), 2u);
    const UnitGroup* drones = manager.findGroup(17);
    ASSERT_NE(drones, nullptr);
    EXPECT_EQ(drones->getMembers(), (std::vector<UnitAgent*>{first, second}));
    EXPECT_EQ(drones->getFormationType(), 2);
    EXPECT_EQ(drones->getGroupBehaviourType(), 3);
    EXPECT_FLOAT_EQ(drones->getGroupBehaviourDistance(), 150.0f);
    EXPECT_EQ(drones->getManager(), &manager);
    // A unit without a group behaviour is listed but acts on its own.
    EXPECT_EQ(manager.findGroup(18), nullptr);
    EXPECT_EQ(manager.findGroup(12)->getFormationType(), 8);
    // A null agent is ignored and the list stays at four.
    manager.addUnit(nullptr);
    EXPECT_EQ(manager.getAgents().size(), 4u);
}

TEST_F(UnitGroupManagerTest, OnlyComputerPlayersGroupsAreStepped)
{
    // Gives the adversary's group at the end of the test something to attack.
    place(17, {0, 0, 0}, human);
    // The fixture's human (pool 0) and a computer player of the other team.
    UnitGroupManager humans(human);
    UnitAgent* escort = placeWithAgent(17, {0, 0, 50}, human);
    drone(escort).groupBehaviour = 0;
    drone(escort).formation = 2;
    humans.addUnit(escort);
    humans.update();
    // The group has a member, yet its living count is still 0 because the count is taken when a
    // group is stepped.
    EXPECT_EQ(humans.findGroup(17)->getLivingCount(), 0.0f);
    EXPECT_EQ(drone(escort).orders().orders, 0);

    UnitGroupManager computers(adversary);
    UnitAgent* raider = tuned(17, 2, 0, 0.0f);
    computers.addUnit(raider);
    computers.update();
    computers.update();
    EXPECT_EQ(computers.findGroup(17)->getLivingCount(), 1.0f);
    EXPECT_EQ(computers.findGroup(17)->getState(), UnitGroup::stateAttacking);
    EXPECT_EQ(raider->state, UnitAgent::stateInFormation);
    // Two updates have left the raider with two orders, where the escort above got none.
    EXPECT_EQ(drone(raider).orders().orders, 2);
}

TEST_F(UnitGroupManagerTest, AComputerPlayerHandsItsUnitsToItsGroups)
{
    ComputerPlayer computer("Computer", 1, 1, 1);
    computer.createControllers();
    UnitAgent* agent = tuned(17, 2, 0, 0.0f);
    // The player passes the agent on to its own group manager, which forms the group at once,
    // before any update.
    computer.addUnit(agent->unit, agent);
    ASSERT_NE(computer.getUnitGroupManager()->findGroup(17), nullptr);
    place(17, {0, 0, 0}, human);
    // The same two updates as on the bare manager, here reaching the group through the player.
    computer.update();
    computer.update();
    EXPECT_EQ(computer.getUnitGroupManager()->findGroup(17)->getState(), UnitGroup::stateAttacking);
}
}
