/*
 * Builds a four-entry menu whose index serves as the difficulty itself, from the mesh and name
 * tables to the value written to the score manager. The constructor prepares the backdrop, the
 * menu and two scene colours before it moves the phase to Entering. Selection changes refresh the
 * stored choice, and once the frame is handed over that choice is stored and the next state
 * requested. Going back requests the story load without touching the difficulty.
 */
#include "Game/States/FrontEnd/DifficultyStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

namespace
{
constexpr int storyLoadState = 15;
const char* const meshes[DifficultyStateSceneHandler::entryCount] = {"modeeasy.mesh", "modemedium.mesh",
                                                                     "modehard.mesh", "modeultimate.mesh"};
// The order here, in the meshes and in text ids 337 to 340 must agree, since the same index ends
// up as score->difficulty: index 2 pairs "Hard" with modehard.mesh and text 339.
const char* const levelNames[DifficultyStateSceneHandler::entryCount] = {"Easy", "Medium", "Hard", "Ultimate"};
}

DifficultyStateSceneHandler::DifficultyStateSceneHandler()
{
    buildBackdrop("DifficultyStateSceneHandler");
    // Each caption is the heading, a colon and a line break, then the level's name, so entry 1
    // reads "Difficulty:" above "Medium" in English.
    std::vector<Ogre::UTFString> captions;
    for (int entry = 0; entry < entryCount; ++entry)
        captions.push_back(concatenateText(concatenateText(ScreenSteps::gameText(336, "Difficulty"),
                                                           Ogre::UTFString(":\n")),
                                           ScreenSteps::gameText(337 + entry, levelNames[entry])));
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue colour = session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.4f, 0.0f), colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(entryCount),
                             std::vector<std::string>(meshes, meshes + entryCount), std::vector<bool>(entryCount, true),
                             0.8f, ScreenSteps::gameText(407, "Choose a difficulty"), true, false, nullptr,
                             std::string()));
    menu->setKeepTitle(true);
    menu->setLogName("Difficulty menu");
    // Each tile names its difficulty (the caption above adds the heading for the selected one);
    // the hint under the tiles is an instruction, not small print: at the size of the menu's
    // other texts.
    std::vector<Ogre::UTFString> names;
    for (int entry = 0; entry < entryCount; ++entry)
        names.push_back(ScreenSteps::gameText(337 + entry, levelNames[entry]));
    menu->labelEntries(names);
    menu->setTitleScale(0.7f);
    menu->open();
    menu->setDefaultAnswerFirst();
    menu->setSelectedIndex(1);

    // Index 1 needs at least two colours in the list; with no session or a shorter list the
    // member's default, white, stays.
    if (session && session->coolColours.size() > 1)
        colourA = session->coolColours[1];
    if (session && session->warmColours.size() > 1)
        colourB = session->warmColours[1];
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;
    nextState = 37;

    ScreenSteps::prepareMenuScene(&colourA, &colourB);
    // Replaces the -1 set above with the entry the menu stands on. The easy sound is played by the
    // selection handler, so a start on entry 0 has to call it directly.
    choice = menu->getSelectedIndex();
    if (choice == 0)
        onSelectionChanged();
    phase = MenuPhase::Entering;
}

void DifficultyStateSceneHandler::onSelectionChanged()
{
    choice = menu->getSelectedIndex();
    if (choice == 0)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(easySound, Ogre::Vector3::ZERO, 2.0f, 0.07f);
}

bool DifficultyStateSceneHandler::acceptsBackNow() const
{
    return menu && menu->isQuestionHidden();
}

void DifficultyStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    // The range test keeps a choice of -1 from reaching the score manager, whose difficulty then
    // stays as it was; the next state is requested all the same.
    if (choice >= 0 && choice < entryCount)
        if (ScoreManager* score = Singleton<ScoreManager>::instance)
            score->difficulty = choice;
    logLine("Difficulty screen: difficulty " + std::to_string(choice) + " chosen, state " +
                std::to_string(nextState) + " follows",
            2);
    ScreenSteps::requestState(nextState);
}

void DifficultyStateSceneHandler::onBack()
{
    ScreenSteps::requestState(storyLoadState);
}
