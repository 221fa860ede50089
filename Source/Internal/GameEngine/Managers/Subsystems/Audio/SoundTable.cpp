/*
 * Maps a sound id to its file path, its positional flag and its default distances, using range
 * tests and two name arrays. Ids run in blocks: 0-9 and 10-17 are music, 18-41 voices and 42-121
 * effects, and each array is indexed by the id minus the start of its block. Nothing here keeps
 * state, but the id ranges are written out separately in the functions, so moving an id means
 * changing several of them together.
 */
#include "GameEngine/Managers/Subsystems/Audio/SoundTable.h"

#include <cstdio>

namespace SoundTable
{
namespace
{
// The effects from id 42 on, in id order (ids 50 and 51 swap firing_09 and firing_08).
const char* const effectNames[] = {
    "firing_00", "firing_01", "firing_02", "firing_03", "firing_04", "firing_05", "firing_06", "firing_07",
    "firing_09", "firing_08", "firing_10", "firing_11", "firing_12", "firing_13", "firing_14", "firing_15",
    "firing_16", "firing_17", "transform_00", "transform_01", "transform_02", "charge_00", "healing_00",
    "explosion_00", "bang_00", "bang_01", "propeller_00", "locking_00", "click_00", "click_01", "item_00",
    "item_01", "item_02", "error_00", "error_01", "error_02", "noise_00", "event_00", "event_01", "event_02",
    "event_03", "event_04", "event_05", "event_06", "event_07", "event_08", "event_09", "event_10", "travel_00",
    "wheel_00", "soul_00", "soul_01", "bonus_00", "bonus_01", "bolt_00", "bolt_01", "reel_00", "laser_00",
    "boss_fire_00", "heartbeat_00", "heartbeat_01", "vermis_howl_00", "vermis_howl_01", "vermis_howl_02",
    "squid_howl_00", "squid_howl_01", "squid_howl_02", "vermis_voice_00", "vermis_voice_01",
    "vermis_voice_02", "squid_voice_00", "squid_voice_01", "squid_voice_02", "stone_stone", "metal_metal",
    "energy_energy", "stone_metal", "stone_energy", "metal_energy", "empty"};
// Catches a missing or surplus name, which would shift the ids after it, but not two names in the
// wrong order.
static_assert(sizeof(effectNames) / sizeof(effectNames[0]) == soundCount - 42, "one name per effect id from 42");

const char* const backgroundNames[] = {"battle_00", "battle_01", "background_00", "background_01",
                                       "background_02", "background_03", "background_04", "background_05"};

std::string numbered(const char* family, int n)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%s%02d", family, n);
    return text;
}
}

// Id 7 gives in_game_07, 12 gives background_00, 20 gives voice_02 and 44 gives firing_02.
std::string filePath(int id)
{
    // Has to come first, as the array reads below have no bounds check of their own.
    if (id < 0 || id >= soundCount)
        return std::string();
    std::string name;
    if (id < 10)
        name = numbered("in_game_", id);
    else if (id < firstEffectId)
        name = backgroundNames[id - 10];
    else if (id < 42)
        name = numbered("voice_", id - firstEffectId);
    else
        name = effectNames[id - 42];
    return std::string("..//Media//Sound//") + (id < firstEffectId ? "Music//" : "Effects//") + name + ".ogg";
}

bool isPositionalId(int id)
{
    return (id >= 42 && id <= 65) || id == 68 || (id >= 96 && id <= 120);
}

// Ids that no range names, such as 66 or 70, and ids outside the table end at the last return.
float defaultMaxDistance(int id)
{
    if (id == 65 || (id >= 100 && id <= 102))
        return 600.0f;
    if ((id >= 42 && id <= 64) || id == 68 || (id >= 96 && id <= 99))
        return 1500.0f;
    if (id >= 103 && id <= 114)
        return 1000.0f;
    if (id >= 115 && id <= 120)
        return 300.0f;
    return 1000.0f;
}

float defaultMinDistance(int id)
{
    return isPositionalId(id) ? 10.0f : 1.0f;
}
}
