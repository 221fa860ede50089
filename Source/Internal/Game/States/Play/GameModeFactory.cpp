#include "Game/States/Play/GameModeFactory.h"

#include "Game/States/Play/Modes/ArcadeGameMode.h"
#include "Game/States/Play/Modes/BossTrialGameMode.h"
#include "Game/States/Play/Modes/DreamLevelsGameMode.h"
#include "Game/States/Play/Modes/ScoreAttackGameMode.h"
#include "Game/States/Play/Modes/StoryGameMode.h"
#include "Game/States/Play/Modes/TestLevelsGameMode.h"
#include "Game/States/Play/Modes/VersusGameMode.h"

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
