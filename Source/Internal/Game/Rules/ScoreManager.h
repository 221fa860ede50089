#pragma once
// The one entry for scoring, with its hit chain. Shell until the game rules: a hit is logged and
// counted, and the multiplier stage that the thisauros collection writes is kept.

#include <cstdint>

class ScoreManager
{
public:
    ScoreManager() = default;

    // A scoring hit of the given points; the charge flag adds to the score charge.
    void registerHit(int64_t points, bool charge);
    // Sets the multiplier stage (logged).
    void setMultiplierStage(int32_t stage);

    // Hits registered so far and the points of the last one (the shell's record of them).
    int hitCount = 0;
    int64_t lastPoints = 0;
    int64_t totalPoints = 0;
    int32_t multiplierStage = 0;
    int32_t playerLevel = 0; // the player's level, 1 to 100; 0 before one is known
};
