#include "Game/Units/Core/UnitRewards.h"

#include <algorithm>
#include <cmath>

namespace
{
// Points held to a range a 64-bit integer takes whole (a huge or broken life is no score).
int64_t wholePoints(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -1.0e15f, 1.0e15f));
}
}

namespace UnitRewards
{
int64_t killPoints(float unitValue, float mainHullMaximumLife)
{
    const int64_t points = wholePoints(unitValue < 0.0f ? mainHullMaximumLife : unitValue);
    return std::max<int64_t>(points, 10);
}

int64_t weakPointPoints(float hullMaximumLife, float mainHullMaximumLife)
{
    float points = hullMaximumLife;
    if (points < 0.0f)
        points = mainHullMaximumLife;
    if (points < 0.0f)
        points = 100.0f;
    return wholePoints(points);
}

int soulCount(float averageSize)
{
    const float size = std::isfinite(averageSize) ? std::clamp(averageSize, 0.0f, 50.0f) : 0.0f;
    return static_cast<int>(1.0f + 11.0f * size / 50.0f);
}

float flashScale(float squaredDistance)
{
    const float c = std::isfinite(squaredDistance) ? std::clamp(squaredDistance, 1.0f, 500.0f) : 500.0f;
    return 2.5f - (c - 1.0f) / 499.0f * 1.5f;
}

int showerCount(float mainHullMaximumLife)
{
    if (!(mainHullMaximumLife > 50.0f))
        return 0;
    // A huge life in a unit file would build items until memory runs out: at most 250 a kill.
    return std::min(static_cast<int>(std::min(mainHullMaximumLife, 1.0e6f) / 20.0f), 250);
}
}
