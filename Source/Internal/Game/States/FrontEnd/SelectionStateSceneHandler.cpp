/*
 * Runs the screen on which a player pages through ships and starts the game with one. The
 * constructor reads the offer and builds two copies of each ship, one turning on show and one
 * flying and firing, and a stock of enemies. From then on phase steers the work: handleInput acts
 * in Running and changes the ship or sets Leaving, while update carries the other phases forward
 * in render steps. fixedUpdate fires the flying copy's weapons and asks for waves. selectedShip
 * indexes the lists of ships, colours and positions alike, so these must keep one length and
 * order.
 */
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/ScreenSingletons.h"
#include "Game/States/FrontEnd/ShowManagers.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <cmath>

const Ogre::Vector3 SelectionStateSceneHandler::flightAnchor(-5.5f, -1.75f, 5.0f);
// A yaw of -20 degrees about Y and a pitch of -6 about X: the nose points along about (-0.34,
// 0.10, 0.93), slightly up and towards the screen's right.
const Ogre::Quaternion SelectionStateSceneHandler::flightOrientation(0.98345811f, -0.05154086f, -0.17341019f,
                                                                    -0.00908804f);

namespace
{
constexpr int attractNextState = 2;
constexpr int prologueState = 25;
constexpr int scoreAttackState = 34;
constexpr int stepBackAction = 4;
constexpr int stepForwardAction = 5;
// The scripted input that keeps the flight ship's engines running.
constexpr int forwardInput = 24;
constexpr int engineHumSound = 69;

using ScreenSingletons::the;

// Where a ship waits while another is chosen: its own slot far behind the pedestal.
Ogre::Vector3 restDisplayPosition(int index)
{
    // Index 0 waits at z = -10 and index 1 at -20, which is already behind the camera that
    // buildScene puts at z = -7 looking along +Z.
    return Ogre::Vector3(0.0f, 0.0f, -10.0f * static_cast<float>(index + 1));
}

// Takes a ship out of view and out of play at once; a ship shown in the menu has not died.
void hideShip(Unit* ship)
{
    if (UnitHuman* human = ship->asUnitHuman())
        human->vanishForRespawn();
    else
        ship->vanish(0.0f);
}

// Ten lower than the display slot of the same index, so the two waiting copies of a ship do not
// share a spot.
Ogre::Vector3 restFlightPosition(int index)
{
    return Ogre::Vector3(0.0f, -10.0f, -10.0f * static_cast<float>(index + 1));
}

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

// The order counts. The mode flags, selectedShip and the idle pulses are read while loadShips
// runs, the ships are built for a player who must exist by then, and warmUpPools hands on the
// flight ship that loadShips made.
SelectionStateSceneHandler::SelectionStateSceneHandler()
{
    const SessionManager* shared = session();
    // The arcade's flag first: an arcade started from the command line keeps the test-mode flag
    // the start-up sets, and its stage select leads here to choose the arcade's next ship.
    arcadeMode = shared && shared->arcadeFlag;
    testMode = !arcadeMode && shared && shared->storyFlag;
    spin = Ogre::Quaternion::IDENTITY;
    buildScene();
    createManagers();
    silenceSounds(true);
    // Ships built for the show report no kills.
    if (UnitManager* units = the<UnitManager>())
        units->killRewards = false;
    selectedShip = 0;
    forward = true;
    leftMarkerPulse = rightMarkerPulse = -1.0f;
    createPlayers();
    loadShips();
    warmUpPools();
    phase = MenuPhase::Constructing;
    lastPulse0Time = lastPulse1Time = lastWaveTime = 0;
    // Taken after loading, so the attract loop's wait and the gears' delays are counted from here.
    selectionTime = gameNow();

    const Ogre::ColourValue colour = shared ? shared->getPlayerColour() : Ogre::ColourValue::White;
    // The menu holds one blank entry and its cursors are hidden; handleInput uses it for confirm,
    // back and its question, and steps through the ships by itself.
    menu = new MenuSelector(0.8f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.8f, 0.0f), colour,
                            Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), {Ogre::UTFString(" ")}, {Ogre::UTFString()},
                            {std::string()}, {false}, 1.6f, Ogre::UTFString(), true, false, nullptr, std::string());
    menu->setOwner(this);
    menu->setCursorsHidden(true);
    for (ModelObject* side : {menu->getLeftCursor(), menu->getRightCursor()})
        if (side)
            side->setAlpha(0.0f);
    menu->open();
    const Game* game = Singleton<Game>::instance;
    if (!game || game->previousStateId != 12)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(-1, false);
    phase = MenuPhase::Entering;
    const size_t built = static_cast<size_t>(std::count_if(flightShips.begin(), flightShips.end(),
                                                            [](const Unit* ship) { return ship != nullptr; }));
    logLine("Selection: " + std::to_string(unitFiles.size()) + " ships offered, " + std::to_string(built) +
                " flight ships built",
            2);
}

// The menu, whose owner is this object, goes first. The sound settings are put back before the
// managers are destroyed, and the display's models and texts go last.
SelectionStateSceneHandler::~SelectionStateSceneHandler()
{
    delete menu;
    silenceSounds(false);
    destroyManagers();
    destroyScene();
}

void SelectionStateSceneHandler::createManagers()
{
    ShowManagers::create();
}

// The players live in the player manager's pool and go with it.
void SelectionStateSceneHandler::destroyManagers()
{
    ShowManagers::destroy();
    selectionPlayer = nullptr;
    aiPlayer = nullptr;
    displayShips.clear();
    flightShips.clear();
}

// Positional sounds stay silent on this screen, and so does the ships' engine hum (sound 69);
// both come back when it goes.
void SelectionStateSceneHandler::silenceSounds(bool silent)
{
    SoundManager* sound = the<SoundManager>();
    if (!sound || !sound->getEngine())
        return;
    sound->trackedUpdates = !silent;
    sound->volumeFactors[engineHumSound] = silent ? 0.0f : 1.0f;
}

// The selection player's white is a start value: buildShips and selectShip give it the colour of
// the ship at hand.
void SelectionStateSceneHandler::createPlayers()
{
    aiPlayer = GameModeRules::addAdversary("AIPlayer", 0, 0, (session() ? session()->getPlayerColour() : Ogre::ColourValue::White));
    selectionPlayer = GameModeRules::addHumanPlayer("SelectionPlayer", 1, 1, 0, Ogre::ColourValue::White);
}

// test is asked first and would win over arcade, but the constructor sets at most one of the two.
const char* SelectionStateSceneHandler::catalogueFile(bool test, bool arcade)
{
    return test ? "..//XML//Levels//LevelsDefault.xml"
                : arcade ? "..//XML//Levels//LevelsArcade.xml" : "..//XML//Levels//LevelsScoreAttack.xml";
}

// Keeps the two lists matched index for index: both are cut to the shorter length and then trimmed
// at the same ends. An arcade catalogue of 8 areas loses 1 in front and 2 at the back, leaving
// areas 1 to 5 counted from 0; one of 3 areas leaves nothing.
void SelectionStateSceneHandler::trimOffer(std::vector<std::string>& units, std::vector<Ogre::ColourValue>& colours,
                                           bool test, bool arcade)
{
    const size_t count = std::min(units.size(), colours.size());
    units.resize(count);
    colours.resize(count);
    // The test and arcade catalogues never offer their first area, the arcade not its last two.
    const size_t dropFront = test || arcade ? 1 : 0;
    const size_t dropBack = arcade ? 2 : 0;
    // Must come before the erasures, which would reach past the ends of a list this short.
    if (count <= dropFront + dropBack)
    {
        units.clear();
        colours.clear();
        return;
    }
    units.erase(units.end() - static_cast<std::ptrdiff_t>(dropBack), units.end());
    colours.erase(colours.end() - static_cast<std::ptrdiff_t>(dropBack), colours.end());
    units.erase(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(dropFront));
    colours.erase(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(dropFront));
}

void SelectionStateSceneHandler::loadShips()
{
    const char* file = catalogueFile(testMode, arcadeMode);
    unitFiles.clear();
    areaColours.clear();
    AreaCatalogue::readAreaUnitsAndColours(file, unitFiles, areaColours);
    trimOffer(unitFiles, areaColours, testMode, arcadeMode);
    if (unitFiles.empty())
        logLine(std::string("Selection: \"") + file + "\" offers no ship; only back leads away", 1);
    buildShips();
    // A half turn about Y: the ship faces the camera.
    spin = Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f);
    // -1 means that there is no previous ship to hide. An empty offer skips the call, since there
    // is no colour or ship to index; step and confirm then return at once.
    if (!unitFiles.empty())
        selectShip(-1);
    stockWaves();
}

// Both copies of every offered ship, hidden until chosen: the display copy at 0.9 of its size
// and the flight copy with its gauges.
void SelectionStateSceneHandler::buildShips()
{
    UnitManager* units = the<UnitManager>();
    const size_t count = unitFiles.size();
    // Filled with nulls first, so a ship that cannot be built leaves a gap and the other indexes
    // stay true; later loops test for null.
    displayShips.assign(count, nullptr);
    flightShips.assign(count, nullptr);
    displayPositions.assign(count, Ogre::Vector3::ZERO);
    flightPositions.assign(count, flightAnchor);
    for (size_t i = 0; i < count; ++i)
    {
        GameModeRules::setPlayerColour(selectionPlayer, areaColours[i]);
        if (static_cast<int>(i) != selectedShip)
        {
            displayPositions[i] = restDisplayPosition(static_cast<int>(i));
            flightPositions[i] = restFlightPosition(static_cast<int>(i));
        }
        if (!units || !selectionPlayer)
            continue;
        Unit* display = units->createPlayerShipForMenu(selectionPlayer, displayPositions[i], Ogre::Quaternion::IDENTITY,
                                                       Ogre::Vector3::ZERO, unitFiles[i]);
        // The flight copy is created at flightAnchor whether chosen or not; placeShips moves it to
        // its entry in flightPositions.
        Unit* flight = units->createPlayerShipForMenu(selectionPlayer, flightAnchor, flightOrientation,
                                                      Ogre::Vector3::ZERO, unitFiles[i]);
        if (!display || !flight)
            logLine("Selection: the ship \"" + unitFiles[i] + "\" could not be built", 1);
        if (display)
        {
            display->setScale(Ogre::Vector3(0.9f));
            display->setInputEnabled(false);
            hideShip(display);
        }
        if (flight)
        {
            flight->setInputEnabled(false);
            if (UnitHuman* human = flight->asUnitHuman())
                human->setGaugesShown(true);
            hideShip(flight);
        }
        displayShips[i] = display;
        flightShips[i] = flight;
    }
}

// The adversary's stock for the waves, built hidden: the waves draw on its free units.
void SelectionStateSceneHandler::stockWaves()
{
    UnitManager* units = the<UnitManager>();
    if (!units || !aiPlayer)
        return;
    // Types 10 and 17 are the ones fixedUpdate asks for. A failed creation ends the loop for its
    // own type; the other type is still tried.
    for (const auto& [type, count] : {std::make_pair(10, waveStockType10), std::make_pair(17, waveStockType17)})
        for (int made = 0; made < count; ++made)
            if (!units->createUnit(type, aiPlayer, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, true))
                break;
}

// Runs after loadShips because it hands on the chosen flight ship; with an empty offer that is
// null.
void SelectionStateSceneHandler::warmUpPools()
{
    const SessionManager* shared = session();
    ShowManagers::warmUpPools(getFlightShip(selectedShip), shared ? shared->firstColour : Ogre::ColourValue::White,
                              {{1, 2}, {6, 2}, {8, 2}, {27, 2}, {10, 2}, {11, 1}, {16, 1}, {13, 2}, {14, 2}, {15, 2}},
                              {{0, 10}, {1, 10}, {2, 10}, {5, 1}, {6, 2}, {12, 2}, {13, 2}, {9, 10}});
}

Unit* SelectionStateSceneHandler::getDisplayShip(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < displayShips.size() ? displayShips[static_cast<size_t>(index)]
                                                                           : nullptr;
}

Unit* SelectionStateSceneHandler::getFlightShip(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < flightShips.size() ? flightShips[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// An empty offer falls back to the player's colour. Otherwise selectedShip is a valid index, as
// trimOffer leaves one colour per ship.
Ogre::ColourValue SelectionStateSceneHandler::shipColour() const
{
    if (areaColours.empty())
    {
        const SessionManager* shared = session();
        return shared ? shared->getPlayerColour() : Ogre::ColourValue::White;
    }
    return areaColours[static_cast<size_t>(selectedShip)];
}

// Shows the ship at selectedShip: lights and player take its colour, the pair at previous is
// hidden, the new pair is brought into play and refreshDisplay restarts the entrance. The old pair
// must go first. With a single ship step passes 0 as previous while selectedShip is 0 too, and the
// other order would hide the ship just shown.
void SelectionStateSceneHandler::selectShip(int previous)
{
    const Ogre::ColourValue c = shipColour();
    ScreenParts::setMainColour(c);
    if (SharedColour* lights = the<SharedColour>())
        lights->applyToLights(ScreenParts::lightsColour(c));
    ShowcaseScene::setBackground(Ogre::ColourValue::Black);
    GameModeRules::setPlayerColour(selectionPlayer, c);
    ControllerList* idle = selectionPlayer ? selectionPlayer->getIdleControllers() : nullptr;
    ControllerList* scripted = selectionPlayer ? selectionPlayer->getScriptedControllers() : nullptr;
    if (previous >= 0 && static_cast<size_t>(previous) < displayShips.size())
    {
        const size_t index = static_cast<size_t>(previous);
        displayPositions[index] = restDisplayPosition(previous);
        flightPositions[index] = restFlightPosition(previous);
        for (Unit* ship : {displayShips[index], flightShips[index]})
            if (ship)
            {
                ship->setController(idle);
                hideShip(ship);
            }
    }
    if (!unitFiles.empty())
    {
        const size_t index = static_cast<size_t>(selectedShip);
        displayPositions[index] = Ogre::Vector3::ZERO;
        flightPositions[index] = flightAnchor;
        ElementPool* pool = nullptr;
        if (UnitManager* units = the<UnitManager>(); units && selectionPlayer)
        {
            const size_t poolIndex = static_cast<size_t>(selectionPlayer->getIndex());
            if (poolIndex < units->getPools().size())
                pool = &units->getPools()[poolIndex];
        }
        const std::pair<Unit*, Ogre::Vector3> ships[] = {{displayShips[index], displayPositions[index]},
                                                         {flightShips[index], flightPositions[index]}};
        for (const auto& [ship, position] : ships)
        {
            if (!ship)
                continue;
            // hideShip took the ship out of play, so the pool makes it active again before reset
            // places it. Without a pool the reset still happens.
            if (pool)
                pool->activate(ship);
            ship->reset(selectionPlayer, &position, &Ogre::Quaternion::IDENTITY);
            // demonstrationFire presses the scripted controller in each fixed step. The flight
            // copy gets that list and the pedestal copy the idle one, so just one of the two flies
            // and fires.
            ship->setController(ship == displayShips[index] ? idle : scripted);
            ship->startInvulnerability(-1.0f);
        }
        // The pedestal copy is not in play: the unit queries and the enemies pass it by.
        if (Unit* display = displayShips[index])
            display->setTargetable(false);
    }
    refreshDisplay();
}

// Wraps at both ends: with 5 ships, back from 0 gives (0 + 5 - 1) % 5 = 4 and forward from 4 gives
// 0. Adding count first keeps the value from going negative, and the early return keeps the modulo
// from dividing by 0.
void SelectionStateSceneHandler::step(int direction)
{
    if (unitFiles.empty())
        return;
    ScreenSteps::playSound(71);
    const int previous = selectedShip;
    const int count = getShipCount();
    if (direction < 0)
    {
        forward = false;
        leftMarkerPulse = 0.0f;
        selectedShip = (selectedShip + count - 1) % count;
    }
    else
    {
        forward = true;
        rightMarkerPulse = 0.0f;
        selectedShip = (selectedShip + 1) % count;
    }
    // Direction, pulse and time are set before selectShip, whose refresh looks for a pulse of 0.
    selectionTime = gameNow();
    selectShip(previous);
    logLine("Selection: ship " + std::to_string(selectedShip) + " (" + unitFiles[static_cast<size_t>(selectedShip)] +
                ") shown",
            2);
}

// Moves on after demoAdvanceSeconds and returns true when the tour is over. Unlike step it does
// not wrap: at the last ship the phase goes to Leaving. An empty offer counts as the last (0 + 1
// >= 0), so it leaves after the same wait.
bool SelectionStateSceneHandler::attractStep(uint32_t nowMs)
{
    if (static_cast<float>(nowMs - selectionTime) / 1000.0f < demoAdvanceSeconds)
        return false;
    forward = true;
    rightMarkerPulse = 0.0f;
    const int previous = selectedShip;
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

// At most one action is taken per pass, in this order: back, confirm, step back, step forward. In
// the attract loop the menu is not asked: a request to return home ends the screen, otherwise time
// moves it on.
void SelectionStateSceneHandler::handleInput()
{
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
    if (inAttractLoop())
        return;
    // While the menu's question is showing, the step actions are ignored and the ship stays.
    const bool idle = !menu || menu->isQuestionHidden();
    if (menu && menu->isBackRequested())
    {
        if (Game* game = Singleton<Game>::instance)
            game->beginBack();
    }
    else if (menu && menu->isConfirmed())
        confirm();
    else if (idle && ScreenSteps::isActionPressed(stepBackAction))
        step(-1);
    else if (idle && ScreenSteps::isActionPressed(stepForwardAction))
        step(1);
}

// Sets the phase and no more; the next render step of update queues the fade and writes the start
// area.
bool SelectionStateSceneHandler::confirm()
{
    // Without a ship there is nothing to start: only back leads away.
    if (unitFiles.empty())
        return false;
    phase = MenuPhase::Leaving;
    return true;
}

void SelectionStateSceneHandler::writeStartArea()
{
    if (SessionManager* shared = session())
    {
        shared->startLevel = 0;
        // selectedShip counts within the trimmed offer. The flag is true for the same two modes in
        // which trimOffer drops the first area.
        shared->startArea = startAreaOf(selectedShip, arcadeMode || testMode);
    }
}

void SelectionStateSceneHandler::confirmSelection()
{
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    writeStartArea();
    phase = MenuPhase::Waiting;
}

int SelectionStateSceneHandler::nextState() const
{
    if (inAttractLoop())
        return attractNextState;
    return testMode || arcadeMode ? prologueState : scoreAttackState;
}

// Called in each render step until frameHandedOver agrees. Constructing then ends the repeats, as
// neither update's switch nor handleInput acts in that phase.
void SelectionStateSceneHandler::requestNext()
{
    if (!frameHandedOver())
        return;
    const int next = nextState();
    logLine("Selection: ship " + std::to_string(selectedShip) + " chosen, state " + std::to_string(next) +
                " follows",
            2);
    ScreenSteps::requestState(next);
    phase = MenuPhase::Constructing;
}

// Returns the weapon input to press, 1 or 0, or -1 for none. A full second gauge has priority, but
// each weapon waits until the other's last shot is more than 0.5 s old. After a tap of the first
// at 1000 ms, a second gauge full at 1200 gives -1 up to 1500 and 1 at 1501. The first weapon is
// held back during that wait too.
int SelectionStateSceneHandler::demonstrationInput(float firstGauge, float secondGauge, uint32_t nowMs,
                                                   uint32_t& lastPulse0, uint32_t& lastPulse1)
{
    if (secondGauge >= 1.0f)
    {
        if (static_cast<float>(nowMs - lastPulse0) / 1000.0f > 0.5f)
        {
            lastPulse1 = nowMs;
            return 1;
        }
    }
    else if (firstGauge >= 1.0f && static_cast<float>(nowMs - lastPulse1) / 1000.0f > 0.5f)
    {
        lastPulse0 = nowMs;
        return 0;
    }
    return -1;
}

void SelectionStateSceneHandler::fixedUpdate()
{
    demonstrationFire();
    ShowManagers::fixedStep();
    const uint32_t now = gameNow();
    if (static_cast<float>(now - lastWaveTime) / 1000.0f <= wavePeriodSeconds)
        return;
    // Noted before the checks below, so a wave that cannot be sent waits a whole period. The
    // constructor sets it to 0, so the first wave comes as soon as the game clock itself is past
    // wavePeriodSeconds.
    lastWaveTime = now;
    PopulationController* population = the<PopulationController>();
    const UnitManager* units = the<UnitManager>();
    if (!population || !units || !aiPlayer)
        return;
    const size_t poolIndex = static_cast<size_t>(aiPlayer->getIndex());
    // Looks in the adversary's own pool for an unused unit of the type, as stocked by stockWaves;
    // with none free that spawn is skipped for this period.
    const auto hasFree = [&](int type) {
        if (poolIndex >= units->getPools().size())
            return false;
        for (const auto& entry : units->getPools()[poolIndex].getFree())
            if (entry.typeId == type)
                return true;
        return false;
    };
    // The unit vector along the flight ship's nose. Type 17 is requested 1000 units ahead, at
    // about (-346, 103, 940); for type 10 the distance depends on the ship.
    const Ogre::Vector3 ahead = flightOrientation * Ogre::Vector3::UNIT_Z;
    if (hasFree(10))
        population->requestSpawn(3, 10, flightAnchor + ahead * waveDistance(selectedShip), nullptr, 200.0f);
    if (hasFree(17))
        population->requestSpawn(3, 17, flightAnchor + ahead * 1000.0f, nullptr, 200.0f);
}

// The flight ship flies forward all the time and fires its second weapon when it is full, else
// taps its first.
void SelectionStateSceneHandler::demonstrationFire()
{
    Controller* scripted = selectionPlayer ? selectionPlayer->getScriptedController() : nullptr;
    if (!scripted)
        return;
    scripted->press(forwardInput, -1.0f, false);
    const UnitHuman* flight = getFlightShip(selectedShip) ? getFlightShip(selectedShip)->asUnitHuman() : nullptr;
    if (!flight)
        return;
    // The two times go in by reference and are updated by the call, so the pause between weapons
    // lasts across fixed steps.
    const int input =
        demonstrationInput(flight->getFirstGauge(), flight->getSecondGauge(), gameNow(), lastPulse0Time, lastPulse1Time);
    if (input == 1)
        scripted->press(1, 1.5f, false);
    else if (input == 0)
        scripted->press(0, 0.05f, false);
}

// Each pass the ships are held in place: the chosen pair slides in with the first gear, every
// other pair waits at its rest positions.
void SelectionStateSceneHandler::placeShips(float p0)
{
    // 10 units at p0 = 0, 10 * 0.0625 = 0.625 at 0.25, and 0 from 0.5 on. Without the min the even
    // power would grow again and push the ship back out to 10 at p0 = 1.
    const float off = 10.0f * std::pow(1.0f - std::min(1.0f, 2.0f * p0), 4.0f);
    for (size_t i = 0; i < displayShips.size(); ++i)
    {
        const bool chosen = static_cast<int>(i) == selectedShip;
        const Ogre::Vector3 shift = chosen ? off * Ogre::Vector3::UNIT_Z : Ogre::Vector3::ZERO;
        if (Unit* display = displayShips[i])
        {
            // The forward input stays pressed, so the velocity is cleared and the position written
            // again to keep the ship on its spot.
            display->setLinearVelocity(Ogre::Vector3::ZERO);
            display->setPosition(displayPositions[i] + shift);
            display->setOrientation(chosen ? spin : flightOrientation);
        }
        if (Unit* flight = flightShips[i])
        {
            flight->setLinearVelocity(Ogre::Vector3::ZERO);
            flight->setPosition(flightPositions[i] + shift);
            flight->setOrientation(flightOrientation);
            if (UnitHuman* human = flight->asUnitHuman())
                human->resetReferenceDirection();
        }
    }
}

void SelectionStateSceneHandler::update()
{
    ShowManagers::frameStep();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Outside render steps just the managers get their frame; menu, animation and phase wait.
    if (clock && !clock->renderStep)
        return;
    if (menu)
        menu->update();
    animateDisplay();
    switch (phase)
    {
    case MenuPhase::Entering:
        // The fade in waits until earlier effects, such as the flash from refreshDisplay, have run
        // out. Running begins when the fade is queued, not when it ends, so from then on the phase
        // no longer holds input back.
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
    default:
        break;
    }
}
