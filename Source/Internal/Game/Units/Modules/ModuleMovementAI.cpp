#include "Game/Units/Modules/ModuleMovementAI.h"

#include "Game/Units/Core/Unit.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

ModuleMovementAI::ModuleMovementAI(Compound* owner, XmlElement* root) : ModuleMovement(owner, root, "MOVEMENTAI")
{
    if (XmlElement* section = root ? root->firstChildElement("MOVEMENTAI") : nullptr)
    {
        section->queryFloatAttribute("Speed", &speed);
        section->queryFloatAttribute("TurnRate", &turnRate);
    }
}

void ModuleMovementAI::reset()
{
    ModuleMovement::reset();
    target = nullptr;
}

void ModuleMovementAI::setTarget(Element* newTarget, float, float)
{
    target = newTarget;
}

void ModuleMovementAI::update()
{
    ModuleMovement::update();
    // A unit that is braking keeps still; a module handed to the player does not steer.
    const Unit* unit = owner ? owner->asUnit() : nullptr;
    if (!computerControlled || (unit && unit->isBraking()))
        return;
    if (target && !target->isDestroyed())
    {
        Ogre::Vector3 point;
        target->getPosition(point);
        moveTo(point, target->getLinearVelocity(), 0, 1);
    }
}

void ModuleMovementAI::moveTo(const Ogre::Vector3& point, const Ogre::Vector3& velocity, int a, int b)
{
    if (!moveLogged)
        logFirst("moveTo(" + std::to_string(a) + ", " + std::to_string(b) + ")", moveLogged);
    if (!owner || owner->isDead())
        return;
    Ogre::Vector3 position;
    owner->getPosition(position);
    Ogre::Vector3 way = point - position;
    const float distance = way.normalise();
    // Slows down on the last stretch so that hovering kinds settle at their point.
    const float wanted = std::min(speed, distance * 4.0f);
    const Ogre::Vector3 desired = velocity + way * wanted;
    const GameClock* clock = Singleton<GameClock>::instance;
    const float seconds = clock ? clock->logicStepSeconds : 0.01f;
    const float share = std::min(1.0f, turnRate * seconds);
    const Ogre::Vector3 current = owner->getLinearVelocity();
    const Ogre::Vector3 next = current + (desired - current) * share;
    owner->setLinearVelocity(next);
    if (next.squaredLength() > 1.0f)
        owner->setDirection(next.normalisedCopy());
}
