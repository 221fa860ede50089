#pragma once
// The spinning reactors of a unit file's "REACTORS" section. Shell for now.

#include "Game/Units/Modules/Module.h"

class ModuleReactors : public Module
{
public:
    ModuleReactors(Compound* owner, XmlElement* root) : Module(owner, root, "REACTORS") {}

    // A stopped reactor does not spin.
    virtual void setStopped(bool stopped);
    virtual void setExtraSpeed(float speed);
};
