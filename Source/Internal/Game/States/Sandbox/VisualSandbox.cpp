#include "Game/States/Sandbox/VisualSandbox.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// The warm glow the asteroids' diffuse and emissive colours pulse toward.
constexpr float glowRed = 1.0f;
constexpr float glowGreen = 0.45f;
constexpr float glowBlue = 0.1f;

// Half-transparent at the low point; opaque for a moment at the top of each beat.
float pulseAlpha(float seconds, int index)
{
    return std::min(1.0f, 0.75f + 0.35f * std::sin(1.3f * seconds + 2.0f * static_cast<float>(index)));
}

// How far the colours have moved toward the glow: 0 the asteroid's own look, 1 the glow.
float pulseBlend(float seconds, int index)
{
    return 0.5f + 0.5f * std::sin(0.9f * seconds + 1.7f * static_cast<float>(index));
}
}

VisualSandbox::VisualSandbox(const std::vector<ModelObject*>& asteroids) : asteroids(asteroids) {}

void VisualSandbox::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    seconds += clock->renderStepSeconds;
    for (size_t index = 0; index < asteroids.size(); ++index)
    {
        const int i = static_cast<int>(index);
        asteroids[index]->setAlpha(pulseAlpha(seconds, i));
        asteroids[index]->blendColours(pulseBlend(seconds, i), glowRed, glowGreen, glowBlue, nullptr, false, false);
    }
}
