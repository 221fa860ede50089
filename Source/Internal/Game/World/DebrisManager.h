#pragma once
// Lends out the debris pieces that elements ask for. For now a shell: it registers as the
// spawner of the effect masks' debris bits and logs each request.

#include "GameEngine/Physics/EffectsMask.h"

class DebrisManager : public MaskEffectSpawner
{
public:
    DebrisManager();
    ~DebrisManager() override;
    DebrisManager(const DebrisManager&) = delete;
    DebrisManager& operator=(const DebrisManager&) = delete;

    void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) override;
};
