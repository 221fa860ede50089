#include "Game/States/Sandbox/GateSandbox.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Landmarks/BlackHole.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Landmarks/Planet.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Physics/Component.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

// The ship's loop spans x in [-450, 450] and z in [0, 900]; the first planet stays beyond its
// pull's reach from the loop.
const Ogre::Vector3 GateSandbox::blackHolePosition(0.0f, 0.0f, 1300.0f);
const Ogre::Vector3 GateSandbox::sunPosition(0.0f, 6000.0f, 45000.0f);
const Ogre::Vector3 GateSandbox::nearPlanetPosition(-9000.0f, 0.0f, 450.0f);

namespace
{
const Ogre::ColourValue holeColour(0.45f, 0.2f, 0.9f, 1.0f);
constexpr uint32_t unsealDelayMs = 8000;
constexpr uint32_t populateDelayMs = 3000;
constexpr uint32_t gatesDelayMs = 2000;
}

GateSandbox::GateSandbox(UnitHuman* ship, WorldDrivers& drivers) : drivers(drivers), ship(ship)
{
    owned.create<SessionManager>()->playerUnit = ship;
    owned.create<NotificationLog>();
    blackHoles = owned.create<BlackHoleManager>();
    planets = owned.create<PlanetManager>();
    gates = owned.create<GateManager>();

    drivers.updateOrder.push_back(gates);
    drivers.updateOrder.push_back(blackHoles);
    drivers.updateOrder.push_back(planets);
    // Black holes clear right after the units, before the effects; planets at the end.
    drivers.clearOrder.insert(drivers.clearOrder.begin(), blackHoles);
    drivers.clearOrder.push_back(planets);
    drivers.clearOrder.push_back(gates);
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) { gates->shiftOrigin(offset); });
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) { blackHoles->shiftOrigin(offset); });
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) { planets->shiftOrigin(offset); });
    drivers.resumeSteps.push_back([this] {
        for (const auto& entry : planets->getPool().getActive())
            static_cast<Planet*>(entry.object)->restart();
    });
}

GateSandbox::~GateSandbox()
{
    auto drop = [](std::vector<PoolManager*>& list, PoolManager* manager) {
        list.erase(std::remove(list.begin(), list.end(), manager), list.end());
    };
    drop(drivers.updateOrder, blackHoles);
    drop(drivers.updateOrder, planets);
    drop(drivers.clearOrder, blackHoles);
    drop(drivers.clearOrder, planets);
    drop(drivers.updateOrder, gates);
    drop(drivers.clearOrder, gates);
    drivers.resumeSteps.pop_back();
    drivers.shiftSteps.resize(drivers.shiftSteps.size() - 3);
    gates->clear();
    blackHoles->clear();
    planets->clear();
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->playerUnit = nullptr;
    owned.destroyAll();
}

void GateSandbox::arrangePlanets()
{
    const auto& active = planets->getPool().getActive();
    size_t planetIndex = 0;
    for (const auto& entry : active)
    {
        Planet* planet = static_cast<Planet*>(entry.object);
        if (planet->isUsedAsSun())
        {
            planet->setPosition(sunPosition);
            continue;
        }
        if (planetIndex == 0)
            planet->setPosition(nearPlanetPosition);
        else
        {
            // The others on a wide ring around the loop, lifted out of the asteroid field.
            const float angle = Ogre::Math::TWO_PI * static_cast<float>(planetIndex) / static_cast<float>(active.size());
            planet->setPosition(Ogre::Vector3(20000.0f * std::sin(angle), 3000.0f, 450.0f + 20000.0f * std::cos(angle)));
        }
        ++planetIndex;
    }
}

void GateSandbox::buildGates()
{
    // Areas for the gates' colours and looks: the field's own, a second one to leave for, a limbus.
    if (AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
        catalogue->areas = {{Ogre::ColourValue(0.55f, 0.7f, 1.0f, 1.0f), false, "1"},
                            {Ogre::ColourValue(1.0f, 0.6f, 0.3f, 1.0f), false, "10"},
                            {Ogre::ColourValue(0.6f, 1.0f, 0.5f, 1.0f), true, "X"}};
    // Travel refills the field as the field corner set it up.
    gates->levelAsteroids = {300, 2000.0f, 10.0f, 10.0f};
    // Left side of the loop, where the ship flies along -z: a one-way gate and two behind it.
    const Ogre::Quaternion backwards(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
    for (int index = 0; index < 3; ++index)
    {
        Gate* gate = gates->createGate(1, true, -1, -1, Ogre::Vector3(-450.0f, 0.0f, 450.0f - 700.0f * index), backwards);
        if (index == 0)
            oneWayGate = gate;
    }
    // The far end of the loop, where it flies along -x: a plain gate whose passage leads to the
    // plain gate before it in the list, far behind the start.
    const Ogre::Quaternion left(Ogre::Radian(-Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    gates->createGate(0, true, -1, -1, Ogre::Vector3(0.0f, 0.0f, -4000.0f), Ogre::Quaternion::IDENTITY);
    passageGate = gates->createGate(0, true, -1, -1, Ogre::Vector3(0.0f, 0.0f, 900.0f), left);
    // Beside the loop's right side: a sealed exit gate to area 1 that opens after a while.
    exitGate = gates->createGate(2, false, 1, 0, Ogre::Vector3(900.0f, 0.0f, 450.0f), Ogre::Quaternion::IDENTITY);
    unsealMs = GameClock::currentGameMs() + unsealDelayMs;
}

void GateSandbox::passThrough(Gate* gate)
{
    if (!gate || !ship || !gate->getMainHull() || !ship->getMainHull())
        return;
    Ogre::Vector3 gatePosition;
    Ogre::Vector3 shipPosition;
    gate->getPosition(gatePosition);
    ship->getPosition(shipPosition);
    if (gatePosition.distance(shipPosition) < gate->getLargestScale())
        gate->onContact(gate->getMainHull()->getShape(), ship, ship->getMainHull()->getShape(), shipPosition);
}

void GateSandbox::populate()
{
    populated = true;
    blackHole = blackHoles->createBlackHole(blackHolePosition, Ogre::Quaternion::IDENTITY, holeColour);
    planets->readPlanets(PlanetManager::planetsPath);
    arrangePlanets();
    gatesDueMs = GameClock::currentGameMs() + gatesDelayMs;
}

void GateSandbox::fixedUpdate()
{
    // Built a few seconds into the state rather than with it, so that the test levels start and
    // answer their keys as quickly as before; the gates, whose meshes and materials are new to
    // the scene, come a little later still.
    const uint32_t now = GameClock::currentGameMs();
    if (startMs == 0)
        startMs = now;
    if (!populated && now - startMs >= populateDelayMs)
        populate();
    if (populated && !gatesBuilt && now >= gatesDueMs)
    {
        gatesBuilt = true;
        buildGates();
    }
    passThrough(oneWayGate);
    passThrough(passageGate);
    passThrough(exitGate);
    if (exitGate && unsealMs != 0 && now >= unsealMs)
    {
        gates->unsealGate(exitGate->areaIndex);
        unsealMs = 0;
    }
}
