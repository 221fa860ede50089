#pragma once
// The test levels' show of items, blocks and spawners. A row of every item kind lies along the
// ship's loop through the asteroid field: the items grow in and their rings pulse, and the ship
// collects them as it flies through (goal events and scores go to the log); the gauge items ride
// on the ship and drain and refill. Beside the loop stands a hollow 3 x 3 x 3 block matrix read
// from "..//XML//Sandbox//ItemSandboxGoals.xml", whose blocks the ship's shots break one after
// another so that they drop their items, and three spawners whose requests go to the log. The
// managers and shells it needs are created here while no play state creates them.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <cstdint>
#include <vector>

class BlockManager;
class Element;
class ItemManager;
class SpawnerManager;
class WorldDrivers;

class ItemSandbox
{
public:
    static constexpr float hitIntervalSeconds = 1.2f;
    static constexpr float relaySeconds = 40.0f;

    // ship: the player's unit that collects (not owned); drivers: the field's stand-in drivers,
    // whose origin shifts the items, blocks and spawners follow (may be null).
    ItemSandbox(Element* ship, WorldDrivers* drivers);
    ~ItemSandbox();
    ItemSandbox(const ItemSandbox&) = delete;
    ItemSandbox& operator=(const ItemSandbox&) = delete;

    // Once per logic step: the managers' steps.
    void fixedUpdate();
    // Once per pass: gauges on the ship, the shot timer and the managers' frame work.
    void update();

    ItemManager* getItems() const { return items; }
    BlockManager* getBlocks() const { return blocks; }
    SpawnerManager* getSpawners() const { return spawners; }
    int getShots() const { return shots; }

private:
    // Lays every kind that has no item in play along the loop.
    void layRow();
    void readMatrix();
    void rideGauges();
    void shootBlock();

    Element* ship;
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    ItemManager* items = nullptr;
    BlockManager* blocks = nullptr;
    SpawnerManager* spawners = nullptr;
    bool ownsSessionUnit = false;
    Ogre::Vector3 offset = Ogre::Vector3::ZERO; // the origin shifts so far
    float seconds = 0.0f;
    float nextShot = 6.0f;
    float nextRelay = relaySeconds;
    int shots = 0;
};
