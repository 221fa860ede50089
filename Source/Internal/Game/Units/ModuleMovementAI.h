#pragma once
// The AI movement of a unit file's "MOVEMENTAI" section. Shell for now.

#include "Game/Units/ModuleMovement.h"

class ModuleMovementAI : public ModuleMovement
{
public:
    ModuleMovementAI(Compound* owner, XmlElement* root) : ModuleMovement(owner, root, "MOVEMENTAI") {}
};
