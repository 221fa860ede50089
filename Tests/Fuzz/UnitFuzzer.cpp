// libFuzzer target for the unit readers: any bytes, read as a unit-type table, fill the type maps
// and build the first listed units (or none); read as a unit file, build two computer units and a
// ship whose module sections (propellers with their input tables, reactors, healers, AI
// movement) and behaviour records can be stepped, hit, written back, read again, reset and
// deleted without crashing the game. The owner player keeps every unit and agent it is given and
// reads them back, so that a unit deleted while its owner still holds it shows under the
// sanitizer. The seeds are the shipped unit files and the type table.

#include "WorldFuzzSupport.h"

#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
// Keeps what addUnit gives it, as a real player's groups do, and reads it all back at every
// check: a unit or an agent that was freed behind the player's back shows under the sanitizer.
class FuzzPlayer : public Player
{
public:
    FuzzPlayer(int index, int team) : Player("FuzzPlayer", index, team, team) {}
    void addUnit(Unit* unit, UnitAgent* agent) override { kept.push_back({unit, agent}); }
    void check() const
    {
        int sum = 0;
        for (const auto& [unit, agent] : kept)
        {
            if (unit)
                sum += unit->getUnitType();
            if (agent)
                sum += agent->state + (agent->unit ? agent->unit->getUnitType() : 0);
        }
        checksum = sum;
    }
    // What the unit's owner is about to delete.
    void forget(const Unit* unit)
    {
        kept.erase(std::remove_if(kept.begin(), kept.end(), [unit](const auto& entry) { return entry.first == unit; }),
                   kept.end());
    }
    void forgetAll() { kept.clear(); }

private:
    std::vector<std::pair<Unit*, UnitAgent*>> kept;
    mutable volatile int checksum = 0;
};

FuzzPlayer* adversary = nullptr;

void stop()
{
    Singleton<UnitManager>::destroy();
    delete adversary;
    adversary = nullptr;
}

// Steps, hits and writes the unit back, then reads the written file as a ship.
void exercise(Unit& unit)
{
    const Ogre::Vector3 place(0.0f, 0.0f, 40.0f);
    const Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    unit.materialise(place, facing);
    WorldFuzz::steps(&unit, 3);
    unit.applyHit(nullptr, 5.0f, nullptr, &Ogre::ColourValue::White, 0);
    WorldFuzz::steps(&unit, 2);
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "COMPOUND", true);
    unit.saveData(root);
    const std::string saved = WorldFuzz::writeInput(nullptr, 0, "Saved.xml");
    if (XmlFile::save(document, saved))
    {
        UnitHuman copy(adversary, saved, &place, &facing);
        adversary->check();
        WorldFuzz::steps(&copy, 1);
        adversary->forget(&copy);
    }
    unit.reset(adversary, &place, &facing);
    unit.setRenderLayer(2);
    WorldFuzz::steps(&unit, 2);
    unit.kill();
    WorldFuzz::steps(&unit, 2);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    Singleton<UnitManager>::create();
    adversary = new FuzzPlayer(1, 1);
    std::atexit(stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Unit.xml");
    {
        // As a type table: at most two of its units are built, from the game's unit folder.
        UnitManager table(path);
        int built = 0;
        for (const auto& [type, name] : table.getTypeFiles())
        {
            if (built++ == 2)
                break;
            table.createUnit(type, adversary, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, false);
            // A unit the factory discarded must have left nothing with its owner.
            adversary->check();
        }
        WorldFuzz::physicsStep();
        table.update();
        table.updateFrame();
        adversary->check();
        adversary->forgetAll();
        table.clear();
    }
    {
        const Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
        UnitAI unit(adversary, path, &Ogre::Vector3::ZERO, &facing, 17);
        exercise(unit);
        // The same file as a boss, a soul or the trial daimon: their models, heartbeats, voices
        // and hull layers run on whatever behaviour records the file holds.
        static const int specialTypes[] = {5, 6, 7, 9, 16, 25};
        UnitAI special(adversary, path, &Ogre::Vector3::ZERO, &facing, specialTypes[size % 6]);
        exercise(special);
        UnitHuman ship(adversary, path, &Ogre::Vector3::ZERO, &facing);
        exercise(ship);
        adversary->check();
        adversary->forgetAll();
    }
    WorldFuzz::settle();
    return 0;
}
