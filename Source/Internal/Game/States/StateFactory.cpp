/*
 * Maps a state id to a newly allocated handler, which passes to the caller; no pointer to it is
 * kept here. The start options wait in variables of this file until createStateSceneHandler uses
 * them up, so they must be set before the handler they concern is built. That function first
 * writes the waiting problem lines, then refuses ids without a handler, then treats the sandbox
 * and the controls screens, and only then goes through the plain table of screens. What the table
 * does not know is passed on to createGameMode.
 */
#include "Game/States/StateFactory.h"

#include "Game/States/FrontEnd/ClearDataStateSceneHandler.h"
#include "Game/States/FrontEnd/ColourStateSceneHandler.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"
#include "Game/States/FrontEnd/CreditsStateSceneHandler.h"
#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"
#include "Game/States/FrontEnd/DifficultyStateSceneHandler.h"
#include "Game/States/FrontEnd/HelpStateSceneHandler.h"
#include "Game/States/FrontEnd/HomeOptionsStateSceneHandler.h"
#include "Game/States/FrontEnd/HomeStateSceneHandler.h"
#include "Game/States/FrontEnd/InfoTextStateSceneHandler.h"
#include "Game/States/FrontEnd/LevelSelectionStateSceneHandler.h"
#include "Game/States/Play/GameModeFactory.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"
#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"
#include "Game/States/FrontEnd/StoryLoadStateSceneHandler.h"
#include "Game/States/FrontEnd/LanguageStateSceneHandler.h"
#include "Game/States/FrontEnd/LogoSplashStateSceneHandler.h"
#include "Game/States/FrontEnd/OpeningStateSceneHandler.h"
#include "Game/States/FrontEnd/PrologueStateSceneHandler.h"
#include "Game/States/Play/GameModeFactory.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "Game/States/FrontEnd/StaffStateSceneHandler.h"
#include "Game/States/FrontEnd/StoryEndStateSceneHandler.h"
#include "Game/States/FrontEnd/SurvivalLoadStateSceneHandler.h"
#include "Game/States/FrontEnd/TitleStateSceneHandler.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"

namespace
{
// Makes the sandbox request good for one handler. The scene name is read only while this is set,
// since an empty name is a valid request for all scenes.
bool sandboxPending = false;
std::string sandboxScene;
std::vector<std::string> startProblems;
}

void requestSandboxStart(const std::string& sceneName)
{
    sandboxPending = true;
    sandboxScene = sceneName;
}

void setStartProblems(const std::vector<std::string>& lines)
{
    startProblems = lines;
}

StateSceneHandler* createStateSceneHandler(int stateId)
{
    // Written before the id is checked, so the lines reach the log even if this call returns null.
    for (const std::string& line : startProblems)
        logLine(line, 1);
    // Emptied so that later state changes do not log the same lines again.
    startProblems.clear();
    if (stateId < 1 || stateId > GameState::last || stateId == GameState::unused)
        return nullptr;
    // Must come before the switch, which has no case for the test levels and would hand them to
    // createGameMode.
    if (stateId == GameState::testLevels && sandboxPending)
    {
        // Cleared before the handler is built: entering the test levels again later gives the
        // normal play state.
        sandboxPending = false;
        return new SandboxStateSceneHandler(sandboxScene);
    }
    if (stateId == GameState::controls || stateId == GameState::controlsOverlay)
    {
        // The game asks for the handler of 12 for both; while 13 is requested it is pushed over
        // the running states.
        const Game* game = Singleton<Game>::instance;
        // Id 12 alone is not enough to tell the two uses apart. With 12 asked for and 13 requested
        // the screen is pushed over the running states; with 12 asked for and anything else
        // requested, or without a game, it stands on its own.
        const bool pushedOver = stateId == GameState::controlsOverlay ||
                                (game && game->requestedStateId == GameState::controlsOverlay);
        return new ControlsStateSceneHandler(pushedOver);
    }
    // Each case builds a fresh handler, so nothing carries over from an earlier visit through the
    // handler object. The controls ids have no case because they have already returned above.
    switch (stateId)
    {
    case 1:
        return new LanguageStateSceneHandler();
    case 2:
        return new DravikStateSceneHandler();
    case 3:
        return new TechStateSceneHandler();
    case 4:
        return new PartnerStateSceneHandler();
    case 5:
        return new OpeningStateSceneHandler();
    case GameState::home:
        return new HomeStoryStateSceneHandler();
    case 7:
        return new HomeScoreAttackStateSceneHandler();
    case 8:
        return new HomeStateSceneHandler();
    case 9:
        return new SurvivalLoadStateSceneHandler();
    case 10:
        return new ConfigStateSceneHandler();
    case 11:
        return new HomeOptionsStateSceneHandler();
    case 14:
        return new DifficultyStateSceneHandler();
    case 15:
        return new StoryLoadStateSceneHandler();
    case 16:
        return new ClearDataStateSceneHandler();
    case 18:
        return new TitleStateSceneHandler();
    case 19:
        return new HelpStateSceneHandler();
    case 21:
        return new SigningStateSceneHandler();
    case 22:
        return new RankingStateSceneHandler();
    case 36:
        return new StageSelectStateSceneHandler();
    case 38:
        return new SelectionStateSceneHandler();
    case 17:
        return new ColourStateSceneHandler();
    case 26:
        return new InfoTextStateSceneHandler();
    case 23:
        return new CreditsStateSceneHandler();
    case 37:
        return new LevelSelectionStateSceneHandler();
    case 20:
        return new StaffStateSceneHandler();
    case 25:
        return new PrologueStateSceneHandler();
    case 27:
        return new DemoEndStateSceneHandler();
    case 28:
        return new StoryEndStateSceneHandler();
    // The modes 29 to 35 come through here, the test levels among them when no sandbox is pending.
    default:
        break;
    }
    // The play states; the game leaves an id without a handler for the home menu (see below).
    return createGameMode(stateId);
}

int stateInPlaceOfMissingScreen(int stateId)
{
    // Sending a missing home menu to itself would ask for the same handler again and again, so
    // that one case ends the program instead.
    return stateId == GameState::home ? GameState::quit : GameState::home;
}
