#include "Game/Units/Core/UnitAI.h"

#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Prompter.h"

#include <btBulletDynamicsCommon.h>

UnitAI::UnitAI(Player* owner, const std::string& path, const Ogre::Vector3* position,
               const Ogre::Quaternion* orientation, int unitType)
    : Unit(owner, path, position, orientation), unitType(unitType), agent(std::make_unique<UnitAgent>(this))
{
    // The target searches only see hulls whose body never sleeps.
    if (Component* main = getMainHull())
        if (btRigidBody* body = main->getBody())
            body->forceActivationState(DISABLE_DEACTIVATION);
}

UnitAI::~UnitAI() = default;

void UnitAI::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Unit::reset(newOwner, position, orientation);
    agent->state = 1;
    // A soul shows its mark for as long as it lives.
    if (unitType == 9)
        if (Prompter* mark = getPrompter())
            mark->setText(0.0f, -1.0f, "*", true, 0.5f);
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->recolourUnit(this, unitType);
}

void UnitAI::respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                     const Ogre::Vector3& direction)
{
    reset(owner, &position, &orientation);
    if (direction != Ogre::Vector3::ZERO)
        setDirection(direction);
}

bool UnitAI::isBoss() const
{
    switch (unitType)
    {
    case 5: case 6: case 7: case 15: case 16: case 18: case 19:
        return true;
    default:
        return false;
    }
}
