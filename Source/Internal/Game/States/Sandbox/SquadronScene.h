#pragma once
// The test levels' squadrons: AI units of "..//XML//Units//" fight the flight ship. Y calls a
// squadron of eight hornets and four lancers from ahead of the ship; each type gathers as one
// group, forms its formation (the hornets roll theirs every 5 s) and attacks, the hornets one at
// a time, the lancers together, and they fire at the ship. O calls the next boss: the warden,
// whose eye follows the ship and whose hull beats faster as it weakens, the squid, which pulses,
// and the serpent. Destroyed units pay points with a flash, souls that drift to the ship and
// bonuses thrown across its path.

#include <array>
#include <vector>

class FlightScene;
class UnitAI;

class SquadronScene
{
public:
    static constexpr int hornetType = 12;
    static constexpr int lancerType = 10;
    static constexpr int hornetCount = 8;
    static constexpr int lancerCount = 4;
    static constexpr int bossTypes[3] = {7, 6, 5};

    explicit SquadronScene(FlightScene* flight);
    ~SquadronScene() = default;
    SquadronScene(const SquadronScene&) = delete;
    SquadronScene& operator=(const SquadronScene&) = delete;

    // Once per logic step, after the flight.
    void fixedUpdate();
    // Once per pass: the keys on render steps.
    void update();

    // What the keys do, callable without them. The units placed (null entries left out).
    std::vector<UnitAI*> callSquadron();
    // The boss placed; null when it could not be built.
    UnitAI* callBoss();
    int getBossesCalled() const { return bossesCalled; }

private:
    void readKeys();

    FlightScene* flight;
    int squadronsCalled = 0;
    int bossesCalled = 0;
    std::array<bool, 2> keysDown = {};
};
