/*
 * Forwards the target to and from the behaviour, which is deleted with the container; without one,
 * the target reads null and setting it does nothing.
 */
#include "Game/Units/Modules/ModuleWeaponry.h"

#include "Game/Units/Modules/AIModuleWeaponry.h"

ModuleWeaponry::ModuleWeaponry(Compound* owner, const std::string& section) : Module(owner, section)
{
}

ModuleWeaponry::~ModuleWeaponry()
{
    delete behaviour;
}

Element* ModuleWeaponry::getTarget()
{
    return behaviour ? behaviour->getTarget() : nullptr;
}

void ModuleWeaponry::setTarget(Element* target)
{
    if (behaviour)
        behaviour->setTarget(target);
}
