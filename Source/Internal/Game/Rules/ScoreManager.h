#pragma once
// The one entry for scoring, with its hit chain. Shell until the game rules: a hit is logged.

#include <cstdint>

class ScoreManager
{
public:
    ScoreManager() = default;

    // A scoring hit of the given points; the charge flag adds to the score charge.
    void registerHit(int64_t points, bool charge);

    // Hits registered so far (the shell's only record of them).
    int hitCount = 0;
};
