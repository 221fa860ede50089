#include "Game/States/FrontEnd/SurvivalLoadStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ScreenText.h"

#include <string>
#include <vector>

namespace
{
constexpr int levelSelectionState = 37;
constexpr int rankingState = 22;
}

int SurvivalLoadStateSceneHandler::nextStateOf(int chosen, int homeState)
{
    switch (chosen)
    {
    case 1:
        return levelSelectionState;
    case 2:
        return rankingState;
    default:
        // The exit entry; a choice outside the menu has no screen of its own and goes home too.
        return homeState;
    }
}

SurvivalLoadStateSceneHandler::SurvivalLoadStateSceneHandler()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->updateBestProgress();
    buildBackdrop("SurvivalLoadStateSceneHandler");
    const std::vector<Ogre::UTFString> captions = {ScreenSteps::gameText(341, "Score attack"),
                                                   ScreenSteps::gameText(95, "Rankings"),
                                                   ScreenSteps::gameText(115, "Back")};
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.4f, 0.0f),
                             ScreenSetUp::playerColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(3),
                             {"modescoreattack.mesh", "moderanking.mesh", "modeexit.mesh"},
                             std::vector<bool>(3, false), 0.8f, Ogre::UTFString(), true, false, nullptr,
                             std::string()));
    menu->setLogName("Survival menu");
    // Every tile says where it leads, not only the selected one in the caption above.
    menu->labelEntries();
    menu->open();
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;
    ScreenSetUp::makeMenuColourTextures();
    onSelectionChanged();
    phase = MenuPhase::Entering;
    // Coming back while the music plays on does not restart it.
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        if (sound->isMusicEnabled() && !sound->isPlaying(musicTrack))
            sound->playMusic(musicTrack, true);
}

void SurvivalLoadStateSceneHandler::onSelectionChanged()
{
    const int selected = menu ? menu->getSelectedIndex() : -1;
    choice = selected >= 0 && selected < 3 ? selected + 1 : -1;
}

void SurvivalLoadStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const Game* game = Singleton<Game>::instance;
    const int home = game ? game->homeStateId : GameState::home;
    const int next = nextStateOf(choice, home);
    if (choice == 1)
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->clearCurrentBackup();
    logLine("Survival menu: choice " + std::to_string(choice) + ", state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
    phase = MenuPhase::Constructing;
}
