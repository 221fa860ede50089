/*
 * Runs the healers on render steps, where each one first heals and then animates its rings;
 * reading the section and owning the parts is left to the base class.
 */
#include "Game/Units/Modules/ModuleHealers.h"

#include "Game/Units/Parts/Healer.h"
#include "Game/World/Elements/Compound.h"

ModuleHealers::ModuleHealers(Compound* owner, XmlElement* root)
    : ModuleParts<Healer>(owner, root, "HEALERS", "Healer")
{
}

ModuleHealers::~ModuleHealers() = default;

void ModuleHealers::updateFrame()
{
    for (const auto& healer : parts)
    {
        healer->heal();
        healer->animateRings();
    }
}

void ModuleHealers::setRenderLayer(int layer)
{
    for (const auto& healer : parts)
        healer->setRenderLayer(layer, false);
}
