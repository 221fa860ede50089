#pragma once
// Lends out the affectors that elements ask for (bursts, fields, rays). For now a shell: it
// registers as the spawner of the effect masks' affector bits and logs each request.

#include "GameEngine/Physics/EffectsMask.h"

class AffectorManager : public MaskEffectSpawner
{
public:
    AffectorManager();
    ~AffectorManager() override;
    AffectorManager(const AffectorManager&) = delete;
    AffectorManager& operator=(const AffectorManager&) = delete;

    void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) override;
};
