/*
 * Reads and writes the destruction values straight through references to the owner's fields, which
 * is why both methods can be const. The owner must outlive the object.
 */
#include "GameEngine/Physics/DestructionEffects.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/EffectsMask.h"

void DestructionEffects::read(const XmlElement* data, bool destroyRepeatsKill) const
{
    data->queryFloatAttribute("DestructionDelay", &delay);
    data->queryFloatAttribute("EffectMultiplierKill", &multiplierKill);
    data->queryFloatAttribute("EffectMultiplierDestroy", &multiplierDestroy);
    if (const std::string* text = data->attribute("EffectsMaskKill"))
        maskKill = parseEffectsMask(*text);
    // Runs after the kill mask, so the repeat takes the value just read. With destroyRepeatsKill
    // and only a kill mask of "101", both masks become 5.
    if (const std::string* text = data->attribute("EffectsMaskDestroy"))
        maskDestroy = parseEffectsMask(*text);
    else if (destroyRepeatsKill)
        maskDestroy = maskKill;
}

// Both masks are written even when equal, so reading them back does not depend on
// destroyRepeatsKill.
void DestructionEffects::write(XmlElement* data, const char* blanks) const
{
    data->setFloatAttribute("DestructionDelay", delay);
    data->setFloatAttribute("EffectMultiplierKill", multiplierKill);
    data->setFloatAttribute("EffectMultiplierDestroy", multiplierDestroy);
    data->setAttribute("$", blanks);
    data->setAttribute(std::string("EffectsMaskKill"), effectsMaskToString(maskKill));
    data->setAttribute(std::string("EffectsMaskDestroy"), effectsMaskToString(maskDestroy));
}
