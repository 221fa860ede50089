// The pilot show of the test levels: the flight ship armed with armour and a pulsing pointer,
// the flight of lock targets ahead that the lock takes and the HUD marks, the switch to the
// interceptor and back with the state handed over, the gas bottles and the drone's hit.

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/PilotScene.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <algorithm>

namespace
{
// Holds the lock launcher's trigger (weapon group 1) while held is set.
class LockTrigger : public IdleController
{
public:
    bool isHeld(int k) override { return held && k == 1; }
    float getHeldGameTime(int k) override { return held && k == 1 ? 0.5f : 0.0f; }
    bool held = false;
};

class PilotSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        createShells<AffectorManager>();
    }
    void TearDown() override
    {
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Logic and frame passes of 10 ms of the flight and the pilot show.
    void step(FlightScene& flight, PilotScene& pilot, int count)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            clock->renderStepSeconds = 0.01f;
            flight.fixedUpdate();
            pilot.fixedUpdate();
            flight.update();
            pilot.update();
        }
    }
    // Until the flight's ship and drones have materialised.
    void settle(FlightScene& flight, PilotScene& pilot)
    {
        for (int pass = 0; pass < 400 && flight.getShip()->isMaterialising(); ++pass)
            step(flight, pilot, 1);
        step(flight, pilot, 150);
    }
};

TEST_F(PilotSceneTest, TheLockTakesTheFlightAheadAndTheMarksSettleOnIt)
{
    rig->setCameraHandler(CameraRig::rolling);
    FlightScene flight(rig, nullptr, nullptr);
    flight.toggleCamera();
    PilotScene pilot(&flight, rig);
    UnitHuman* ship = flight.getShip();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->armourCount, PilotScene::armourPieces);
    EXPECT_TRUE(ship->pointerPulseActive);
    ASSERT_EQ(pilot.getLockFlight().size(), 4u);
    for (UnitAI* drone : pilot.getLockFlight())
        EXPECT_EQ(drone->getMainHull()->getQueryFlags(), 4u);
    settle(flight, pilot);
    for (UnitAI* drone : pilot.getLockFlight())
        drone->setAlpha(1.0f);

    EXPECT_TRUE(ship->isInputEnabled()) << "the camera follows the ship: its HUD shows";
    TargetLock* lock = ship->getTargetLock();
    ASSERT_NE(lock, nullptr);
    ASSERT_EQ(lock->getSlotCount(), 4u);
    ControllerList controls;
    auto* trigger = new LockTrigger();
    controls.add(trigger);
    ship->setController(&controls);
    trigger->held = true;
    step(flight, pilot, 60);
    EXPECT_TRUE(lock->isSearching());
    EXPECT_FLOAT_EQ(lock->charge, 1.0f);
    int locked = 0;
    for (int slot = 0; slot < lock->getCount(); ++slot)
    {
        Component* hull = lock->getLocked(slot);
        if (!hull)
            continue;
        ++locked;
        const ModelObject& mark = *ship->getLockMarks()[static_cast<size_t>(slot)];
        EXPECT_FLOAT_EQ(mark.getAlpha(), 1.0f);
        EXPECT_TRUE(mark.getNodePosition().positionEquals(hull->getWorldPosition(), 1e-3f));
        EXPECT_GT(mark.getLocalScale().x, 1.0f);
    }
    EXPECT_EQ(locked, 4);
    EXPECT_GT(ship->getCross()->getAlpha(), 0.0f) << "the cross shows the full charge";
    // With the camera on another show the HUD goes and the ship takes no view actions.
    flight.toggleCamera();
    step(flight, pilot, 1);
    EXPECT_FALSE(ship->isInputEnabled());
    EXPECT_FLOAT_EQ(ship->getCross()->getAlpha(), 0.0f);
    ship->setController(flight.getPlayer()->getControllers());
}

TEST_F(PilotSceneTest, TheSwitchHandsTheStateToTheInterceptorAndBack)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    UnitHuman* handedTo = nullptr;
    PilotScene pilot(&flight, nullptr, [&handedTo](UnitHuman* ship) { handedTo = ship; });
    UnitHuman* first = flight.getShip();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(flight.getUnits()->getPools()[0].getFree().size(), 1u) << "the interceptor waits parked";
    settle(flight, pilot);
    first->armourCount = 2;

    UnitHuman* second = pilot.switchShip();
    ASSERT_NE(second, first);
    EXPECT_EQ(flight.getShip(), second);
    EXPECT_EQ(handedTo, second);
    EXPECT_EQ(pilot.getShipFileIndex(), 1);
    EXPECT_EQ(second->getTargetLock()->getSlotCount(), 2u) << "the interceptor's two-cannon launcher";
    EXPECT_EQ(second->armourCount, 2u);
    EXPECT_EQ(second->getController(), flight.getPlayer()->getControllers());
    EXPECT_FLOAT_EQ(first->getAlphaValue(), 0.0f);
    EXPECT_FALSE(first->isDeathReported()) << "parked, not destroyed";
    step(flight, pilot, 10);

    UnitHuman* back = pilot.switchShip();
    EXPECT_EQ(back, first) << "the parked ship comes back without reading its file";
    EXPECT_EQ(first->getTargetLock()->getSlotCount(), 4u);
    // The pilot's pool also holds the flight's souls: only its ships are counted.
    const auto& active = flight.getUnits()->getPools()[0].getActive();
    EXPECT_EQ(std::count_if(active.begin(), active.end(), [](const auto& entry) { return entry.typeId == -1; }), 1);
    EXPECT_EQ(flight.getUnits()->getPools()[0].getFree().size(), 1u);
}

TEST_F(PilotSceneTest, GasBottlesRideTheShipAndTheArmourTakesTheDronesHit)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    PilotScene pilot(&flight, nullptr);
    UnitHuman* ship = flight.getShip();
    ASSERT_NE(ship, nullptr);
    settle(flight, pilot);
    const std::vector<Item*> bottles = pilot.hangGasBottles();
    ASSERT_EQ(bottles.size(), 2u);
    EXPECT_TRUE(ship->hasGasBottles());
    EXPECT_TRUE(bottles[0]->isAttached());

    // The ship's reset at the end of its materialising ended the refill's invulnerability.
    ASSERT_FALSE(ship->isInvulnerable());
    const float life = ship->getLife();
    hud->createCockpit("Latin", "Glow", HudManager::axisNode, HudManager::panelNode, Ogre::Vector3(-3, 1, 3),
                       Ogre::Vector3(-2, 0, 3), Ogre::Vector3(0, 2, 3), 0.1f, Ogre::ColourValue::White, true);
    pilot.hitShip();
    EXPECT_EQ(ship->armourCount, PilotScene::armourPieces - 1);
    EXPECT_FLOAT_EQ(ship->getLife(), life);
    EXPECT_EQ(HudView::spiritState(*hud), 4);
    pilot.hitShip();
    EXPECT_EQ(ship->armourCount, PilotScene::armourPieces - 1) << "3 s of invulnerability after a hit";
}
}
