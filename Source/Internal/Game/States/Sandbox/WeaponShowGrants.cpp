/*
 * Overrides the score manager's extended weaponry while a grant is held, writes the earlier value
 * back on restore, and lifts the soul count to a floor without lowering it.
 */
#include "Game/States/Sandbox/WeaponShowGrants.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Foundation/Singleton.h"

namespace
{
// The extended weaponry of a scored run.
constexpr int32_t extendedWeaponry = 2;
}

void ExtendedWeaponryGrant::grant()
{
    ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!score)
        return;
    if (!granted)
        kept = score->extendedWeaponry;
    score->extendedWeaponry = extendedWeaponry;
    granted = true;
}

void ExtendedWeaponryGrant::restore()
{
    if (!granted)
        return;
    // Cleared before the lookup, so when no score manager is left the kept value is dropped, not
    // retried later.
    granted = false;
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->extendedWeaponry = kept;
}

void topUpSouls(int32_t count)
{
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && goals->CurrentSoulsCounter < count)
        goals->CurrentSoulsCounter = count;
}
