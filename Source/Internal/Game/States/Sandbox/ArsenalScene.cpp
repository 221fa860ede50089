#include "Game/States/Sandbox/ArsenalScene.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/ArsenalTargets.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <string>
#include <utility>

namespace
{
// OIS key code of 0.
constexpr int keyCodes[1] = {0x0B};
// The blade drones wait in a row ahead, close enough to fly through with the blade swinging.
constexpr float droneRowDistance = 70.0f;
constexpr float droneSpacing = 18.0f;
// The groups 2 to 4 of the arsenal fire only with the run's extended weaponry.
constexpr int32_t extendedWeaponry = 2;

// Whether the element is among the pools' elements in play, looked up without touching it: a
// clear of the pools deletes their elements.
bool inPlay(const std::vector<ElementPool>& pools, const Element* element)
{
    if (!element)
        return false;
    for (const ElementPool& pool : pools)
        for (const auto& entry : pool.getActive())
            if (entry.object == element)
                return true;
    return false;
}

Ogre::Vector3 positionOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return position;
}
}

ArsenalScene::ArsenalScene(FlightScene* flight, std::function<void(UnitHuman*)> shipChanged)
    : flight(flight), shipChanged(std::move(shipChanged)), targets(std::make_unique<ArsenalTargets>(flight))
{
    ownsRopes = !Singleton<RopeManager>::instance;
    ropes = owned.create<RopeManager>();
    // The blade, the hook and the white hole launch projectiles: without a projectile manager
    // their volleys would launch nothing. Made and stepped here when no other show made it.
    if (Projectile::partNames.empty())
        registerProjectileName("Projectile");
    ownsProjectiles = !Singleton<ProjectileManager>::instance;
    projectiles = owned.create<ProjectileManager>();
    logLine("Arsenal show: 0 switches to the arsenal ship (left button blade, right hook, middle white hole, R stun, "
            "F soul launcher) and back",
            3);
}

ArsenalScene::~ArsenalScene()
{
    // The arsenal's weapons let go of their loads, blades and ropes before the managers that
    // hold those go.
    if (flight && flight->getUnits() && inPlay(flight->getUnits()->getPools(), arsenalShip))
        arsenalShip->resetWeaponry();
    // The ropes and projectiles go before the ships whose bodies they hang on.
    if (ownsRopes && ropes)
        ropes->clear();
    if (ownsProjectiles && projectiles)
        projectiles->clear();
    targets.reset();
    owned.destroyAll();
    if (ownsAsteroids)
        Singleton<AsteroidManager>::destroy();
}

void ArsenalScene::fixedUpdate()
{
    if (ownsProjectiles && projectiles)
        projectiles->update();
    if (ownsRopes && ropes)
        ropes->update();
    if (!isArsenalFlying() || bladeDrones.empty() || !flight || !flight->getShip())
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

void ArsenalScene::update()
{
    if (ownsProjectiles && projectiles)
        projectiles->updateFrame();
    if (ownsRopes && ropes)
        ropes->updateFrame();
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
    return units && inPlay(units->getPools(), drone) && drone->getLife() != 0.0f && !drone->isDestroyed();
}

bool ArsenalScene::areBladeDronesDown() const
{
    for (UnitAI* drone : bladeDrones)
        if (isBladeDroneStanding(drone))
            return false;
    return true;
}

void ArsenalScene::park(UnitHuman* ship)
{
    // A load or a blade in hand goes with the ship's weapons' reset, not into the parking place.
    ship->resetWeaponry();
    ship->releaseGasBottles();
    ship->resetHud();
    ship->setAlpha(0.0f);
    ship->playOwnSound();
    ship->disableSimulation();
    UnitManager* units = flight->getUnits();
    const int index = ship->getOwner() ? ship->getOwner()->getIndex() : -1;
    if (index >= 0 && static_cast<size_t>(index) < units->getPools().size())
        units->getPools()[static_cast<size_t>(index)].release(ship, -1);
}

UnitHuman* ArsenalScene::bringShip(UnitHuman* wanted, const char* file, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation)
{
    UnitManager* units = flight->getUnits();
    HumanPlayer* player = flight->getPlayer();
    const int index = player->getIndex();
    if (index < 0 || static_cast<size_t>(index) >= units->getPools().size())
        return nullptr;
    ElementPool& pool = units->getPools()[static_cast<size_t>(index)];
    if (wanted && pool.isFree(wanted))
    {
        pool.activate(wanted);
        wanted->reset(player, &position, &orientation);
        return wanted;
    }
    // The unit manager hands out any parked ship of the player, whatever its file: the parked
    // ships step aside while the ship of this file is built.
    std::vector<Element*> aside;
    while (Element* parked = pool.acquire(-1))
        aside.push_back(parked);
    UnitHuman* built = units->createPlayerShip(player, position, orientation, Ogre::Vector3::ZERO, file);
    for (Element* parked : aside)
        pool.release(parked, -1);
    return built;
}

bool ArsenalScene::isArsenalFlying() const
{
    // The pilot show may switch ships too: the ship that flies decides.
    return arsenalShip && flight && flight->getShip() == arsenalShip;
}

UnitHuman* ArsenalScene::switchShip()
{
    UnitHuman* old = flight ? flight->getShip() : nullptr;
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    HumanPlayer* player = flight ? flight->getPlayer() : nullptr;
    if (!old || !units || !player)
        return old;
    const bool leaving = isArsenalFlying();
    const char* file = leaving ? returnFile : arsenalFile;
    Ogre::Quaternion orientation;
    old->getOrientation(orientation);
    UnitHuman* next = bringShip(leaving ? previousShip : arsenalShip, file, positionOf(*old), orientation);
    if (!next || next == old)
    {
        logLine(std::string("Arsenal show: no ") + file + " to switch to", 2);
        return old;
    }
    if (!leaving)
    {
        arsenalShip = next;
        previousShip = old;
    }
    old->releaseGasBottles();
    transferPlayerUnitState(old, next);
    next->setAlpha(1.0f);
    player->selectUnit(next);
    next->setController(player->getControllers());
    park(old);
    flight->setShip(next);
    if (player->getCameraRig())
        player->setCameraRig(player->getCameraRig(), true);
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
    {
        if (!leaving)
        {
            keptExtension = score->extendedWeaponry;
            score->extendedWeaponry = extendedWeaponry;
        }
        else
            score->extendedWeaponry = keptExtension;
    }
    if (shipChanged)
        shipChanged(next);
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
    placeAsteroid(centre + orientation * Ogre::Vector3(30.0f, 0.0f, asteroidDistance));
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
        const float side = (static_cast<float>(index) - 0.5f * static_cast<float>(bladeDroneCount - 1)) * droneSpacing;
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
    if (!inPlay(Singleton<AsteroidManager>::instance->getPools(), asteroid))
        asteroid = nullptr;
    if (asteroid && !asteroid->isDestroyed())
    {
        asteroid->setPosition(place);
        return;
    }
    asteroid = Singleton<AsteroidManager>::instance->loadAsteroid(0, 0, place);
    if (asteroid)
        logLine("Arsenal show: an asteroid waits ahead for the hook", 3);
}
