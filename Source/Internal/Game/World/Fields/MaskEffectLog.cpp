/*
 * Formats one mask effect request, with the mask as text and the source's pose, mean scale, colour
 * and follow target, into a single shell log line under the given manager's name.
 */
#include "Game/World/Fields/MaskEffectLog.h"

#include "Game/ShellLog.h"

void logMaskEffects(const std::string& manager, uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    logShellCall(manager, "spawnMaskEffects(" + effectsMaskToString(mask) + ", " + std::to_string(multiplier) +
                              ", element " + describe(source.element) + ", " + describe(source.position) + ", " +
                              describe(source.orientation) + ", " + std::to_string(source.meanScale) + ", " +
                              describe(source.colour) + ", follow " + describe(source.follow) + ")");
}
