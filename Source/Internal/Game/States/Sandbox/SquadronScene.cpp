/*
 * Stages fights between the flight ship and units of the computer player, all placed relative to
 * the ship's current pose. Key presses arrive through update, while the population controller runs
 * in fixedUpdate. The first successful squadron call switches the scene to active, registers the
 * adversary with the controller and stocks the souls; until then fixedUpdate does nothing. The
 * flight is borrowed and is still asked for its adversary in the destructor, so it has to outlive
 * the scene.
 */
#include "Game/States/Sandbox/SquadronScene.h"

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <algorithm>
#include <string>

namespace
{
// OIS key codes of 7, 9 and 8 (the letters are the other shows').
constexpr int keyCodes[3] = {0x08, 0x0A, 0x09};
// Runs parallel to bossTypes in the header: the same index picks the type to build and the name to
// log, so both change together.
const char* const bossNames[3] = {"a warden", "a squid", "a serpent"};
constexpr float squadronDistance = 180.0f;
constexpr float quotaScatter = 100.0f;

// The ship's pose: where the calls are placed from.
void shipFrame(const UnitHuman* ship, Ogre::Vector3& position, Ogre::Quaternion& orientation)
{
    // The outputs are set first, so without a ship the callers get the world origin and no
    // rotation instead of uninitialised values.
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
    population = owned.create<PopulationController>();
    logLine("Squadron sandbox: 7 calls a squadron of hornets and lancers, 9 the next boss, 8 stops and restarts the "
            "reinforcements",
            3);
}

SquadronScene::~SquadronScene()
{
    // The controller may outlive the scene (made by another show): it forgets the flight's player.
    if (population && flight)
    {
        std::vector<Player*>& players = population->getPlayers();
        players.erase(std::remove(players.begin(), players.end(), flight->getAdversary()), players.end());
        // The reset comes after the flight's player has left the list and before the owned
        // singletons are destroyed.
        population->reset();
    }
    owned.destroyAll();
}

void SquadronScene::fixedUpdate()
{
    if (!active || !population)
        return;
    // The clock counts milliseconds, so a gap of 1500 gives 1.5 s and a quota is due. Stopping the
    // reinforcements skips only this request; the controller's own update below goes on.
    if (reinforcing && static_cast<float>(GameClock::currentGameMs() - lastQuota) * 0.001f >= quotaSeconds)
        keepQuota();
    population->update();
}

void SquadronScene::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void SquadronScene::readKeys()
{
    // The index is the position in keyCodes, which lists 7, 9, 8, so the last branch belongs to
    // key 8.
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        if (index == 0)
            callSquadron();
        else if (index == 1)
            callBoss();
        else
            toggleReinforcements();
    });
}

Ogre::Vector3 SquadronScene::pointAhead(float distance) const
{
    Ogre::Vector3 origin;
    Ogre::Quaternion turn;
    shipFrame(flight ? flight->getShip() : nullptr, origin, turn);
    // Ahead is the ship's local +z, so a negative distance gives a point behind it.
    return origin + turn * Ogre::Vector3(0.0f, 0.0f, distance);
}

void SquadronScene::stockSouls()
{
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    ComputerPlayer* adversary = flight ? flight->getAdversary() : nullptr;
    // The souls go back through the pool at index 1, so at least two pools must exist before it is
    // read.
    if (!units || !adversary || units->getPools().size() < 2)
        return;
    ElementPool& pool = units->getPools()[1];
    // Each soul is built 5000 units behind the ship, made to vanish at once and released under its
    // type, which leaves it in the free list for later requests. A soul that could not be built is
    // skipped, so the stock may end up below 24.
    for (int index = 0; index < soulStock; ++index)
        if (UnitAI* soul = units->createUnit(soulType, adversary, pointAhead(-5000.0f), Ogre::Quaternion::IDENTITY,
                                             1.0f, true))
        {
            soul->vanish(0.0f);
            pool.release(soul, soulType);
        }
}

void SquadronScene::keepQuota()
{
    // The time is set to now, not moved on by one period, so a long pause is followed by one quota
    // and not by a burst of missed ones.
    lastQuota = GameClock::currentGameMs();
    const Ogre::Vector3 point = pointAhead(squadronDistance);
    population->spawnUnits(hornetCount, hornetType, point, quotaScatter, nullptr);
    population->spawnUnits(lancerCount, lancerType, point, quotaScatter, nullptr);
}

void SquadronScene::toggleReinforcements()
{
    // The quota's time is left alone: in an active scene, switching on after more than a second's
    // pause brings a quota at the next logic step.
    reinforcing = !reinforcing;
    logLine(std::string("Squadron sandbox: reinforcements ") + (reinforcing ? "on" : "off"), 3);
}

std::vector<UnitAI*> SquadronScene::callSquadron()
{
    std::vector<UnitAI*> placed;
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    ComputerPlayer* adversary = flight ? flight->getAdversary() : nullptr;
    if (!units || !adversary || !population)
        return placed;
    // Nothing clears this flag again, so later calls place more units without stocking the souls
    // twice.
    if (!active)
    {
        active = true;
        std::vector<Player*>& players = population->getPlayers();
        // The controller may be shared with another show and may already list this player, who
        // must not be entered twice.
        if (std::find(players.begin(), players.end(), adversary) == players.end())
            players.push_back(adversary);
        stockSouls();
    }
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
    // Rows of four, filled outward and then upward: hornet 5 is in column 1 of row 1, at x -102
    // and y 42.
    for (int index = 0; index < hornetCount; ++index)
        place(hornetType, Ogre::Vector3(-90.0f - 12.0f * static_cast<float>(index % 4),
                                        30.0f + 12.0f * static_cast<float>(index / 4), squadronDistance));
    // One row, 40 units farther out than the hornets; lancer 3 stands at x 135.
    for (int index = 0; index < lancerCount; ++index)
        place(lancerType, Ogre::Vector3(90.0f + 15.0f * static_cast<float>(index), -20.0f, squadronDistance + 40.0f));
    // A new call also resumes reinforcements that were stopped. The quota's time starts afresh, so
    // the first quota comes a full period after the units placed here.
    reinforcing = true;
    lastQuota = GameClock::currentGameMs();
    ++squadronsCalled;
    logLine("Squadron sandbox: squadron " + std::to_string(squadronsCalled) + " called, " +
                std::to_string(placed.size()) + " units placed; the controller keeps them coming",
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
    // The bosses take turns: calls 0, 1, 2 and 3 pick entries 0, 1, 2 and 0.
    const int which = bossesCalled % 3;
    const Ogre::Vector3 point = origin + turn * Ogre::Vector3(0.0f, 20.0f, 180.0f);
    const Ogre::Quaternion facing = turn * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    UnitAI* boss = units->createUnit(bossTypes[which], adversary, point, facing, 1.0f, false);
    // Failed attempts count too, so a boss that cannot be built does not hold up the next one.
    ++bossesCalled;
    logLine(std::string("Squadron sandbox: ") + bossNames[which] + (boss ? " called" : " could not be built"), 3);
    return boss;
}
