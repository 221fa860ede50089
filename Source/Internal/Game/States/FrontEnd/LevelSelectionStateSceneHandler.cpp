/*
 * Runs a how-to-fly screen: a showcase ship acts out timed pages of controls while a sliding panel
 * types each page's title, text and bindings. The constructor builds the scene, managers, players
 * and ship, and the destructor undoes it. On each render step update pins the ship to its rest
 * point, advances rays, tunnel and texts, moves the page slide on and then lets stepPage pose the
 * ship. Two state machines run side by side: phase leads from the fade-in to the request for the
 * next state, while page and pageTransition lead through the slides.
 */
#include "Game/States/FrontEnd/LevelSelectionStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/DescribeInputSource.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/States/FrontEnd/ScreenSingletons.h"
#include "Game/States/FrontEnd/ShowManagers.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/ScreenText.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/Scene/TrailManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Values of phase, taken in this order on a visit that is accepted. Running has no step of its own
// in update: handleInput or the end of an attract run's last page moves it to Leaving. loopPages
// goes back to Entering, and the constructor holds phase at -1 while it is still building.
enum Phase
{
    Entering = 0,
    Running = 1,
    Leaving = 2,
    Waiting = 3,
    Requesting = 4
};

// Seconds each page plays, counted from the end of its text hold. The windows in stepPage are
// mostly fractions of these, so a longer duration slows the page's moves as well: 0.1 to 0.2 of
// page 2 (16 seconds) is a move of 1.6 seconds.
constexpr std::array<float, LevelSelectionStateSceneHandler::pageCount> durations = {19, 6, 16, 8, 7, 4, 7};
// Must stay at 2 or more: presentShowcase divides by the number of rays less one to spread them.
constexpr int rayCount = 10;
constexpr int tileCount = 3;
constexpr int computerShips = 15;
// The whole slide of the page frame, out and back in, so each half takes 0.375 seconds.
constexpr float slideSeconds = 0.75f;
// The wait between the typing of a page's texts and the start of its moves, during which the ship
// rests.
constexpr float textHoldSeconds = 2.0f;
constexpr float twoPi = 6.2831853f;
const Ogre::Vector3 showcasePoint(0.0f, -1.75f, 0.0f);

// A process-wide count of the visits, which picks the area an attract run shows.
unsigned rotationCounter = 0;

using ScreenSingletons::createManager;
using ScreenSingletons::destroyManager;
using ScreenSingletons::the;

// The fallback serves both a missing language manager and an id whose text is empty, so a key name
// is not left blank in either case.
Ogre::UTFString engineText(int id, const char* fallback)
{
    const EngineLanguage* language = the<EngineLanguage>();
    const Ogre::UTFString text = language ? language->getText(id) : Ogre::UTFString();
    return text.empty() ? Ogre::UTFString(fallback) : text;
}

void typeInto(Prompter* prompter, const Ogre::UTFString& text, float secondsPerCharacter, float displayTime)
{
    if (prompter)
        prompter->setText(secondsPerCharacter, displayTime, text, true, 0.5f);
}

// Fast at first, slowing to a stop at 1: u = 0.5 already gives 0.75. Used for the outward half of
// a move and for full turns.
float ease(float u)
{
    return 1.0f - (1.0f - u) * (1.0f - u);
}

// The mirror of ease: it falls from 1 to 0, and u = 0.5 gives 0.25. As ease(1) and back(0) are
// both 1, a return that follows its outward move starts exactly where that one ended, with no
// jump.
float back(float u)
{
    return (1.0f - u) * (1.0f - u);
}

// u of t in the window [a, b], or a value outside 0..1 outside it.
float windowFraction(float t, float a, float b)
{
    return (t - a) / (b - a);
}

// Both ends count, so at the shared edge of two adjacent windows both are inside. Callers that
// must run just one of them settle it themselves, by a break, an else or a second test.
bool inside(float u)
{
    return u >= 0.0f && u <= 1.0f;
}
}

// ---- Pure rules.

std::string LevelSelectionStateSceneHandler::levelsFileFor(bool firstModeFlag, bool secondModeFlag, bool& dropFirst)
{
    // Either flag asks the caller to drop the list's first area; the score attack file is used
    // whole. The first flag wins when both are set.
    dropFirst = firstModeFlag || secondModeFlag;
    if (firstModeFlag)
        return "..//XML//Levels//LevelsDefault.xml";
    if (secondModeFlag)
        return "..//XML//Levels//LevelsArcade.xml";
    return "..//XML//Levels//LevelsScoreAttack.xml";
}

// Both states count on the difficulty path: coming from state 14 without a pending story state
// gives the ordinary play state. Coming from state 9 gives score attack whatever is pending.
int LevelSelectionStateSceneHandler::playStateAfter(int previousState, int pendingPlayState)
{
    constexpr int difficultyState = 14;
    constexpr int survivalMenuState = 9;
    if (previousState == difficultyState && pendingPlayState == storyState)
        return storyState;
    if (previousState == survivalMenuState)
        return scoreAttackState;
    return playState;
}

// Returns the entry to show, or -1 for an empty list. The counter moves on with every non-empty
// call, but only an attract run shows the entry it names; other visits get entry 0. With three
// entries, successive attract runs show 0, 1, 2 and then 0 again.
int LevelSelectionStateSceneHandler::pickShowcaseEntry(int count, unsigned& counter, bool attractRunning)
{
    // A missing or empty levels file has no area to show: no ship, and no division by zero.
    if (count <= 0)
        return -1;
    const unsigned current = counter;
    counter = (current + 1) % static_cast<unsigned>(count);
    // The counter may come from a longer list of an earlier visit, hence the limit. With current
    // at 4 and a count of 3, entry 2 is shown and the counter becomes 5 % 3 = 2, back in range for
    // the next call.
    return attractRunning ? static_cast<int>(std::min(current, static_cast<unsigned>(count - 1))) : 0;
}

// Device -2 stands here for keyboard and mouse together and gives both names, mouse first, joined
// by a slash when both are bound. Device 0 gives the joystick's name. An unbound action, another
// device or a missing input manager gives an empty text.
Ogre::UTFString LevelSelectionStateSceneHandler::describeActionBinding(int device, int action)
{
    Ogre::UTFString text;
    const InputManager* input = the<InputManager>();
    if (!input)
        return text;
    if (device == -2)
    {
        const int index = InputManager::generalActionCount + action;
        const InputSource* mouse = input->findBindingByDevice(index, -1);
        if (mouse)
            text = describeInputSource(mouse);
        if (const InputSource* keyboard = input->findBindingByDevice(index, -2))
        {
            if (mouse)
                text = concatenateText(text, Ogre::UTFString(" / "));
            text = concatenateText(text, describeInputSource(keyboard));
        }
    }
    else if (device == 0)
    {
        // The joystick's actions lie one whole controller block after those of keyboard and mouse,
        // so the same action number needs this extra offset.
        const int index = InputManager::generalActionCount + input->actionsPerController + action;
        if (const InputSource* joystick = input->findBindingByDevice(index, 0))
            text = describeInputSource(joystick);
    }
    return text;
}

// Maps a cue number, as stepPage passes it to cue, to the action whose bindings are shown. The
// order is therefore tied to the numbers in stepPage: cue 4, for instance, is the forward surge of
// page 1 and shows action 24. Moving an entry changes which control a move is labelled with.
const std::array<int, LevelSelectionStateSceneHandler::cueCount>& LevelSelectionStateSceneHandler::cueActions()
{
    static const std::array<int, cueCount> actions = {16, 17, 14, 15, 24, 22, 23, 20, 21, 25, 19, 18, 12, 0, 1};
    return actions;
}

// ---- Construction and destruction.

LevelSelectionStateSceneHandler::LevelSelectionStateSceneHandler()
{
    // Settled once, on entry, from the state the player came from; requestStep only reads the
    // result.
    if (const Game* game = the<Game>())
        playStateChosen = playStateAfter(game->previousStateId, game->pendingPlayStateId);
    cues.fill(true);
    buildScene();
    createManagers();
    // The showcase plays quietly: no positional sounds (the computer ships' fire and engines),
    // no travel or lock sounds. Every way out of the screen passes the destructor, which undoes it.
    if (SoundManager* sound = the<SoundManager>())
        silencedSounds = sound->silenceForShowcase({90, 69});
    if (UnitManager* units = the<UnitManager>())
        units->killRewards = false;
    showcaseIndex = 0;
    // Players come before the ship, since loadShowcase builds it for selectionPlayer, and the
    // pools come last because their warm-up takes the finished ship and its colour.
    setUpPlayers();
    loadShowcase();
    createCockpit();
    warmUpPools();
    phase = -1;
    stamp = ShowcaseScene::realMs();
    pageStartTime = transitionTime = ShowcaseScene::gameMs();
    resetPageFields();
    phase = Entering;
    if (SoundManager* sound = the<SoundManager>())
        sound->crossfadeMusic(0, true, 3.0f);
}

LevelSelectionStateSceneHandler::~LevelSelectionStateSceneHandler()
{
    if (SoundManager* sound = the<SoundManager>())
        sound->restoreAfterShowcase(silencedSounds);
    destroyManagers();
    deleteSceneObjects();
}

// Puts the slides at rest before the first page. With page at -1 the test in update keeps stepPage
// from running, and a transition of exactly 1 keeps updatePageTransition idle until startPage sets
// it to -1. All cues are armed again, so a repeated round shows the bindings anew. The constructor
// and loopPages share it.
void LevelSelectionStateSceneHandler::resetPageFields()
{
    pageTransition = 1.0f;
    pageTitle.clear();
    pageBody.clear();
    keyText.clear();
    pageDurations = durations;
    page = -1;
    cues.fill(true);
    firedCues.clear();
}

void LevelSelectionStateSceneHandler::createManagers()
{
    ShowManagers::create();
    createManager<HudManager>();
}

// Goes in the reverse order of createManagers. The pointers to players and ships are dropped
// straight after, and so are the two that presentShowcase lent to the session, so that nobody
// reaches a ship of this screen through it later.
void LevelSelectionStateSceneHandler::destroyManagers()
{
    destroyManager<HudManager>();
    ShowManagers::destroy();
    selectionPlayer = nullptr;
    computerPlayer = nullptr;
    showcaseShips.clear();
    if (SessionManager* session = the<SessionManager>())
    {
        session->playerUnit = nullptr;
        session->player = nullptr;
    }
}

void LevelSelectionStateSceneHandler::buildScene()
{
    ShowcaseScene::useWhiteFlash();
    ScreenSetUp::addBareRig("SelectionStateSceneHandler", Ogre::Vector3(0.0f, 0.0f, -7.0f));
    ScreenSetUp::tintAltarLight();
    for (int index = 0; index < rayCount; ++index)
    {
        ModelObject* ray = new ModelObject("hudspiralray.mesh", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3::ZERO,
                                           Ogre::Quaternion::IDENTITY);
        ray->setRenderLayer(4, true);
        ray->setAlpha(0.0f);
        rays.push_back(ray);
    }
    // A progress of 1 means a finished ray. The rays thus stay hidden and still until
    // presentShowcase gives them their starting values, and for the whole visit if there is no
    // area to show.
    rayProgress.assign(rayCount, 1.0f);
    rayBasePositions.assign(rayCount, Ogre::Vector3::ZERO);
    rayWidth = 2.0f;
    pageFrame = new ModelObject("pageframe.mesh", Ogre::Vector3(1.5f), nullptr, Ogre::Vector3(2.75f, 1.75f, 0.0f),
                                Ogre::Quaternion::IDENTITY);
    pageFrame->setRenderLayer(4, true);
    pageFrame->setAlpha(0.0f);
    for (int k = 1; k <= pageCount; ++k)
    {
        // The tabs hang on the page frame, so moving the frame in the slide carries them along;
        // only their alpha is set one by one.
        ModelObject* tab = new ModelObject("pagetab" + std::to_string(k) + ".mesh", Ogre::Vector3(1.5f), pageFrame,
                                           Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        tab->setRenderLayer(4, true);
        tab->setAlpha(0.0f);
        pageTabs.push_back(tab);
    }
    // The tunnel stands still until page 1 speeds it up in stepPage.
    tunnelSpeed = 0.0f;
    for (int index = 0; index < tileCount; ++index)
    {
        ModelObject* tile = new ModelObject("tunneltile.mesh", Ogre::Vector3(2.0f, 1.0f, 1.0f), nullptr,
                                            Ogre::Vector3(0.0f, 0.0f, 10.0f * static_cast<float>(index) - 7.0f),
                                            Ogre::Quaternion::IDENTITY);
        tile->setRenderLayer(1, true);
        tile->setAlpha(0.2f);
        tunnelTiles.push_back(tile);
    }
    textAnchor = new ModelObject("dummy0.mesh", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3::ZERO,
                                 Ogre::Quaternion::IDENTITY);
    textAnchor->setAlpha(1.0f);

    const std::string font = ScreenSteps::gameFont();
    // The pages stand on black and every text on them reads at full: the page counter too, whose
    // figures are thin strokes a few pixels high (a step quieter, in the Japanese face and a pure
    // blue, they showed at about 4:1).
    const Ogre::ColourValue bright = readableTextColour(ScreenSetUp::playerColour());
    const Ogre::ColourValue clear(0.0f, 0.0f, 0.0f, 0.0f);
    // The key names and bindings stand over the showcase ship, its hull and its engines' glow:
    // small print as the HUD's texts are, lifted further towards white, on a closed black rim.
    const Ogre::ColourValue small = finePrintColour(ScreenSetUp::playerColour());
    const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
    struct Made
    {
        // The address of the member to fill, so that one loop can create all the prompters from
        // the table.
        Prompter** prompter;
        Ogre::Vector3 offset;
        float height;
        Ogre::ColourValue colour;
        Ogre::ColourValue rim;
        bool single;
        int horizontal;
        int vertical;
    };
    // The camera looks along +Z, so the world's +X (where the page frame stands) is the screen's
    // left, while a text's offset is taken along the view's own right: the texts' x is mirrored
    // to keep them on the frame's side.
    const Made made[] = {
        // One text pair: a mirrored back copy would face this camera and read backwards.
        {&heading, Ogre::Vector3(0.0f, 3.5f, 0.0f), 0.6f, bright, clear, true, -1, -1},
        {&titlePrompter, Ogre::Vector3(-4.2f, 2.6f, 0.05f), 0.4f, bright, clear, true, 0, 2},
        {&bodyPrompter, Ogre::Vector3(-4.0f, 2.2f, 0.05f), 0.2f, bright, clear, true, 0, 0},
        {&counterPrompter, Ogre::Vector3(-4.0f, 1.3f, 0.05f), 0.2f, bright, clear, true, 0, 0},
        {&keyboardBinding, Ogre::Vector3(-0.5f, -3.5f, 0.0f), 0.17f, small, black, true, 1, 0},
        {&joystickBinding, Ogre::Vector3(0.5f, -3.5f, 0.0f), 0.17f, small, black, true, 0, 0},
        {&firstKeyName, Ogre::Vector3(-0.5f, -3.2f, 0.0f), 0.17f, small, black, true, 1, 0},
        {&secondKeyName, Ogre::Vector3(0.5f, -3.2f, 0.0f), 0.17f, small, black, true, 0, 0},
    };
    for (const Made& each : made)
    {
        *each.prompter = new Prompter(font, "Glow", textAnchor, each.offset, each.height, each.colour, each.rim,
                                      each.single, false);
        // A horizontal value of -1, as the heading has, leaves the prompter's own alignment
        // untouched.
        if (each.horizontal >= 0)
            for (TextPair* pair : {(*each.prompter)->getFront(), (*each.prompter)->getBack()})
                if (pair)
                    pair->setTextAlignment(each.horizontal, each.vertical);
    }
    // The key names and bindings stand below the showcase ship, whose engines and gauges draw in
    // later render queues than a text's own: they go to the last layer so the ship never covers them.
    // Their black rims go all round the glyphs: the ship's lit hull stands right behind them.
    for (Prompter* prompter : {keyboardBinding, joystickBinding, firstKeyName, secondKeyName})
    {
        prompter->applyRenderLayer(13, 100);
        HudPrompters::outline(prompter);
    }
    typeInto(heading, ScreenSteps::gameText(209, "How to fly"), 0.04f, -1.0f);
    const SessionManager* session = the<SessionManager>();
    // An attract run types its titles silently, unless it is one that keeps its music.
    titlePrompter->typingSound = !(session && session->attractLoop && !session->attractKeepsMusic);
    secondAnchor = new ModelObject("dummy0.mesh", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3(0.0f, 0.75f, 0.0f),
                                   Ogre::Quaternion::IDENTITY);
    secondAnchor->setAlpha(1.0f);
}

// Children go before what they hang on: the prompters before textAnchor, the tabs before
// pageFrame. The pointer lists are emptied at the end so that they hold no deleted objects.
void LevelSelectionStateSceneHandler::deleteSceneObjects()
{
    delete secondAnchor;
    for (Prompter* prompter : {secondKeyName, firstKeyName, joystickBinding, keyboardBinding, counterPrompter,
                               bodyPrompter, titlePrompter, heading})
        delete prompter;
    delete textAnchor;
    for (ModelObject* tile : tunnelTiles)
        delete tile;
    for (ModelObject* tab : pageTabs)
        delete tab;
    delete pageFrame;
    for (ModelObject* ray : rays)
        delete ray;
    tunnelTiles.clear();
    pageTabs.clear();
    rays.clear();
}

// The white is a placeholder: loadShowcase gives selectionPlayer the shown area's colour once it
// is known.
void LevelSelectionStateSceneHandler::setUpPlayers()
{
    computerPlayer = GameModeRules::addAdversary("AIPlayer", 0, 0, ScreenSetUp::playerColour());
    selectionPlayer = GameModeRules::addHumanPlayer("SelectionPlayer", 1, 1, 0, Ogre::ColourValue::White);
}

// Reads the areas' ships and colours from the levels file of the current mode, picks one entry and
// builds its ship. A list without a usable entry, or a ship that cannot be built, is logged and
// the screen carries on without a ship, which is why the other methods test getShowcaseShip for
// null.
void LevelSelectionStateSceneHandler::loadShowcase()
{
    const SessionManager* session = the<SessionManager>();
    bool dropFirst = false;
    const std::string file =
        levelsFileFor(session && session->getFirstModeFlag(), session && session->getSecondModeFlag(), dropFirst);
    std::vector<std::string> names;
    AreaCatalogue::readAreaUnitsAndColours(file, names, showcaseColours);
    // Names and colours are read as pairs by index, so both lists are cut to the shorter one.
    // Three names with two colours leave two pairs, and one pair if the first is then dropped.
    names.resize(std::min(names.size(), showcaseColours.size()));
    showcaseColours.resize(names.size());
    if (dropFirst && !names.empty())
    {
        names.erase(names.begin());
        showcaseColours.erase(showcaseColours.begin());
    }
    const int shown =
        pickShowcaseEntry(static_cast<int>(names.size()), rotationCounter, session && session->attractLoop);
    if (shown < 0)
    {
        logLine("Level selection: \"" + file + "\" lists no area with a ship; no showcase ship is shown", 1);
        showcaseColours.clear();
    }
    else
    {
        const std::string unitFile = names[static_cast<size_t>(shown)];
        const Ogre::ColourValue colour = showcaseColours[static_cast<size_t>(shown)];
        // From here on the list holds just the shown area's colour, which warmUpPools takes from
        // its front.
        showcaseColours.assign(1, colour);
        showcasePositions.assign(1, showcasePoint);
        GameModeRules::setPlayerColour(selectionPlayer, colour);
        UnitManager* units = the<UnitManager>();
        Unit* ship = units && selectionPlayer
                         ? units->createPlayerShipForMenu(selectionPlayer, showcasePoint, Ogre::Quaternion::IDENTITY,
                                                          Ogre::Vector3::ZERO, unitFile)
                         : nullptr;
        if (ship)
        {
            if (UnitHuman* human = ship->asUnitHuman())
            {
                human->setGaugesShown(false);
                human->setCompassActive(true);
            }
            ship->setInputEnabled(false);
            showcaseShips.push_back(ship);
            logLine("Level selection: showing \"" + unitFile + "\" (area entry " + std::to_string(shown) + ")", 2);
        }
        else
            logLine("Level selection: the ship \"" + unitFile + "\" of \"" + file + "\" could not be built", 1);
        presentShowcase(colour);
    }
    UnitManager* units = the<UnitManager>();
    // The first failure ends the loop, so the later ships are not tried and the screen runs with
    // those made so far.
    if (units && computerPlayer)
        for (int index = 0; index < computerShips; ++index)
            if (!units->createUnit(10, computerPlayer, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, false))
                break;
}

// Dresses the screen in the shown area's colour, sets up the ship and gives the rays their start.
// It also runs when the ship could not be built; only the ship's own part is then left out.
void LevelSelectionStateSceneHandler::presentShowcase(const Ogre::ColourValue& colour)
{
    GameModeRules::applyOverlayTextColour(colour);
    // Lifts each channel towards white so that a dark area colour still lights the scene: 0
    // becomes 0.2, 0.5 becomes 0.6 and 1 stays 1.
    if (SharedColour* shared = the<SharedColour>())
        shared->applyToLights(Ogre::ColourValue(0.8f * colour.r + 0.2f, 0.8f * colour.g + 0.2f, 0.8f * colour.b + 0.2f,
                                                1.0f));
    ShowcaseScene::setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    GameModeRules::setPlayerColour(selectionPlayer, colour);
    Unit* ship = getShowcaseShip();
    SessionManager* session = the<SessionManager>();
    if (ship)
    {
        ship->reset(selectionPlayer, &showcasePoint, &Ogre::Quaternion::IDENTITY);
        if (selectionPlayer)
            ship->setController(selectionPlayer->getIdleControllers());
        // Comes after reset and hands the session the ship and player together; destroyManagers
        // takes both back.
        ship->startInvulnerability(-1.0f);
        if (session)
        {
            session->playerUnit = ship;
            session->player = selectionPlayer;
        }
    }
    // The rays climb 8 units, from y = -4 to y = 4, which makes reach 10 in the sums below.
    rayStart = Ogre::Vector3(0.0f, -4.0f, 0.0f);
    rayEnd = Ogre::Vector3(0.0f, 4.0f, 0.0f);
    rayWidth = 2.0f;
    const float length = (rayEnd - rayStart).length();
    const Ogre::Vector3 direction = (rayEnd - rayStart) / length;
    const float reach = length + 2.0f;
    for (size_t index = 0; index < rays.size(); ++index)
    {
        ModelObject* ray = rays[index];
        const float share = static_cast<float>(index) / static_cast<float>(rays.size() - 1);
        ray->setColours(colour, colour, nullptr, false);
        ray->setNodePosition(Ogre::Vector3::ZERO);
        ray->setScale(Ogre::Vector3(0.5f * rayWidth, 0.5f * rayWidth, 4.0f * rayWidth), false);
        ray->setAlpha(0.0f);
        // A quarter turn about X, which lays the mesh's Z axis, the one scaled longest, along the
        // vertical path. The roll that follows spreads the rays around that axis.
        ray->setNodeOrientation(Ogre::Quaternion(0.70710677f, 0.70710677f, 0.0f, 0.0f));
        ray->roll(share * 5.969026f);
        // Staggers the rays behind the start point: the first begins at y = -10, the last at y =
        // -4.
        rayBasePositions[index] = rayStart + direction * (0.6f * reach * share - 0.6f * reach);
        const float distance = std::clamp(rayBasePositions[index].distance(rayEnd), reach, 1.6f * reach);
        // A negative progress is a delay in seconds. The first ray is 14 from the end, so it gets
        // -(14 - 10) / 6 * 0.6 = -0.4 and appears 0.4 seconds late. The last is 8 away, is held at
        // 10 by the clamp and starts at once. The first ray must keep the longest delay, because
        // updateRays looks only at that one to see whether all are done.
        rayProgress[index] = -(distance - reach) / (0.6f * reach) * 0.6f;
    }
    if (pageFrame)
    {
        pageFrame->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        pageFrame->setAlpha(0.0f);
    }
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::queueEffect(ScreenEffects::WhiteFlash, 0.3f);
}

// Does nothing when there is no HUD or it already has a cockpit. The layout grows linearly with
// the window's width from a base of 640 pixels.
void LevelSelectionStateSceneHandler::createCockpit()
{
    HudManager* hud = the<HudManager>();
    if (!hud || hud->getCockpit())
        return;
    const float width = static_cast<float>(ShowcaseScene::windowWidth());
    // At 640 pixels x0 is -2, s1 is 1 and size is 0.05; at 1920 they are -3, 1.33 and 0.075. A
    // wider window thus pushes the parts further out and makes them larger.
    const float x0 = -2.0f - (width - 640.0f) / 1280.0f;
    const float y0 = 2.1f;
    const float s1 = (width - 640.0f) * 0.33f / 1280.0f + 1.0f;
    const float size = (width - 640.0f) * 0.025f / 1280.0f + 0.05f;
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    hud->createCockpit(ScreenSteps::gameFont(), "Glow", 4, 3, Ogre::Vector3(0.68f * x0, 0.6f * y0, 3.0f),
                       Ogre::Vector3(0.485f * x0, 0.0f, 3.0f), Ogre::Vector3(0.0f, 0.95f * y0 - 0.27f * s1, 3.0f),
                       size, catalogue ? catalogue->getLimbusColour() : Ogre::ColourValue::White, false);
}

// Without a shown area the colour list is empty, and the player's colour stands in for it.
void LevelSelectionStateSceneHandler::warmUpPools()
{
    const Ogre::ColourValue colour = showcaseColours.empty() ? ScreenSetUp::playerColour() : showcaseColours.front();
    ShowManagers::warmUpPools(getShowcaseShip(), colour,
                              {{1, 2}, {6, 2}, {8, 2}, {27, 2}, {10, 2}, {11, 1}, {16, 1}, {13, 2}, {14, 2}, {15, 2}},
                              {{0, 10}, {1, 10}, {2, 10}, {5, 1}, {6, 3}, {9, 10}});
}

// ---- Per pass.

void LevelSelectionStateSceneHandler::fixedUpdate()
{
    ShowManagers::fixedStep();
}

void LevelSelectionStateSceneHandler::update()
{
    ShowManagers::frameStep();
    if (HudManager* hud = the<HudManager>())
        hud->update();
    if (!ShowcaseScene::renderStep())
        return;
    const float seconds = ShowcaseScene::scaledRenderSeconds();
    // The ship is put back to rest before stepPage poses it. Each pose is thus absolute, and
    // whenever no window of a page is active the ship simply rests. Pinning it after stepPage
    // would wipe out every move.
    for (Unit* ship : showcaseShips)
    {
        ship->setLinearVelocity(Ogre::Vector3::ZERO);
        ship->setPosition(showcasePoint);
        ship->setOrientation(Ogre::Quaternion::IDENTITY);
    }
    updateRays(seconds);
    updateTunnel(seconds);
    for (Prompter* prompter : {heading, titlePrompter, bodyPrompter, counterPrompter, keyboardBinding, joystickBinding,
                               firstKeyName, secondKeyName})
        prompter->update();
    // Comes after the prompters' update, so the idle tests see their state of this same step.
    updatePageTransition();
    // The exact comparison is sound because 1.0f is assigned, not summed up. It means that a page
    // is playing, or, with page at -1, that nothing has started; a slide that reaches 1 goes on to
    // 2 within the same call.
    if (pageTransition == 1.0f && page >= 0 && page < pageCount)
        stepPage();
    switch (phase)
    {
    case Entering:
        enterStep();
        break;
    case Leaving:
        leaveStep();
        break;
    case Waiting:
        waitStep();
        break;
    case Requesting:
        requestStep();
        break;
    default:
        break;
    }
}

// Progress grows by one per second. A ray fades in to 0.5 at half way and out again to 0 at the
// end, so finished rays need no hiding.
void LevelSelectionStateSceneHandler::updateRays(float seconds)
{
    // The first ray has the longest delay and so finishes last: once it is done, all are.
    if (rayProgress.empty() || rayProgress.front() >= 1.0f)
        return;
    for (size_t index = 0; index < rays.size(); ++index)
    {
        float& progress = rayProgress[index];
        progress = std::min(progress + seconds, 1.0f);
        // Stays 0 through the delay. At progress 0.75 the falling half gives (1 - 0.5) * 0.5 =
        // 0.25.
        float alpha = 0.0f;
        if (progress >= 0.0f)
            alpha = progress <= 0.5f ? progress : (1.0f - (progress - 0.5f) * 2.0f) * 0.5f;
        rays[index]->setAlpha(alpha);
        rays[index]->setNodePosition(rayBasePositions[index] + (rayEnd - rayStart) * progress);
        rays[index]->roll(-16.0f * seconds);
    }
}

// Moves the tiles towards the viewer and sends those that have passed to the far end, so a few
// tiles make an endless tunnel.
void LevelSelectionStateSceneHandler::updateTunnel(float seconds)
{
    const float length = 10.0f * static_cast<float>(tileCount - 1) + 5.0f;
    for (ModelObject* tile : tunnelTiles)
    {
        Ogre::Vector3 position = tile->getNodePosition();
        position.z -= tunnelSpeed * seconds;
        // With three tiles the loop is 25 long: a tile that reaches z = -12 reappears at z = 13.
        // Adding the length, rather than setting a position, keeps the overshoot of a long step.
        if (position.z + 7.0f <= -5.0f)
            position.z += length;
        tile->setNodePosition(position);
        // Tiles fade in with nearness: one at z = 13 has an alpha of 0.04, one at z = -7 or nearer
        // the full 0.2. This softens the moment when a tile jumps to the far end.
        tile->setAlpha((1.0f - std::clamp(position.z + 7.0f, 0.0f, length) / length) * 0.2f);
    }
}

// Accepts only while Running, so a press during the fade-in, or a second one after the screen has
// begun to leave, does nothing.
void LevelSelectionStateSceneHandler::handleInput()
{
    if (isInputLocked() || phase != Running || !ScreenSteps::isActionPressed(10))
        return;
    ScreenSteps::playSound(70);
    phase = Leaving;
}

// Asks for the previous screen directly, without passing through the leaving phases and their
// fade.
void LevelSelectionStateSceneHandler::onBack()
{
    ScreenSteps::requestState(backState);
}

// Repeated on each render step of the Entering phase; the first page starts only when
// enterWithFade reports that it is done. It serves the first entry and each new round of
// loopPages.
void LevelSelectionStateSceneHandler::enterStep()
{
    if (!enterWithFade(0.5f, Running))
        return;
    stamp = ShowcaseScene::realMs();
    startPage(0);
}

// Runs once, since it sets the next phase itself. The start area and level are stored before the
// next state is asked for.
void LevelSelectionStateSceneHandler::leaveStep()
{
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    if (SessionManager* session = the<SessionManager>())
    {
        session->startArea = showcaseIndex;
        session->startLevel = 0;
    }
    phase = Waiting;
}

void LevelSelectionStateSceneHandler::waitStep()
{
    if (waitForEffects(Requesting))
        stamp = frameStamp;
}

void LevelSelectionStateSceneHandler::requestStep()
{
    if (!frameHandedOver())
        return;
    const SessionManager* session = the<SessionManager>();
    // An attract run goes on along its own chain, whatever play state the constructor worked out.
    const int next = session && session->attractLoop ? attractState : playStateChosen;
    logLine("Level selection: state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
}

// ---- Pages.

void LevelSelectionStateSceneHandler::startPage(int next)
{
    transitionTime = ShowcaseScene::gameMs();
    // Clears the old page by typing a blank over it. The heading is left out, because it stays the
    // same on all pages.
    for (Prompter* prompter : {titlePrompter, bodyPrompter, counterPrompter, keyboardBinding, joystickBinding,
                               firstKeyName, secondKeyName})
        typeInto(prompter, Ogre::UTFString(" "), 0.02f, 0.0f);
    // Negative means that the old texts are still going; updatePageTransition starts the slide
    // once the prompters are idle.
    pageTransition = -1.0f;
    // On the first page there is no old frame to slide out, so the outward half runs unseen and
    // the frame first shows as it comes in.
    if (next == 0 && pageFrame)
        pageFrame->setAlpha(0.0f);
    if (next >= 0 && next < pageCount)
    {
        // Titles and bodies alternate in the language file: page 0 uses 210 and 211, page 3 uses
        // 216 and 217.
        pageTitle = ScreenSteps::gameText(210 + 2 * next, " ");
        pageBody = ScreenSteps::gameText(211 + 2 * next, " ");
    }
}

// Walks pageTransition through its values: -1 waits for the old texts to clear, 0 to 1 is the
// slide, 2 is the hold with the new texts, and 1 hands over to stepPage. While it runs, page still
// holds the number of the page before, hence the page + 1 and page + 2 below; it is raised only
// when the hold ends.
void LevelSelectionStateSceneHandler::updatePageTransition()
{
    const uint32_t now = ShowcaseScene::gameMs();
    if (pageTransition < 0.0f && titlePrompter->isIdle() && bodyPrompter->isIdle() && counterPrompter->isIdle() &&
        keyboardBinding->isIdle() && joystickBinding->isIdle())
    {
        transitionTime = now;
        pageTransition = 0.0f;
    }
    if (pageTransition >= 0.0f && pageTransition < 1.0f)
    {
        pageTransition = std::min(static_cast<float>(now - transitionTime) * 0.001f / slideSeconds, 1.0f);
        if (pageTransition <= 0.5f)
        {
            // The outward half, quick at first: at 0.25 v is 0.0625 and the frame is already at x
            // = -16, on its way from 2.75 to -17.25.
            const float v = std::pow(1.0f - 2.0f * pageTransition, 4.0f);
            pageFrame->setNodePosition(Ogre::Vector3(2.75f - (1.0f - v) * 20.0f, 1.75f, 0.0f));
        }
        else if (pageTransition < 1.0f)
        {
            if (pageFrame->getAlpha() < 1.0f)
                pageFrame->setAlpha(1.0f);
            // The tabs are switched after the frame has slid out, and only once per slide, as the
            // alpha test fails when the new tab is already lit.
            const size_t lit = static_cast<size_t>(page + 1);
            if (lit < pageTabs.size() && pageTabs[lit]->getAlpha() < 1.0f)
                for (size_t index = 0; index < pageTabs.size(); ++index)
                    pageTabs[index]->setAlpha(index == lit ? 1.0f : 0.0f);
            // The inward half runs back from -17.25 to 2.75 and slows as it arrives: at 0.75 the
            // frame is at x = 1.5.
            const float v = std::pow(1.0f - (pageTransition - 0.5f) * 2.0f, 4.0f);
            pageFrame->setNodePosition(Ogre::Vector3((1.0f - v) * 20.0f - 20.0f + 2.75f, 1.75f, 0.0f));
        }
        else
        {
            pageFrame->setNodePosition(Ogre::Vector3(2.75f, 1.75f, 0.0f));
            typeInto(titlePrompter, pageTitle, 0.01f, -1.0f);
            typeInto(bodyPrompter, pageBody, 0.01f, -1.0f);
            // page is one behind and starts at 0, so the first page's -1 gives "1/7".
            typeInto(counterPrompter,
                     Ogre::UTFString(std::to_string(page + 2) + "/" + std::to_string(pageCount)), 0.01f, -1.0f);
            typeInto(firstKeyName, engineText(2, "Keyboard and mouse"), 0.01f, -1.0f);
            typeInto(secondKeyName, engineText(3, "Joystick"), 0.01f, -1.0f);
            pageTransition = 2.0f;
            transitionTime = now;
            return;
        }
    }
    if (pageTransition >= 2.0f && static_cast<float>(now - transitionTime) * 0.001f >= textHoldSeconds)
    {
        // The page's own clock starts here, after the slide and the hold, so neither eats into its
        // duration.
        ++page;
        pageTransition = 1.0f;
        pageStartTime = now;
        stamp = now;
        logLine("Level selection: page " + std::to_string(page + 1) + " of " + std::to_string(pageCount), 2);
    }
}

// Shows the bindings for one move. stepPage calls it on every step in which the move's window is
// active, and the flag lets only the first call through; otherwise the typing would start over
// each time. The flags stay down until resetPageFields.
void LevelSelectionStateSceneHandler::cue(int index)
{
    if (!cues[static_cast<size_t>(index)])
        return;
    cues[static_cast<size_t>(index)] = false;
    firedCues.push_back(index);
    const int action = cueActions()[static_cast<size_t>(index)];
    typeInto(keyboardBinding, describeActionBinding(-2, action), 0.01f, -1.0f);
    typeInto(joystickBinding, describeActionBinding(0, action), 0.01f, -1.0f);
}

// The offset is taken from the rest point, not from where the ship is, so repeated calls do not
// add up.
void LevelSelectionStateSceneHandler::placeShip(const Ogre::Vector3& offset)
{
    if (Unit* ship = getShowcaseShip())
        ship->setPosition(showcasePoint + offset);
}

void LevelSelectionStateSceneHandler::turnShip(const Ogre::Vector3& axis, float angle)
{
    if (Unit* ship = getShowcaseShip())
        ship->setOrientation(Ogre::Quaternion(Ogre::Radian(angle), axis));
}

void LevelSelectionStateSceneHandler::stepPage()
{
    const float length = pageDurations[static_cast<size_t>(page)];
    // Held at 1, so a late step that overshoots the page's end still lands in the branch below.
    const float t = std::min(static_cast<float>(ShowcaseScene::gameMs() - pageStartTime) * 0.001f / length, 1.0f);
    if (t >= 1.0f)
    {
        if (page == pageCount - 1)
        {
            // An attract run has nobody to accept: once its pages have been shown it goes on to
            // the selection screen, as the unattended run's chain asks; a player's visit loops.
            const SessionManager* session = the<SessionManager>();
            if (session && session->attractLoop)
            {
                // At the end of its last page an attract run comes here on every step, as page and
                // pageTransition no longer change. Without this test it would push phase back to
                // Leaving again and again and never reach the request.
                if (phase == Running)
                {
                    logLine("Level selection: pages shown, the attract run goes on", 2);
                    phase = Leaving;
                }
            }
            else
                loopPages();
        }
        else
            startPage(page + 1);
        return;
    }
    Unit* ship = getShowcaseShip();
    switch (page)
    {
    case 0:
    {
        // Leaves 0.75 seconds of rest at both ends and splits the remainder into four full turns.
        // With 19 seconds each turn takes 17.5 / 4 = 4.375 seconds, the first from 0.75 to 5.125.
        const float start = 0.75f / length;
        const float width = (length - 1.5f) * 0.25f / length;
        const Ogre::Vector3 axes[4] = {Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_X,
                                       Ogre::Vector3::UNIT_X};
        const float signs[4] = {1.0f, -1.0f, 1.0f, -1.0f};
        for (int turn = 0; turn < 4; ++turn)
        {
            const float u = windowFraction(t, start + turn * width, start + (turn + 1) * width);
            if (!inside(u))
                continue;
            cue(turn);
            // The exact end of a turn shows the resting orientation.
            if (u < 1.0f)
                turnShip(axes[turn], signs[turn] * twoPi * ease(u));
        }
        break;
    }
    case 1:
    {
        // The surge forward, from 0.6 to 1.2 seconds of the page's 6. The tunnel keeps the speed
        // it has gained after the window closes.
        const float u = windowFraction(t, 0.1f, 0.2f);
        if (inside(u))
        {
            cue(4);
            placeShip(Ogre::Vector3(0.0f, 0.0f, 3.0f * ease(u)));
            tunnelSpeed = 2.2f * ease(u);
            if (ship)
                ship->setMovementValues(100.0f * u, 0.0f);
        }
        const float w = windowFraction(t, 0.2f, 0.8f);
        // At t = 0.2 both windows are inside; the second test leaves that step to the surge, so
        // the ship is placed once.
        if (inside(w) && !inside(u))
            placeShip(Ogre::Vector3(0.0f, 0.0f, 3.0f * back(w)));
        break;
    }
    case 2:
    {
        struct Move
        {
            float a;
            float b;
            Ogre::Vector3 offset;
            bool backward;
            int cueIndex;
        };
        // Outward moves and their returns in pairs, with gaps at rest between the pairs. The last
        // return has no cue of its own and leaves the binding of the move before it on show.
        const Move moves[] = {
            {0.1f, 0.2f, Ogre::Vector3(2.0f, 0.0f, 0.0f), false, 5},
            {0.2f, 0.3f, Ogre::Vector3(2.0f, 0.0f, 0.0f), true, 6},
            {0.4f, 0.5f, Ogre::Vector3(0.0f, 2.0f, 0.0f), false, 7},
            {0.5f, 0.6f, Ogre::Vector3(0.0f, 2.0f, 0.0f), true, 8},
            {0.7f, 0.8f, Ogre::Vector3(0.0f, 0.0f, -3.0f), false, 9},
            {0.8f, 0.9f, Ogre::Vector3(0.0f, 0.0f, -3.0f), true, -1},
        };
        for (const Move& move : moves)
        {
            const float u = windowFraction(t, move.a, move.b);
            if (!inside(u))
                continue;
            if (move.cueIndex >= 0)
                cue(move.cueIndex);
            // At t = 0.25 the second entry has u = 0.5, so the ship stands at a quarter of its
            // offset, x = 0.5. The break lets the first match win on a shared edge.
            placeShip(move.offset * (move.backward ? back(u) : ease(u)));
            break;
        }
        break;
    }
    case 3:
    {
        // Two full rolls in opposite directions, with the ship at rest between them. As on page 0,
        // the exact end of a roll is left to the resting orientation.
        const float first = windowFraction(t, 0.1f, 0.4f);
        const float second = windowFraction(t, 0.5f, 0.8f);
        if (inside(first))
        {
            cue(10);
            if (first < 1.0f)
                turnShip(Ogre::Vector3::UNIT_Z, twoPi * ease(first));
        }
        else if (inside(second))
        {
            cue(11);
            if (second < 1.0f)
                turnShip(Ogre::Vector3::UNIT_Z, -twoPi * ease(second));
        }
        break;
    }
    case 4:
    {
        // A short burst of 0.35 seconds, then a long fall back. Speed and movement values start at
        // 2.2 and 100, where page 1 peaked, rise to 3.2 and 200, and return to the same values, so
        // neither jumps between the pages.
        const float u = windowFraction(t, 0.2f, 0.25f);
        const float w = windowFraction(t, 0.25f, 0.9f);
        if (inside(u))
        {
            cue(12);
            placeShip(Ogre::Vector3(0.0f, 0.0f, 10.0f * ease(u)));
            tunnelSpeed = 2.2f + ease(u);
            if (ship)
                ship->setMovementValues(100.0f + 100.0f * u, 0.0f);
        }
        else if (inside(w))
        {
            placeShip(Ogre::Vector3(0.0f, 0.0f, 10.0f * back(w)));
            tunnelSpeed = 2.2f + back(w);
            if (ship)
                ship->setMovementValues(200.0f - 100.0f * w, 0.0f);
        }
        break;
    }
    // The last two pages pose no move: the ship rests while the bindings are shown.
    case 5:
        cue(13);
        break;
    case 6:
        cue(14);
        break;
    default:
        break;
    }
}

// Starts the round again for a player who has not accepted yet. Going back to Entering lets
// enterStep begin with page 0 once more; the ship, the scene and the tunnel's speed are kept.
void LevelSelectionStateSceneHandler::loopPages()
{
    page = -1;
    stamp = ShowcaseScene::realMs();
    pageStartTime = transitionTime = ShowcaseScene::gameMs();
    resetPageFields();
    phase = Entering;
}
