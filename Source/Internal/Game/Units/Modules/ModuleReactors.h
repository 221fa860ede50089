#pragma once
// The reactors of a unit file's "REACTORS" section: their energies add up, and each spins its
// model on render steps.

#include "Game/Units/Modules/ModuleParts.h"

class Reactor;

class ModuleReactors : public ModuleParts<Reactor>
{
public:
    ModuleReactors(Compound* owner, XmlElement* root);
    ~ModuleReactors() override;

    void updateFrame() override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    // Reactors keep the layer their file gives them.
    void setRenderLayer(int) override {}

    // A stopped reactor does not spin.
    virtual void setStopped(bool stopped);
    virtual void setExtraSpeed(float speed);

    // The reactors' energy per second.
    float getTotalEnergy() const;
    const std::vector<std::unique_ptr<Reactor>>& getReactors() const { return parts; }
};
