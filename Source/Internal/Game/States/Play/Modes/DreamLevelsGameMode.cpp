/*
 * Runs the dream levels, where an altar totem holds back some of the player's actions until it
 * falls. Start-up places the altar and remembers it in altarTotem and altarWatch; startHud
 * suspends the actions while that watch is on. On each pass update() first checks the altar and
 * flickers the old-TV effect, then handles the end of the run, and last warns a player who tries a
 * held action. The flicker and the warning are both timed from the game clock and restamped at
 * start and on resume.
 */
#include "Game/States/Play/Modes/DreamLevelsGameMode.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/Compass.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/TotemManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
// The actions the altar holds back: brake and boost (8, 12) and the movements (18 to 25).
constexpr int heldPresses[] = {8, 12};
constexpr int firstHeldFlight = 18;
constexpr int lastHeldFlight = 25;
constexpr int dreamTotemKinds[] = {63, 64};
constexpr int soulType = 9;

CompositorController* compositors()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->compositorController : nullptr;
}

ScreenEffects* screenEffects()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

UnitHuman* humanPlayerUnit()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr;
}

// How many type 9 units the spawn table asks for, or 0 without a unit manager or an entry.
// placePlayerUnits builds that many in advance, and startHud derives its goal events from the same
// number.
int typeNineSpawnAmount()
{
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!units)
        return 0;
    const auto& table = units->getSpawnTable();
    const auto entry = table.find(soulType);
    return entry == table.end() ? 0 : entry->second;
}

// Writes count in every case and returns null when it is 0. The count is tested first because
// back() on an empty list is undefined; it also covers a missing manager, so totems is not
// dereferenced then.
const Element* lastActiveTotem(size_t& count)
{
    const TotemManager* totems = Singleton<TotemManager>::instance;
    count = totems ? totems->getPool().getActive().size() : 0;
    return count ? totems->getPool().getActive().back().object : nullptr;
}
} // namespace

// The order matters: the spare totems are pooled before start() loads the level, and the times are
// stamped after it, so that the time spent loading does not count towards the first flicker or
// warning.
DreamLevelsGameMode::DreamLevelsGameMode()
{
    createManagers();
    start();
    stampTimes();
    oldTvOn = false;
    randomiseFlicker();
}

// The run can end in the middle of an on phase, and the effect belongs to the graphics manager,
// which outlives this mode. It is therefore switched off here whatever oldTvOn says.
DreamLevelsGameMode::~DreamLevelsGameMode()
{
    if (CompositorController* controller = compositors())
        controller->disableOldTV();
}

void DreamLevelsGameMode::createManagers()
{
    TotemManager* totems = Singleton<TotemManager>::instance;
    if (!totems)
        return;
    for (int kind : dreamTotemKinds)
        totems->createTotem(kind, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // They wait in the pool's free list for the level to ask for them.
    totems->recycleAll();
}

void DreamLevelsGameMode::start()
{
    GameModeRules::setModeKeepsBackups(false);
    if (SessionManager* session = Singleton<SessionManager>::instance)
    {
        // The colours go into the session before the common start steps run, so that whatever
        // those steps read from it is already the dream's pair.
        session->firstColour = session->getDreamColour(true);
        session->secondColour = session->getDreamColour(false);
        GameModeRules::applyOverlayTextColour(session->firstColour);
    }
    appendFadeIn(8.0f);
    // The dream keeps the base warm-up (it has no body of its own).
    runCommonStartSteps("..//XML//Levels//LevelsDream.xml", [this] {
        GameModeRules::trace("placeAltarTotem");
        placeWatchedAltar();
    });
}

void DreamLevelsGameMode::placePlayerUnits()
{
    UnitManager* units = Singleton<UnitManager>::instance;
    if (units)
        units->setSpawnEntry(16, 1);
    placePlayerUnitAtStart();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (catalogue && session)
    {
        // The players take the area catalogue's colours here, not the dream pair that start()
        // stored in the session.
        GameModeRules::setPlayerColour(session->player, catalogue->getCurrentMainColour());
        GameModeRules::setPlayerColour(session->adversaryPlayer, catalogue->getCurrentColour());
    }
    if (!units || !session)
        return;
    // The souls the level will ask for are built once into the adversary's pool and handed back.
    const std::string soulFile = units->findUnitFile(soulType);
    const int souls = typeNineSpawnAmount();
    for (int i = 0; i < souls; ++i)
        units->createUnitType9(soulFile, session->adversaryPlayer, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                               0.5f, true);
    units->recycleUnits();
}

void DreamLevelsGameMode::startHud()
{
    startDreamHud();
    GameModeRules::setPlayerCameraView(1);
    SessionManager* session = Singleton<SessionManager>::instance;
    // Suspends only while an altar is being watched. The matching resume is in updateEffects and
    // runs only when that watch ends, so suspending without an altar would leave the player
    // without these actions for the rest of the run.
    if (session && altarWatch)
        session->suspendPlayerActions();
    if (UnitHuman* unit = humanPlayerUnit())
    {
        unit->armourMaximum = 4;
        // The count is cut to the new maximum before the refill, so it never stands above it: 6
        // becomes 4, while 3 stays 3 until refillArmour.
        unit->armourCount = std::min(unit->armourCount, 4u);
        unit->refillArmour();
    }
    // Two fifths of the type 9 spawn amount, rounded down, are reported to the goal manager as
    // event 2006. An amount of 12 gives 4.8 and so 4 events; an amount of 2 gives 0.8 and so none.
    const int souls = static_cast<int>(std::trunc(0.4f * static_cast<float>(typeNineSpawnAmount())));
    if (GoalManager* goals = Singleton<GoalManager>::instance)
        for (int i = 0; i < souls; ++i)
            goals->onEvent(2006);
}

void DreamLevelsGameMode::buildSpaceBackdrop()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const std::vector<int32_t> debrisKinds = {5, 6};
    GameModeRules::buildBackdrop(catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White,
                                 &debrisKinds);
    if (CompositorController* controller = compositors())
        controller->enableRedEye();
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (Scene* scene = graphics ? graphics->getCurrentScene() : nullptr)
        scene->setBackgroundColour(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
}

void DreamLevelsGameMode::resume()
{
    PlayStateSceneHandler::resume();
    stampTimes();
}

void DreamLevelsGameMode::onRunFinished()
{
    // The flag is kept on the session because this mode object does not last into the state
    // requested next.
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->tickerMessagePending = true;
    GameModeRules::requestState(GameModeRules::storyState);
}

void DreamLevelsGameMode::update()
{
    PlayStateSceneHandler::update();
    updateEffects();
    if (GameModeRules::isSubState(5))
    {
        // Zero means the ranking has not been tried yet. The score is entered once, and later
        // passes only repeat the stored request.
        if (endRequest == 0)
            endRequest = GameModeRules::rankingState();
        GameModeRules::requestState(endRequest);
    }
    // Comes after updateEffects, so on the pass in which the altar falls the watch is already off
    // and no warning appears.
    warnOfHeldActions();
}

void DreamLevelsGameMode::updateEffects()
{
    // Clearing altarWatch first makes this a single event: the sounds, the flash, the camera
    // change and the return of the actions happen once per altar. A null altarTotem counts as
    // fallen.
    if (altarWatch && (!altarTotem || altarTotem->getLife() == 0.0f))
    {
        altarWatch = false;
        logLine("Dream levels: the altar fell; the held-back flight actions are given back", 2);
        GameModeRules::setPlayerCameraView(0);
        if (SoundManager* sound = Singleton<SoundManager>::instance)
        {
            sound->playEffect(66, Ogre::Vector3::ZERO, 1.0f);
            sound->playEffect(70, Ogre::Vector3::ZERO, 1.0f);
        }
        if (ScreenEffects* effects = screenEffects())
        {
            effects->stopEffect(ScreenEffects::WhiteFlash);
            effects->startEffect(0.5f, ScreenEffects::WhiteFlash, false);
        }
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->resumePlayerActions();
    }

    const GameClock* clock = Singleton<GameClock>::instance;
    // The flicker below moves on only in render steps, whereas the altar check above runs on every
    // pass.
    if (!clock || !clock->renderStep)
        return;
    const float elapsed = static_cast<float>(clock->gameMs - flickerPhaseTime) * 0.001f;
    CompositorController* controller = compositors();
    // Each phase lasts until its duration in seconds has passed: with onDuration at 0.5, a
    // difference of 400 ms keeps the effect on and 500 ms ends it. The phase flips even without a
    // compositor controller, so the timing carries on regardless.
    if (oldTvOn && elapsed >= onDuration)
    {
        if (controller)
            controller->disableOldTV();
        oldTvOn = false;
        flickerPhaseTime = clock->gameMs;
    }
    else if (!oldTvOn && elapsed >= offDuration)
    {
        if (controller)
            controller->enableOldTV();
        oldTvOn = true;
        // Both durations are drawn anew as the effect comes on. The new onDuration applies at
        // once, and the new offDuration to the off phase that follows.
        randomiseFlicker();
        flickerPhaseTime = clock->gameMs;
    }
}

void DreamLevelsGameMode::placeWatchedAltar()
{
    // The altar totem is the one placeAltarTotem adds. It adds none past the first goal, and then
    // there is no altar to watch: the last totem standing would be some other totem, and an altar
    // that never falls would hold the player's actions back for the whole run.
    altarTotem = nullptr;
    size_t countBefore = 0;
    const Element* before = lastActiveTotem(countBefore);
    placeAltarTotem();
    size_t countAfter = 0;
    const Element* after = lastActiveTotem(countAfter);
    // A new altar shows either as a longer active list or as a different last totem. Going from 2
    // to 3 totems means the last one is the altar; 2 before and 2 after with the same last totem
    // means none was added. The second test covers a placement that leaves the count unchanged.
    if (after && (countAfter > countBefore || after != before))
        altarTotem = const_cast<Element*>(after);
    altarWatch = altarTotem != nullptr;
    if (!altarWatch)
        logLine("Dream levels: no altar totem was placed; the held-back actions stay free", 2);
}

void DreamLevelsGameMode::randomiseFlicker()
{
    RandomGenerator& random = RandomGenerator::shared();
    // One word is discarded before each one used, four draws in all. The generator is shared, so a
    // different number of draws would shift the values its other users get.
    random.advance();
    offDuration = flickerDuration(random.advance(), shortestOff, longestOff);
    random.advance();
    onDuration = flickerDuration(random.advance(), shortestOn, longestOn);
}

// Maps a 32-bit word evenly onto the range from shortest up to, but not including, longest. With
// bounds 1 and 3, the word 2147483648 gives the fraction 0.5 and so 2.0. The final min caps the
// result at the largest float below longest.
float DreamLevelsGameMode::flickerDuration(uint32_t word, float shortest, float longest)
{
    // In single precision the largest words would round up onto the upper bound.
    const double fraction = static_cast<double>(word) * (1.0 / 4294967296.0);
    const float value = static_cast<float>(shortest + fraction * (longest - shortest));
    return std::min(value, std::nextafter(longest, shortest));
}

void DreamLevelsGameMode::warnOfHeldActions()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    Unit* unit = session ? session->playerUnit : nullptr;
    ControllerList* controllers = unit ? unit->getController() : nullptr;
    if (!altarWatch || !controllers)
        return;
    bool warn = false;
    for (int action : heldPresses)
        warn = warn || controllers->wasPressedTrailing(action);
    const uint32_t now = GameClock::currentGameMs();
    // A press of brake or boost warns at once, but a movement can stay active over many passes, so
    // it warns only when more than warningInterval seconds have gone by since the last stamp.
    // Otherwise the message would be shown again on every pass.
    if (!warn && static_cast<float>(now - warningTime) * 0.001f > warningInterval)
        for (int action = firstHeldFlight; action <= lastHeldFlight && !warn; ++action)
            warn = controllers->isActiveTrailing(action);
    if (!warn)
        return;
    HudManager* hud = Singleton<HudManager>::instance;
    GameLanguage* language = Singleton<GameLanguage>::instance;
    if (hud)
        hud->showMessage(1.0f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 0.0f, 2.5f), 0.2f,
                         language ? language->getText(80) : Ogre::UTFString(), 0.0f, 0.5f, 0.5f);
    // Any warning restarts the interval, including one caused by a press, so a movement held at
    // the same time does not repeat the message straight away.
    warningTime = now;
}

// The compass is given the player unit as it stands now, so the ship has to be placed before this
// runs; otherwise a newly made compass starts with a null unit.
void DreamLevelsGameMode::startDreamHud()
{
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    const SessionManager* session = Singleton<SessionManager>::instance;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    HudManager* hud = Singleton<HudManager>::instance;
    // The compass is made when missing, but not rebuilt: the dream has no goal guidance yet.
    if (hud && !hud->compass)
        hud->compass = new Compass(session ? session->playerUnit : nullptr,
                                   catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White);
    if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
    {
        presenter->mapView->buildLocations();
        presenter->crystalView->buildMarkers();
        presenter->globeView->build();
    }
    if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
        shrines->resetShrines();
}

void DreamLevelsGameMode::stampTimes()
{
    // Stamping the warning time as well means that a movement already held at the start or on
    // resume is not warned about until a full interval has passed.
    flickerPhaseTime = warningTime = GameClock::currentGameMs();
}
