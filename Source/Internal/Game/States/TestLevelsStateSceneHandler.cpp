#include "Game/States/TestLevelsStateSceneHandler.h"

#include "Game/States/Sandbox/BodiesSandbox.h"
#include "Game/States/Sandbox/DungeonSandbox.h"
#include "Game/States/Sandbox/FieldSandbox.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/ItemSandbox.h"
#include "Game/States/Sandbox/LevelsScene.h"
#include "Game/States/Sandbox/PilotScene.h"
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
#include "Game/States/Sandbox/SpecialsScene.h"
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

#include <cmath>

namespace
{
const Ogre::Vector3 lookPoint(0.0f, 0.0f, 20.0f);
// The spark circles the ship on this radius and angular speed, leaving its ribbon trail.
constexpr float sparkOrbitRadius = 4.0f;
constexpr float sparkOrbitSpeed = 1.6f;
constexpr int musicTrack = 0;
}

TestLevelsStateSceneHandler::TestLevelsStateSceneHandler() : ShellStateSceneHandler(GameState::testLevels, true)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene)
    {
        logLine("Test levels: no scene to show", 1);
        return;
    }
    rig = scene->addCameraRig("TestLevelsStateSceneHandler", 1);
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
    fieldSandbox = new FieldSandbox(nullptr);
    // The ship is a human unit built from its element file, with its caption.
    elementSandbox = new ElementSandbox();
    fieldSandbox->setShip(elementSandbox->getShip());
    itemSandbox = new ItemSandbox(elementSandbox->getShip(), &fieldSandbox->getDrivers());
    ModelObject* ship = elementSandbox->getShipHull();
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
    bodiesSandbox = new BodiesSandbox();
    structureSandbox = new StructureSandbox();
    // Kind 3: the trail's points ride physics-only anchors.
    spark->addTrail(3, 20, 100.0f, 0.6f, Ogre::ColourValue(0.4f, 0.8f, 1.0f), Ogre::Vector3::ZERO, false);

    physicsSandbox = new PhysicsSandbox(ship);
    dungeonSandbox = new DungeonSandbox(elementSandbox->getShip(), fieldSandbox->getDrivers());
    projectileSandbox = new ProjectileSandbox(elementSandbox->getShip(), fieldSandbox->getDrivers());
    gateSandbox = new GateSandbox(elementSandbox->getShip(), fieldSandbox->getDrivers());
    shrineSandbox = new ShrineSandbox(elementSandbox->getShip(), fieldSandbox->getDrivers());
    recordsSandbox = new RecordsSandbox();

    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(musicTrack, true);
    if (graphics->screenEffects)
        graphics->screenEffects->startEffect(1.0f, ScreenEffects::FadeIn, false);
    if (!rig)
        return;
    // The play camera behind the ship, looking past it toward the asteroids.
    for (int index = 0; index < CameraRig::handlerCount; ++index)
        if (!rig->getHandler(index)->isTargetless())
            static_cast<AdvancedCameraHandler*>(rig->getHandler(index))->setTargetPosition(1, lookPoint);
    rig->setTarget(ship, true);
    flightScene = new FlightScene(rig, ship, &fieldSandbox->getDrivers());
    weaponsScene = new WeaponsScene(flightScene);
    squadronScene = new SquadronScene(flightScene);
    specialsScene = new SpecialsScene(flightScene);
    levelsScene = new LevelsScene(rig, ship, flightScene->getShip());
    pilotScene = new PilotScene(flightScene, rig, [this](UnitHuman* flown) {
        if (levelsScene)
            levelsScene->setShip(flown);
    });
}

TestLevelsStateSceneHandler::~TestLevelsStateSceneHandler()
{
    if (rig)
        rig->setTarget(nullptr, false);
    delete specialsScene; // before the flight whose ship it arms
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

void TestLevelsStateSceneHandler::fixedUpdate()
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
    if (squadronScene)
        squadronScene->fixedUpdate();
    if (specialsScene)
        specialsScene->fixedUpdate();
    if (TrailManager* trails = Singleton<TrailManager>::instance)
        trails->step();
}

void TestLevelsStateSceneHandler::handleInput()
{
    // Back leaves the test levels; with no menu to return to yet, that ends the program.
    InputManager* input = Singleton<InputManager>::instance;
    if (input && input->action(InputManager::backAction).wasPressedSinceFrame())
        Singleton<Game>::instance->requestedStateId = GameState::quit;
}

void TestLevelsStateSceneHandler::update()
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
    if (squadronScene)
        squadronScene->update();
    if (specialsScene)
        specialsScene->update();
    if (levelsScene)
        levelsScene->update();
    if (recordsSandbox)
        recordsSandbox->update();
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
