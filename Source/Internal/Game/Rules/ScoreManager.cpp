#include "Game/Rules/ScoreManager.h"

#include "GameEngine/Managers/LogManager.h"

#include <string>

void ScoreManager::registerHit(int64_t points, bool charge)
{
    ++hitCount;
    lastPoints = points;
    totalPoints += points;
    logLine("Score: hit of " + std::to_string(points) + (charge ? " points, charging" : " points"), 3);
}

void ScoreManager::setMultiplierStage(int32_t stage)
{
    multiplierStage = stage;
    logLine("Score: multiplier stage " + std::to_string(stage), 3);
}
