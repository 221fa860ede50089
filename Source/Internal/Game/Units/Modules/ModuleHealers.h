#pragma once
// The healers of a unit file's "HEALERS" section: on render steps each heals its owner and
// sweeps its rings.

#include "Game/Units/Modules/Module.h"

#include <memory>

class Healer;

class ModuleHealers : public Module
{
public:
    ModuleHealers(Compound* owner, XmlElement* root);
    ~ModuleHealers() override;

    void reset() override;
    void save(XmlElement* root) override;
    void update() override {}
    void updateFrame() override;
    void destroy(bool withEffects) override;
    void applyAlpha(float alpha) override;
    void setColour(const Ogre::ColourValue& colour) override;
    void setQueryFlags(uint32_t) override {}

    const std::vector<std::unique_ptr<Healer>>& getHealers() const { return healers; }

private:
    std::vector<std::unique_ptr<Healer>> healers;
};
