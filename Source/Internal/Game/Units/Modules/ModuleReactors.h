#pragma once
// The reactors of a unit file's "REACTORS" section: their energies add up, and each spins its
// model on render steps.

#include "Game/Units/Modules/Module.h"

#include <memory>

class Reactor;

class ModuleReactors : public Module
{
public:
    ModuleReactors(Compound* owner, XmlElement* root);
    ~ModuleReactors() override;

    void reset() override;
    void save(XmlElement* root) override;
    void update() override {}
    void updateFrame() override;
    void destroy(bool withEffects) override;
    void applyAlpha(float alpha) override;
    void setColour(const Ogre::ColourValue& colour) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;

    // A stopped reactor does not spin.
    virtual void setStopped(bool stopped);
    virtual void setExtraSpeed(float speed);

    // The reactors' energy per second.
    float getTotalEnergy() const;
    const std::vector<std::unique_ptr<Reactor>>& getReactors() const { return reactors; }

private:
    std::vector<std::unique_ptr<Reactor>> reactors;
};
