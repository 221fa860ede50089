#include "Game/Units/Modules/ModuleWeaponry.h"

#include "Game/Units/Modules/AIModuleWeaponry.h"

ModuleWeaponry::ModuleWeaponry(Compound* owner, XmlElement* root, const std::string& section, bool logged)
    : Module(owner, root, section, logged)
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
