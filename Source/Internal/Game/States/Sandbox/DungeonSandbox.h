#pragma once
// The test levels' dungeon: from the goals file "..//XML//Sandbox//DungeonGoals.xml" it builds a
// dungeon of stones one step apart with a knocker at its entrance, a door with a three-knocker
// puzzle, a vault whose barrier waits for three keys and an extra guarded beside it, and a stone
// that takes souls. A timeline has the ship fire sparks: the entrance knocker lights and the
// entrance barrier opens; the puzzle is knocked once in the wrong order and then in the right
// one; the key stones break one after another and the ship collects their keys ("|||", "||",
// "|", then the vault opens); the guardian breaks for its extra; all along, unstoppable shots
// pay the souls stone, counting down in glyph numerals. Then everything is built again.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

class XmlElement;
class DropServices;
class Element;
class HumanPlayer;
class ModelObject;
class PoolManager;
class PooledElementManager;
class Totem;
class WorldDrivers;

class DungeonSandbox
{
public:
    static constexpr float shotSeconds = 0.4f;
    static constexpr float soulShotInterval = 0.5f;
    static constexpr float cycleSeconds = 48.0f;

    // ship: where the shots start (not owned; may be null). The managers this sandbox creates
    // join the drivers' tables.
    DungeonSandbox(Element* ship, WorldDrivers& drivers,
                   const std::string& goalsPath = "..//XML//Sandbox//DungeonGoals.xml",
                   const Ogre::Vector3& place = Ogre::Vector3(30.0f, -7.0f, 14.0f));
    ~DungeonSandbox();
    DungeonSandbox(const DungeonSandbox&) = delete;
    DungeonSandbox& operator=(const DungeonSandbox&) = delete;

    // Once per pass: the timeline and the shots in flight.
    void update();

    Totem* getDoor() const { return door; }
    Totem* getVault() const { return vault; }
    Totem* getSoulsStone() const { return soulsStone; }
    int getBuilds() const { return builds; }
    int getShotsLanded() const { return shotsLanded; }

private:
    struct Shot;
    void build();
    // Marks the extras of a mission's "EXTRAS" block as not taken, so that the next read lays them.
    void forgetTakenExtras(XmlElement* extras);
    void step(float seconds);
    // Fires a spark at the target; when it lands, hit runs.
    void fire(Element* target, void (*hit)(DungeonSandbox&, Element*));
    void flyShots(float seconds);
    Ogre::Vector3 shotStart() const;
    static void strike(DungeonSandbox& self, Element* target);
    void knockEntrance();
    void knockPuzzle(int index);
    void breakKey(int index);
    void breakGuardian();
    void collectKeys();

    Element* ship;
    WorldDrivers& drivers;
    std::string goalsPath;
    Ogre::Vector3 place;
    std::unique_ptr<HumanPlayer> player;
    std::unique_ptr<Element> gun; // the shots' source element, owned by the human player
    std::unique_ptr<DropServices> keyCatcher; // installed while the sandbox runs
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    std::vector<PooledElementManager*> registered; // the managers this sandbox added to the drivers' tables
    size_t shiftStep = 0;                 // its step in the drivers' shift table
    std::vector<std::unique_ptr<Shot>> shots;
    std::vector<Element*> pendingKeys; // key items waiting to be collected
    Totem* door = nullptr;
    Totem* vault = nullptr;
    Totem* soulsStone = nullptr;
    Totem* guardian = nullptr;
    std::vector<Totem*> keyStones;
    float seconds = 0.0f;
    float nextEvent = 0.0f;
    float nextSoulShot = 2.0f;
    float collectAt = -1.0f;
    int event = 0;
    int builds = 0;
    int shotsLanded = 0;
    bool sessionPlayerSet = false;
};
