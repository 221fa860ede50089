/*
 * Building the handler creates the singletons a play state works with and then calls start();
 * destroying it takes them down again, in nearly the reverse order. Both passes run through two
 * small templates that report each step to traceHook and carry on when a singleton is already
 * there or already gone. The remaining methods are small defaults: empty bodies, fixed answers,
 * the HUD height calculation, and short calls that pick an argument for a fuller variant, as
 * buildHud() does for buildHudWith().
 */
#include "Game/States/PlayStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/ProgressFlags.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/PopulationController.h"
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
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/RayQueryHolder.h"
#include "GameEngine/Scene/TrailManager.h"

#include <algorithm>
#include <string>

namespace
{
// Does nothing while no hook is set. Both callers pass the text of a temporary string that dies
// when the call ends, so a hook that wants to keep the step must copy it, not store the pointer.
void trace(const char* step)
{
    if (PlayStateSceneHandler::traceHook)
        PlayStateSceneHandler::traceHook(step);
}

// A manager left over from an earlier owner is kept as it is and logged: a message box would
// stop a headless run, and replacing it would pull the ground from under whoever made it.
template <typename T>
void createManager(const char* name)
{
    // Reported before the instance is looked at, so the hook sees this step even when an existing
    // manager is kept and nothing is created.
    trace((std::string("create ") + name).c_str());
    if (Singleton<T>::instance)
    {
        logLine(std::string("Play state: ") + name + " already exists; the existing one is kept", 1);
        return;
    }
    Singleton<T>::create();
}

// A missing manager is logged and skipped, so the rest of the teardown still runs after one of
// them was destroyed elsewhere.
template <typename T>
void destroyManager(const char* name)
{
    trace((std::string("destroy ") + name).c_str());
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
    createManagers();
    // Comes after the managers so that start-up steps can find them. A call from a constructor
    // runs this class's own start(), not an override in a derived class.
    start();
}

PlayStateSceneHandler::~PlayStateSceneHandler()
{
    // A derived class's destructor body has already run by now, so it could still use the
    // managers; afterwards they are gone.
    destroyManagers();
}

void PlayStateSceneHandler::createManagers()
{
    // The order here is mirrored in destroyManagers(), so a manager added to one list needs its
    // line in the other. One left out there would outlive the handler, and the next handler would
    // find it and keep it with a log line.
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
    // Creation ran units, black holes, projectiles, so a strict reverse would destroy this one
    // first of the three. It stands last of them on purpose; keep it below both when reordering.
    destroyManager<ProjectileManager>("ProjectileManager");
    destroyManager<PlayerManager>("PlayerManager");
    destroyManager<RayQueryHolder>("RayQueryHolder");
    destroyManager<AltarBackdrop>("AltarBackdrop");
    destroyManager<TrailManager>("TrailManager");
}

void PlayStateSceneHandler::start()
{
}

void PlayStateSceneHandler::fixedUpdate()
{
}

void PlayStateSceneHandler::update()
{
}

void PlayStateSceneHandler::handleInput()
{
}

void PlayStateSceneHandler::resume()
{
    // Resuming has no work of its own: it relies wholly on reset(), which is empty in this class.
    reset();
}

void PlayStateSceneHandler::onBack()
{
}

void PlayStateSceneHandler::buildHud()
{
    buildHudWith(HudLayout::Full);
}

void PlayStateSceneHandler::onPauseMenuChoice()
{
}

void PlayStateSceneHandler::shiftWorld(const Ogre::Vector3&)
{
}

void PlayStateSceneHandler::recentreWorld()
{
}

void PlayStateSceneHandler::togglePause()
{
    togglePauseWith(true);
}

void PlayStateSceneHandler::openControls()
{
}

void PlayStateSceneHandler::onRunFinished()
{
}

void PlayStateSceneHandler::placeAltarTotem()
{
}

void PlayStateSceneHandler::reset()
{
}

// Falls linearly from 3.2 on narrow screens to about 2.2 on wide ones. At 4:3 (1.3333) the result
// is 3.2 - 0.0833 / 0.52778, about 3.04; at 16:10 (1.6) it is about 2.54.
float PlayStateSceneHandler::hudHeightFactor(float aspectRatio)
{
    // The limits are 5:4 and 16:9. A ratio outside them gets the value of the nearer limit, so a
    // 21:9 screen is treated like 16:9.
    const float clamped = std::clamp(aspectRatio, 1.25f, 1.77778f);
    // The divisor is the width of the clamped range (1.77778 - 1.25), which makes the fraction run
    // from 0 to 1. Change it together with the limits.
    return 3.2f - (clamped - 1.25f) / 0.52778f;
}

void PlayStateSceneHandler::togglePauseWith(bool)
{
}

// The default lets a pause through whatever the argument says.
bool PlayStateSceneHandler::pauseRefused(bool)
{
    return false;
}

void PlayStateSceneHandler::buildHudWith(HudLayout)
{
}

Ogre::ColourValue PlayStateSceneHandler::hudColour()
{
    return Ogre::ColourValue::White;
}
