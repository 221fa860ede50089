// The arsenal show of the test levels: 0 puts the player in the arsenal ship with its blade and
// white-hole loader (the run's extended weaponry on), lays out blade drones and an asteroid
// ahead, and brings the flight ship back; the weapon actions swing the blade through a drone
// and charge and loose the white hole.

#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/ArsenalScene.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/PilotScene.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Weapons/WeaponProjectileLoaded.h"
#include "Game/Units/Weapons/WeaponProjectileHook.h"
#include "Game/Units/Weapons/WeaponProjectileLoadedMelee.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "Game/States/Sandbox/ArsenalTargets.h"
#include "Game/Units/Core/UnitAgent.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/Component.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{
// Holds the weapon actions the test sets; a press counts in the pass it is set for.
class WeaponActions : public IdleController
{
public:
    bool wasPressed(int k) override { return k == pressed; }
    bool wasReleased(int k) override { return k == released; }
    bool isHeld(int k) override { return k == held; }
    float getHeldGameTime(int k) override { return k == held ? 0.5f : 0.0f; }
    int pressed = -1;
    int held = -1;
    int released = -1;
};

class ArsenalSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        createShells<AffectorManager, ProjectileManager>();
    }
    void TearDown() override
    {
        Singleton<ProjectileManager>::instance->clear();
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Passes of 10 ms; with physics, the bodies move in each.
    void step(FlightScene& flight, ArsenalScene& arsenal, int count, bool physics = false)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            clock->renderStepSeconds = 0.01f;
            flight.fixedUpdate();
            arsenal.fixedUpdate();
            Singleton<ProjectileManager>::instance->update();
            if (physics)
                Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            flight.update();
            arsenal.update();
        }
    }
    // The ship flies on the test's weapon actions (owned by the list) once it has materialised.
    WeaponActions* takeWeaponActions(FlightScene& flight, ArsenalScene& arsenal, UnitHuman* ship,
                                     ControllerList& controls)
    {
        auto* actions = new WeaponActions();
        controls.add(actions);
        ship->setController(&controls);
        for (int pass = 0; pass < 400 && ship->isMaterialising(); ++pass)
            step(flight, arsenal, 1);
        return actions;
    }
    // The flight ship away from the souls that drift ahead of the start: what touches them spends
    // its ram there or is pushed aside.
    static void flyOffFromTheStart(FlightScene& flight)
    {
        ASSERT_NE(flight.getShip(), nullptr);
        Ogre::Vector3 start;
        flight.getShip()->getPosition(start);
        flight.getShip()->setPosition(start + Ogre::Vector3(300.0f, 0.0f, 0.0f));
    }
    static Weapon* weaponOf(UnitHuman* ship, int group)
    {
        ModuleWeaponry* weaponry = ship ? ship->getWeaponry() : nullptr;
        ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
        if (!human || human->getGroups()[static_cast<size_t>(group)].empty())
            return nullptr;
        return human->getWeapon(group, 0);
    }
};

TEST_F(ArsenalSceneTest, TheSwitchArmsTheArsenalShipLaysOutItsTargetsAndComesBack)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    // The pilot show parks the interceptor: the unit manager would hand it out for any ship file.
    PilotScene pilot(&flight, nullptr);
    ASSERT_EQ(flight.getUnits()->getPools()[0].getFree().size(), 1u);
    UnitHuman* handedTo = nullptr;
    ArsenalScene arsenal(&flight, nullptr, [&handedTo](UnitHuman* ship) { handedTo = ship; });
    UnitHuman* first = flight.getShip();
    ASSERT_NE(first, nullptr);
    score->extendedWeaponry = 0;
    first->setLife(50.0f);

    UnitHuman* arsenalShip = arsenal.switchShip();
    ASSERT_NE(arsenalShip, first);
    EXPECT_FLOAT_EQ(arsenalShip->getLife(), arsenalShip->getMaximumLife()) << "the arsenal ship comes in whole";
    EXPECT_FLOAT_EQ(arsenalShip->getMaximumLife(), 400.0f);
    EXPECT_TRUE(arsenal.isArsenalFlying());
    EXPECT_EQ(flight.getShip(), arsenalShip);
    EXPECT_EQ(handedTo, arsenalShip);
    EXPECT_EQ(score->extendedWeaponry, 2) << "groups 2 to 4 fire";
    auto* blade = dynamic_cast<WeaponProjectileLoadedMelee*>(weaponOf(arsenalShip, 0));
    ASSERT_NE(blade, nullptr);
    EXPECT_FLOAT_EQ(blade->getSwingAngle(), 120.0f);
    EXPECT_FLOAT_EQ(blade->getSwingTime(), 0.35f);
    EXPECT_EQ(blade->getRangeMeshes().size(), 1u);
    auto* loader = dynamic_cast<WeaponProjectileLoaded*>(weaponOf(arsenalShip, 2));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getType(), 3);
    EXPECT_EQ(loader->getProjectileLoadedType(), 7);
    EXPECT_EQ(loader->getProjectileType(), 5);

    ASSERT_EQ(arsenal.getBladeDrones().size(), static_cast<size_t>(ArsenalScene::bladeDroneCount));
    for (UnitAI* drone : arsenal.getBladeDrones())
    {
        EXPECT_EQ(drone->getUnitType(), ArsenalScene::bladeDroneType);
        ModuleWeaponry* weaponry = drone->getWeaponry();
        ASSERT_NE(weaponry, nullptr);
        ASSERT_NE(weaponry->asAI(), nullptr);
        auto* droneBlade = dynamic_cast<WeaponProjectileLoadedMelee*>(weaponry->asAI()->getWeapon(0, 0));
        ASSERT_NE(droneBlade, nullptr);
        EXPECT_EQ(droneBlade->getProjectileLoadedType(), 19);
        EXPECT_TRUE(droneBlade->getRangeMeshes().empty()) << "only the players' ships show the reach";
    }
    EXPECT_NE(arsenal.getAsteroid(), nullptr);

    step(flight, arsenal, 10);
    UnitHuman* back = arsenal.switchShip();
    EXPECT_EQ(back, first) << "the parked flight ship comes back";
    EXPECT_FALSE(arsenal.isArsenalFlying());
    EXPECT_EQ(score->extendedWeaponry, 0);
    EXPECT_FLOAT_EQ(arsenalShip->getAlphaValue(), 0.0f);
    const std::vector<UnitAI*> drones = arsenal.getBladeDrones();
    EXPECT_EQ(arsenal.switchShip(), arsenalShip) << "the parked arsenal ship comes back, not the interceptor";
    EXPECT_EQ(arsenal.getBladeDrones(), drones) << "the living drones take their places again";
    EXPECT_EQ(flight.getUnits()->getPools()[0].getFree().size(), 2u);
    arsenal.switchShip();
}

TEST_F(ArsenalSceneTest, TheWeaponActionsChargeTheWhiteHoleAndSwingTheBladeThroughADrone)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalScene arsenal(&flight, nullptr);
    UnitHuman* ship = arsenal.switchShip();
    ASSERT_TRUE(arsenal.isArsenalFlying());
    ControllerList controls;
    WeaponActions* actions = takeWeaponActions(flight, arsenal, ship, controls);

    // The middle button: held for 1.6 s the load is full, let go the white hole flies.
    auto* loader = dynamic_cast<WeaponProjectileLoaded*>(weaponOf(ship, 2));
    ASSERT_NE(loader, nullptr);
    actions->pressed = 2;
    step(flight, arsenal, 1);
    actions->pressed = -1;
    actions->held = 2;
    step(flight, arsenal, 160);
    EXPECT_EQ(loader->getLoadState(), WeaponProjectileLoaded::loaded);
    Projectile* load = loader->getHeldProjectile(0);
    ASSERT_NE(load, nullptr);
    EXPECT_NEAR(load->getScale().x, 1.5f, 1e-3f) << "grown to its final scale";
    actions->held = -1;
    actions->released = 2;
    step(flight, arsenal, 1);
    actions->released = -1;
    EXPECT_EQ(loader->getLoadState(), WeaponProjectileLoaded::idle);
    EXPECT_TRUE(load->isDestroyed());
    bool whiteHole = false;
    for (const auto& entry : Singleton<ProjectileManager>::instance->getPool().getActive())
        whiteHole = whiteHole || (entry.typeId == 5 && !entry.object->isDestroyed());
    EXPECT_TRUE(whiteHole);

    // The left button: a blade drone just ahead of the blade's muzzle is cut.
    Ogre::Vector3 position;
    ship->getPosition(position);
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    const Ogre::Vector3 place = position + orientation * Ogre::Vector3(0.0f, -0.3f, 7.5f);
    UnitAI* drone = flight.getUnits()->createUnit(ArsenalScene::bladeDroneType, session->adversaryPlayer, place,
                                                  orientation, 1.0f, false);
    ASSERT_NE(drone, nullptr);
    drone->materialise(place, orientation);
    for (int pass = 0; pass < 400 && drone->isMaterialising(); ++pass)
        step(flight, arsenal, 1);
    const float life = drone->getLife();
    auto* blade = dynamic_cast<WeaponProjectileLoadedMelee*>(weaponOf(ship, 0));
    ASSERT_NE(blade, nullptr);
    actions->pressed = 0;
    step(flight, arsenal, 1);
    actions->pressed = -1;
    actions->held = 0;
    bool swung = false;
    for (int pass = 0; pass < 30; ++pass)
    {
        step(flight, arsenal, 1);
        swung = swung || blade->isEngaged();
    }
    EXPECT_TRUE(swung);
    EXPECT_LT(drone->getLife(), life);
    ship->setController(flight.getPlayer()->getControllers());
}

// The rock waits on the hook's line of fire, off the ship's axis along which the white hole and
// the souls fly, so that the hook thrown straight ahead strikes it.
TEST_F(ArsenalSceneTest, TheRockWaitsOnTheHooksLineOfFire)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalScene arsenal(&flight, nullptr);
    UnitHuman* ship = arsenal.switchShip();
    ASSERT_TRUE(arsenal.isArsenalFlying());
    auto* hook = dynamic_cast<WeaponProjectileHook*>(weaponOf(ship, static_cast<int>(ArsenalScene::hookGroup)));
    ASSERT_NE(hook, nullptr);
    Asteroid* rock = arsenal.getAsteroid();
    ASSERT_NE(rock, nullptr);
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    Ogre::Vector3 rockPosition;
    rock->getPosition(rockPosition);
    const Ogre::Vector3 line = orientation * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 fromMuzzle = rockPosition - hook->getMuzzlePosition(0);
    EXPECT_NEAR(fromMuzzle.dotProduct(line), ArsenalScene::asteroidDistance, 0.5f);
    EXPECT_LT((fromMuzzle - line * fromMuzzle.dotProduct(line)).length(), 0.5f) << "on the hook's line";
    const Ogre::Vector3 fromShip = rockPosition - ship->getMainHull()->getWorldPosition();
    EXPECT_GT((fromShip - line * fromShip.dotProduct(line)).length(), 1.0f) << "off the ship's axis";
    EXPECT_FLOAT_EQ(rock->getScale().x, ArsenalScene::asteroidScale);
}

// With the pilot show beside it, each show brings back its own parked ship: the unit manager
// hands out any parked ship of the player, whatever its file.
TEST_F(ArsenalSceneTest, ThePilotShowsSwitchBringsItsOwnShipWhileTheArsenalFlies)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    PilotScene pilot(&flight, nullptr);
    ArsenalScene arsenal(&flight, nullptr);
    UnitHuman* first = flight.getShip();
    UnitHuman* arsenalShip = arsenal.switchShip();
    ASSERT_TRUE(arsenal.isArsenalFlying());
    ASSERT_EQ(flight.getUnits()->getPools()[0].getFree().size(), 2u) << "the flight ship and the interceptor wait";
    UnitHuman* interceptor = pilot.switchShip();
    EXPECT_NE(interceptor, first);
    EXPECT_NE(interceptor, arsenalShip);
    EXPECT_EQ(interceptor->getTargetLock()->getSlotCount(), 2u) << "the interceptor's two-cannon launcher";
    EXPECT_FALSE(arsenal.isArsenalFlying());
    EXPECT_EQ(pilot.switchShip(), first);
    EXPECT_EQ(arsenal.switchShip(), arsenalShip) << "the parked arsenal ship comes back";
}

// Run on its own the show has no projectile manager from another show: it makes one and steps
// it, or the hook, the blade and the white hole would launch nothing. The hook's throw flies.
TEST_F(ArsenalSceneTest, WithoutAProjectileManagerTheShowMakesOneAndTheHookThrows)
{
    Singleton<ProjectileManager>::instance->clear();
    Singleton<ProjectileManager>::destroy();
    {
        FlightScene flight(nullptr, nullptr, nullptr);
        ArsenalScene arsenal(&flight, nullptr);
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        ASSERT_NE(projectiles, nullptr);
        UnitHuman* ship = arsenal.switchShip();
        ASSERT_TRUE(arsenal.isArsenalFlying());
        ControllerList controls;
        auto* actions = new WeaponActions();
        controls.add(actions);
        ship->setController(&controls);
        auto pass = [&] {
            advance(10);
            clock->renderStepSeconds = 0.01f;
            flight.fixedUpdate();
            arsenal.fixedUpdate();
            flight.update();
            arsenal.update();
        };
        for (int count = 0; count < 400 && ship->isMaterialising(); ++count)
            pass();
        actions->pressed = 1;
        pass();
        actions->pressed = -1;
        bool thrown = false;
        for (const auto& entry : projectiles->getPool().getActive())
            thrown = thrown || (entry.typeId == 23 && !entry.object->isDestroyed());
        EXPECT_TRUE(thrown) << "the right button throws the hook";
        ship->setController(flight.getPlayer()->getControllers());
    }
    EXPECT_EQ(Singleton<ProjectileManager>::instance, nullptr) << "the show's own manager goes with it";
    createShells<ProjectileManager>();
}
}

// F on the arsenal ship: the soul launcher, group 4, fires even when the run had no extended
// weaponry and no souls (the show gives both), and the soul flies its run ahead of the ship for
// the adversary.
TEST_F(ArsenalSceneTest, TheSoulLauncherSendsASoulAheadOnItsRun)
{
    score->extendedWeaponry = 0;
    goals->CurrentSoulsCounter = 0;
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalScene arsenal(&flight, nullptr);
    flyOffFromTheStart(flight);
    UnitHuman* ship = arsenal.switchShip();
    ASSERT_TRUE(arsenal.isArsenalFlying());
    EXPECT_EQ(goals->CurrentSoulsCounter, ArsenalScene::soulGift);
    ControllerList controls;
    WeaponActions* actions = takeWeaponActions(flight, arsenal, ship, controls);
    actions->pressed = 4;
    step(flight, arsenal, 1);
    actions->pressed = -1;
    EXPECT_EQ(goals->CurrentSoulsCounter, ArsenalScene::soulGift - 1) << "one soul spent";

    UnitAI* soul = nullptr;
    for (const ElementPool& pool : flight.getUnits()->getPools())
        for (const auto& entry : pool.getActive())
            if (UnitAI* unit = entry.object ? entry.object->asUnitAI() : nullptr;
                unit && unit->getUnitType() == 9 && unit->getAgent() &&
                unit->getAgent()->state == UnitAgent::stateLaunchRun)
                soul = unit;
    ASSERT_NE(soul, nullptr);
    EXPECT_EQ(soul->getOwner(), session->adversaryPlayer);
    EXPECT_FLOAT_EQ(soul->getContactDamage(), 50.0f);
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    const Ogre::Vector3 axis = orientation * Ogre::Vector3::UNIT_Z;
    const auto ahead = [&] {
        Ogre::Vector3 from;
        ship->getPosition(from);
        Ogre::Vector3 position;
        soul->getPosition(position);
        return (position - from).dotProduct(axis);
    };
    const float start = ahead();
    step(flight, arsenal, 60, true);
    EXPECT_GT(ahead(), start + 10.0f) << "it flies ahead along the ship's axis";
    ship->setController(flight.getPlayer()->getControllers());
    arsenal.switchShip();
    EXPECT_EQ(score->extendedWeaponry, 0) << "given back with the flight ship";
}

TEST_F(ArsenalSceneTest, TheCarriersWaspsFlyTheirRunsDownTheShipsAxisAndRamIt)
{
    // The beam drones and the spent wasps hover to random sides, and now and then one hovers in
    // the lane and takes a ram meant for the ship: a fixed draw keeps the run the same each time.
    RandomGenerator::shared().setWords(1u, 2u, 3u);
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalScene arsenal(&flight, nullptr);
    flyOffFromTheStart(flight);
    UnitHuman* ship = arsenal.switchShip();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(arsenal.getTargets()->getCarrier(), nullptr);
    // The carrier takes its place 300 units ahead and turns its bays on the ship; a wasp whose
    // run ends against the ship has spent its ram there. Nothing laid out ahead stands in the lane.
    std::map<const UnitAI*, int> states;
    float nearestOnRun = 1e9f;
    bool rammed = false;
    for (int pass = 0; pass < 2000 && !rammed; ++pass)
    {
        step(flight, arsenal, 1, true);
        Ogre::Vector3 shipPosition;
        ship->getPosition(shipPosition);
        for (const ElementPool& pool : flight.getUnits()->getPools())
            for (const auto& entry : pool.getActive())
            {
                UnitAI* unit = entry.object ? entry.object->asUnitAI() : nullptr;
                if (!unit || unit->getUnitType() != ArsenalTargets::waspType || !unit->getAgent())
                    continue;
                const int state = unit->getAgent()->state;
                const int before = std::exchange(states[unit], state);
                Ogre::Vector3 position;
                unit->getPosition(position);
                const float distance = position.distance(shipPosition);
                if (state == UnitAgent::stateLaunchRun)
                {
                    EXPECT_FLOAT_EQ(unit->getContactDamage(), 40.0f) << "its ram is kept for the ship";
                    nearestOnRun = std::min(nearestOnRun, distance);
                }
                else if (before == UnitAgent::stateLaunchRun && unit->getContactDamage() == 0.0f)
                {
                    EXPECT_LT(distance, 10.0f) << "a ram spent on something in the lane";
                    rammed = rammed || distance < 10.0f;
                }
            }
    }
    EXPECT_LT(nearestOnRun, 10.0f);
    EXPECT_TRUE(rammed);
    EXPECT_TRUE(ship->isDying() || ship->isDead()) << "a ram the armour does not take destroys the ship";
}

