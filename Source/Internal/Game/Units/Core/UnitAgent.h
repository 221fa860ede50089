#pragma once
// The small per-unit AI object of an AI unit, handed to its player's unit groups. Its state
// tells who steers the unit: 1 the unit on its own (step chooses its movement target), 2 a
// launch run of a unit-launching weapon, 3 in formation (its group gives the orders), 4 a
// detached attacker of its group. It also carries the unit's own follow offset for the
// targeting functions. Logic thread only.

#include "GameEngine/Foundation/MathHelpers.h"

class MovementBehaviour;
class Unit;

class UnitAgent
{
public:
    static constexpr int stateAlone = 1;
    static constexpr int stateLaunchRun = 2;
    static constexpr int stateInFormation = 3;
    static constexpr int stateDetached = 4;

    explicit UnitAgent(Unit* unit = nullptr) : unit(unit) {}
    virtual ~UnitAgent() = default;
    UnitAgent(const UnitAgent&) = delete;
    UnitAgent& operator=(const UnitAgent&) = delete;

    // Once per logic step while the unit has life: a unit that is computer controlled and not in
    // formation aims its weapons at the nearest enemy and, once its last movement order is done,
    // flies towards the point its behaviour type picks near that enemy (at most its attack speed
    // ahead); without an enemy, or while an order runs, it holds its place.
    virtual void step();

    // The movement behaviour of the unit's movement module; null when it has none.
    static MovementBehaviour* movementOf(const Unit& unit);
    // Whether the unit's current movement order is over (false without a behaviour).
    static bool isMovementTargetDone(const Unit& unit);
    // Where the unit's movement order leads; its own position without a behaviour.
    static Ogre::Vector3 getMovementTargetPosition(const Unit& unit);
    // Gives the order to the unit's movement behaviour; a unit without one gets none.
    static void orderMovement(const Unit& unit, const Ogre::Vector3& point, const Ogre::Vector3& velocity,
                              bool fullSpeed, bool untilDead);

    Unit* unit;  // not owned
    int state = stateAlone;
    FollowState follow;
};
