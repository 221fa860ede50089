/*
 * Lets the player step through the ships of a level catalogue and hands the chosen one on as the
 * session's start area. The constructor picks the mode from the session's flags, loads the ships
 * and opens a menu with one blank entry that serves to report back and confirm. The phase then
 * steers everything: Entering fades in, Running takes input, Leaving stores the start area and
 * queues the fade to black, and Requesting asks for the next state. In the attract loop the ships
 * advance by themselves and the screen leaves after the last.
 */
#include "Game/States/SelectionStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/ScreenParts.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>

const Ogre::Vector3 SelectionStateSceneHandler::flightAnchor(-5.5f, -1.75f, 5.0f);
const Ogre::Quaternion SelectionStateSceneHandler::flightOrientation(0.98345811f, -0.05154086f, -0.17341019f,
                                                                    -0.00908804f);

namespace
{
// State ids that nextState chooses between.
constexpr int attractNextState = 2;
constexpr int prologueState = 25;
constexpr int scoreAttackState = 34;
constexpr int stepBackAction = 4;
constexpr int stepForwardAction = 5;

SessionManager* session()
{
    return Singleton<SessionManager>::instance;
}

uint32_t gameNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

bool inAttractLoop()
{
    const SessionManager* shared = session();
    return shared && shared->attractLoop;
}
}

SelectionStateSceneHandler::SelectionStateSceneHandler()
{
    const SessionManager* shared = session();
    // The story flag wins over the arcade flag. With neither set, or without a session, both modes
    // are off and the score attack catalogue is read.
    testMode = shared && shared->storyFlag;
    arcadeMode = !testMode && shared && shared->arcadeFlag;
    spin = Ogre::Quaternion::IDENTITY;
    buildScene();
    // Has to exist before loadShips, which tints the lights through it when it selects the first
    // ship. The flag makes the destructor remove only an instance made here.
    if (!Singleton<SharedColour>::instance)
    {
        Singleton<SharedColour>::create();
        createdSharedColour = true;
    }
    if (!Singleton<AreaCatalogue>::instance)
    {
        Singleton<AreaCatalogue>::create();
        createdCatalogue = true;
    }
    selectedShip = 0;
    forward = true;
    leftMarkerPulse = rightMarkerPulse = -1.0f;
    loadShips();
    phase = MenuPhase::Constructing;
    // Starts the attract timer, so the first ship gets its full time on show.
    selectionTime = gameNow();

    const Ogre::ColourValue colour = shared ? shared->getPlayerColour() : Ogre::ColourValue::White;
    menu = new MenuSelector(0.8f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.8f, 0.0f), colour,
                            Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), {Ogre::UTFString(" ")}, {Ogre::UTFString()},
                            {std::string()}, {false}, 1.6f, Ogre::UTFString(), true, false, nullptr, std::string());
    menu->setOwner(this);
    menu->setCursorsHidden(true);
    for (ModelObject* side : {menu->getLeftCursor(), menu->getRightCursor()})
        if (side)
            side->setAlpha(0.0f);
    menu->open();
    // Coming from state 12 leaves the music untouched; from any other state, or without a game
    // object, playMusic is called.
    const Game* game = Singleton<Game>::instance;
    if (!game || game->previousStateId != 12)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(-1, false);
    phase = MenuPhase::Entering;
    logLine("Selection: " + std::to_string(unitFiles.size()) + " ships offered", 2);
}

// Takes things down in the reverse of their construction: menu, catalogue, shared colour, scene.
// The singletons are tested again in case they have gone already.
SelectionStateSceneHandler::~SelectionStateSceneHandler()
{
    delete menu;
    if (createdCatalogue && Singleton<AreaCatalogue>::instance)
        Singleton<AreaCatalogue>::destroy();
    if (createdSharedColour && Singleton<SharedColour>::instance)
        Singleton<SharedColour>::destroy();
    destroyScene();
}

void SelectionStateSceneHandler::loadShips()
{
    const char* file = testMode     ? "..//XML//Levels//LevelsDefault.xml"
                       : arcadeMode ? "..//XML//Levels//LevelsArcade.xml"
                                    : "..//XML//Levels//LevelsScoreAttack.xml";
    unitFiles.clear();
    areaColours.clear();
    AreaCatalogue::readAreaUnitsAndColours(file, unitFiles, areaColours);
    // Both lists are indexed by the same ship number, so they are cut to the shorter one's length.
    const size_t count = std::min(unitFiles.size(), areaColours.size());
    unitFiles.resize(count);
    areaColours.resize(count);
    // The test and arcade catalogues never offer their first area, the arcade not its last two.
    const size_t dropFront = testMode || arcadeMode ? 1 : 0;
    const size_t dropBack = arcadeMode ? 2 : 0;
    // Ten arcade areas lose the first and the last two, which leaves indices 1 to 7 as seven
    // ships. Three or fewer leave none, and the test also keeps the erase ranges below within the
    // lists.
    if (count <= dropFront + dropBack)
    {
        unitFiles.clear();
        areaColours.clear();
    }
    else
    {
        unitFiles.erase(unitFiles.end() - static_cast<std::ptrdiff_t>(dropBack), unitFiles.end());
        areaColours.erase(areaColours.end() - static_cast<std::ptrdiff_t>(dropBack), areaColours.end());
        unitFiles.erase(unitFiles.begin(), unitFiles.begin() + static_cast<std::ptrdiff_t>(dropFront));
        areaColours.erase(areaColours.begin(), areaColours.begin() + static_cast<std::ptrdiff_t>(dropFront));
    }
    // A half turn about Y: the ship faces the camera.
    spin = Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f);
    if (!unitFiles.empty())
        selectShip(-1);
}

// With no ships offered, the player's colour or white is used. Otherwise selectedShip must be a
// valid index.
Ogre::ColourValue SelectionStateSceneHandler::shipColour() const
{
    if (areaColours.empty())
    {
        const SessionManager* shared = session();
        return shared ? shared->getPlayerColour() : Ogre::ColourValue::White;
    }
    return areaColours[static_cast<size_t>(selectedShip)];
}

// Reads the colour through selectedShip, so callers must set the new ship first. The argument is
// unused.
void SelectionStateSceneHandler::selectShip(int /*previous*/)
{
    const Ogre::ColourValue c = shipColour();
    ScreenParts::setMainColour(c);
    if (SharedColour* lights = Singleton<SharedColour>::instance)
        lights->applyToLights(ScreenParts::lightsColour(c));
    refreshDisplay();
}

void SelectionStateSceneHandler::step(int direction)
{
    // Also keeps the remainders below from dividing by zero.
    if (unitFiles.empty())
        return;
    ScreenSteps::playSound(71);
    const int previous = selectedShip;
    const int count = getShipCount();
    if (direction < 0)
    {
        forward = false;
        leftMarkerPulse = 0.0f;
        // Adding the count first keeps the remainder from going negative: with five ships, a step
        // back from 0 gives (0 + 5 - 1) % 5 = 4.
        selectedShip = (selectedShip + count - 1) % count;
    }
    else
    {
        forward = true;
        rightMarkerPulse = 0.0f;
        selectedShip = (selectedShip + 1) % count;
    }
    selectionTime = gameNow();
    selectShip(previous);
    logLine("Selection: ship " + std::to_string(selectedShip) + " (" + unitFiles[static_cast<size_t>(selectedShip)] +
                ") shown",
            2);
}

// Answers true only when the last ship's time is up, and has then set the phase to Leaving. Unlike
// step, it does not wrap round to the first ship.
bool SelectionStateSceneHandler::attractStep(uint32_t nowMs)
{
    if (static_cast<float>(nowMs - selectionTime) / 1000.0f < demoAdvanceSeconds)
        return false;
    forward = true;
    rightMarkerPulse = 0.0f;
    const int previous = selectedShip;
    // With three ships, index 1 gives 2 >= 3, so ship 2 follows; index 2 gives 3 >= 3 and the show
    // ends. An empty list counts as being at its last ship, so the loop still moves on after one
    // wait.
    const bool last = selectedShip + 1 >= getShipCount();
    if (!last)
        ++selectedShip;
    selectionTime = nowMs;
    if (last)
    {
        phase = MenuPhase::Leaving;
        return true;
    }
    selectShip(previous);
    return false;
}

void SelectionStateSceneHandler::handleInput()
{
    // Once the phase is Leaving, presses are ignored here, so they cannot change the ship before
    // writeStartArea reads it.
    if (isInputLocked() || phase != MenuPhase::Running)
        return;
    if (inAttractLoop())
    {
        const Game* game = Singleton<Game>::instance;
        if (game && game->returnHomeRequested)
            phase = MenuPhase::Leaving;
        else
            attractStep(gameNow());
        return;
    }
    if (menu)
        menu->handleInput();
    // Asked a second time in case the menu's input handling has changed the flag, and the menu's
    // answers are then not acted on.
    if (inAttractLoop())
        return;
    // While the menu shows a question the step actions are ignored, so the ship behind it stays
    // put.
    const bool idle = !menu || menu->isQuestionHidden();
    // One answer is taken per call: back goes before confirm, and confirm before stepping.
    if (menu && menu->isBackRequested())
    {
        if (Game* game = Singleton<Game>::instance)
            game->beginBack();
    }
    else if (menu && menu->isConfirmed())
    {
        // Without a ship there is nothing to start: only back leads away.
        if (!unitFiles.empty())
            phase = MenuPhase::Leaving;
    }
    else if (idle && ScreenSteps::isActionPressed(stepBackAction))
        step(-1);
    else if (idle && ScreenSteps::isActionPressed(stepForwardAction))
        step(1);
}

void SelectionStateSceneHandler::writeStartArea()
{
    if (SessionManager* shared = session())
    {
        shared->startLevel = 0;
        // The flag is the same condition under which loadShips drops the first area, where ship 0
        // is not the catalogue's area 0.
        shared->startArea = startAreaOf(selectedShip, arcadeMode || testMode);
    }
}

void SelectionStateSceneHandler::confirmSelection()
{
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    writeStartArea();
    // Leaves the Leaving phase at once; otherwise each further render step would queue another
    // fade.
    phase = MenuPhase::Waiting;
}

// The attract loop decides first, whatever the mode.
int SelectionStateSceneHandler::nextState() const
{
    if (inAttractLoop())
        return attractNextState;
    return testMode || arcadeMode ? prologueState : scoreAttackState;
}

void SelectionStateSceneHandler::requestNext()
{
    // Returning here keeps the phase at Requesting, so the next render step tries again.
    if (!frameHandedOver())
        return;
    const int next = nextState();
    logLine("Selection: ship " + std::to_string(selectedShip) + " chosen, state " + std::to_string(next) +
                " follows",
            2);
    ScreenSteps::requestState(next);
    // Neither update's switch nor handleInput acts in this phase, so the state is requested just
    // once.
    phase = MenuPhase::Constructing;
}

void SelectionStateSceneHandler::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // A missing clock counts as a render step.
    if (clock && !clock->renderStep)
        return;
    if (menu)
        menu->update();
    animateDisplay();
    switch (phase)
    {
    case MenuPhase::Entering:
        // While effects are still running the phase stays Entering and this is tried again. Input
        // stays refused until the fade-in is queued.
        if (ScreenSteps::effectsIdle())
        {
            ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
            phase = MenuPhase::Running;
        }
        break;
    case MenuPhase::Leaving:
        confirmSelection();
        break;
    case MenuPhase::Waiting:
        waitForEffects();
        break;
    case MenuPhase::Requesting:
        requestNext();
        break;
    // Running needs nothing here, as handleInput moves it on, and Constructing is left idle.
    default:
        break;
    }
}
