#include "Game/Rules/ScoreManager.h"

#include "GameEngine/Managers/LogManager.h"

#include <string>

void ScoreManager::registerHit(int64_t points, bool charge)
{
    ++hitCount;
    logLine("Score: hit of " + std::to_string(points) + (charge ? " points, charging" : " points"), 3);
}
