/*
 * Builds, drives and tears down the world of a play run; the modes derive from it and replace
 * single steps. Construction makes the managers and applies the common start, fixedUpdate advances
 * the population and the pools, and update carries the frame through to a state request taken from
 * the goal manager's sub-state. Methods share no world data of their own: they look the managers
 * up as singletons and skip missing ones. World positions are kept near the origin by moving
 * everything at once, so whatever stores a world point has to take part in shiftWorld.
 */
#include "Game/States/Play/PlayStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/ProgressFlags.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/EtherField.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/MenuScreen.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Landmarks/BlackHole.h"
#include "Game/World/Landmarks/Planet.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/PointerAim.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/RayQueryHolder.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Scene/Trail.h"
#include "GameEngine/Scene/TrailManager.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
void trace(const char* step)
{
    if (PlayStateSceneHandler::traceHook)
        PlayStateSceneHandler::traceHook(step);
}

void trace(const char* prefix, const char* name)
{
    // The joined text is a temporary that dies when the call returns, so a hook that wants to keep
    // the name must copy it.
    if (PlayStateSceneHandler::traceHook)
        PlayStateSceneHandler::traceHook((std::string(prefix) + " " + name).c_str());
}

template <typename T>
T* the()
{
    // Gives null when the manager does not exist; callers test the pointer instead of assuming a
    // complete set.
    return Singleton<T>::instance;
}

// This is 1000 squared, compared with a squared length to save the root. A followed point at (800,
// 0, 700) gives 640000 + 490000 = 1130000 and triggers a shift; (800, 0, 500) gives 890000 and
// does not.
constexpr float squaredShiftDistance = 1000000.0f;
constexpr int pauseAction = 1;
constexpr int secondPauseAction = 35;
constexpr int mapAction = 28;
constexpr int pauseSound = 71;
constexpr float flashSeconds = 0.5f;
constexpr float controlsFadeSeconds = 0.5f;
constexpr int runFinishedState = 28;
constexpr int retryState = 18;
constexpr int selectionState = 36;
constexpr int altarTotemKind = 6;
constexpr float altarTotemDistance = 44.8f;
constexpr float altarTotemScale = 70.0f;

// The sixteen pooled managers in the order the loops drive them.
std::vector<std::pair<const char*, PoolManager*>> pooledManagers()
{
    // The pointers are looked up anew at each call and may be null. Both loops trace the name
    // before they test the pointer, so a missing manager still appears in the trace.
    return {{"PlayerManager", the<PlayerManager>()},   {"UnitManager", the<UnitManager>()},
            {"ProjectileManager", the<ProjectileManager>()}, {"AffectorManager", the<AffectorManager>()},
            {"DebrisManager", the<DebrisManager>()},   {"AsteroidManager", the<AsteroidManager>()},
            {"ShrineManager", the<ShrineManager>()},   {"TotemManager", the<TotemManager>()},
            {"ItemManager", the<ItemManager>()},       {"BlockManager", the<BlockManager>()},
            {"SpawnerManager", the<SpawnerManager>()}, {"KnockerManager", the<KnockerManager>()},
            {"PlanetManager", the<PlanetManager>()},   {"BlackHoleManager", the<BlackHoleManager>()},
            {"GateManager", the<GateManager>()},       {"RopeManager", the<RopeManager>()}};
}

Scene* currentScene()
{
    GraphicsManager* graphics = the<GraphicsManager>();
    return graphics ? graphics->getCurrentScene() : nullptr;
}

ScreenEffects* screenEffects()
{
    GraphicsManager* graphics = the<GraphicsManager>();
    return graphics ? graphics->screenEffects : nullptr;
}

void requestState(int id)
{
    // This records a wish and switches nothing itself. A later request in the same pass overwrites
    // an earlier one, which lets a mode's update have the last word after the shared one.
    if (Game* game = Game::getSingletonPtr())
        game->requestedStateId = id;
}

// Pressed since the last render frame: input is captured on every logic step but read here on
// render steps only, and a press seen by one capture alone would be missed by the next render
// step most of the time (the pause key then seems dead).
bool actionPressed(int action)
{
    InputManager* input = the<InputManager>();
    return input && input->action(action).wasPressedSinceFrame();
}

void translateActive(ElementPool& pool, const Ogre::Vector3& offset)
{
    // Objects outside the active list are not moved and keep their old coordinates.
    for (const auto& entry : pool.getActive())
        entry.object->translate(offset);
}

template <typename Manager>
void translateActiveOf(const Ogre::Vector3& offset)
{
    // Serves managers for which moving the active objects is enough; those with further world
    // points have a shift method of their own, which shiftWorld calls directly.
    if (Manager* manager = the<Manager>())
        translateActive(manager->getPool(), offset);
}

std::string languageFont()
{
    GameLanguage* language = the<GameLanguage>();
    return language ? language->getFontName() : std::string("Latin");
}

// A manager left over from an earlier owner is kept as it is and logged: a message box would
// stop a headless run, and replacing it would pull the ground from under whoever made it.
template <typename T>
void createManager(const char* name)
{
    // Traced before the check, so the step shows up even when an existing manager is kept.
    trace((std::string("create ") + name).c_str());
    if (Singleton<T>::instance)
    {
        logLine(std::string("Play state: ") + name + " already exists; the existing one is kept", 1);
        return;
    }
    Singleton<T>::create();
}

template <typename T>
void destroyManager(const char* name)
{
    trace((std::string("destroy ") + name).c_str());
    // A missing manager is logged and passed over, so the rest of the teardown still runs. An
    // instance that createManager found and kept is destroyed here too, since nothing records who
    // made it.
    if (!Singleton<T>::instance)
    {
        logLine(std::string("Play state: ") + name + " was already gone", 1);
        return;
    }
    Singleton<T>::destroy();
}
}

PlayStateSceneHandler::PlayStateSceneHandler()
{
    // The modes show dozens of engine lights, totem stones and cannons in a few colours: opaque
    // and in their default colours, those of one colour draw through one shared material.
    SubEntitySet::shareWhenOpaque("AltarLight");
    SubEntitySet::shareWhenOpaque("WhiteChrome");
    // A virtual call in a constructor reaches this class's version, not a mode's override.
    // Whatever a mode adds in createManagers or start must therefore be run from its own
    // constructor, after this one has finished.
    createManagers();
    PlayStateSceneHandler::start();
}

PlayStateSceneHandler::~PlayStateSceneHandler()
{
    // The listener list is emptied while the managers still exist, so that none of its entries can
    // be called after they are gone.
    GraphicsManager* graphics = the<GraphicsManager>();
    if (Scene* scene = currentScene(); graphics && scene)
        if (SceneListenerList* listeners = graphics->findSceneListeners(scene->getRootSceneNode()))
            listeners->clear();
    // The body of a mode's destructor has already run by now and could still use the managers;
    // from here on their singletons are empty.
    destroyManagers();
    PointerAim::setOn(false);
    // The players and units went with their managers: the session must not point at them until
    // the next state's reset clears it.
    if (SessionManager* session = the<SessionManager>())
    {
        session->player = nullptr;
        session->playerUnit = nullptr;
        session->secondHumanPlayer = nullptr;
        session->secondPlayerUnit = nullptr;
        session->adversaryPlayer = nullptr;
        session->lastDefeatedPlayer = nullptr;
        session->enemyNestOwner = nullptr;
    }
    if (graphics)
        graphics->updateRigsInFrame = true;
    // Each kind is stopped, then finished, then removed, in that order, so that a fade or flash
    // still running at the end does not stay over the next state.
    if (ScreenEffects* effects = screenEffects())
        for (int kind = 0; kind < ScreenEffects::allKinds; ++kind)
        {
            effects->stopEffect(kind);
            effects->finishStopped();
            effects->removeEffects(kind);
        }
    if (graphics && graphics->overlayManager)
        if (const SessionManager* session = the<SessionManager>())
        {
            // A copy is scaled, so the session's own first colour stays as it was.
            Ogre::ColourValue colour = session->firstColour;
            scaleColourToBrightness(colour, 1.0f);
            graphics->overlayManager->setPendingTextColour(colour);
        }
}
// A manager added here needs its line in destroyManagers as well. Otherwise it outlives the state,
// and the next play state finds it, logs it and goes on with its old contents.
void PlayStateSceneHandler::createManagers()
{
    createManager<TrailManager>("TrailManager");
    createManager<AltarBackdrop>("AltarBackdrop");
    createManager<RayQueryHolder>("RayQueryHolder");
    createManager<PlayerManager>("PlayerManager");
    createManager<UnitManager>("UnitManager");
    createManager<BlackHoleManager>("BlackHoleManager");
    createManager<ProjectileManager>("ProjectileManager");
    createManager<AffectorManager>("AffectorManager");
    createManager<RopeManager>("RopeManager");
    createManager<PlanetManager>("PlanetManager");
    createManager<TotemManager>("TotemManager");
    createManager<ShrineManager>("ShrineManager");
    createManager<BlockManager>("BlockManager");
    createManager<SpawnerManager>("SpawnerManager");
    createManager<KnockerManager>("KnockerManager");
    createManager<GateManager>("GateManager");
    createManager<EtherField>("EtherField");
    createManager<CloudLayer>("CloudLayer");
    createManager<DebrisManager>("DebrisManager");
    createManager<AsteroidManager>("AsteroidManager");
    createManager<ItemManager>("ItemManager");
    createManager<GoalManager>("GoalManager");
    createManager<EventPresenter>("EventPresenter");
    createManager<SharedColour>("SharedColour");
    createManager<PopulationController>("PopulationController");
    createManager<AreaCatalogue>("AreaCatalogue");
    createManager<HudManager>("HudManager");
    createManager<ProgressFlags>("ProgressFlags");
}

// The reverse of the creation, except that the projectile manager outlives the unit manager and
// the black holes: units and black holes still hand projectiles back while they go.
void PlayStateSceneHandler::destroyManagers()
{
    destroyManager<ProgressFlags>("ProgressFlags");
    destroyManager<HudManager>("HudManager");
    destroyManager<AreaCatalogue>("AreaCatalogue");
    destroyManager<PopulationController>("PopulationController");
    destroyManager<SharedColour>("SharedColour");
    destroyManager<EventPresenter>("EventPresenter");
    destroyManager<GoalManager>("GoalManager");
    destroyManager<ItemManager>("ItemManager");
    destroyManager<AsteroidManager>("AsteroidManager");
    destroyManager<DebrisManager>("DebrisManager");
    destroyManager<CloudLayer>("CloudLayer");
    destroyManager<EtherField>("EtherField");
    destroyManager<GateManager>("GateManager");
    destroyManager<KnockerManager>("KnockerManager");
    destroyManager<SpawnerManager>("SpawnerManager");
    destroyManager<BlockManager>("BlockManager");
    destroyManager<ShrineManager>("ShrineManager");
    destroyManager<TotemManager>("TotemManager");
    destroyManager<PlanetManager>("PlanetManager");
    destroyManager<RopeManager>("RopeManager");
    destroyManager<AffectorManager>("AffectorManager");
    destroyManager<BlackHoleManager>("BlackHoleManager");
    destroyManager<UnitManager>("UnitManager");
    destroyManager<ProjectileManager>("ProjectileManager");
    destroyManager<PlayerManager>("PlayerManager");
    destroyManager<RayQueryHolder>("RayQueryHolder");
    destroyManager<AltarBackdrop>("AltarBackdrop");
    destroyManager<TrailManager>("TrailManager");
}

// Holds what all modes need before their own start steps. The constructor calls it by its
// qualified name, so a mode's override can replace it without losing these settings.
void PlayStateSceneHandler::start()
{
    if (InputManager* input = the<InputManager>())
    {
        input->playerInputBlocked = false;
        // The mouse aims the ship: the pointer is kept in the window so its motion never stops.
        PointerAim::setOn(true);
    }
    if (ScoreManager* score = the<ScoreManager>())
        score->resetRun();
    if (SessionManager* session = the<SessionManager>())
        session->inPlay = true;
}

void PlayStateSceneHandler::fixedUpdate()
{
    // The population controller is not in the pooled list, so it is driven by hand. It goes first,
    // so the pools see its changes within the same step.
    trace("update PopulationController");
    if (PopulationController* population = the<PopulationController>())
        population->update();
    for (const auto& [name, manager] : pooledManagers())
    {
        trace("update", name);
        if (manager)
            manager->update();
    }
}

void PlayStateSceneHandler::update()
{
    const GameClock* clock = the<GameClock>();
    // Without a clock a pass counts as both a render and a logic step, so no part of the update is
    // left out.
    const bool renderStep = !clock || clock->renderStep;
    const bool logicStep = !clock || clock->logicStep;
    AltarBackdrop* backdrop = the<AltarBackdrop>();

    // The shift comes before everything else in the frame, so that cameras, scene, backdrop and
    // HUD all work with the same moved coordinates. Shifting halfway would mix old and new
    // positions in one picture.
    if (renderStep && backdrop && backdrop->getFollowedPoint().squaredLength() > squaredShiftDistance)
    {
        trace("recentreWorld");
        recentreWorld();
    }
    trace("updateCameraTracks");
    if (UnitManager* units = the<UnitManager>())
        units->updateCameraTracks(true);
    trace("update EventPresenter");
    if (EventPresenter* presenter = the<EventPresenter>())
        presenter->update();
    trace("update Scene");
    if (Scene* scene = currentScene())
        scene->update();
    trace("update AltarBackdrop");
    // Updated after the camera tracks and the scene, so it works from this frame's positions and
    // not the previous ones.
    if (backdrop)
        backdrop->update();
    updateSunLightDirection();
    for (const auto& [name, manager] : pooledManagers())
    {
        trace("updateFrame", name);
        if (manager)
            manager->updateFrame();
    }
    trace("update CloudLayer");
    if (CloudLayer* clouds = the<CloudLayer>())
        clouds->update();
    // A time scale of 0 means the game is paused. The ether then stands still, while the other
    // updates go on being called.
    if (renderStep && (!clock || clock->timeScale != 0.0f))
    {
        // The ether field reads the clock and the backdrop's tracked point itself.
        trace("update EtherField");
        if (EtherField* ether = the<EtherField>())
            ether->update();
    }
    trace("update MissionManager");
    if (GoalManager* goals = the<GoalManager>())
    {
        // The missions are updated before the HUD and before the sub-state is read below, so a
        // change made here shows and takes effect in the same pass.
        goals->missionManager.update();
        if (goals->mode == 1 && goals->lightColumns)
            goals->lightColumns->update();
    }
    trace("update HudManager");
    if (HudManager* hud = the<HudManager>())
        hud->update();
    if (renderStep)
    {
        trace("update ProgressFlags");
        if (ProgressFlags* flags = the<ProgressFlags>())
            flags->update();
    }
    TrailManager* trails = the<TrailManager>();
    // Trails advance on logic steps, which ties their length to game steps and not to the frame
    // rate; the refresh below runs on every pass.
    if (logicStep && trails)
    {
        trace("step TrailManager");
        trails->step();
    }
    trace("refresh TrailManager");
    if (trails)
        trails->refresh();
    trace("update BackupManager");
    if (BackupManager* backups = the<BackupManager>())
        backups->update();
    trace("update ScoreManager");
    if (ScoreManager* score = the<ScoreManager>())
        score->update();
    // Not a step of its own: the line a run driven from outside reads to see the ship move.
    positionLog.updateForSessionPlayer();

    trace("dispatch subState");
    const GoalManager* goals = the<GoalManager>();
    // A missing goal manager counts as sub-state 0 and requests nothing. Sub-state 5 also falls to
    // the default: the modes that use it test for it after calling this method. While a sub-state
    // lasts, its request is repeated on each pass.
    switch (goals ? goals->subState : 0)
    {
    case 1:
    case 2:
        requestState(retryState);
        break;
    case 3:
        requestState(selectionState);
        break;
    case 4:
        // Goes through the virtual method so that a mode can choose another destination for a
        // finished run.
        onRunFinished();
        break;
    default:
        break;
    }
}

void PlayStateSceneHandler::handleInput()
{
    // Both keys pressed in one frame still toggle once; two separate tests would pause and resume
    // at the same time.
    if (actionPressed(pauseAction) || actionPressed(secondPauseAction))
        togglePause();
    HudManager* hud = the<HudManager>();
    if (hud && actionPressed(mapAction) && hud->hasPanel())
    {
        hud->solarMapShown = !hud->solarMapShown;
        // Hiding the map by hand also drops its timed display, so no timer is left running for a
        // map that is no longer shown.
        if (!hud->solarMapShown)
            hud->solarMapTimed = false;
    }
    // The menu is updated before its choice is read, so an item confirmed in that update is
    // carried out in the same pass.
    if (hud)
        hud->updateMenu();
    onPauseMenuChoice();
}

void PlayStateSceneHandler::resume()
{
    // Coming back does not continue the old situation: units leave, fields are emptied and the
    // ships return to their starts.
    reset();
}

void PlayStateSceneHandler::onBack()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->resetScreenEffects();
    if (Game* game = Game::getSingletonPtr())
        game->requestedStateId = game->homeStateId;
}

void PlayStateSceneHandler::buildHud()
{
    buildHudWith(HudLayout::Full);
}

void PlayStateSceneHandler::onPauseMenuChoice()
{
    HudManager* hud = the<HudManager>();
    // While the HUD is already leaving for the controls the menu may still report its confirmed
    // item; acting on it again would start the same step on every pass.
    if (!hud || !hud->pauseMenu || hud->isLeavingForControls() || !hud->pauseMenu->isConfirmed())
        return;
    // The indices follow the order of pauseMenuCaptions: 0 resumes, 1 opens the controls, 2 exits.
    // Changing that order means changing these cases, the icons and the question index along with
    // it.
    switch (hud->pauseMenu->getSelectedIndex())
    {
    case 0:
        // Resuming takes the same path as the pause key, so the refusal rules apply to it as well.
        togglePause();
        break;
    case 1:
        openControls();
        break;
    case 2:
        logLine("Pause menu: exit chosen, the run is left", 2);
        if (SessionManager* session = the<SessionManager>())
            session->viewMode = 0;
        if (Game* game = Game::getSingletonPtr())
            game->beginBack();
        break;
    default:
        break;
    }
}

// Adds one offset to every stored world position, so distances between things do not change. With
// an offset of (-1200, 0, 0) a totem at (1500, 0, 0) moves to (300, 0, 0) and a ship at (1200, 0,
// 0) to the origin. A holder left out would appear to jump by the whole offset, and one moved
// twice by the same amount the other way.
void PlayStateSceneHandler::shiftWorld(const Ogre::Vector3& offset)
{
    trace("shiftWorld");
    if (SessionManager* session = the<SessionManager>())
        session->storedPosition += offset;
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
        backdrop->shiftOrigin(offset);
    if (UnitManager* units = the<UnitManager>())
        units->shiftOrigin(offset);
    translateActiveOf<BlackHoleManager>(offset);
    translateActiveOf<ProjectileManager>(offset);
    translateActiveOf<AffectorManager>(offset);
    if (DebrisManager* debris = the<DebrisManager>())
        debris->shiftOrigin(offset);
    if (RopeManager* ropes = the<RopeManager>())
        ropes->shiftOrigin(offset);
    if (Scene* scene = currentScene())
        scene->shiftOrigin(offset);
    if (GraphicsManager* graphics = the<GraphicsManager>(); graphics && graphics->routeAnimator)
        graphics->routeAnimator->shiftOrigin(offset);
    if (GraphicsManager* graphics = the<GraphicsManager>())
        graphics->lineList.shiftOrigin(offset);
    if (EtherField* ether = the<EtherField>())
        ether->shiftOrigin(offset);
    if (CloudLayer* clouds = the<CloudLayer>())
        clouds->shiftPositions(offset);
    if (AsteroidManager* asteroids = the<AsteroidManager>())
        asteroids->shiftOrigin(offset);
    translateActiveOf<TotemManager>(offset);
    translateActiveOf<ShrineManager>(offset);
    translateActiveOf<BlockManager>(offset);
    translateActiveOf<SpawnerManager>(offset);
    translateActiveOf<KnockerManager>(offset);
    translateActiveOf<PlanetManager>(offset);
    if (GateManager* gates = the<GateManager>())
        gates->shiftOrigin(offset);
    translateActiveOf<ItemManager>(offset);
    if (GoalManager* goals = the<GoalManager>())
    {
        goals->missionManager.shiftPositions(offset);
        // The same condition as in update: the light columns take part in goal mode 1 and may be
        // absent even there.
        if (goals->mode == 1 && goals->lightColumns)
            goals->lightColumns->shiftPositions(offset);
        // These are plain points with no scene object behind them, so nothing else moves them.
        // reset puts the ships at the two start positions, which would be wrong by the sum of all
        // earlier shifts if they stayed behind.
        goals->guideOrigin += offset;
        goals->targetPosition += offset;
        goals->playerStartPosition += offset;
        goals->secondPlayerStartPosition += offset;
    }
    if (EventPresenter* presenter = the<EventPresenter>())
        presenter->shiftOrigin(offset);
    if (HudManager* hud = the<HudManager>())
    {
        // The HUD pieces hang from the camera; only its world points and world pieces move.
        hud->shiftOrigin(offset);
    }
    // A trail keeps points from earlier frames; unless they move too, it would be drawn stretched
    // from the old place to the new one.
    if (TrailManager* trails = the<TrailManager>())
        for (const TrailManager::Entry& entry : trails->getActive())
            entry.trail->shiftOrigin(offset);
    if (PopulationController* population = the<PopulationController>())
        population->shiftOrigin(offset);
}

void PlayStateSceneHandler::recentreWorld()
{
    const AltarBackdrop* backdrop = the<AltarBackdrop>();
    if (!backdrop)
        return;
    const Ogre::Vector3 centre = backdrop->getFollowedPoint();
    // reset calls this without the distance test made in update, so a followed point within one
    // unit of the origin is left alone here and costs neither a shift nor a log line.
    if (centre.squaredLength() <= 1.0f)
        return;
    // The player's position jumps back to the origin: the line tells a reader of the log that
    // this is no travel (the level and its units stay).
    char line[128];
    // The size limit cuts very long numbers short instead of writing past the buffer.
    std::snprintf(line, sizeof(line), "World recentred on the followed point (%.1f, %.1f, %.1f)", centre.x, centre.y,
                  centre.z);
    logLine(line, 3);
    // The negated centre carries the followed point to the origin and everything else along with
    // it.
    shiftWorld(-centre);
}

void PlayStateSceneHandler::togglePause()
{
    // The shared pause is refused on oneiric levels; a mode that allows it there passes false
    // instead.
    togglePauseWith(true);
}

void PlayStateSceneHandler::openControls()
{
    // Oneiric levels do not matter here, as the menu is already open; the other reasons for a
    // refusal still count.
    if (pauseRefused(false))
        return;
    if (ScreenEffects* effects = screenEffects())
        effects->queueEffect(ScreenEffects::FadeToBlack, controlsFadeSeconds);
    if (SoundManager* sound = the<SoundManager>())
        sound->playEffect(pauseSound, Ogre::Vector3::ZERO, 1.0f);
    if (HudManager* hud = the<HudManager>())
        hud->pauseMenuState = 1;
}

void PlayStateSceneHandler::onRunFinished()
{
    requestState(runFinishedState);
}

void PlayStateSceneHandler::placeAltarTotem()
{
    const GoalManager* goals = the<GoalManager>();
    const SessionManager* session = the<SessionManager>();
    TotemManager* totems = the<TotemManager>();
    // The altar belongs to the first mission, index 0. Later missions, a missing ship or a missing
    // manager end the method before any colour is touched.
    if (!goals || goals->missionManager.currentIndex != 0 || !session || !session->playerUnit || !totems)
        return;
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
    if (GraphicsManager* graphics = the<GraphicsManager>(); graphics && graphics->materialColourManager)
    {
        MaterialColourManager* materials = graphics->materialColourManager;
        // The list is cleared and then given a single name, so the colours set below are meant for
        // that material and not for those listed earlier.
        materials->clearColouredMaterials();
        materials->setColouredMaterials({"AltarLight"});
        materials->setDiffuseColour(colour.r, colour.g, colour.b, colour.a, false);
        // The glow is half of the main colour: (0.8, 0.4, 0.2) gives an emissive (0.4, 0.2, 0.1).
        materials->setEmissiveColour(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f);
    }
    Ogre::Quaternion orientation;
    Ogre::Vector3 position;
    session->playerUnit->getOrientation(orientation);
    session->playerUnit->getPosition(position);
    const auto pose = altarTotemPose(position, orientation);
    // Only the totem just made is scaled: when its template cannot be built, the last active
    // totem is another one, which must keep its size.
    if (Totem* totem = totems->createTotem(altarTotemKind, pose.first, pose.second))
        totem->setScale(Ogre::Vector3(altarTotemScale, altarTotemScale, altarTotemScale));
    else
        logLine("Play state: the altar totem could not be built; nothing placed", 1);
}

std::pair<Ogre::Vector3, Ogre::Quaternion> PlayStateSceneHandler::altarTotemPose(const Ogre::Vector3& position,
                                                                                 const Ogre::Quaternion& orientation)
{
    Ogre::Vector3 up = orientation.yAxis();
    if (!up.isZeroLength())
        up.normalise();
    // The half turn is multiplied from the left, so it acts about the ship's up axis in world
    // space. Up is kept and forward is reversed, which makes the totem face the ship. For a ship
    // at the origin without rotation the totem stands at (0, 0, 44.8) and looks along -Z.
    const Ogre::Quaternion turned = Ogre::Quaternion(Ogre::Degree(180.0f), up) * orientation;
    Ogre::Vector3 forward = orientation.zAxis();
    // Normalising keeps the distance at 44.8 even when the rotation is slightly off unit length; a
    // zero vector is left as it is.
    if (!forward.isZeroLength())
        forward.normalise();
    return {position + altarTotemDistance * forward, turned};
}

// Works in three stages: empty the world, put the ships back at their starts, then bring the
// surroundings and the origin to them. The managers and the loaded level stay, so this is far less
// than building the state anew.
void PlayStateSceneHandler::reset()
{
    trace("reset");
    // Every unit leaves the world. The players' ships come back at their starts below: their
    // leaving is no death, or a versus round would count the winner's ship as lost as well.
    if (UnitManager* units = the<UnitManager>())
        for (ElementPool& pool : units->getPools())
            for (const auto& entry : pool.getActive())
            {
                if (UnitHuman* human = entry.object->asUnitHuman())
                    human->vanishForRespawn();
                else
                    entry.object->vanish(0.0f);
            }
    // The black holes let go of their affectors before the affector manager recycles its pool
    // below. In the other order they would still hold objects that had already been handed back.
    if (BlackHoleManager* blackHoles = the<BlackHoleManager>())
        for (const auto& entry : blackHoles->getPool().getActive())
            if (auto* blackHole = dynamic_cast<BlackHole*>(entry.object))
                blackHole->releaseAffector();
    if (PlanetManager* planets = the<PlanetManager>())
        for (const auto& entry : planets->getPool().getActive())
            if (auto* planet = dynamic_cast<Planet*>(entry.object))
                planet->restart();
    if (DebrisManager* debris = the<DebrisManager>())
        debris->recycleAll();
    if (AffectorManager* affectors = the<AffectorManager>())
        affectors->recycleAll();
    if (ProjectileManager* projectiles = the<ProjectileManager>())
        projectiles->recycleAll();
    if (RopeManager* ropes = the<RopeManager>())
        ropes->clear();
    if (AsteroidManager* asteroids = the<AsteroidManager>())
        asteroids->reset();
    if (PopulationController* population = the<PopulationController>())
        population->reset();
    if (TrailManager* trails = the<TrailManager>())
        for (const TrailManager::Entry& entry : trails->getActive())
            entry.trail->reset();
    if (EtherField* ether = the<EtherField>())
        ether->reset();
    if (HudManager* hud = the<HudManager>())
        hud->reset();

    const SessionManager* session = the<SessionManager>();
    const GoalManager* goals = the<GoalManager>();
    // Without a session, goals or a player ship nobody is respawned, but the world has still been
    // emptied and is still recentred.
    if (session && goals && session->playerUnit)
    {
        Ogre::Vector3 before;
        // The position has to be read before the respawn, which replaces it; the jump below is
        // measured from it.
        session->playerUnit->getPosition(before);
        session->playerUnit->respawn(goals->playerStartPosition, goals->startOrientation, goals->startDirection);
        // Goal mode 3 is the one with a second ship, which starts at its own position but with the
        // same orientation and direction.
        if (goals->mode == 3 && session->secondPlayerUnit)
            session->secondPlayerUnit->respawn(goals->secondPlayerStartPosition, goals->startOrientation,
                                               goals->startDirection);
        // The backdrop layers follow the player's jump, so the player lands among them.
        const Ogre::Vector3 jump = goals->playerStartPosition - before;
        if (EtherField* ether = the<EtherField>())
            ether->shiftOrigin(jump);
        if (CloudLayer* clouds = the<CloudLayer>())
            clouds->shiftPositions(jump);
        if (AsteroidManager* asteroids = the<AsteroidManager>())
            asteroids->shiftOrigin(jump);
        // Comes after the shifts, when the layers have reached their places around the start.
        clearStartVolumes();
    }
    recentreWorld();
}

float PlayStateSceneHandler::hudHeightFactor(float aspectRatio)
{
    // Ratios are held between 5:4 and 16:9, and the factor falls in a straight line between them:
    // 1.25 gives 3.2, 4:3 gives about 3.04 and 1.77778 gives 2.2. Wider screens stay at 2.2,
    // narrower ones at 3.2.
    const float clamped = std::clamp(aspectRatio, 1.25f, 1.77778f);
    return 3.2f - (clamped - 1.25f) / 0.52778f;
}

// One method both pauses and resumes, choosing by the clock's present time scale. A refusal leaves
// clock, sound and menu untouched.
void PlayStateSceneHandler::togglePauseWith(bool refuseOnOneiricLevel)
{
    if (pauseRefused(refuseOnOneiricLevel))
        return;
    GameClock* clock = the<GameClock>();
    if (clock)
    {
        if (clock->timeScale != 0.0f)
            clock->pauseTimeScale();
        else
            clock->resumeTimeScale();
    }
    // Read back from the clock after the change, so that log, sound and menu agree with what it
    // really did. Without a clock this is false and the menu is closed.
    const bool paused = clock && clock->timeScale == 0.0f;
    logLine(paused ? "Play state: paused, the pause menu opens" : "Play state: play resumed", 2);
    if (ScreenEffects* effects = screenEffects())
    {
        // A flash still running from a quick earlier toggle is stopped first, so the new one
        // starts from its beginning.
        effects->stopEffect(ScreenEffects::WhiteFlash);
        effects->startEffect(flashSeconds, ScreenEffects::WhiteFlash, false);
    }
    if (SoundManager* sound = the<SoundManager>())
    {
        sound->playEffect(pauseSound, Ogre::Vector3::ZERO, 1.0f);
        // The master volume heads for 0 while paused and for 1 on resuming.
        sound->startMasterFade(paused ? 0.0f : 1.0f, 1.0f);
    }
    if (HudManager* hud = the<HudManager>(); hud && hud->pauseMenu)
    {
        if (paused)
        {
            // Asked anew at each opening: a mode says whether it keeps backups when it starts.
            hud->pauseMenu->setQuestionText(2, pauseExitQuestion());
            hud->pauseMenu->open();
        }
        else
            hud->pauseMenu->close();
    }
}

// Applies to resuming as well as pausing, since both go through togglePauseWith. The first reason
// found is kept and the later tests are skipped by their reason check; a missing manager gives no
// reason to refuse.
bool PlayStateSceneHandler::pauseRefused(bool checkOneiric)
{
    const char* reason = nullptr;
    if (const HudManager* hud = the<HudManager>(); hud && hud->pauseMenu)
    {
        const int mode = hud->pauseMenu->getMode();
        // The range test relies on the question modes being consecutive values in the enum, from
        // opening to closing. A mode inserted between them would count as busy too.
        if (hud->isLeavingForControls() || (mode >= MenuSelector::QuestionOpening && mode <= MenuSelector::QuestionClosing))
            reason = "the pause menu is busy";
    }
    if (const EventPresenter* presenter = the<EventPresenter>(); !reason && presenter && !presenter->isIdle())
        reason = "an event is being presented";
    if (const GateManager* gates = the<GateManager>(); !reason && gates && !gates->noneFlagged())
        reason = "a gate is travelling";
    if (const AreaCatalogue* catalogue = the<AreaCatalogue>();
        !reason && checkOneiric && catalogue && catalogue->isCurrentLevelOneiric())
        reason = "the level is oneiric";
    // Said, so that a pause key that seems dead can be told from one that is not read.
    if (reason)
        logLine(std::string("Play state: pause refused, ") + reason, 2);
    return reason != nullptr;
}

void PlayStateSceneHandler::buildHudWith(HudLayout layout)
{
    HudManager* hud = the<HudManager>();
    if (!hud)
        return;
    Scene* scene = currentScene();
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    // Without a camera the narrowest ratio, 1.25, is assumed, which gives the height factor 3.2.
    const float aspect = rig && rig->mount ? rig->mount->getAspectRatio() : 1.25f;
    const float h = hudHeightFactor(aspect);
    const Ogre::ColourValue colour = hudColour();
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    const Ogre::ColourValue limbus = catalogue ? catalogue->getLimbusColour() : Ogre::ColourValue::White;
    const SessionManager* session = the<SessionManager>();
    // The full layout alone gets the second prompter, the item rings and the solar map; the pieces
    // built without this test are common to both layouts.
    const bool full = layout == HudLayout::Full;
    const bool storyFlag = full && session && session->storyFlag;
    const std::string font = languageFont();
    const std::string glow = "Glow";

    // The captions, questions, icons and flags are parallel lists in menu order. The questions
    // start empty; togglePauseWith fills in the one at index 2, the exit item, each time the menu
    // opens.
    hud->createMenuSelector(0.4f, font, glow, 1, Ogre::Vector3(0.0f, 0.0f, 3.0f), colour,
                            pauseMenuCaptions(),
                            {Ogre::UTFString(), Ogre::UTFString(), Ogre::UTFString()},
                            {"moderesume.mesh", "modecontrols.mesh", "modeexit.mesh"}, {false, false, true}, 0.8f);
    hud->createPrompter(font, glow, 2, Ogre::Vector3(0.0f, 2.0f, 7.0f), 0.4f, colour);
    if (full)
    {
        hud->createSecondPrompter("Koine", glow, 3, Ogre::Vector3(-4.7f, 2.1f, 3.0f), 0.5f, colour);
        // Alignment is set by the piece's name, so the piece has to be created first.
        hud->setTextAlignment("secondPrompter", 1, 0);
    }
    // The score is figures (Latin); the rank announcement under it says "Level" in the player's
    // language, so it takes the language's font (in Latin the Japanese and Chinese word was blank).
    hud->createHitAxis("Latin", glow, 4, 4, Ogre::Vector3(0.0f, 0.95f * h, 3.0f), 0.2394f,
                       Ogre::Vector3(3.196f, 1.26f, 3.0f), 0.665f, limbus, storyFlag, font);
    hud->setTextAlignment("hitAxis", 2, 2);
    hud->setTextAlignment("hitAxis.labels", 0, 2);
    // The second text of the hit axis is asked for with the same flag in the creation call, so it
    // is aligned under that condition.
    if (storyFlag)
        hud->setTextAlignment("hitAxis.second", 2, 2);
    hud->createMessageArea(font, glow, 3, 0.1f, limbus);
    hud->setTextAlignment("messageArea", 2, 1);
    // The first position mirrors the x of 3.196 used for the hit axis on the other side. The third
    // lies 0.3591 below the score, one and a half times its size of 0.2394, so the two do not
    // overlap.
    hud->createCockpit(font, glow, 4, 3, Ogre::Vector3(-3.196f, 1.26f, 3.0f), Ogre::Vector3(-2.2795f, 0.0f, 3.0f),
                       Ogre::Vector3(0.0f, 0.95f * h - 0.3591f, 3.0f), 0.1f, limbus, true);
    hud->createFastForwardIcon(3, Ogre::Vector3(0.0f, 0.0f, 3.0f), colour);
    if (full)
    {
        hud->createItemRings(3, Ogre::Vector3(0.0f, 0.0f, 3.0f), limbus);
        hud->buildSolarMap(3, colour);
    }
    // Comes last, when all pieces of the chosen layout exist and can take the colours.
    hud->applyAreaColours();
}

std::vector<Ogre::UTFString> PlayStateSceneHandler::pauseMenuCaptions()
{
    // Without the language tables the menu still has to be usable.
    return {ScreenSteps::gameText(126, "Resume"), ScreenSteps::gameText(113, "Controls"),
            ScreenSteps::gameText(93, "Exit")};
}

Ogre::UTFString PlayStateSceneHandler::pauseExitQuestion()
{
    const BackupManager* backups = the<BackupManager>();
    // The warning about a lost score needs both: backups switched on now and a mode that keeps
    // them. In other cases, or without a manager, the plain question is asked.
    if (backups && backups->enabled && backups->modeKeepsBackups)
        return ScreenSteps::gameText(437, "Leave this run?\nThe score since the last backup is lost");
    return ScreenSteps::gameText(436, "Leave this run?");
}

Ogre::ColourValue PlayStateSceneHandler::hudColour()
{
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
    // Brings each area's colour to the same brightness of 0.5, so the HUD does not turn dim or
    // glaring from area to area. The local copy is changed, not the catalogue's colour.
    scaleColourToBrightness(colour, 0.5f);
    return colour;
}
