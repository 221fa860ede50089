/*
 * Loads the limits of the movement kinds from the unit file, writes them back and runs the steps
 * of two of the kinds. The constructors read their own data block after the base class has read
 * its part, and save follows the same chain, so a derived kind also stores the blocks of its
 * bases. The moveStep methods steer through the shared moveToTarget, pursueTarget and turnTowards.
 * createMovementBehaviour picks the class for a kind number.
 */
#include "Game/Units/Modules/AIModuleMovementKinds.h"

#include "Game/Units/Modules/ModuleWeaponry.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>

namespace
{
const XmlElement* blockOf(XmlElement* section, const char* name)
{
    return section ? section->firstChildElement(name) : nullptr;
}

// A rate that must not be negative: a negative one would speed a braking unit up without end.
// One below 0 is read as 0, with a line naming the file.
void readRate(const XmlElement* block, const char* name, float& field)
{
    block->queryFloatAttribute(name, &field, 0.0f, XmlElement::largestFloat);
}

bool readFlag(const XmlElement* block, const char* name)
{
    int value = 0;
    if (block)
        block->queryIntAttribute(name, &value);
    return value != 0;
}
}

AIModuleMovementDirect::AIModuleMovementDirect(ModuleMovement* module, XmlElement* section, int kind)
    : AIModuleMovement(kind, module, section)
{
    // A missing section or block leaves the fields as they were initialised.
    if (const XmlElement* data = blockOf(section, "AIModuleMovementDirectData"))
    {
        readRate(data, "Acceleration", acceleration);
        data->queryFloatAttribute("MinimumSpeed", &minimumSpeed);
        data->queryFloatAttribute("MaximumSpeed", &maximumSpeed);
        fullLinearSpeed = readFlag(data, "ReachDestinationAtFullLinearSpeed");
    }
}

void AIModuleMovementDirect::save(XmlElement* section) const
{
    AIModuleMovement::save(section);
    // The base save returns on a null section by itself, but that does not end this one, so the
    // check is repeated.
    if (!section)
        return;
    XmlElement* data = XmlFile::addElement(section, "AIModuleMovementDirectData");
    data->setFloatAttribute("Acceleration", acceleration);
    data->setFloatAttribute("MinimumSpeed", minimumSpeed);
    data->setFloatAttribute("MaximumSpeed", maximumSpeed);
    data->setIntAttribute("ReachDestinationAtFullLinearSpeed", fullLinearSpeed ? 1 : 0);
}

AIModuleMovementDirectWithOrientation::AIModuleMovementDirectWithOrientation(ModuleMovement* module,
                                                                             XmlElement* section, int kind,
                                                                             const char* block)
    : AIModuleMovementDirect(module, section, kind), block(block)
{
    if (const XmlElement* data = blockOf(section, block))
    {
        readRate(data, "AccelerationAngular", accelerationAngular);
        data->queryFloatAttribute("MaximumSpeedAngular", &maximumSpeedAngular);
        fullAngularSpeed = readFlag(data, "ReachDestinationAtFullAngularSpeed");
    }
}

void AIModuleMovementDirectWithOrientation::save(XmlElement* section) const
{
    AIModuleMovementDirect::save(section);
    if (!section)
        return;
    // The same block name the constructor read from, so that saved values load back.
    XmlElement* data = XmlFile::addElement(section, block);
    data->setFloatAttribute("AccelerationAngular", accelerationAngular);
    data->setFloatAttribute("MaximumSpeedAngular", maximumSpeedAngular);
    data->setIntAttribute("ReachDestinationAtFullAngularSpeed", fullAngularSpeed ? 1 : 0);
}

void AIModuleMovementDirectWithOrientation::moveStep()
{
    moveToTarget();
    Compound* compound = dynamic_cast<Compound*>(unit);
    ModuleWeaponry* weaponry = compound ? compound->getWeaponry() : nullptr;
    // The point flown to and the target faced are separate: the unit can move one way while
    // turning to its weaponry's target. Without such a target no turn is set here and the present
    // angular velocity stays.
    if (Element* target = weaponry ? weaponry->getTarget() : nullptr)
    {
        Ogre::Vector3 position;
        target->getPosition(position);
        turnTowards(position);
    }
}

void AIModuleMovementType3::moveStep()
{
    pursueTarget();
    if (!unit)
        return;
    const int count = unit->getHullCount();
    if (count < 1)
        return;
    Component* first = unit->getHull(0);
    Component* last = unit->getHull(count - 1);
    if (!first || !last)
        return;
    const Ogre::Vector3 forward = (first->getWorldOrientation() * Ogre::Vector3::UNIT_Z).normalisedCopy();
    // Scaled by the hull's own mass, so a light and a heavy hull get the same push per unit of
    // mass: mass 50 gives a force of 5.
    first->applyForce(forward * (0.1f * first->getMass()));
    const Ogre::Vector3 back = (last->getWorldOrientation() * Ogre::Vector3::UNIT_Z).normalisedCopy();
    const Ogre::Vector3 scale = last->getWorldScale();
    const float length = std::max({scale.x, scale.y, scale.z});
    // The opposite push on the last hull. With a single hull, first and last are the same and the
    // two forces cancel in sum.
    last->applyForceAtPoint(-back * (0.1f * last->getMass()), -back * length);
}

// The caller gets a new object, or null for a number outside 0 to 6. The numbers are the ones
// stored in unit files, so a changed mapping would load existing files as other kinds.
AIModuleMovement* createMovementBehaviour(int kind, ModuleMovement* module, XmlElement* section)
{
    switch (kind)
    {
    case 0: return new AIModuleMovementDirect(module, section);
    case 1: return new AIModuleMovementDirectWithOrientation(module, section);
    case 2: return new AIModuleMovementType2(module, section);
    case 3: return new AIModuleMovementType3(module, section);
    case 4: return new AIModuleMovementType4(module, section);
    case 5: return new AIModuleMovementType5(module, section);
    case 6: return new AIModuleMovementOriented(module, section);
    default: return nullptr;
    }
}
