// libFuzzer target for the blocks of a goals file the world reads: any bytes, read as a goals
// file, have its block matrices, gates, dungeons, puzzles and extras built (or none), stepped
// and cleared without crashing the game. The seeds are the shipped goals files.

#include "WorldFuzzSupport.h"

#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <vector>

namespace
{
// Each round moves the physics world first, then gives every manager its logic update and its
// frame pass, so the managers work on positions from the step just taken. The four singletons are
// dereferenced unchecked and must exist before the call.
void stepManagers(int count)
{
    for (int step = 0; step < count; ++step)
    {
        WorldFuzz::physicsStep();
        for (PooledElementManager* manager :
             std::vector<PooledElementManager*>{Singleton<BlockManager>::instance, Singleton<GateManager>::instance,
                                                Singleton<TotemManager>::instance, Singleton<KnockerManager>::instance})
        {
            manager->update();
            manager->updateFrame();
        }
    }
}
}

// libFuzzer calls this once per process, before the first input, so what it sets up is shared by
// all the runs that follow.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Goals.xml");
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "MISSIONS");
    XmlElement* mission = root ? root->firstChildElement("MISSION") : nullptr;
    // A null root leaves mission null too, so a file lacking either level ends here, before a
    // manager is touched.
    if (!mission)
    {
        WorldFuzz::noteLogLines();
        return 0;
    }
    const Ogre::Vector3 place(0.0f, 0.0f, 300.0f);
    const Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    BlockManager& blocks = *Singleton<BlockManager>::instance;
    GateManager& gates = *Singleton<GateManager>::instance;
    TotemManager& totems = *Singleton<TotemManager>::instance;
    KnockerManager& knockers = *Singleton<KnockerManager>::instance;
    if (XmlElement* matrices = mission->firstChildElement("BLOCKSMATRICES"))
        blocks.readBlocksMatrices(matrices, place, facing, 1.0f);
    if (XmlElement* list = mission->firstChildElement("GATES"))
        gates.readGates(list, place, facing, 1.0f, true);
    if (XmlElement* dungeons = mission->firstChildElement("DUNGEONS"))
    {
        totems.readDungeons(dungeons, place);
        // Index 0 is requested whatever the block held, so an empty dungeon list is exercised as
        // well.
        totems.buildDungeon(0);
    }
    // Made for every mission, whatever blocks it has, because both the puzzles and the extras
    // below take it. It stands at (24, 18, 312).
    Totem* door = totems.createTotem(113, place + Ogre::Vector3(24.0f, 18.0f, 12.0f), facing);
    if (XmlElement* buttons = mission->firstChildElement("BUTTONS"))
        knockers.readPuzzles(buttons, door, place);
    if (XmlElement* extras = mission->firstChildElement("EXTRAS"))
        totems.readExtras(extras, place, facing, 1.0f, place, door);
    stepManagers(4);
    // The managers outlive this call, so anything left in them would leak into the next input and
    // make a crash hard to reproduce from one file. Clearing runs opposite to the first filling:
    // the knockers, which were handed the door, go before the totems that created it.
    knockers.clear();
    totems.clear();
    gates.clear();
    blocks.clear();
    WorldFuzz::settle();
    return 0;
}
