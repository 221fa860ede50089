#pragma once
// The shells of the affector and debris managers log each mask request the same way.

#include "GameEngine/Physics/EffectsMask.h"

#include <string>

void logMaskEffects(const std::string& manager, uint32_t mask, float multiplier, const MaskEffectSource& source);
