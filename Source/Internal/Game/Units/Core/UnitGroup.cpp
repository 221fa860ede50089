/*
 * Steers a group of AI units as one body around a moving anchor. prepareStep measures where the
 * living members are, advances the gather and attack state and may draw a new formation; update
 * then moves the anchor, lays formation slots around it and orders members into them. prepareStep
 * has to run before update in a step, because update reads the average, centre and state it leaves
 * behind. Turning shapes are computed from game time alone, so no angle is stored between steps.
 * Each agent's state decides whether the group or the agent's own step gives the movement orders.
 */
#include "Game/Units/Core/UnitGroup.h"

#include "Game/Units/Core/ElementTarget.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAgent.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.28318531f;
constexpr float phi = 1.618034f;
constexpr float spiralStep = 0.62831855f;  // pi / 5
// The golden angle in radians, about 137.5 degrees, which spreads successive vortex members around
// the axis.
constexpr float goldenAngle = 2.3999674f;
// Half of pi: the limit beyond which the group counts as being behind its target.
constexpr float quarterTurn = 1.5707964f;

const Ogre::Vector3 axisX = Ogre::Vector3::UNIT_X;
const Ogre::Vector3 axisY = Ogre::Vector3::UNIT_Y;
const Ogre::Vector3 axisZ = Ogre::Vector3::UNIT_Z;

// A null unit counts as dead, so loops can test an agent's unit without a separate null check.
bool hasLife(const Unit* unit)
{
    return unit && unit->getLife() != 0.0f;
}

Ogre::Vector3 positionOf(const Unit& unit)
{
    Ogre::Vector3 position;
    return unit.getPosition(position);
}

// v turned by angle radians about Z.
Ogre::Vector3 turnZ(float angle, const Ogre::Vector3& v)
{
    return Ogre::Quaternion(Ogre::Radian(angle), axisZ) * v;
}

Ogre::Vector3 unitOrZero(const Ogre::Vector3& v)
{
    return v.normalisedCopy();  // a zero vector stays zero
}

// The slow turn of the star, spiral and helix: once every 10 s, clockwise.
float slowTurn(float seconds)
{
    // fmod keeps the angle within one turn: 2.5 s and 12.5 s both give minus a quarter turn.
    return -twoPi * std::fmod(seconds, 10.0f) / 10.0f;
}

// Members would be handed slots that a kind outside the shapes never lays out: such a group
// flies without a formation.
int knownFormation(int kind)
{
    return kind >= UnitGroup::noFormation && kind <= UnitGroup::randomFormation ? kind : UnitGroup::noFormation;
}
}

// A formation kind outside the known range is stored as noFormation in both fields. Reserving up
// front spares the lists reallocations until they outgrow memberReserve.
UnitGroup::UnitGroup(UnitGroupManager* manager, int formationType, int groupBehaviourType,
                     float groupBehaviourDistance)
    : manager(manager),
      formationType(knownFormation(formationType)),
      currentFormation(knownFormation(formationType)),
      groupBehaviourType(groupBehaviourType),
      groupBehaviourDistance(groupBehaviourDistance)
{
    members.reserve(memberReserve);
    living.reserve(memberReserve);
}

// The draw still obeys the waiting time in rollFormation, so switching to the random kind soon
// after a draw keeps the shape drawn before.
void UnitGroup::setFormationType(int kind)
{
    formationType = knownFormation(kind);
    if (formationType == randomFormation)
        rollFormation();
}

// The agent must not be null, as the loops over members read through it unchecked. Order matters:
// the first agent added supplies the leader.
void UnitGroup::addMember(UnitAgent* agent)
{
    members.push_back(agent);
}

// The first member's unit, whether or not it still has life; null for an empty group. The group's
// attack behaviour and attack speed are read from it.
Unit* UnitGroup::leader() const
{
    return members.empty() ? nullptr : members.front()->unit;
}

// These kinds go through gathering and gathered before attacking, and their anchor is held to the
// attack speed.
bool UnitGroup::isStandOffBehaviour() const
{
    return groupBehaviourType == 2 || groupBehaviourType == 3 || groupBehaviourType == 4 || groupBehaviourType == 7;
}

// Sums the clock's parts, so 2 min 3 s 500 ms gives 123.5. Without a clock the time stays 0 and
// the turning shapes stand still.
float UnitGroup::gameSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock)
        return 0.0f;
    const ClockTime time = clock->getGameTime();
    return static_cast<float>(time.hours) * 3600.0f + static_cast<float>(time.minutes) * 60.0f +
           static_cast<float>(time.seconds) + static_cast<float>(time.milliseconds) * 0.001f;
}

// Recomputes the average and centre from scratch each step, counting only members with life; a
// group with none keeps both at the origin.
void UnitGroup::prepareStep()
{
    livingCount = 0.0f;
    centre = Ogre::Vector3::ZERO;
    average = Ogre::Vector3::ZERO;
    for (const UnitAgent* member : members)
        if (hasLife(member->unit))
        {
            livingCount += 1.0f;
            average += positionOf(*member->unit);
        }
    if (livingCount > 0.0f)
    {
        average /= livingCount;
        centre = average;
        if (target)
        {
            // The middle of the part of the group that is nearer to the target than its average.
            const Ogre::Vector3 goal = positionOf(*target);
            // Example on one axis with the target at 0 and members at 2, 4 and 12: the average is
            // 6, the members at 2 and 4 are nearer than that, and the centre becomes 3. Stragglers
            // thus do not hold the centre back.
            const float reach = average.squaredDistance(goal);
            Ogre::Vector3 sum = Ogre::Vector3::ZERO;
            float count = 0.0f;
            for (const UnitAgent* member : members)
                if (hasLife(member->unit))
                {
                    const Ogre::Vector3 position = positionOf(*member->unit);
                    if (position.squaredDistance(goal) < reach)
                    {
                        sum += position;
                        count += 1.0f;
                    }
                }
            // With a single member, or all equally far from the target, nobody is strictly nearer
            // and the centre stays the average.
            if (count > 0.0f)
                centre = sum / count;
        }
    }
    // The state tests measure from average and centre, so they must come after both are final.
    updateState();
    rollFormation();
}

// Advances the state by one step. Losing the target resets it from any state, so the next target
// starts the sequence afresh.
void UnitGroup::updateState()
{
    if (!target)
    {
        state = stateNoTarget;
        return;
    }
    // Groups that neither stand off nor fly random formations skip gathering and attack as soon as
    // they have a target.
    if (!isStandOffBehaviour() && !isRandomFormation())
    {
        state = stateAttacking;
        return;
    }
    // Remembers the state at entry, so that the gathered case can tell a state just reached from
    // one held since the last step.
    const int before = state;
    if (state == stateNoTarget)
    {
        // A leader with group attack kind 1 to 3 makes the group gather first; any other kind, or
        // an empty group, starts out gathered.
        const Unit* first = leader();
        const int attack = first ? first->getGroupAttackBehaviourType() : -1;
        state = attack >= 1 && attack <= 3 ? stateGathering : stateGathered;
    }
    // Runs on the state just chosen, so a new group already close to its gathering point becomes
    // gathered in this same step and attacks in the next.
    switch (state)
    {
    case stateGathering:
        if (average.squaredDistance(getGatheringPoint()) < gatheredSquared)
            state = stateGathered;
        break;
    case stateAttacking:
        // An invulnerable target sends the group back to gathering, random formations included.
        if (target->isInvulnerable())
            state = stateGathering;
        else if (!isRandomFormation())
        {
            // Behind the target: gather again in front of it.
            const Ogre::Vector3 facing = target->getFacingDirection();
            // With the target facing +X, a group at (-5, 0, 0) from it is 180 degrees off and
            // gathers again; one at (3, 4, 0) is about 53 degrees off and keeps attacking.
            const Ogre::Vector3 away = centre - positionOf(*target);
            if (facing.angleBetween(away).valueRadians() > quarterTurn)
                state = stateGathering;
        }
        break;
    case stateGathered:
        // A group that has just found its target spends one step gathered before it attacks.
        if (before == stateGathered)
            state = stateAttacking;
        break;
    default:
        break;
    }
}

// Draws a new shape for a random group, but only after more than rollSeconds since the last draw.
void UnitGroup::rollFormation()
{
    if (!isRandomFormation())
        return;
    const uint32_t now = GameClock::currentGameMs();
    if (static_cast<float>(now - lastRollTime) * 0.001f <= rollSeconds)
        return;
    lastRollTime = now;
    RandomGenerator& random = RandomGenerator::shared();
    // Draws 0 to 9 and repeats until the result is the ring, the line, the upright line or the
    // spiral. The same shape can come up twice running.
    do
        currentFormation = static_cast<int>(random.advance() % 10u);
    while (currentFormation != 0 && currentFormation != 2 && currentFormation != 3 && currentFormation != 5);
}

// Uses the same target function as the attack, but with gatheringDistance in place of the group's
// behaviour distance. The anchor passed in is the one left by the last update.
Ogre::Vector3 UnitGroup::getGatheringPoint()
{
    if (!target)
        return centre;
    return computeTargetPoint(follow, groupBehaviourType, centre, anchor, ElementTarget(*target), gatheringDistance);
}

// Without a target the anchor, orientation and velocity keep their last values. In the gathered
// state the anchor is simply the centre.
void UnitGroup::updateAnchor()
{
    if (!target || state == stateNoTarget)
        return;
    Ogre::Vector3 point = centre;
    const ElementTarget view(*target);
    if (state == stateGathering)
        point = getGatheringPoint();
    else if (state == stateAttacking)
    {
        point = computeTargetPoint(follow, groupBehaviourType, centre, anchor, view, groupBehaviourDistance);
        if (isStandOffBehaviour() || isRandomFormation())
        {
            // The anchor runs at most the attack speed ahead of the group.
            const Unit* first = leader();
            // With a reach of 8 and the point 100 away, the anchor lands 8 from the centre towards
            // the point. Without a leader the reach is 0 and the anchor stays on the centre.
            const float reach = first ? first->getGroupAttackSpeed() : 0.0f;
            if (centre.squaredDistance(point) > reach * reach)
                point = centre + unitOrZero(point - centre) * reach;
        }
    }
    anchor = point;
    // The orientation later turns the slot offsets, and the velocity goes out with every slot
    // order.
    orientation = getTargetOrientation(groupBehaviourType, view);
    velocity = getTargetVelocity(groupBehaviourType, view);
}

// Works on living, a list rebuilt each step from members, so sorting or erasing in it never
// disturbs the member order or the leader.
void UnitGroup::update()
{
    updateAnchor();
    if (!hasLivingMembers())
        return;
    // A member on a launch run flies its run to the end: ordering it into a slot would turn a
    // launched hornet away from what it was sent to ram before it has flown. The unit takes
    // its place in the group again once the run is over (its agent is then on its own).
    living.clear();
    for (UnitAgent* member : members)
        if (hasLife(member->unit) && member->state != UnitAgent::stateLaunchRun)
            living.push_back(member);

    // Detaching needs the leader's group attack kind 3 and the group's average close to the
    // anchor, so nobody leaves before the formation has arrived.
    const Unit* first = leader();
    if (state == stateAttacking && first && first->getGroupAttackBehaviourType() == 3 &&
        average.squaredDistance(anchor) < detachSquared)
    {
        // One member at a time leaves the formation to attack on its own; the next one leaves
        // once it has gone.
        const auto detached = std::remove_if(living.begin(), living.end(),
                                             [](const UnitAgent* agent) { return agent->state == UnitAgent::stateDetached; });
        // remove_if keeps the order of the others and returns the end of the kept part; if that is
        // the list's end, no living member is detached. Detached members then get no slot and no
        // orders here, as their own step steers them.
        const bool anyDetached = detached != living.end();
        living.erase(detached, living.end());
        if (!anyDetached && !living.empty())
        {
            living.front()->state = UnitAgent::stateDetached;
            living.erase(living.begin());
        }
    }
    if (living.empty())
        return;

    const int kind = getFormation();
    // assignTargets reorders living so that slots[index] belongs to living[index]; the loop below
    // relies on that pairing.
    const std::vector<Ogre::Vector3> slots = assignTargets(kind, living);
    // A shape that gives no slot for every member counts as no formation.
    const bool inFormation = kind != noFormation && slots.size() >= living.size();
    for (size_t index = 0; index < living.size(); ++index)
    {
        UnitAgent* agent = living[index];
        Unit* unit = agent->unit;
        if (!inFormation)
        {
            // Without a formation, members held in one are released to steer themselves; detached
            // ones keep their state.
            if (agent->state == UnitAgent::stateInFormation)
                agent->state = UnitAgent::stateAlone;
        }
        else if (agent->state != UnitAgent::stateDetached || state == stateGathering)
        {
            // While the group gathers, detached attackers are taken back into the formation.
            agent->state = UnitAgent::stateInFormation;
            UnitAgent::orderMovement(*unit, slots[index], velocity, false, false);
        }
        // An agent in formation returns early from its own step, so its weapons get their target
        // here. Outside the attack state the target is cleared.
        if (unit->hasActiveWeapon())
            unit->setWeaponryTarget(state == stateAttacking ? target : nullptr);
    }
}

std::vector<Ogre::Vector3> UnitGroup::computeSlots(int kind, size_t n) const
{
    return slotOffsets(kind, n, gameSeconds());
}

// Offsets are in units of the member spacing and in the group's own axes; assignTargets scales,
// turns and moves them to the anchor. An unknown kind or zero members gives an empty list, which
// the callers treat as no formation.
std::vector<Ogre::Vector3> UnitGroup::slotOffsets(int kind, size_t n, float seconds)
{
    std::vector<Ogre::Vector3> offsets;
    if (kind < 0 || kind > 7 || n == 0)
        return offsets;
    offsets.reserve(n);
    const float count = static_cast<float>(n);
    switch (kind)
    {
    case 0:  // turning ring, neighbours 2 apart; the top slot stands still
    {
        // A single member sits on the anchor; the radius formula would divide by a sine of nearly
        // zero.
        if (n == 1)
        {
            offsets.push_back(Ogre::Vector3::ZERO);
            break;
        }
        // The chord between neighbours is 2 * radius * sin(pi / n), which this sets to 2: four
        // members get a radius of about 1.41, two a radius of 1.
        const float radius = 1.0f / std::sin(pi / count);
        const float turn = twoPi * std::fmod(seconds, 5.0f) / 5.0f;
        const Ogre::Vector3 top(0.0f, radius, 0.0f);
        offsets.push_back(top);
        for (size_t k = 1; k < n; ++k)
            offsets.push_back(turnZ(turn + static_cast<float>(k) * twoPi / count, top));
        break;
    }
    case 1:  // turning star
    {
        // The diagonals are filled in only when the group is large enough to use them: the sixth
        // member takes the first diagonal and the eighth the first antidiagonal.
        const Ogre::Vector3 diagonal = n > 5 ? unitOrZero(axisX + axisY) : Ogre::Vector3::ZERO;
        const Ogre::Vector3 antiDiagonal = n > 7 ? unitOrZero(axisY - axisX) : Ogre::Vector3::ZERO;
        const Ogre::Vector3 directions[8] = {axisY, -axisY, axisX, -axisX, diagonal, -diagonal, antiDiagonal, -antiDiagonal};
        const float turn = slowTurn(seconds);
        offsets.push_back(Ogre::Vector3::ZERO);
        for (size_t k = 1; k < n; ++k)
        {
            const size_t j = k - 1;
            // Each eight members fill one ring: j 0 to 7 sit at 1.618 and j 8 to 15 at 3.236,
            // along the same directions.
            const float radius = phi * static_cast<float>(1 + j / 8);
            offsets.push_back(turnZ(turn, radius * directions[j % 8]));
        }
        break;
    }
    case 2:  // line: right, left, right ...
    case 3:  // upright line
    {
        const Ogre::Vector3& axis = kind == 2 ? axisX : axisY;
        offsets.push_back(Ogre::Vector3::ZERO);
        for (size_t k = 1; k < n; ++k)
        {
            // The pairs step outwards: k = 1, 2, 3 land at +1.618, -1.618 and +3.236, with the
            // first member in the middle.
            const size_t j = k - 1;
            const float side = j % 2 == 0 ? 1.0f : -1.0f;
            offsets.push_back(side * phi * static_cast<float>(1 + j / 2) * axis);
        }
        break;
    }
    case 4:  // column
        for (size_t k = 0; k < n; ++k)
            offsets.push_back(static_cast<float>(k) * phi * axisZ);
        break;
    case 5:  // turning spiral
    {
        const float turn = slowTurn(seconds);
        for (size_t k = 0; k < n; ++k)
        {
            const Ogre::Vector3 v = turnZ(spiralStep * static_cast<float>(k + 1), axisY);
            // The factor spiralStep / goldenAngle is about 0.262, so the first four radii come out
            // near 0, 0.79, 1.83 and 2.09.
            const float radius = k == 0 ? 0.0f : (k == 1 ? 3.0f : static_cast<float>(k) + 5.0f);
            offsets.push_back(turnZ(turn, radius * spiralStep / goldenAngle * v));
        }
        break;
    }
    case 6:  // vortex: members stream along Z towards the anchor while the radius grows
    {
        // Ten members give u = 2, a length of 5 and a half of 2.5, so the stream runs through its
        // whole length every 2.5 s.
        const float u = 1.0f + 0.1f * count;
        const float length = count / u;
        const float half = length / 2.0f;
        const float lead = length * std::fmod(seconds, half) / half;
        const float spin = -twoPi * std::fmod(seconds, 0.1f) / 0.1f;
        for (size_t k = 0; k < n; ++k)
        {
            const float along = (static_cast<float>(k) / u + lead) / length;
            // Keeps the fraction only, so a member that passes the end re-enters at the start. As
            // f goes from 0 to 1, the radius goes from 1.3 to 0.3 and the Z offset from length to
            // 0.
            const float f = along - std::floor(along);
            const Ogre::Vector3 v = turnZ(goldenAngle * static_cast<float>(k + 1), axisY);
            offsets.push_back(turnZ(spin, (1.3f - f) * v) + length * (1.0f - f) * axisZ);
        }
        break;
    }
    case 7:  // turning helix
    {
        const float turn = slowTurn(seconds);
        for (size_t k = 0; k < n; ++k)
        {
            const Ogre::Vector3 v = turnZ(spiralStep * static_cast<float>(k + 1), axisY);
            // Members repeat in blocks of 30: the radius grows up to m = 15, stays at about 5.24
            // to the end of the block, then restarts at 0.
            const size_t m = k % 30;
            const float radius = m == 0 ? 0.0f : (m == 1 ? 3.0f : static_cast<float>(std::min<size_t>(m, 15)) + 5.0f);
            // The height keeps climbing across blocks with one extra unit per block, so member 30
            // sits at about 46.24 above member 0.
            const float height = 1.5079441f * static_cast<float>(k) + static_cast<float>(k / 30);
            offsets.push_back(turnZ(turn, radius * spiralStep / goldenAngle * v + height * axisZ));
        }
        break;
    }
    default:
        break;
    }
    return offsets;
}

// Returns one point per list entry, matched by index after the list has been reordered. No points
// means no formation. The agents' units must not be null.
std::vector<Ogre::Vector3> UnitGroup::assignTargets(int kind, std::vector<UnitAgent*>& list)
{
    std::vector<Ogre::Vector3> points;
    if (kind == noFormation || list.empty())
        return points;
    const Unit& first = *list.front()->unit;
    // Read from the first unit before any sorting; its size and separation multiplier set the
    // spacing for the whole group.
    const float spacing = first.getLargestScale() * first.getFormationSeparationMultiplier();
    if (kind == chainFormation)
    {
        // Each unit follows the one before it at the spacing, on the line towards itself; the
        // nearest takes the anchor.
        sortMembers(list, anchor, true);
        points.reserve(list.size());
        points.push_back(anchor);
        Ogre::Vector3 previous = anchor;
        for (size_t index = 1; index < list.size(); ++index)
        {
            const Ogre::Vector3 position = positionOf(*list[index]->unit);
            // With the unit ahead at 0, this one at 10 and a spacing of 4, the point is 4. Two at
            // the same place have no direction between them, so the point is that place itself.
            points.push_back(position == previous ? previous : previous + unitOrZero(position - previous) * spacing);
            // The next unit follows this one's actual position, not the point it was just ordered
            // to.
            previous = position;
        }
        return points;
    }
    const std::vector<Ogre::Vector3> offsets = computeSlots(kind, list.size());
    if (offsets.size() < list.size())
        return points;
    points.reserve(offsets.size());
    for (const Ogre::Vector3& offset : offsets)
        points.push_back(anchor + (orientation * offset) * spacing);
    // Vortex slots move by themselves, so members keep their list order instead of being swapped
    // to the nearest slot.
    if (kind == 6)
        return points;
    // Greedy: slot by slot, the nearest member not yet placed takes it; the earlier member wins
    // a tie.
    for (size_t slot = 0; slot < list.size(); ++slot)
    {
        // Entries below slot are already placed and are not looked at again. With slots at 0 and
        // 10 and members at 9 and 1, the second member is swapped into slot 0 and the first gets
        // slot 10.
        size_t best = slot;
        float bestDistance = positionOf(*list[slot]->unit).squaredDistance(points[slot]);
        for (size_t other = slot + 1; other < list.size(); ++other)
        {
            const float distance = positionOf(*list[other]->unit).squaredDistance(points[slot]);
            if (distance < bestDistance)
            {
                best = other;
                bestDistance = distance;
            }
        }
        std::swap(list[slot], list[best]);
    }
    return points;
}

// The mean squared distance of living members from the average, each measured in its own size: two
// units of scale 2, both 4 away, give 16 / 4 = 4. Relies on the count and average from
// prepareStep.
float UnitGroup::getSpread() const
{
    if (!(livingCount > 0.0f))
        return 0.0f;
    float sum = 0.0f;
    for (const UnitAgent* member : members)
        if (hasLife(member->unit))
        {
            const float scale = member->unit->getLargestScale();
            const float distance = average.squaredDistance(positionOf(*member->unit));
            // A unit of no size adds nothing rather than infinity.
            if (scale != 0.0f)
                sum += distance / (scale * scale);
        }
    return sum / livingCount;
}

// Units with life come before those without, whatever the distance. Two without life are still
// compared by distance, so they must not both be null.
bool UnitGroup::memberLess(const Unit* a, const Unit* b, const Ogre::Vector3& point, bool nearestFirst)
{
    const bool aLives = hasLife(a);
    const bool bLives = hasLife(b);
    if (aLives != bLives)
        return aLives;
    const float da = positionOf(*a).squaredDistance(point);
    const float db = positionOf(*b).squaredDistance(point);
    return nearestFirst ? da < db : da > db;
}

void UnitGroup::sortMembers(std::vector<UnitAgent*>& list, const Ogre::Vector3& point, bool nearestFirst) const
{
    // A stable sort keeps members at equal distance in their existing order, so ties resolve the
    // same way each time.
    std::stable_sort(list.begin(), list.end(), [&](const UnitAgent* a, const UnitAgent* b) {
        return memberLess(a->unit, b->unit, point, nearestFirst);
    });
}
