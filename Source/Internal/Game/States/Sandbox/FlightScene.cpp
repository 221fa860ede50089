#include "Game/States/Sandbox/FlightScene.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"

#include <cmath>

namespace
{
// Where the flight starts: above the loop, clear of the other shows.
const Ogre::Vector3 flightPlace(0.0f, 260.0f, 0.0f);
constexpr float ringRadius = 45.0f;
constexpr float ringDistance = 120.0f;
// OIS key codes of T, H, K, N and B.
constexpr int keyCodes[5] = {0x14, 0x23, 0x25, 0x31, 0x30};
}

FlightScene::FlightScene(CameraRig* rig, ModelObject* loopShip, WorldDrivers* drivers)
    : rig(rig), loopShip(loopShip), place(flightPlace)
{
    owned.create<GoalManager>();
    owned.create<SessionManager>();
    owned.create<HudManager>();
    units = owned.create<UnitManager>();
    players = owned.create<PlayerManager>();
    player = new HumanPlayer("FlightPilot", 0, 0, 0, 0);
    player->colour[0] = 0.35f, player->colour[1] = 0.8f, player->colour[2] = 1.0f;
    adversary = new ComputerPlayer("FlightAdversary", 1, 1, 1);
    // Its unit groups take the agents of the AI units placed from here on.
    adversary->createControllers();
    adversary->colour[0] = 1.0f, adversary->colour[1] = 0.45f, adversary->colour[2] = 0.2f;
    players->getPool().add(player, 0);
    players->getPool().add(adversary, 1);

    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    ship = units->createPlayerShip(player, place, identity, Ogre::Vector3::UNIT_Z, shipFile);
    if (ship)
    {
        ship->setController(player->getControllers());
        ship->materialise(place, identity);
    }
    placeLevelUnits();
    if (drivers)
        drivers->shiftSteps.push_back([this](const Ogre::Vector3& shift) {
            place += shift;
            units->shiftOrigin(shift);
        });
    logLine("Flight sandbox: T flies the ship, H damages it, K destroys a drone, N places one, B strikes the boss", 3);
}

FlightScene::~FlightScene()
{
    if (rig && cameraOnShip)
        rig->setTarget(loopShip, true);
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->adversaryPlayer == adversary)
        session->adversaryPlayer = nullptr;
    if (units)
        units->clear();
    owned.destroyAll();
}

Ogre::Vector3 FlightScene::ringPoint(int index) const
{
    const float angle = static_cast<float>(index) * 1.2566371f; // a fifth of a turn
    return place + Ogre::Vector3(ringRadius * std::cos(angle), ringRadius * std::sin(angle), ringDistance);
}

void FlightScene::placeLevelUnits()
{
    GoalManager* goals = Singleton<GoalManager>::instance;
    SessionManager* session = Singleton<SessionManager>::instance;
    // The goals are read for their enemy lists only; the records and runs other shows use come back.
    MissionManager& missions = goals->missionManager;
    const std::vector<MissionRecord> kept = missions.records;
    const int keptIndex = missions.currentIndex;
    const std::string keptFile = missions.fileName;
    const std::vector<MissionRun> keptRuns = missions.runs;
    const std::vector<VolatileObject> keptVolatile = missions.volatileObjects;
    missions.load(goalsPath);
    Player* keptAdversary = session->adversaryPlayer;
    session->adversaryPlayer = adversary;
    units->spawnLevelUnits();
    missions.setRecords(kept);
    missions.currentIndex = keptIndex;
    missions.fileName = keptFile;
    missions.runs = keptRuns;
    missions.volatileObjects = keptVolatile;
    session->adversaryPlayer = keptAdversary ? keptAdversary : adversary;

    for (const auto& entry : units->getPools()[1].getActive())
        if (entry.typeId == droneType)
            entry.object->materialise(ringPoint(placed++), Ogre::Quaternion::IDENTITY);
    logLine("Flight sandbox: the goals ask for 3 and 5 drones; " + std::to_string(placed) + " placed", 3);
    // Three souls drift ahead of the ship, in the limbus colour with their dimmed white marks.
    // They are the pilot's own: a soul seeks the nearest unit its owner fights, and the pilot's
    // souls drift on to the drones. Souls of the adversary would home in on the ship and burst
    // against it (a pickup's blast), which knocks a ship that has not moved yet off its place.
    for (int index = 0; index < soulCount; ++index)
        units->createUnit(soulType, player, place + Ogre::Vector3(5.0f * static_cast<float>(index - 1), 1.5f, 22.0f),
                          Ogre::Quaternion::IDENTITY, 2.0f, false);
    boss = units->createUnitType16(units->findUnitFile(16), adversary, place + Ogre::Vector3(0.0f, 0.0f, 320.0f),
                                   Ogre::Quaternion::IDENTITY, 1.0f, false);
}

void FlightScene::fixedUpdate()
{
    players->update();
    units->update();
}

void FlightScene::update()
{
    // The units feed the camera's look points as a play state's frame does, while the camera
    // follows the flight ship (the other shows keep their own look points).
    if (cameraOnShip)
        units->updateCameraTracks(false);
    units->updateFrame();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void FlightScene::readKeys()
{
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        switch (index)
        {
        case 0: toggleCamera(); break;
        case 1: damageShip(); break;
        case 2: destroyNearestDrone(); break;
        case 3: placeDrone(); break;
        default: strikeBoss(); break;
        }
    });
}

void FlightScene::toggleCamera()
{
    if (!rig || !ship)
        return;
    cameraOnShip = !cameraOnShip;
    rig->setTarget(cameraOnShip ? ship->getMainHull() : loopShip, true);
    logLine(std::string("Flight sandbox: the camera follows the ") + (cameraOnShip ? "flight ship" : "loop ship"), 3);
}

void FlightScene::setShip(UnitHuman* value)
{
    ship = value;
    if (rig && cameraOnShip && ship)
        rig->setTarget(ship->getMainHull(), true);
}

void FlightScene::damageShip()
{
    if (!ship || ship->getLife() <= 30.0f)
        return;
    ship->setLife(ship->getLife() - 30.0f);
    logLine("Flight sandbox: the ship takes 30 damage; its healer repairs it", 3);
}

UnitAI* FlightScene::destroyNearestDrone()
{
    if (!ship)
        return nullptr;
    Ogre::Vector3 from;
    ship->getPosition(from);
    UnitAI* nearest = nullptr;
    float best = 0.0f;
    for (const auto& entry : units->getPools()[1].getActive())
    {
        UnitAI* unit = entry.object->asUnitAI();
        if (!unit || entry.typeId != droneType || unit->getLife() == 0.0f || unit->isDestroyed())
            continue;
        Ogre::Vector3 position;
        unit->getPosition(position);
        const float distance = position.squaredDistance(from);
        if (!nearest || distance < best)
        {
            nearest = unit;
            best = distance;
        }
    }
    if (nearest)
    {
        nearest->destroyAfter(0.0f);
        logLine("Flight sandbox: the nearest drone is destroyed", 3);
    }
    return nearest;
}

UnitAI* FlightScene::placeDrone(bool* reused)
{
    const size_t freeBefore = units->getPools()[1].getFree().size();
    UnitAI* drone = units->createUnit(droneType, adversary, ringPoint(placed), Ogre::Quaternion::IDENTITY, 1.0f, false);
    const bool fromPool = units->getPools()[1].getFree().size() < freeBefore;
    if (reused)
        *reused = fromPool;
    if (drone)
    {
        ++placed;
        logLine(std::string("Flight sandbox: a drone placed, ") +
                    (fromPool ? "a recycled one (no file read)" : "built from its file"),
                3);
    }
    return drone;
}

void FlightScene::strikeBoss()
{
    if (!boss || boss->isDestroyed())
        return;
    // Its vital cores shield the main hull from hits, so the strike sets the main hull's life
    // across half and reports the change as the damage path does.
    const float maximum = boss->getMaximumLife();
    boss->setLife(0.6f * maximum);
    boss->setLife(0.4f * maximum);
    boss->reportLifeChange(0.6f * maximum);
    logLine("Flight sandbox: the trial boss is struck below half life", 3);
}
