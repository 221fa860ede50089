/*
 * Describes debris families in a table, turns mask bits into requests for them, and gives the
 * curves for their travel, scale and alpha. The functions keep no state: the curves depend only on
 * their arguments, with t running from 0 to 1 over the effect.
 */
#include "Game/World/Fields/DebrisFamilies.h"

#include <algorithm>

namespace
{
// The row number is the family number that find takes and maskRequests writes, so rows must keep
// their order.
const DebrisFamilyInfo familyTable[DebrisFamilies::count] = {
    {{"asteroid0.mesh", "asteroid1.mesh", "asteroid2.mesh"}, 20, DebrisClass::Scatter, 3},
    {{"cloud0.mesh", "cloud1.mesh", "cloud2.mesh"}, 10, DebrisClass::Puff, 4},
    {{"debris4.mesh"}, 3, DebrisClass::Shell, 6},
    {{"debris0.mesh"}, 30, DebrisClass::Scatter, 1},
    {{"debris0.mesh", "debris1.mesh", "debris2.mesh"}, 120, DebrisClass::Scatter, 1},
    {{"itemring.mesh"}, 1, DebrisClass::Flash, 6},
    {{"weakpointhit.mesh"}, 1, DebrisClass::Flash, 4},
    {{"debris3.mesh"}, 6, DebrisClass::Puff, 9},
};

// Rises linearly to 1 at peak, then falls linearly to 0 at 1.
float peakCurve(float t, float peak)
{
    // peak must lie strictly between 0 and 1, or a division by zero follows. With peak 0.55, t =
    // 0.275 and t = 0.775 both give 0.5.
    if (t <= peak)
        return t / peak;
    return 1.0f - (t - peak) / (1.0f - peak);
}
}

namespace DebrisFamilies
{
const DebrisFamilyInfo* find(int32_t family)
{
    return family >= 0 && family < count ? &familyTable[family] : nullptr;
}

std::vector<DebrisMaskRequest> maskRequests(uint32_t mask, float multiplier, float size)
{
    const float mz = multiplier * size;
    std::vector<DebrisMaskRequest> requests;
    // Bits are tested independently, so one mask can yield several requests. Mask 0x300000 with
    // multiplier 2 and size 0.5 gives families 0 and 1, with third values 180 and 2.
    if (mask & 0x100000u)
        requests.push_back({0, 2.0f, 180.0f * mz, 0.5f * size, true});
    if (mask & 0x200000u)
        requests.push_back({1, 1.1f, 2.0f * mz, 1.5f * size, true});
    if (mask & 0x400000u)
        requests.push_back({2, 1.0f, 4.0f * mz, 0.02f, false});
    if (mask & 0x800000u)
        requests.push_back({4, 1.5f, 10.0f * mz, 0.3f * size, true});
    if (mask & 0x1000000u)
        requests.push_back({7, 0.4f, mz, 2.0f * size, false});
    return requests;
}

float travel(float spread, float t, float timeScale)
{
    return spread * t * t * timeScale;
}

float scatterAlpha(float t)
{
    return peakCurve(t, 0.55f);
}

float shellWeight(int index)
{
    return std::max(1.0f - 0.2f * static_cast<float>(index), 0.0f);
}

float shellScale(float scale, float spread, float t, int index)
{
    // Growth is fast at first: at t = 0.5 eased is 0.75, so scale 1, spread 4 and index 1 give
    // 3.4.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    return scale + spread * eased * shellWeight(index);
}

float shellAlpha(float t, int index)
{
    // Higher indices run faster: index 2 reaches zero at about t = 0.68, and the clamp holds it
    // there.
    const float u = (1.0f + 0.24f * static_cast<float>(index)) * t;
    if (u <= 0.15f)
        return u / 0.15f;
    return 1.0f - (std::min(u, 1.0f) - 0.15f) / 0.85f;
}

float puffScale(float scale, float t)
{
    return (t + 0.1f) * scale;
}

float puffAlpha(float t, int index)
{
    // Starts at 0.5 and falls; index 5 reaches zero at t = 0.4.
    const float a = (1.0f - (1.0f + 0.3f * static_cast<float>(index)) * t) * 0.5f;
    return std::min(std::max(a, 0.0f), 1.0f);
}

float flashScale(float scale, float spread, float t)
{
    // Here spread is the final scale, not an amount added.
    return scale + (spread - scale) * t;
}

float flashAlpha(float t)
{
    return peakCurve(t, 0.15f);
}
}
