#pragma once
// The destruction values that alive objects and links share in their data blocks: the delay
// before destruction and the kill and destroy effects (masks and multipliers). Refers to the
// owner's own fields.

#include <cstdint>

class XmlElement;

struct DestructionEffects
{
    float& delay;
    float& multiplierKill;
    float& multiplierDestroy;
    uint32_t& maskKill;
    uint32_t& maskDestroy;

    // "DestructionDelay", "EffectMultiplierKill", "EffectMultiplierDestroy", "EffectsMaskKill" and
    // "EffectsMaskDestroy"; missing ones keep their values, except that with destroyRepeatsKill a
    // missing destroy mask repeats the kill mask.
    void read(const XmlElement* data, bool destroyRepeatsKill = false) const;
    // The same, with a line break of the given blanks before the masks.
    void write(XmlElement* data, const char* blanks) const;
};
