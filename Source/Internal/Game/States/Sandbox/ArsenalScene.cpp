#include "Game/States/Sandbox/ArsenalScene.h"

#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/ArsenalTargets.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{
// OIS key code of 0.
constexpr int keyCodes[1] = {0x0B};
// The blade drones wait in a row ahead, close enough to fly through with the blade swinging.
constexpr float droneRowDistance = 70.0f;
constexpr float droneSpacing = 18.0f;

Ogre::Vector3 positionOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return position;
}
}

ArsenalScene::ArsenalScene(FlightScene* flight, CameraRig* rig, std::function<void(UnitHuman*)> shipChanged)
    : flight(flight)
    , rig(rig)
    , shipSwitch(flight, "Arsenal show", std::move(shipChanged))
    , targets(std::make_unique<ArsenalTargets>(flight))
{
    logLine("Arsenal show: 0 switches to the arsenal ship (left button blade, right hook, middle white hole, R stun, "
            "F soul launcher) and back",
            3);
}

ArsenalScene::~ArsenalScene()
{
    // The arsenal's weapons let go of their loads, blades and ropes before the managers that
    // hold those go.
    if (flight && flight->getUnits() && ArsenalTargets::inPlay(flight->getUnits()->getPools(), arsenalShip))
        arsenalShip->resetWeaponry();
    // The ropes and projectiles go before the ships whose bodies they hang on.
    managers.destroy();
    targets.reset();
    if (ownsAsteroids)
        Singleton<AsteroidManager>::destroy();
}

void ArsenalScene::fixedUpdate()
{
    managers.fixedUpdate();
    if (!isArsenalFlying() || !flight->getShip())
        return;
    watchShipLife(*flight->getShip());
    if (bladeDrones.empty())
        return;
    if (!areBladeDronesDown())
    {
        dronesDownSince = 0;
        return;
    }
    const uint32_t now = GameClock::currentGameMs();
    if (dronesDownSince == 0)
        dronesDownSince = now;
    else if (static_cast<float>(now - dronesDownSince) * 0.001f >= droneReturnSeconds)
    {
        dronesDownSince = 0;
        UnitHuman* ship = flight->getShip();
        Ogre::Quaternion orientation;
        ship->getOrientation(orientation);
        placeBladeDrones(positionOf(*ship), orientation);
    }
}

void ArsenalScene::watchShipLife(const UnitHuman& ship)
{
    // The beams burn a little every step; a ram or a blade takes a large bite at once, and the
    // log tells those apart from the burn.
    const float life = ship.getLife();
    if (shipLife >= 0.0f && shipLife - life >= biteLogged)
    {
        char line[128];
        std::snprintf(line, sizeof(line), "Arsenal show: the ship takes %.0f at once, life left %.0f", shipLife - life,
                      life);
        logLine(line, 3);
    }
    shipLife = life;
}

void ArsenalScene::update()
{
    managers.update();
    if (rig)
        shipSwitch.followCamera(rig);
    // The flight frames all its units, which swings the camera round the ship as the carrier's
    // wasps and the beam drones come in; the arsenal is tried on what lies ahead, so its
    // camera looks ahead of the ship.
    if (rig && isArsenalFlying() && flight->isCameraOnShip() && flight->getUnits())
        flight->getUnits()->updateCameraTracks(true);
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void ArsenalScene::readKeys()
{
    SandboxKeys::read(keyCodes, keysDown, [this](size_t) { switchShip(); });
}

bool ArsenalScene::isBladeDroneStanding(const UnitAI* drone) const
{
    const UnitManager* units = flight ? flight->getUnits() : nullptr;
    return units && ArsenalTargets::inPlay(units->getPools(), drone) && drone->getLife() != 0.0f && !drone->isDestroyed();
}

bool ArsenalScene::areBladeDronesDown() const
{
    for (UnitAI* drone : bladeDrones)
        if (isBladeDroneStanding(drone))
            return false;
    return true;
}

bool ArsenalScene::isArsenalFlying() const
{
    // The pilot show may switch ships too: the ship that flies decides.
    return arsenalShip && flight && flight->getShip() == arsenalShip;
}

UnitHuman* ArsenalScene::switchShip()
{
    UnitHuman* old = flight ? flight->getShip() : nullptr;
    const bool leaving = isArsenalFlying();
    const char* file = leaving ? returnFile : arsenalFile;
    UnitHuman* next = shipSwitch.switchTo(leaving ? previousShip : arsenalShip, file);
    if (next == old)
        return old;
    if (!leaving)
    {
        arsenalShip = next;
        previousShip = old;
        // The arsenal is tried under the beams and rams of its targets: its ship comes in whole.
        next->setLife(next->getMaximumLife());
        shipLife = next->getLife();
        // The weapons are seen as the player sees them: from the arsenal ship.
        if (rig && !flight->isCameraOnShip())
            flight->toggleCamera();
        // Groups 2 to 4 fire, and the soul launcher has souls to spend.
        extension.grant();
        topUpSouls(soulGift);
    }
    else
        extension.restore();
    logLine(std::string("Arsenal show: the player flies ") + file + " now", 3);
    if (!leaving)
        layOutTargets();
    return next;
}

void ArsenalScene::layOutTargets()
{
    UnitHuman* ship = flight ? flight->getShip() : nullptr;
    if (!ship)
        return;
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    const Ogre::Vector3 centre = positionOf(*ship);
    placeBladeDrones(centre, orientation);
    // The hook flies straight from its muzzle: the rock waits on that line, a little to the side
    // of the ship's own axis, along which the white hole and the souls fly.
    Ogre::Vector3 hookMuzzle = centre;
    ModuleWeaponry* weaponry = ship->getWeaponry();
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    if (human && !human->getGroups()[hookGroup].empty())
        if (auto* hook = dynamic_cast<WeaponWithCannons*>(human->getWeapon(hookGroup, 0)); hook && hook->getCannonCount() > 0)
            hookMuzzle = hook->getMuzzlePosition(0);
    placeAsteroid(hookMuzzle + orientation * Ogre::Vector3(0.0f, 0.0f, asteroidDistance));
    if (targets)
        targets->layOut();
}

void ArsenalScene::placeBladeDrones(const Ogre::Vector3& centre, const Ogre::Quaternion& orientation)
{
    UnitManager* units = flight->getUnits();
    const SessionManager* session = Singleton<SessionManager>::instance;
    Player* adversary = session ? session->adversaryPlayer : nullptr;
    if (!units || !adversary)
        return;
    // Facing the ship, so that they swing at it as it comes.
    const Ogre::Quaternion facing = orientation * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    // Drones of an earlier lay-out that still live take their places again instead of new ones.
    std::vector<UnitAI*> living;
    for (UnitAI* drone : bladeDrones)
        if (isBladeDroneStanding(drone))
            living.push_back(drone);
    bladeDrones.clear();
    for (int index = 0; index < bladeDroneCount; ++index)
    {
        // Half a spacing to the right: the ship's axis, the lane of the carrier's wasps, runs between two drones.
        const float side = (static_cast<float>(index) - 0.5f * static_cast<float>(bladeDroneCount - 2)) * droneSpacing;
        const Ogre::Vector3 place = centre + orientation * Ogre::Vector3(side, 0.0f, droneRowDistance);
        UnitAI* drone = nullptr;
        if (static_cast<size_t>(index) < living.size())
            drone = living[static_cast<size_t>(index)];
        else
            drone = units->createUnit(bladeDroneType, adversary, place, facing, 1.0f, false);
        if (drone)
        {
            drone->materialise(place, facing);
            bladeDrones.push_back(drone);
        }
    }
    logLine("Arsenal show: " + std::to_string(bladeDrones.size()) + " blade drones wait ahead", 3);
}

void ArsenalScene::placeAsteroid(const Ogre::Vector3& place)
{
    if (!Singleton<AsteroidManager>::instance)
    {
        Singleton<AsteroidManager>::create();
        ownsAsteroids = true;
    }
    if (!ArsenalTargets::inPlay(Singleton<AsteroidManager>::instance->getPools(), asteroid))
        asteroid = nullptr;
    if (!asteroid || asteroid->isDestroyed())
        asteroid = Singleton<AsteroidManager>::instance->loadAsteroid(0, 0, place);
    if (!asteroid)
        return;
    // A rock small enough to miss the ship's axis and to come in on the rope.
    asteroid->setScale(Ogre::Vector3(asteroidScale));
    asteroid->setPosition(place);
    asteroid->setLinearVelocity(Ogre::Vector3::ZERO);
    logLine("Arsenal show: an asteroid waits ahead for the hook", 3);
}
