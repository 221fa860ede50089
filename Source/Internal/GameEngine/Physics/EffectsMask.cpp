/*
 * Converts effect masks between text and bits, and sends a mask to the registered spawners whose
 * bits it contains.
 */
#include "GameEngine/Physics/EffectsMask.h"

#include "GameEngine/Managers/LogManager.h"

uint32_t parseEffectsMask(const std::string& text)
{
    uint32_t value = 0;
    uint32_t weight = 1;
    // Walks from the last character, which is bit 0: "0110" gives 2 + 4 = 6, and "1x01" gives 1
    // because the walk ends at the x. Empty text gives 0.
    for (auto character = text.rbegin(); character != text.rend(); ++character)
    {
        if (*character != '0' && *character != '1')
            break;
        if (*character == '1')
            value += weight;
        weight <<= 1; // characters before the last 32 add nothing
    }
    return value;
}

std::string effectsMaskToString(uint32_t mask)
{
    std::string text(32, '0');
    // Fills from the right and stops once no bits are left: 6 becomes 29 zeros followed by "110".
    for (int index = 31; index >= 0 && mask != 0; --index, mask >>= 1)
        text[static_cast<size_t>(index)] = (mask & 1u) ? '1' : '0';
    return text;
}

namespace
{
void request(MaskEffectSpawner* spawner, const char* manager, uint32_t mask, float multiplier,
             const MaskEffectSource& source)
{
    if (spawner)
        spawner->spawnMaskEffects(mask, multiplier, source);
    else
        logLine(std::string("Effects mask ") + effectsMaskToString(mask) + " x " + std::to_string(multiplier) +
                    ": no " + manager + " manager; the burst is left out",
                3);
}
}

// The groups are tested separately, so 0x00100004 (bits 20 and 2) makes two requests, while a mask
// of only bits 0 and 1 makes none.
void spawnMaskBursts(uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    if (mask & EffectsMask::affectorBits)
        request(MaskEffectSpawners::affectors, "affector", mask, multiplier, source);
    if (mask & EffectsMask::debrisBits)
        request(MaskEffectSpawners::debris, "debris", mask, multiplier, source);
}
