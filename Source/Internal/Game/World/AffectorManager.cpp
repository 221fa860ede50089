#include "Game/World/AffectorManager.h"

#include "Game/World/MaskEffectLog.h"

AffectorManager::AffectorManager()
{
    MaskEffectSpawners::affectors = this;
}

AffectorManager::~AffectorManager()
{
    if (MaskEffectSpawners::affectors == this)
        MaskEffectSpawners::affectors = nullptr;
}

void AffectorManager::spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    logMaskEffects("Affector manager", mask, multiplier, source);
}
