/*
 * Takes the debris spawner slot of the effect masks, frees it on destruction if still its own, and
 * logs each request.
 */
#include "Game/World/DebrisManager.h"

#include "Game/World/MaskEffectLog.h"

DebrisManager::DebrisManager()
{
    MaskEffectSpawners::debris = this;
}

DebrisManager::~DebrisManager()
{
    if (MaskEffectSpawners::debris == this)
        MaskEffectSpawners::debris = nullptr;
}

void DebrisManager::spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    logMaskEffects("Debris manager", mask, multiplier, source);
}
