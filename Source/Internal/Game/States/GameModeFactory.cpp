#include "Game/States/GameModeFactory.h"

#include "Game/States/ArcadeGameMode.h"
#include "Game/States/BossTrialGameMode.h"
#include "Game/States/DreamLevelsGameMode.h"
#include "Game/States/ScoreAttackGameMode.h"
#include "Game/States/StoryGameMode.h"
#include "Game/States/TestLevelsGameMode.h"
#include "Game/States/VersusGameMode.h"

StateSceneHandler* createGameMode(int stateId)
{
    switch (stateId)
    {
    case 29: return new StoryGameMode();
    case 30: return new BossTrialGameMode();
    case 31: return new VersusGameMode();
    case 32: return new DreamLevelsGameMode();
    case 33: return new TestLevelsGameMode();
    case 34: return new ScoreAttackGameMode();
    case 35: return new ArcadeGameMode();
    default: return nullptr;
    }
}
