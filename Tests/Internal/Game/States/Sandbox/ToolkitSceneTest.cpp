// The toolkit weapons of the test levels (hook, stun beam, soul launcher): their targets laid out ahead of the flight ship (and
// laid out again where one is gone), the beam drones burning the ship and the carrier launching
// its hornets at it, and the toolkitWeapons hung on the ship in place of its groups 1, 3 and 4.

#include "Game/States/Sandbox/ArsenalTargets.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/ToolkitScene.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponProjectileHook.h"
#include "Game/Units/Weapons/WeaponProximity.h"
#include "Game/Units/Weapons/WeaponUnit.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include "GameEngine/Foundation/RandomGenerator.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <algorithm>

namespace
{
class ToolkitSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        createShells<AffectorManager, ProjectileManager>();
        clock->renderStepSeconds = 0.01f; // every pass a 10 ms frame: the healer mends by it
    }
    void TearDown() override
    {
        Singleton<ProjectileManager>::instance->clear();
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Logic and frame passes of 10 ms of the shows, each with its physics step.
    void step(FlightScene& flight, ToolkitScene& toolkitWeapons, int count)
    {
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            flight.fixedUpdate();
            toolkitWeapons.fixedUpdate();
            projectiles->update();
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            flight.update();
            toolkitWeapons.update();
            projectiles->updateFrame();
        }
    }
    static Weapon* firstWeapon(Unit* unit)
    {
        auto* weapons = unit ? dynamic_cast<ModuleWeaponryWeapons*>(unit->getWeaponry()) : nullptr;
        return weapons ? weapons->getWeapon(0, 0) : nullptr;
    }
    static Ogre::Vector3 positionOf(const Element* element)
    {
        Ogre::Vector3 position;
        element->getPosition(position);
        return position;
    }
};

TEST_F(ToolkitSceneTest, TheTargetsAreLaidOutAheadOfTheShipAndAgainWhereOneIsGone)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalTargets targets(&flight);
    // No asteroid field in this world: the four units only.
    EXPECT_EQ(targets.layOut(), 4);
    const Ogre::Vector3 ship = positionOf(flight.getShip());
    UnitAI* carrier = targets.getCarrier();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->getUnitType(), ArsenalTargets::carrierType);
    EXPECT_EQ(carrier->getOwner(), static_cast<Player*>(flight.getAdversary()));
    EXPECT_GT(positionOf(carrier).z - ship.z, 350.0f);
    auto* bays = dynamic_cast<WeaponUnit*>(firstWeapon(carrier));
    ASSERT_NE(bays, nullptr) << "the carrier launches units";
    EXPECT_EQ(bays->getUnitType(), ArsenalTargets::waspType);
    EXPECT_GT(bays->getDamageOnImpact(), 0.0f);
    for (UnitAI* drone : targets.getBeamDrones())
    {
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(drone->getUnitType(), ArsenalTargets::beamDroneType);
        auto* beam = dynamic_cast<WeaponProximity*>(firstWeapon(drone));
        ASSERT_NE(beam, nullptr) << "the beam drone carries a proximity weapon";
        EXPECT_EQ(beam->getDamageType(), WeaponProximity::continuous);
    }
    ASSERT_NE(targets.getStunDrone(), nullptr);
    EXPECT_EQ(targets.getStunDrone()->getUnitType(), ArsenalTargets::stunDroneType);

    // Everything stands: nothing is placed again. A destroyed beam drone is.
    EXPECT_EQ(targets.layOut(), 0);
    targets.getBeamDrones()[1]->destroy(false);
    EXPECT_EQ(targets.layOut(), 1);
    EXPECT_TRUE(targets.getBeamDrones()[1]->isAlive());
}

// A clear of the adversary's units deletes the targets: the kept pointers are not touched again,
// and the next lay-out places all four anew.
TEST_F(ToolkitSceneTest, TheTargetsAreLaidOutAnewAfterTheirUnitsWereCleared)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    ArsenalTargets targets(&flight);
    ASSERT_EQ(targets.layOut(), 4);
    const UnitAI* carrier = targets.getCarrier();
    EXPECT_TRUE(targets.standing(carrier));
    const int adversary = flight.getAdversary()->getIndex();
    ASSERT_GE(adversary, 0);
    flight.getUnits()->getPools()[static_cast<size_t>(adversary)].clear();
    EXPECT_FALSE(targets.standing(carrier));
    EXPECT_FALSE(targets.standing(targets.getStunDrone()));
    EXPECT_EQ(targets.layOut(), 4);
    EXPECT_TRUE(targets.standing(targets.getCarrier()));
    for (UnitAI* drone : targets.getBeamDrones())
        EXPECT_TRUE(targets.standing(drone));
}

// Left to their own devices, the beam drones come close and burn the ship once they hover at
// their places, and the carrier's bays launch wasps at it.
TEST_F(ToolkitSceneTest, TheBeamDronesBurnTheShipAndTheCarrierLaunchesWasps)
{
    // Where the drones hover is drawn at random: a fixed sequence gives every run the same show
    // (a draw that hovered them at the edge of their beams' reach burnt too little to see).
    RandomGenerator::shared().setWords(1, 2, 3);
    FlightScene flight(nullptr, nullptr, nullptr);
    ToolkitScene toolkitWeapons(&flight);
    ASSERT_EQ(toolkitWeapons.layOutTargets(), 4);
    UnitHuman* ship = flight.getShip();
    const float life = ship->getLife();
    auto* bays = dynamic_cast<WeaponUnit*>(firstWeapon(toolkitWeapons.getTargets()->getCarrier()));
    ASSERT_NE(bays, nullptr);
    const int ammunition = bays->getAmmunition();
    // The ship's healer mends 20 a second: the beams burn faster than that. The ship holds its
    // place: a beam's push would otherwise fling it out of the beams' reach now and then.
    float lowest = life;
    for (int pass = 0; pass < 1500; ++pass)
    {
        step(flight, toolkitWeapons, 1);
        ship->setLinearVelocity(Ogre::Vector3::ZERO);
        lowest = std::min(lowest, ship->getLife());
    }
    EXPECT_LT(lowest, life - 10.0f);
    EXPECT_LT(bays->getAmmunition(), ammunition);
}

TEST_F(ToolkitSceneTest, TheToolkitWeaponsTakeThePlaceOfGroupsOneThreeAndFour)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    ToolkitScene toolkitWeapons(&flight);
    ASSERT_NE(toolkitWeapons.getRopes(), nullptr);
    EXPECT_EQ(Singleton<RopeManager>::instance, toolkitWeapons.getRopes());
    goals->CurrentSoulsCounter = 2;
    score->extendedWeaponry = 0;
    ASSERT_TRUE(toolkitWeapons.toggleToolkit());
    EXPECT_NE(score->extendedWeaponry, 0) << "the stun beam and the launcher are groups 3 and 4";
    ASSERT_EQ(toolkitWeapons.getToolkitWeapons().size(), 3u);
    EXPECT_NE(dynamic_cast<WeaponProjectileHook*>(toolkitWeapons.getToolkitWeapons()[0]), nullptr);
    EXPECT_NE(dynamic_cast<WeaponProximity*>(toolkitWeapons.getToolkitWeapons()[1]), nullptr);
    EXPECT_NE(dynamic_cast<WeaponUnit*>(toolkitWeapons.getToolkitWeapons()[2]), nullptr);
    EXPECT_EQ(goals->CurrentSoulsCounter, ToolkitScene::soulGift);
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(flight.getShip()->getWeaponry());
    const auto fromToolkit = [&toolkitWeapons](Weapon* weapon) {
        return std::find(toolkitWeapons.getToolkitWeapons().begin(), toolkitWeapons.getToolkitWeapons().end(), weapon) !=
               toolkitWeapons.getToolkitWeapons().end();
    };
    const auto replaced = [](Weapon* weapon) {
        const int group = weapon->getPriority();
        return group == 1 || group == 3 || group == 4;
    };
    weapons->forEachWeapon([&](Weapon* weapon) {
        EXPECT_EQ(weapon->isEnabled(), fromToolkit(weapon) || !replaced(weapon)) << "group " << weapon->getPriority();
    });
    EXPECT_FALSE(toolkitWeapons.toggleToolkit());
    EXPECT_EQ(score->extendedWeaponry, 0);
    weapons->forEachWeapon([&](Weapon* weapon) {
        EXPECT_EQ(weapon->isEnabled(), !fromToolkit(weapon)) << "group " << weapon->getPriority();
    });
    // On again: the same weapons, not a second set.
    const size_t count = static_cast<size_t>(weapons->getWeaponCount());
    EXPECT_TRUE(toolkitWeapons.toggleToolkit());
    EXPECT_EQ(static_cast<size_t>(weapons->getWeaponCount()), count);
}
}
