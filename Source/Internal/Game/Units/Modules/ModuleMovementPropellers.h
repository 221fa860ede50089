#pragma once
// The propellers of a unit file's "MOVEMENTPROPELLERS" section. Shell for now.

#include "Game/Units/Modules/ModuleMovement.h"

class ModuleMovementPropellers : public ModuleMovement
{
public:
    ModuleMovementPropellers(Compound* owner, XmlElement* root) : ModuleMovement(owner, root, "MOVEMENTPROPELLERS") {}
};
