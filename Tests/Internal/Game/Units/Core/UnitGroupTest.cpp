// Unit groups: the formation shapes, the slot hand-out, the state machine, the detached
// attacker and the orders members get.

#include "Internal/Game/Units/GroupTestSupport.h"

#include "Game/Units/Core/UnitGroup.h"
#include "Game/Units/Core/UnitGroupManager.h"

#include <cmath>

namespace
{
// Line and star slots lie at multiples of phi for a separation of 1. Once assignTargets has scaled
// them by the members' separation, a separation of 10 puts the first slot beside the middle at
// 16.18.
constexpr float phi = 1.618034f;

// Compares each axis on its own with an absolute tolerance of 1e-4, enough for single-precision
// rounding at the small offsets used here. The text in what names the case, because the callers
// loop over tables and a bare failure would not tell which row broke.
void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A positive angle takes +X towards +Y, so a slot on +Y moves towards -X: 90 degrees turns (0, 1,
// 0) into (-1, 0, 0). The sign matters where the ring and the star are checked for turning
// opposite ways.
Ogre::Vector3 turnZ(float degrees, const Ogre::Vector3& v)
{
    return Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_Z) * v;
}

TEST(UnitGroupSlotTest, ShapesForOneAndFiveMembers)
{
    // The radius at which five evenly spaced slots stand 2 apart: a chord is 2 * r * sin(36
    // degrees), so r = 1 / 0.5878 = 1.7013.
    const float ring = 1.0f / std::sin(Ogre::Math::PI / 5.0f);
    // About 0.2618 of distance per step of the spiral. The expected slots use the multiples 3, 7,
    // 8 and 9, so their radii are about 0.79, 1.83, 2.09 and 2.36, while their angles advance
    // evenly by 36 degrees.
    const float spiral = 0.62831855f / 2.3999674f;
    const Ogre::Vector3 X = Ogre::Vector3::UNIT_X, Y = Ogre::Vector3::UNIT_Y, Z = Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 zero = Ogre::Vector3::ZERO;
    // The expected offsets at time 0, in slot order, since the order decides which slot is handed
    // out first. The lines and the star alternate sides around a middle slot, the ring has no
    // middle slot, and kind 7 is kind 5 with each further slot raised by 1.5079441 along Z.
    const struct
    {
        int kind;
        std::vector<Ogre::Vector3> five;
    } cases[] = {
        {0, {ring * Y, turnZ(72, ring * Y), turnZ(144, ring * Y), turnZ(216, ring * Y), turnZ(288, ring * Y)}},
        {1, {zero, phi * Y, -phi * Y, phi * X, -phi * X}},
        {2, {zero, phi * X, -phi * X, 2 * phi * X, -2 * phi * X}},
        {3, {zero, phi * Y, -phi * Y, 2 * phi * Y, -2 * phi * Y}},
        {4, {zero, phi * Z, 2 * phi * Z, 3 * phi * Z, 4 * phi * Z}},
        {5, {zero, 3 * spiral * turnZ(72, Y), 7 * spiral * turnZ(108, Y), 8 * spiral * turnZ(144, Y),
             9 * spiral * turnZ(180, Y)}},
        {7, {zero, 3 * spiral * turnZ(72, Y) + 1.5079441f * Z, 7 * spiral * turnZ(108, Y) + 2 * 1.5079441f * Z,
             8 * spiral * turnZ(144, Y) + 3 * 1.5079441f * Z, 9 * spiral * turnZ(180, Y) + 4 * 1.5079441f * Z}},
    };
    for (const auto& c : cases)
    {
        const std::string kind = "kind " + std::to_string(c.kind);
        // A single member takes the anchor itself.
        const std::vector<Ogre::Vector3> one = UnitGroup::slotOffsets(c.kind, 1, 0.0f);
        ASSERT_EQ(one.size(), 1u) << kind;
        expectNear(one[0], zero, kind + ", one member");
        const std::vector<Ogre::Vector3> five = UnitGroup::slotOffsets(c.kind, 5, 0.0f);
        // Stops here on a wrong size, because the loop below indexes five slots and would read
        // past the end of a shorter list.
        ASSERT_EQ(five.size(), 5u) << kind;
        for (size_t k = 0; k < 5; ++k)
            expectNear(five[k], c.five[k], kind + ", slot " + std::to_string(k));
    }
    // The vortex has a slot per member; no formation, the chain and the random kind lay out none.
    EXPECT_EQ(UnitGroup::slotOffsets(6, 5, 0.3f).size(), 5u);
    for (int kind : {-1, 8, 9, 10})
        EXPECT_TRUE(UnitGroup::slotOffsets(kind, 5, 0.0f).empty()) << kind;
}

// The third argument is a time in seconds. At one turn in 5 s, 1.25 s gives 90 degrees and 6.25 s
// gives 450, which is the same pose again. Slot 0 is checked apart because it is left out of the
// turn.
TEST(UnitGroupSlotTest, RingTopStandsStillWhileTheOthersTurnOnceEveryFiveSeconds)
{
    const std::vector<Ogre::Vector3> start = UnitGroup::slotOffsets(0, 4, 0.0f);
    const std::vector<Ogre::Vector3> quarter = UnitGroup::slotOffsets(0, 4, 1.25f);
    const std::vector<Ogre::Vector3> again = UnitGroup::slotOffsets(0, 4, 6.25f);
    expectNear(quarter[0], start[0], "top");
    for (size_t k = 1; k < 4; ++k)
    {
        expectNear(quarter[k], turnZ(90, start[k]), "slot " + std::to_string(k));
        expectNear(again[k], quarter[k], "a turn later, slot " + std::to_string(k));
    }
    // The star turns the other way, once every 10 s.
    expectNear(UnitGroup::slotOffsets(1, 3, 2.5f)[1], turnZ(-90, phi * Ogre::Vector3::UNIT_Y), "star");
}

// The fixture puts the group's members on the adversary side and their target on the human side,
// then drives everything through manager->update(). A new target is found after the state step of
// an update, so tests that expect a reaction to one run two updates first.
class UnitGroupTest : public GroupWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the next lines already use clock and
        // adversary.
        GroupWorldTest::SetUp();
        clock->gameTime = ClockTime(0, 0, 0, 0);
        manager = std::make_unique<UnitGroupManager>(adversary);
    }
    // Members of one type with the same behaviour values, handed to the manager.
    std::vector<UnitAgent*> members(const std::vector<Ogre::Vector3>& positions, int formation, int groupBehaviour,
                                    int groupAttack)
    {
        std::vector<UnitAgent*> list;
        for (const Ogre::Vector3& position : positions)
        {
            // The behaviour values are written before addUnit, since the group has its formation
            // type as soon as the unit is added. The separation may be set later: tests change it
            // after this call and the next slot hand-out uses it.
            UnitAgent* agent = placeWithAgent(17, position);
            TunedDrone& unit = drone(agent);
            unit.formation = formation;
            unit.groupBehaviour = groupBehaviour;
            unit.groupAttack = groupAttack;
            manager->addUnit(agent);
            list.push_back(agent);
        }
        return list;
    }
    // Dereferences the lookup unchecked, so call it only after a unit of type 17 has been added to
    // the manager.
    UnitGroup& group() { return *manager->findGroup(17); }
    // Dead members are left out because they may keep their last state: a killed attacker still
    // marked as detached would otherwise be counted beside its successor.
    int countState(const std::vector<UnitAgent*>& list, int state)
    {
        int count = 0;
        for (const UnitAgent* agent : list)
            count += agent->state == state && agent->unit->getLife() != 0.0f;
        return count;
    }

    std::unique_ptr<UnitGroupManager> manager;
};

TEST_F(UnitGroupTest, SlotsGoGreedilyToTheNearestMemberAndTiesKeepTheEarlierOne)
{
    UnitGroup line(manager.get(), 2, 0, 0.0f);
    std::vector<UnitAgent*> list = {placeWithAgent(17, {-16, 0, 0}), placeWithAgent(17, {0.5f, 0, 0}),
                                    placeWithAgent(17, {15, 0, 0})};
    // A separation of 10 puts the line's slots at 0, 16.18 and -16.18 on X, so the members at 0.5,
    // 15 and -16 each have one clearly nearest slot.
    for (UnitAgent* agent : list)
        drone(agent).separation = 10.0f;
    // assignTargets reorders the list in place so that list[k] belongs to slots[k]. The copy keeps
    // the original order to compare with.
    const std::vector<UnitAgent*> given = list;
    const std::vector<Ogre::Vector3> slots = line.assignTargets(2, list);
    ASSERT_EQ(slots.size(), 3u);
    expectNear(slots[1], Ogre::Vector3(10 * phi, 0, 0), "second slot");
    // Slot 0 in the middle takes the unit at 0.5, slot 1 at 16.18 takes the one at 15, and slot 2
    // at -16.18 is left with the one at -16.
    EXPECT_EQ(list, (std::vector<UnitAgent*>{given[1], given[2], given[0]}));

    // Both units are 1 away from the middle slot of the line along Y, so the first pick is a tie.
    // The earlier unit wins it and the order stays as given.
    std::vector<UnitAgent*> tie = {placeWithAgent(17, {1, 0, 0}), placeWithAgent(17, {-1, 0, 0})};
    const std::vector<UnitAgent*> tieGiven = tie;
    line.assignTargets(3, tie);
    EXPECT_EQ(tie, tieGiven);

    // The vortex hands its slots out in list order.
    std::vector<UnitAgent*> vortex = {given[2], given[1], given[0]};
    const std::vector<UnitAgent*> vortexGiven = vortex;
    EXPECT_EQ(line.assignTargets(6, vortex).size(), 3u);
    EXPECT_EQ(vortex, vortexGiven);
    // Without a formation nobody gets a slot.
    EXPECT_TRUE(line.assignTargets(-1, vortex).empty());
}

TEST_F(UnitGroupTest, ChainFollowsFromTheAnchorNearestFirst)
{
    UnitGroup chain(manager.get(), 8, 0, 0.0f);
    chain.setAnchor({0, 0, 0});
    std::vector<UnitAgent*> list = {placeWithAgent(17, {0, 0, 30}), placeWithAgent(17, {0, 0, 10}),
                                    placeWithAgent(17, {0, 0, 20})};
    const std::vector<UnitAgent*> given = list;
    const std::vector<Ogre::Vector3> points = chain.assignTargets(8, list);
    // Sorted by distance from the anchor: the units at z = 10, 20 and 30.
    EXPECT_EQ(list, (std::vector<UnitAgent*>{given[1], given[2], given[0]}));
    ASSERT_EQ(points.size(), 3u);
    expectNear(points[0], {0, 0, 0}, "first takes the anchor");
    // Measured from the anchor and not from the first member, which still stands at z = 10;
    // following that member would give 11.
    expectNear(points[1], {0, 0, 1}, "second, one spacing from the anchor");
    // From the third member on, the chain follows the current position of the one before it: the
    // second stands at z = 20, and one spacing of 1 further is 21.
    expectNear(points[2], {0, 0, 21}, "third, one spacing behind the second");
}

TEST_F(UnitGroupTest, StatesFollowTheTarget)
{
    // Without a target: -1, whatever the values.
    std::vector<UnitAgent*> list = members({{0, 0, 1000}, {10, 0, 1000}}, 2, 2, 1);
    manager->update();
    EXPECT_EQ(group().getState(), UnitGroup::stateNoTarget);

    TunedDrone* target = place(17, {0, 0, 0}, human);
    // The facing decides both the gathering point, here (0, 0, 200), and what counts as behind the
    // target, here negative z.
    target->setDirection(Ogre::Vector3::UNIT_Z);
    manager->update();  // the target is found after the state step
    manager->update();
    // The members at z = 1000 are about 800 from the gathering point, far outside the 160 that
    // count as gathered.
    EXPECT_EQ(group().getState(), UnitGroup::stateGathering);
    EXPECT_EQ(countState(list, UnitAgent::stateInFormation), 2);

    // Gathered within 160 of the point 200 in front of the target; attacking on the next step.
    for (UnitAgent* agent : list)
        drone(agent).setPosition(drone(agent).position() + Ogre::Vector3(0, 0, -850));
    // The move by -850 brought them to z = 150, about 50 from the gathering point. One update is
    // enough, as the target is already known.
    manager->update();
    EXPECT_EQ(group().getState(), UnitGroup::stateGathered);
    // The one step spent gathered flies a rolled shape.
    const int rolled = group().getFormation();
    EXPECT_TRUE(rolled == 0 || rolled == 2 || rolled == 3 || rolled == 5) << rolled;
    EXPECT_EQ(group().getLastRollTime(), clock->gameMs);
    manager->update();
    EXPECT_EQ(group().getState(), UnitGroup::stateAttacking);
    // The rolled shape lasts for the gathered step; with the attack the group returns to the
    // formation type its members were given.
    EXPECT_EQ(group().getFormation(), 2);
    EXPECT_EQ(drone(list[0]).getWeaponryTarget(), target);

    // Behind the target the group gathers again; an invulnerable target sends it back too.
    for (UnitAgent* agent : list)
        drone(agent).setPosition(drone(agent).position() + Ogre::Vector3(0, 0, -400));
    // The members are now at z = -250, behind a target that faces +z. Leaving the attack also
    // takes the target away from their weapons, so they stop aiming while they regroup.
    manager->update();
    EXPECT_EQ(group().getState(), UnitGroup::stateGathering);
    EXPECT_EQ(drone(list[0]).getWeaponryTarget(), nullptr);

    target->setLife(0.0f);
    // Two updates again: the state step runs before the target search, so the loss of the target
    // may reach the state one update late.
    manager->update();
    manager->update();
    EXPECT_EQ(group().getState(), UnitGroup::stateNoTarget);
}

TEST_F(UnitGroupTest, GroupsThatNeitherStandOffNorRollAttackAtOnce)
{
    const struct
    {
        int groupBehaviour;
        int groupAttack;
        int second;  // the state after the first step with a target
        int third;
    } cases[] = {
        {0, 1, UnitGroup::stateAttacking, UnitGroup::stateAttacking},
        {6, 3, UnitGroup::stateAttacking, UnitGroup::stateAttacking},
        {4, 0, UnitGroup::stateGathered, UnitGroup::stateAttacking},  // stand-off without gathering
        {7, 2, UnitGroup::stateGathering, UnitGroup::stateGathering},
    };
    TunedDrone* target = place(17, {0, 0, 0}, human);
    target->setDirection(Ogre::Vector3::UNIT_Z);
    // Each case uses a type of its own, so findGroup(type) returns a fresh group whose state does
    // not carry over from the case before.
    int type = 30;
    for (const auto& c : cases)
    {
        // 3000 units out the group is far from any gathering point. That separates the cases: the
        // one that must gather is still gathering a step later, while the others attack from the
        // same distance.
        UnitAgent* agent = placeWithAgent(type, {0, 0, 3000});
        drone(agent).formation = 2;
        drone(agent).groupBehaviour = c.groupBehaviour;
        drone(agent).groupAttack = c.groupAttack;
        drone(agent).groupDistance = 100.0f;
        manager->addUnit(agent);
        manager->update();
        manager->update();
        EXPECT_EQ(manager->findGroup(type)->getState(), c.second) << c.groupBehaviour;
        manager->update();
        EXPECT_EQ(manager->findGroup(type)->getState(), c.third) << c.groupBehaviour;
        // Takes the unit out of play, so that later cases run with no living members of the
        // earlier groups.
        drone(agent).setLife(0.0f);
        ++type;
    }
    // A rolling group keeps attacking from behind the target, but not an invulnerable one.
    UnitAgent* agent = placeWithAgent(type, {0, 0, -3000});
    drone(agent).formation = 9;
    drone(agent).groupBehaviour = 0;
    drone(agent).groupAttack = 0;
    manager->addUnit(agent);
    // More updates than the two needed to start the attack, so the check also shows that standing
    // behind the target, at z = -3000, does not send this group back to gathering.
    for (int step = 0; step < 4; ++step)
        manager->update();
    ASSERT_EQ(manager->findGroup(type)->getState(), UnitGroup::stateAttacking);
    target->startInvulnerability(-1.0f);
    manager->update();
    EXPECT_EQ(manager->findGroup(type)->getState(), UnitGroup::stateGathering);
}

TEST_F(UnitGroupTest, OneMemberAtATimeAttacksAloneAndRejoinsWhenTheGroupGathers)
{
    place(17, {0, 0, 0}, human);
    std::vector<UnitAgent*> list = members({{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}}, 2, 0, 3);
    for (int step = 0; step < 3; ++step)
    {
        manager->update();
        // Nobody is detached in step 0, because the target is found only after that step's state
        // change. One member leaves in step 1, and step 2 must not send a second one after it.
        EXPECT_EQ(countState(list, UnitAgent::stateDetached), step == 0 ? 0 : 1) << step;
    }
    EXPECT_EQ(group().getState(), UnitGroup::stateAttacking);
    EXPECT_EQ(list[0]->state, UnitAgent::stateDetached);
    EXPECT_EQ(countState(list, UnitAgent::stateInFormation), 2);
    // The detached attacker gets no slot order from the group.
    const int orders = drone(list[0]).orders().orders;
    manager->update();
    // The counter rises with each flight order, so an unchanged value shows that the update left
    // the attacker's course alone. Checking the point would miss an order repeated with the same
    // values.
    EXPECT_EQ(drone(list[0]).orders().orders, orders);

    // Once it is gone the next one leaves.
    drone(list[0]).setLife(0.0f);
    // The successor leaves in the same update that finds the attacker dead. The dead one drops out
    // of the count, so the result is 1 and not 2.
    manager->update();
    EXPECT_EQ(countState(list, UnitAgent::stateDetached), 1);
    EXPECT_EQ(list[1]->state, UnitAgent::stateDetached);

    // Gathering again (the group has come behind its target) takes it back into the formation.
    UnitGroup& gathering = group();
    // With behaviour 0 the group attacks without gathering first. Type 2 makes it gather when it
    // comes behind its target, which is the change needed to call the attacker back.
    gathering.setGroupBehaviourType(2);
    for (UnitAgent* agent : list)
        drone(agent).setPosition(drone(agent).position() + Ogre::Vector3(0, 0, -100));
    manager->update();
    ASSERT_EQ(gathering.getState(), UnitGroup::stateGathering);
    EXPECT_EQ(list[1]->state, UnitAgent::stateInFormation);
    EXPECT_EQ(countState(list, UnitAgent::stateDetached), 0);
}

TEST_F(UnitGroupTest, MembersFlyToTheirSlotsAroundTheAnchorWithTheTargetsVelocity)
{
    TunedDrone* target = place(17, {0, 0, 0}, human);
    target->setLinearVelocity({0, 0, 5});
    std::vector<UnitAgent*> list = members({{40, 0, 0}, {-40, 0, 0}, {0, 0, 30}}, 2, 0, 0);
    for (UnitAgent* agent : list)
        drone(agent).separation = 10.0f;
    manager->update();
    manager->update();
    ASSERT_EQ(group().getState(), UnitGroup::stateAttacking);
    const Ogre::Vector3 anchor = group().getAnchor();
    expectNear(anchor, {0, 0, 0}, "the anchor is the target's position");
    // The expected slots are turned by the group's own orientation, so the checks below hold
    // whichever way the group faces.
    const Ogre::Quaternion turn = group().getOrientation();
    // The line lies along the target's own X axis; the unit at (0, 0, 30) is nearest to the middle.
    expectNear(drone(list[2]).orders().point, anchor, "middle");
    // The middle slot went to the unit 30 away, as the other two are 40 away. The right slot at
    // 16.18 then goes to the unit at x = 40, leaving the left slot to the last one.
    expectNear(drone(list[0]).orders().point, anchor + turn * Ogre::Vector3(10 * phi, 0, 0), "right");
    expectNear(drone(list[1]).orders().point, anchor + turn * Ogre::Vector3(-10 * phi, 0, 0), "left");
    for (UnitAgent* agent : list)
    {
        EXPECT_EQ(agent->state, UnitAgent::stateInFormation);
        // The order carries the target's velocity, here 5 along z, so that a member reaching its
        // slot keeps pace with the moving target instead of stopping at a point left behind.
        expectNear(drone(agent).orders().velocity, target->getLinearVelocity(), "velocity");
        EXPECT_FALSE(drone(agent).orders().fullSpeed);
        EXPECT_FALSE(drone(agent).orders().untilDead);
    }
}

TEST_F(UnitGroupTest, WithoutAFormationMembersAreReleasedAndOnlyAimed)
{
    TunedDrone* target = place(17, {0, 0, 0}, human);
    // A formation type outside the shapes flies as none.
    for (int formation : {-1, 12})
    {
        // A manager for each pass, so that the group is built from this pass's formation value and
        // not kept from the pass before.
        std::unique_ptr<UnitGroupManager> own = std::make_unique<UnitGroupManager>(adversary);
        UnitAgent* agent = placeWithAgent(17, {0, 0, 50});
        drone(agent).formation = formation;
        drone(agent).groupBehaviour = 0;
        own->addUnit(agent);
        EXPECT_EQ(own->findGroup(17)->getFormationType(), -1) << formation;
        // Set by hand so that there is something to release: the group has to put the member back
        // to alone although it never gave it a slot.
        agent->state = UnitAgent::stateInFormation;
        own->update();
        own->update();
        EXPECT_EQ(agent->state, UnitAgent::stateAlone) << formation;
        EXPECT_EQ(drone(agent).orders().orders, 0) << formation;
        EXPECT_EQ(drone(agent).getWeaponryTarget(), target) << formation;
        drone(agent).setLife(0.0f);
    }
}

TEST_F(UnitGroupTest, RandomFormationRollsEveryFiveSecondsIntoRingLinesOrSpiral)
{
    members({{0, 0, 100}}, 9, 0, 0);
    UnitGroup& rolling = group();
    manager->update();
    const uint32_t first = rolling.getLastRollTime();
    EXPECT_EQ(first, clock->gameMs);  // the clock starts past 5 s: the first step rolls
    // Each pass waits exactly 5000 ms, where no roll may happen, then 1 ms more, where one must.
    // The interval is therefore strictly longer than 5 s. Twenty passes give a kind outside the
    // four allowed several chances to turn up.
    for (int roll = 0; roll < 20; ++roll)
    {
        const int kind = rolling.getFormation();
        EXPECT_TRUE(kind == 0 || kind == 2 || kind == 3 || kind == 5) << kind;
        advance(5000);
        manager->update();
        EXPECT_EQ(rolling.getLastRollTime(), clock->gameMs - 5000) << "not before more than 5 s";
        advance(1);
        manager->update();
        EXPECT_EQ(rolling.getLastRollTime(), clock->gameMs);
    }
}

TEST_F(UnitGroupTest, SpreadCountsLivingMembersInUnitsOfTheirSize)
{
    std::vector<UnitAgent*> list = members({{0, 0, 0}, {4, 0, 0}, {100, 0, 0}}, 2, 0, 0);
    drone(list[2]).setLife(0.0f);
    manager->update();
    // The average of 0 and 4 is 2. If the dead unit at 100 counted, the average would move to
    // about 34.7 and the spread would grow far beyond 4.
    EXPECT_FLOAT_EQ(group().getSpread(), 4.0f);  // each member 2 from the average
    drone(list[0]).setLife(0.0f);
    drone(list[1]).setLife(0.0f);
    manager->update();
    // With nobody alive there is no average to measure from, and the spread has to come out as
    // exactly 0.
    EXPECT_EQ(group().getSpread(), 0.0f);
    EXPECT_FALSE(group().hasLivingMembers());
}
}

TEST_F(UnitGroupTest, MembersOnALaunchRunKeepTheirRunUntilItEnds)
{
    place(17, {0, 0, 0}, human);
    std::vector<UnitAgent*> list = members({{40, 0, 0}, {-40, 0, 0}, {0, 0, 60}}, 2, 0, 0);
    manager->update();
    manager->update();
    ASSERT_EQ(group().getState(), UnitGroup::stateAttacking);
    // The third member is launched: sent at full speed through the target.
    list[2]->state = UnitAgent::stateLaunchRun;
    const Ogre::Vector3 runEnd(0, 0, -400);
    // This order stands in for the launch. The counter is read after it, so any later rise must
    // come from the group.
    drone(list[2]).orders().setTargetPoint(runEnd, Ogre::Vector3::ZERO, true, false);
    const int runOrders = drone(list[2]).orders().orders;
    for (int step = 0; step < 3; ++step)
        manager->update();
    EXPECT_EQ(list[2]->state, UnitAgent::stateLaunchRun);
    EXPECT_EQ(drone(list[2]).orders().orders, runOrders);
    expectNear(drone(list[2]).orders().point, runEnd, "the run's end");
    EXPECT_TRUE(drone(list[2]).orders().fullSpeed);
    for (int index : {0, 1})
        EXPECT_EQ(list[index]->state, UnitAgent::stateInFormation) << index;
    // Once the run is over the unit flies in formation again.
    list[2]->state = UnitAgent::stateAlone;
    manager->update();
    EXPECT_EQ(list[2]->state, UnitAgent::stateInFormation);
    // The rising counter proves that a new slot order was given; the state alone would not show
    // that the old run had been replaced.
    EXPECT_GT(drone(list[2]).orders().orders, runOrders);
}
