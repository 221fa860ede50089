#include "Game/Units/Core/UnitAgent.h"

#include "Game/Units/Core/ElementTarget.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleMovement.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/Singleton.h"

MovementBehaviour* UnitAgent::movementOf(const Unit& unit)
{
    const ModuleMovement* movement = unit.getMovement();
    return movement ? movement->getBehaviour() : nullptr;
}

bool UnitAgent::isMovementTargetDone(const Unit& unit)
{
    const MovementBehaviour* behaviour = movementOf(unit);
    return behaviour && behaviour->isTargetDone();
}

Ogre::Vector3 UnitAgent::getMovementTargetPosition(const Unit& unit)
{
    if (const MovementBehaviour* behaviour = movementOf(unit))
        return behaviour->getTargetPosition();
    Ogre::Vector3 position;
    return unit.getPosition(position);
}

void UnitAgent::orderMovement(const Unit& unit, const Ogre::Vector3& point, const Ogre::Vector3& velocity,
                              bool fullSpeed, bool untilDead)
{
    if (MovementBehaviour* behaviour = movementOf(unit))
        behaviour->setTargetPoint(point, velocity, fullSpeed, untilDead);
}

void UnitAgent::step()
{
    // The structure's enabled flag is the computer-controlled flag of a unit.
    if (!unit || !unit->isStructureEnabled() || state == stateInFormation)
        return;
    Ogre::Vector3 position;
    unit->getPosition(position);
    const Player* owner = unit->getOwner();
    const UnitManager* units = Singleton<UnitManager>::instance;
    Unit* enemy = units ? units->findNearestUnit(owner ? owner->getTeam() : -1, position, false) : nullptr;
    if (unit->hasActiveWeapon())
        unit->setWeaponryTarget(enemy);

    // An order that is not done (a launch run, an until-dead order) goes on: holding the unit's
    // place here would replace its target with where the unit stands, and the launch run would
    // end on the unit's next update without having flown (launched hornets never rammed).
    if (!isMovementTargetDone(*unit))
        return;
    if (enemy)
    {
        const int kind = unit->getBehaviourType();
        const ElementTarget target(*enemy);
        Ogre::Vector3 point = computeTargetPoint(follow, kind, position, getMovementTargetPosition(*unit), target,
                                                 unit->getBehaviourDistance());
        const float reach = unit->getAttackSpeed();
        if (position.squaredDistance(point) > reach * reach)
            point = position + (point - position).normalisedCopy() * reach;
        orderMovement(*unit, point, getTargetVelocity(kind, target), kind == 1, false);
        return;
    }
    orderMovement(*unit, position, Ogre::Vector3::ZERO, false, false);
}
