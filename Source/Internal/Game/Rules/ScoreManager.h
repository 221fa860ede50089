#pragma once
// The one entry for scoring, with its hit chain. Start-up shell: scores come with the game rules.

class ScoreManager
{
public:
    ScoreManager() = default;
};
