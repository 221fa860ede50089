#pragma once
// The healers of a unit file's "HEALERS" section: on render steps each heals its owner and
// sweeps its rings.

#include "Game/Units/Modules/ModuleParts.h"

class Healer;

class ModuleHealers : public ModuleParts<Healer>
{
public:
    ModuleHealers(Compound* owner, XmlElement* root);
    ~ModuleHealers() override;

    void updateFrame() override;
    void setQueryFlags(uint32_t) override {}
    void setRenderLayer(int layer) override;

    const std::vector<std::unique_ptr<Healer>>& getHealers() const { return parts; }
};
