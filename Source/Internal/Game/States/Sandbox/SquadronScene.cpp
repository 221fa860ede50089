#include "Game/States/Sandbox/SquadronScene.h"

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <string>

namespace
{
// OIS key codes of Y and O.
constexpr int keyCodes[2] = {0x15, 0x18};
const char* const bossNames[3] = {"a warden", "a squid", "a serpent"};

// The ship's pose: where the calls are placed from.
void shipFrame(const UnitHuman* ship, Ogre::Vector3& position, Ogre::Quaternion& orientation)
{
    position = Ogre::Vector3::ZERO;
    orientation = Ogre::Quaternion::IDENTITY;
    if (!ship)
        return;
    ship->getPosition(position);
    ship->getOrientation(orientation);
}
}

SquadronScene::SquadronScene(FlightScene* flight) : flight(flight)
{
    logLine("Squadron sandbox: Y calls a squadron of hornets and lancers, O the next boss", 3);
}

void SquadronScene::fixedUpdate() {}

void SquadronScene::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void SquadronScene::readKeys()
{
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        if (index == 0)
            callSquadron();
        else
            callBoss();
    });
}

std::vector<UnitAI*> SquadronScene::callSquadron()
{
    std::vector<UnitAI*> placed;
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    ComputerPlayer* adversary = flight ? flight->getAdversary() : nullptr;
    if (!units || !adversary)
        return placed;
    Ogre::Vector3 origin;
    Ogre::Quaternion turn;
    shipFrame(flight->getShip(), origin, turn);
    // Facing the ship from ahead of it: the hornets on the left, the lancers on the right.
    const Ogre::Quaternion facing = turn * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    const auto place = [&](int type, const Ogre::Vector3& local) {
        const Ogre::Vector3 point = origin + turn * local;
        if (UnitAI* unit = units->createUnit(type, adversary, point, facing, 1.0f, false))
            placed.push_back(unit);
    };
    for (int index = 0; index < hornetCount; ++index)
        place(hornetType, Ogre::Vector3(-90.0f - 12.0f * static_cast<float>(index % 4),
                                        30.0f + 12.0f * static_cast<float>(index / 4), 260.0f));
    for (int index = 0; index < lancerCount; ++index)
        place(lancerType, Ogre::Vector3(90.0f + 15.0f * static_cast<float>(index), -20.0f, 300.0f));
    ++squadronsCalled;
    logLine("Squadron sandbox: squadron " + std::to_string(squadronsCalled) + " called, " +
                std::to_string(placed.size()) + " units placed",
            3);
    return placed;
}

UnitAI* SquadronScene::callBoss()
{
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    ComputerPlayer* adversary = flight ? flight->getAdversary() : nullptr;
    if (!units || !adversary)
        return nullptr;
    Ogre::Vector3 origin;
    Ogre::Quaternion turn;
    shipFrame(flight->getShip(), origin, turn);
    const int which = bossesCalled % 3;
    const Ogre::Vector3 point = origin + turn * Ogre::Vector3(0.0f, 20.0f, 180.0f);
    const Ogre::Quaternion facing = turn * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    UnitAI* boss = units->createUnit(bossTypes[which], adversary, point, facing, 1.0f, false);
    ++bossesCalled;
    logLine(std::string("Squadron sandbox: ") + bossNames[which] + (boss ? " called" : " could not be built"), 3);
    return boss;
}
