// Cost of the player's ship per rendered frame: its frame step with every HUD piece placed and a
// full-charge lock scan among 170 lockable drone hulls ahead of it, in microseconds per frame.
// Beside it the same ship among the same drones with its HUD hidden and its lock idle: the ratio
// is what the HUD pieces and the scan add to the ship's frame.
// Needs a display (the scan runs on the render window's scene): run under xvfb-run in a Release
// build from Bin/ (the unit files): PilotBenchmark [frames]

#include "BenchmarkData.h"
#include "BenchmarkGraphics.h"
#include "BenchmarkPlayer.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int hullCount = 170;

// Holds the lock launcher's trigger (weapon group 1).
class HeldLockTrigger : public IdleController
{
public:
    bool isHeld(int k) override { return k == 1; }
    float getHeldGameTime(int k) override { return k == 1 ? 0.5f : 0.0f; }
};

struct FrameCost
{
    double microseconds = 0.0;
    unsigned locked = 0;
};

// Microseconds per frame step of the ship among the drones; with the HUD and the lock on, or off.
FrameCost frameCost(HumanPlayer& pilot, CameraRig& rig, int frames, bool hudAndLock)
{
    GameClock* clock = Singleton<GameClock>::instance;
    UnitManager& units = *Singleton<UnitManager>::instance;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitHuman* ship = units.createPlayerShip(&pilot, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    ControllerList trigger;
    trigger.add(new HeldLockTrigger());
    if (hudAndLock)
        ship->setController(&trigger);
    ship->setInputEnabled(hudAndLock);
    pilot.setCameraRig(&rig, true);
    ship->pointerPulseActive = hudAndLock;

    // Warm-up: the lock charges fully and its slots settle.
    for (int frame = 0; frame < 100; ++frame)
    {
        clock->gameMs += 10;
        ship->updateVisuals();
    }
    FrameCost cost;
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < frames; ++frame)
    {
        clock->gameMs += 10;
        ship->updateVisuals();
    }
    cost.microseconds = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
    if (const TargetLock* lock = ship->getTargetLock())
        for (int slot = 0; slot < lock->getCount(); ++slot)
            cost.locked += lock->getLocked(slot) != nullptr;
    pilot.setCameraRig(nullptr, false);
    rig.setTarget(nullptr, false);
    ship->setController(nullptr);
    units.getPools()[0].release(ship, -1);
    ship->resetHud();
    return cost;
}
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    if (!BenchmarkData::enterGameFolder("PilotBenchmark", {std::string(UnitManager::unitFolder) + "Ship.xml",
                                                           std::string(UnitManager::typeTablePath)}))
        return 1;
    Singleton<RandomGenerator>::create();
    Singleton<GameClock>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->renderStep = true;
    clock->renderIdle = true;
    GraphicsManager* graphics = BenchmarkGraphics::start("PilotBenchmark");
    if (!graphics)
        return 1;
    Scene* scene = graphics->getCurrentScene();
    CameraRig* rig = scene ? scene->addCameraRig("PilotBenchmark", 1) : nullptr;
    if (!rig)
    {
        std::fprintf(stderr, "PilotBenchmark: no scene to place the ships in\n");
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    rig->setCameraHandler(CameraRig::rolling);
    Singleton<PhysicsManager>::create();
    Singleton<AltarBackdrop>::create();
    Singleton<UnitManager>::create();
    UnitManager& units = *Singleton<UnitManager>::instance;
    {
        HumanPlayer pilot("BenchmarkPilot", 0, 0, 0, 0);
        BenchmarkPlayer adversary(1, 1, 1);
        // The drones fill a cone of 15 degrees ahead of the ship, from 50 to 900 units.
        RandomGenerator& random = RandomGenerator::shared();
        for (int index = 0; index < hullCount; ++index)
        {
            const float distance = random.uniform(50.0f, 900.0f);
            const float spread = std::tan(Ogre::Degree(15.0f).valueRadians()) * distance;
            const Ogre::Vector3 place(random.uniform(-spread, spread) * 0.7f, random.uniform(-spread, spread) * 0.7f,
                                      distance);
            if (UnitAI* drone = units.createUnit(17, &adversary, place, Ogre::Quaternion::IDENTITY, 1.0f, false))
            {
                drone->setAlpha(1.0f);
                drone->getMainHull()->setQueryFlags(4);
            }
        }
        const FrameCost idle = frameCost(pilot, *rig, frames, false);
        const FrameCost full = frameCost(pilot, *rig, frames, true);
        std::printf("The ship's frame among %d lockable hulls: HUD and full-charge scan %.1f us (%u slots locked), "
                    "HUD hidden and lock idle %.1f us; %.2f x\n",
                    hullCount, full.microseconds, full.locked, idle.microseconds, full.microseconds / idle.microseconds);
        units.clear();
    }
    Singleton<UnitManager>::destroy();
    Singleton<AltarBackdrop>::destroy();
    Singleton<PhysicsManager>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<RandomGenerator>::destroy();
    std::filesystem::remove(BenchmarkGraphics::settingsPath("PilotBenchmark"));
    return 0;
}
