#pragma once
// The healers of a unit file's "HEALERS" section. Shell for now.

#include "Game/Units/Modules/Module.h"

class ModuleHealers : public Module
{
public:
    ModuleHealers(Compound* owner, XmlElement* root) : Module(owner, root, "HEALERS") {}
};
