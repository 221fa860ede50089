/*
 * Adds to the shared part list what is particular to reactors: turning them on render steps,
 * recolouring their materials and summing their energy. The base class builds and owns the
 * reactors; the methods here loop over that list and keep no state of their own.
 */
#include "Game/Units/Modules/ModuleReactors.h"

#include "Game/Units/Parts/Reactor.h"
#include "Game/World/Elements/Compound.h"

ModuleReactors::ModuleReactors(Compound* owner, XmlElement* root)
    : ModuleParts<Reactor>(owner, root, "REACTORS", "Reactor")
{
    // The base constructor has already filled the list, so each reactor starts out unsuppressed,
    // the state setStopped(false) also gives.
    for (const auto& reactor : parts)
        reactor->setSuppressed(false);
}

ModuleReactors::~ModuleReactors() = default;

void ModuleReactors::updateFrame()
{
    for (const auto& reactor : parts)
        reactor->spin();
}

void ModuleReactors::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                           const std::vector<std::string>* names, bool resnapshot)
{
    for (const auto& reactor : parts)
        reactor->setColours(diffuse, emissive, names, resnapshot);
}

void ModuleReactors::setMaterialColour(float factor, float red, float green, float blue,
                                       const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    for (const auto& reactor : parts)
        reactor->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void ModuleReactors::setStopped(bool stopped)
{
    for (const auto& reactor : parts)
        reactor->setSuppressed(stopped);
}

void ModuleReactors::setExtraSpeed(float speed)
{
    for (const auto& reactor : parts)
        reactor->setExtraSpeed(speed);
}

// The sum is taken afresh on each call, so a change in one reactor's energy shows at once; without
// reactors it is 0.
float ModuleReactors::getTotalEnergy() const
{
    float total = 0.0f;
    for (const auto& reactor : parts)
        total += reactor->getReactorEnergy();
    return total;
}
