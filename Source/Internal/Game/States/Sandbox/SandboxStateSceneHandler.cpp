#include "Game/States/Sandbox/SandboxStateSceneHandler.h"

#include "Game/States/Sandbox/BodiesSandbox.h"
#include "Game/States/Sandbox/DungeonSandbox.h"
#include "Game/States/Sandbox/FieldSandbox.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/ItemSandbox.h"
#include "Game/States/Sandbox/LevelsScene.h"
#include "Game/States/Sandbox/PilotScene.h"
#include "Game/States/FrontEnd/NameList.h"
#include "Game/States/Sandbox/ArsenalScene.h"
#include "Game/States/Sandbox/ToolkitScene.h"
#include "Game/States/Sandbox/GateSandbox.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/States/Sandbox/ElementSandbox.h"
#include "Game/States/Sandbox/PhysicsSandbox.h"
#include "Game/States/Sandbox/ProjectileSandbox.h"
#include "Game/States/Sandbox/RecordsSandbox.h"
#include "Game/States/Sandbox/ShrineSandbox.h"
#include "Game/States/Sandbox/StructureSandbox.h"
#include "Game/States/Sandbox/VisualSandbox.h"
#include "Game/States/Sandbox/SquadronScene.h"
#include "Game/States/Sandbox/WeaponsScene.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TrailManager.h"

#include <OgreSceneManager.h>

#include <algorithm>
#include <cmath>

namespace
{
const Ogre::Vector3 lookPoint(0.0f, 0.0f, 20.0f);
// The spark circles the ship on this radius and angular speed, leaving its ribbon trail.
constexpr float sparkOrbitRadius = 4.0f;
constexpr float sparkOrbitSpeed = 1.6f;
constexpr int musicTrack = 0;

// The scenes, in the order they are built; each needs the scenes it names (the ship it flies
// with or shoots from, the world managers' stand-in drivers of the field, the flight's ship).
// A new scene adds its row here and its construction under its name below.
struct SceneEntry
{
    const char* name;
    std::vector<const char*> needs;
    // Run on its own, the scene takes the field's world managers without the field itself: the
    // asteroids, shells and timed effects would crowd what it shows.
    bool withoutField = false;
};

const std::vector<SceneEntry>& sceneTable()
{
    static const std::vector<SceneEntry> table = {
        {"Field", {"Element"}},              // the loop ship's flight through the asteroid field
        {"Element", {}},                     // the loop ship and the rope-linked target
        {"Item", {"Element", "Field"}},      // items, blocks and spawners along the loop
        {"Visual", {}},                      // the pulsing asteroids and the circling spark
        {"Bodies", {}},                      // falling, colliding and merging bodies
        {"Structure", {}},                   // hulls, links, ropes, cores and markers
        {"Physics", {"Element"}},            // bodies on springs and the ship's ray
        {"Dungeon", {"Element", "Field"}},   // knockers, puzzles, keys and souls
        {"Projectile", {"Element", "Field"}}, // the loop ship's shots at drifting dummies
        {"Gate", {"Element", "Field"}},      // black hole, sun, planets and gates
        {"Shrine", {"Element", "Field"}},    // the shrine, its wheel and the final show
        {"Records", {}},                     // score line and the slot-0 backup with its picture
        {"Flight", {"Element", "Field"}},    // the player's own ship, drones and the trial boss
        {"Weapons", {"Flight"}},             // the flight ship's weapons
        {"Squadron", {"Flight"}},            // AI squadrons and bosses
        {"Levels", {"Flight"}},              // the test levels' goals, flown by the flight ship
        {"Pilot", {"Flight"}},               // the flight ship as the player flies it, with its HUD
        {"Arsenal", {"Flight"}, true},       // the arsenal ship's blade, hook, loader, stun beam and launcher at their targets
        {"Toolkit", {"Flight"}, true},       // the hook, stun beam and soul launcher on the flight ship
    };
    return table;
}

// Marks the scene and, through the table, every scene it needs.
void markWithNeeds(const std::string& name, std::vector<std::string>& marked)
{
    if (std::find(marked.begin(), marked.end(), name) != marked.end())
        return;
    marked.push_back(name);
    for (const SceneEntry& entry : sceneTable())
        if (name == entry.name)
            for (const char* need : entry.needs)
                markWithNeeds(need, marked);
}
}

std::vector<std::string> SandboxStateSceneHandler::getSceneNames()
{
    std::vector<std::string> names;
    for (const SceneEntry& entry : sceneTable())
        names.push_back(entry.name);
    return names;
}

bool SandboxStateSceneHandler::showsFieldFor(const std::string& sceneName)
{
    const std::string name = findName(getSceneNames(), sceneName);
    for (const SceneEntry& entry : sceneTable())
        if (name == entry.name)
            return !entry.withoutField;
    return true;
}

std::vector<std::string> SandboxStateSceneHandler::selectScenes(const std::string& sceneName)
{
    const std::vector<std::string> all = getSceneNames();
    if (sceneName.empty())
        return all;
    std::vector<std::string> marked;
    const std::string name = findName(all, sceneName);
    if (!name.empty())
        markWithNeeds(name, marked);
    if (marked.empty())
    {
        logLine("Sandbox: no scene \"" + sceneName + "\" (the scenes: " + joinNames(all) + "); showing them all", 1);
        return all;
    }
    std::vector<std::string> ordered;
    for (const std::string& name : all)
        if (std::find(marked.begin(), marked.end(), name) != marked.end())
            ordered.push_back(name);
    return ordered;
}

bool SandboxStateSceneHandler::shows(const char* sceneName) const
{
    return std::find(shown.begin(), shown.end(), sceneName) != shown.end();
}

SandboxStateSceneHandler::SandboxStateSceneHandler(const std::string& sceneName)
    : shown(selectScenes(sceneName))
{
    logLine("Sandbox: showing " + joinNames(shown), 2);
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene)
    {
        logLine("Sandbox: no scene to show", 1);
        return;
    }
    rig = scene->addCameraRig("SandboxStateSceneHandler", 1);
    scene->setBackgroundColour(Ogre::ColourValue(0.02f, 0.03f, 0.08f));
    scene->createDirectionalLight("TestLevelsSun", Ogre::Vector3(-0.3f, -0.6f, 1.0f), Ogre::ColourValue(1.0f, 0.95f, 0.9f));
    if (Ogre::SceneManager* manager = scene->getSceneManager())
        manager->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.35f));

    // Until the play-state base creates the gameplay managers, this state keeps the trail
    // manager its spark needs.
    if (!Singleton<TrailManager>::instance)
    {
        Singleton<TrailManager>::create();
        ownsTrailManager = true;
    }

    const Ogre::Vector3 one = Ogre::Vector3::UNIT_SCALE;
    // The world managers of the asteroid field come first, so the elements' effect masks reach them.
    if (shows("Field"))
        fieldSandbox = new FieldSandbox(nullptr, showsFieldFor(sceneName));
    WorldDrivers* drivers = fieldSandbox ? &fieldSandbox->getDrivers() : nullptr;
    // The ship is a human unit built from its element file, with its caption.
    UnitHuman* loopShip = nullptr;
    ModelObject* ship = nullptr;
    if (shows("Element"))
    {
        elementSandbox = new ElementSandbox();
        loopShip = elementSandbox->getShip();
        ship = elementSandbox->getShipHull();
        if (fieldSandbox)
            fieldSandbox->setShip(loopShip);
    }
    if (shows("Item"))
        itemSandbox = new ItemSandbox(loopShip, drivers);
    if (shows("Visual"))
    {
        objects.push_back(new ModelObject("asteroid0.mesh", one * 2.0f, nullptr, Ogre::Vector3(-5.0f, 1.0f, 16.0f),
                                          Ogre::Quaternion::IDENTITY));
        objects.push_back(new ModelObject("asteroid1.mesh", one * 3.0f, nullptr, Ogre::Vector3(6.0f, -1.0f, 22.0f),
                                          Ogre::Quaternion::IDENTITY));
        spark = new ModelObject("aspisspark0.mesh", one * 2.0f, nullptr, Ogre::Vector3(sparkOrbitRadius, 0.0f, 0.0f),
                                Ogre::Quaternion::IDENTITY);
        objects.push_back(spark);
        for (ModelObject* object : objects)
            object->setAlpha(1.0f);
        visualSandbox = new VisualSandbox({objects[0], objects[1]});
        // Kind 3: the trail's points ride physics-only anchors.
        spark->addTrail(3, 20, 100.0f, 0.6f, Ogre::ColourValue(0.4f, 0.8f, 1.0f), Ogre::Vector3::ZERO, false);
    }
    if (shows("Bodies"))
        bodiesSandbox = new BodiesSandbox();
    if (shows("Structure"))
        structureSandbox = new StructureSandbox();
    if (shows("Physics"))
        physicsSandbox = new PhysicsSandbox(ship);
    if (drivers && loopShip)
    {
        if (shows("Dungeon"))
            dungeonSandbox = new DungeonSandbox(loopShip, *drivers);
        if (shows("Projectile"))
            projectileSandbox = new ProjectileSandbox(loopShip, *drivers);
        if (shows("Gate"))
            gateSandbox = new GateSandbox(loopShip, *drivers);
        if (shows("Shrine"))
            shrineSandbox = new ShrineSandbox(loopShip, *drivers);
    }
    if (shows("Records"))
        recordsSandbox = new RecordsSandbox();

    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(musicTrack, true);
    if (graphics->screenEffects)
        graphics->screenEffects->startEffect(1.0f, ScreenEffects::FadeIn, false);
    if (!rig)
        return;
    // The play camera behind the ship, looking past it toward the asteroids. Without the ship
    // the camera stays at the ship's starting place, looking the same way.
    for (int index = 0; index < CameraRig::handlerCount; ++index)
        if (!rig->getHandler(index)->isTargetless())
            static_cast<AdvancedCameraHandler*>(rig->getHandler(index))->setTargetPosition(1, lookPoint);
    if (ship)
        rig->setTarget(ship, true);
    if (!shows("Flight") || !ship)
        return;
    flightScene = new FlightScene(rig, ship, drivers);
    if (shows("Weapons"))
        weaponsScene = new WeaponsScene(flightScene);
    if (shows("Squadron"))
        squadronScene = new SquadronScene(flightScene);
    if (shows("Levels"))
        levelsScene = new LevelsScene(rig, ship, flightScene->getShip());
    if (shows("Pilot"))
        pilotScene = new PilotScene(flightScene, rig, [this](UnitHuman* flown) {
            if (levelsScene)
                levelsScene->setShip(flown);
        });
    if (shows("Toolkit"))
        toolkitScene = new ToolkitScene(flightScene);
    if (shows("Arsenal"))
        arsenalScene = new ArsenalScene(flightScene, rig, [this](UnitHuman* flown) {
            if (levelsScene)
                levelsScene->setShip(flown);
        });
}

SandboxStateSceneHandler::~SandboxStateSceneHandler()
{
    if (rig)
        rig->setTarget(nullptr, false);
    delete arsenalScene; // before the flight whose ships it switches
    delete toolkitScene; // before the flight whose ship it arms
    delete pilotScene; // before the flight whose ships it switches
    delete squadronScene; // before the flight whose units it calls
    delete weaponsScene; // before the flight whose ship it arms
    delete levelsScene; // before the flight ship it flies
    delete flightScene; // before the drivers it joined and the unit manager the item show owns
    delete recordsSandbox;
    delete shrineSandbox; // before the drivers it joined and the gates beside its shrine
    delete gateSandbox; // before the drivers it joined
    delete projectileSandbox; // before the drivers it joined and the unit manager the item show owns
    delete dungeonSandbox; // before the drivers that drive its managers
    delete itemSandbox; // before the ship that collects
    delete fieldSandbox; // before the ship it flies
    delete visualSandbox;
    delete bodiesSandbox;
    delete structureSandbox;
    delete physicsSandbox;
    delete elementSandbox;
    for (ModelObject* object : objects)
        delete object; // gives the spark's trail back to the trail manager
    if (ownsTrailManager)
        Singleton<TrailManager>::destroy();
}

void SandboxStateSceneHandler::fixedUpdate()
{
    if (bodiesSandbox)
        bodiesSandbox->fixedUpdate();
    if (physicsSandbox)
        physicsSandbox->fixedUpdate();
    if (structureSandbox)
        structureSandbox->fixedUpdate();
    if (projectileSandbox)
        projectileSandbox->fixedUpdate();
    if (gateSandbox)
        gateSandbox->fixedUpdate();
    if (shrineSandbox)
        shrineSandbox->fixedUpdate();
    if (fieldSandbox)
        fieldSandbox->fixedUpdate();
    if (itemSandbox)
        itemSandbox->fixedUpdate();
    if (elementSandbox)
        elementSandbox->fixedUpdate();
    if (flightScene)
        flightScene->fixedUpdate();
    if (weaponsScene)
        weaponsScene->fixedUpdate();
    if (pilotScene)
        pilotScene->fixedUpdate();
    if (arsenalScene)
        arsenalScene->fixedUpdate();
    if (toolkitScene)
        toolkitScene->fixedUpdate();
    if (squadronScene)
        squadronScene->fixedUpdate();
    if (TrailManager* trails = Singleton<TrailManager>::instance)
        trails->step();
}

void SandboxStateSceneHandler::handleInput()
{
    // Back leaves the sandbox, which ends the program.
    InputManager* input = Singleton<InputManager>::instance;
    if (input && input->action(InputManager::backAction).wasPressedSinceFrame())
        Singleton<Game>::instance->requestedStateId = GameState::quit;
}

void SandboxStateSceneHandler::update()
{
    if (elementSandbox)
        elementSandbox->update();
    if (TrailManager* trails = Singleton<TrailManager>::instance)
        trails->refresh();
    if (visualSandbox)
        visualSandbox->update();
    if (structureSandbox)
        structureSandbox->update();
    if (fieldSandbox)
        fieldSandbox->update();
    if (itemSandbox)
        itemSandbox->update();
    if (dungeonSandbox)
        dungeonSandbox->update();
    if (flightScene)
        flightScene->update();
    if (weaponsScene)
        weaponsScene->update();
    if (pilotScene)
        pilotScene->update();
    if (arsenalScene)
        arsenalScene->update();
    if (toolkitScene)
        toolkitScene->update();
    if (squadronScene)
        squadronScene->update();
    if (levelsScene)
        levelsScene->update();
    if (recordsSandbox)
        recordsSandbox->update();
    // The ship the player's keys fly: the flight's, else the session's player unit.
    if (flightScene && flightScene->getShip())
        positionLog.update(flightScene->getShip());
    else
        positionLog.updateForSessionPlayer();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    const float dt = clock->renderStepSeconds;
    for (size_t index = 0; index < objects.size(); ++index)
        if (objects[index] != spark)
            objects[index]->yaw(0.3f * dt * static_cast<float>(index + 1));
    if (spark)
    {
        sparkAngle += sparkOrbitSpeed * dt;
        const Ogre::Vector3 next(sparkOrbitRadius * std::cos(sparkAngle), 0.8f * std::sin(2.0f * sparkAngle),
                                 sparkOrbitRadius * std::sin(sparkAngle));
        spark->setNodePosition(next);
    }
}
