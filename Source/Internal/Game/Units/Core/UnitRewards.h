#pragma once
// The sums of an AI unit's kill rewards, apart from the managers they go to.

#include <cstdint>

namespace UnitRewards
{
// Points for destroying a unit of the value: the value (fraction dropped), or the main hull's
// maximum life when the value is negative; never fewer than 10, so no kill costs points.
int64_t killPoints(float unitValue, float mainHullMaximumLife);
// Points for a weak-point hit: the hull's maximum life, else the main hull's, else 100.
int64_t weakPointPoints(float hullMaximumLife, float mainHullMaximumLife);
// Souls spawned by a kill: 1 + 11 x size / 50 with the size held to [0, 50] (1 to 12).
int soulCount(float averageSize);
// The flash's scale at squared distance d2 from the viewer: 2.5 close by down to 1.0.
float flashScale(float squaredDistance);
// Simple bonuses of the shower: maximum life / 20 above 50 (at most 250), else none.
int showerCount(float mainHullMaximumLife);
}
