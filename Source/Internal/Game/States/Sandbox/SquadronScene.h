#pragma once
// The test levels' squadrons: AI units of "..//XML//Units//" fight the flight ship. 7 calls a
// squadron of eight hornets and four lancers from ahead of the ship; each type gathers as one
// group of the computer player, forms its formation (the hornets roll theirs every 5 s) and
// attacks, the hornets one at a time, the lancers together, and they fire at the ship. From then
// on the population controller keeps the squadron's quota in play, bringing the destroyed units
// back from the pool ahead of the ship once a second; 8 stops and restarts that. 9 calls the next
// boss: the warden, whose eye follows the ship and whose hull beats faster as it weakens, the
// squid, which pulses, and the serpent. Destroyed units pay points with a flash, souls (from a
// stock the scene keeps in the pool) that drift to the ship and bonuses thrown across its path.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <vector>

class FlightScene;
class PopulationController;
class UnitAI;

class SquadronScene
{
public:
    static constexpr int hornetType = 12;
    static constexpr int lancerType = 10;
    static constexpr int soulType = 9;
    static constexpr int hornetCount = 8;
    static constexpr int lancerCount = 4;
    static constexpr int soulStock = 24;
    static constexpr int bossTypes[3] = {7, 6, 5};
    static constexpr float quotaSeconds = 1.0f;

    explicit SquadronScene(FlightScene* flight);
    ~SquadronScene();
    SquadronScene(const SquadronScene&) = delete;
    SquadronScene& operator=(const SquadronScene&) = delete;

    // Once per logic step, after the flight: the population controller, once the squadrons or
    // bosses have been called.
    void fixedUpdate();
    // Once per pass: the keys on render steps.
    void update();

    // What the keys do, callable without them. The units placed (null entries left out).
    std::vector<UnitAI*> callSquadron();
    // The boss placed; null when it could not be built.
    UnitAI* callBoss();
    void toggleReinforcements();
    bool isReinforcing() const { return reinforcing; }
    int getBossesCalled() const { return bossesCalled; }
    PopulationController* getPopulation() const { return population; }

private:
    void readKeys();
    // Souls built into the computer player's free list, for the kills' soul requests.
    void stockSouls();
    // The quota: the squadron's types kept in play ahead of the ship.
    void keepQuota();
    Ogre::Vector3 pointAhead(float distance) const;

    FlightScene* flight;
    OwnedSingletons owned;
    PopulationController* population = nullptr;
    bool active = false;
    bool reinforcing = false;
    int squadronsCalled = 0;
    int bossesCalled = 0;
    uint32_t lastQuota = 0;
    std::array<bool, 3> keysDown = {};
};
