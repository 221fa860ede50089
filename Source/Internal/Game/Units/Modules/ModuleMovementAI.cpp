/*
 * Connects a compound to the single movement behaviour that its unit file names. The constructor
 * picks the behaviour by number and owns it from then on; update steps it, and the target, restart
 * and shift calls are handed through. The behaviour may be null, so each forwarder tests for it
 * and otherwise does nothing or gives an empty answer.
 */
#include "Game/Units/Modules/ModuleMovementAI.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Modules/AIModuleMovementKinds.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"

ModuleMovementAI::ModuleMovementAI(Compound* owner, XmlElement* root)
    : ModuleMovement(owner, "MOVEMENTAI")
{
    XmlElement* section = root ? root->firstChildElement("MOVEMENTAI") : nullptr;
    // A unit without the section is left without a behaviour and without a log line.
    if (!section)
        return;
    // The start value lies outside 0 to 6, so if the query leaves it untouched no behaviour is
    // built and the log shows -1.
    int kind = -1;
    section->queryIntAttribute("AIModuleMovementType", &kind);
    behaviour.reset(createMovementBehaviour(kind, this, section));
    if (!behaviour)
        logLine("AI movement: \"AIModuleMovementType\" " + std::to_string(kind) +
                    " is none of 0 to 6; the unit moves by no behaviour",
                2);
}

ModuleMovementAI::~ModuleMovementAI() = default;

MovementBehaviour* ModuleMovementAI::getBehaviour() const
{
    return behaviour.get();
}

void ModuleMovementAI::reset()
{
    if (behaviour)
        behaviour->reset();
    ModuleMovement::reset();
}

void ModuleMovementAI::update()
{
    // An owner that is no Unit cannot brake, so only the flag and the behaviour count for it.
    const Unit* unit = owner ? owner->asUnit() : nullptr;
    if (!computerControlled || (unit && unit->isBraking()) || !behaviour)
        return;
    behaviour->step();
}

void ModuleMovementAI::save(XmlElement* root)
{
    if (!root)
        return;
    // The section is written even without a behaviour, and then stays empty.
    XmlElement* section = XmlFile::addElement(root, "MOVEMENTAI");
    if (behaviour)
        behaviour->save(section);
    XmlFile::addSeparator(root);
}

void ModuleMovementAI::translate(const Ogre::Vector3& d)
{
    if (behaviour)
        behaviour->shiftOrigin(d);
}

Element* ModuleMovementAI::getTarget()
{
    // The hull's owner is cast at run time, so an owner that is no Element gives null.
    const Component* component = getTargetComponent();
    return component ? dynamic_cast<Element*>(component->getOwner()) : nullptr;
}

void ModuleMovementAI::setTarget(Element* target, float a, float b)
{
    // The two floats act as switches: 0.5 counts as true just as 1 does.
    setTargetComponent(target ? target->getMainHull() : nullptr, a != 0.0f, b != 0.0f);
}

bool ModuleMovementAI::getBehaviourFlag()
{
    return isTargetDone();
}

Component* ModuleMovementAI::getTargetComponent() const
{
    return behaviour ? behaviour->getTargetComponent() : nullptr;
}

void ModuleMovementAI::setTargetComponent(Component* component, bool fullSpeed, bool untilDead)
{
    if (behaviour)
        behaviour->setTargetComponent(component, fullSpeed, untilDead);
}

bool ModuleMovementAI::isTargetDone() const
{
    return behaviour && behaviour->isTargetDone();
}

void ModuleMovementAI::restartBehaviour()
{
    if (behaviour)
        behaviour->restart();
}

void ModuleMovementAI::moveTo(const Ogre::Vector3& point, const Ogre::Vector3& velocity, int a, int b)
{
    if (behaviour)
        behaviour->setTargetPoint(point, velocity, a != 0, b != 0);
}
