// Reading a goals file: the cells of each mission, the objects they place through the world
// managers, the records of their goals, the volatile objects, the planet gates and the restore
// of the file's saved run.

#include "Game/Rules/MissionManager.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/BlackHole.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/Planet.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/Spawner.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"

#include <OgreMath.h>

#include <algorithm>

namespace
{
// The value of a clone-row character: '0'..'9' give 0..9, 'a'..'z' give 10..35, anything else -1.
int cellValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return 10 + (c - 'a');
    // Both digits and lower-case letters are filled cells, so '0' is a real cell of value 0, not a
    // hole. A space, a dot or a capital gives -1: the cell stays empty but still takes up its
    // column.
    return -1;
}

// The zero quaternion is no rotation; layoutMission stores it in baseSlot to say that the mission
// has no base orientation. The marker is written as literal zeros, so an exact comparison is
// enough.
bool isZero(const Ogre::Quaternion& q)
{
    return q.w == 0.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}

// Turns about the vertical axis in steps of 90 degrees, so 3 gives 270. The count needs no
// reduction to 0..3, since 5 turns describe the same rotation as 1.
Ogre::Quaternion quarterTurns(uint32_t turns)
{
    return Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI * static_cast<float>(turns)), Ogre::Vector3::UNIT_Y);
}
}

// Works in two passes: the row texts become a grid of types and quarter turns, then the grid
// becomes cells with positions and orientations. The first pass must finish before the second,
// because centring needs the final row and column counts. The random draws per cell come in a
// fixed order (orientation, deviation, flipping); moving or adding one changes the layout of the
// cells after it for the same generator state.
std::vector<MissionCell> MissionManager::layoutMission(XmlElement* mission, const Ogre::Vector3& referencePosition,
                                                       Ogre::Quaternion& baseSlot)
{
    std::vector<MissionCell> cells;
    XmlElement* data = mission ? mission->firstChildElement("MissionData") : nullptr;
    if (!data)
        return cells;
    int referenceType = -1;
    data->queryIntAttribute("ReferenceType", &referenceType);
    const bool hasBase = data->hasQuaternionAttribute("BaseOrientation");
    Ogre::Quaternion base = Ogre::Quaternion::IDENTITY;
    if (hasBase)
        data->queryQuaternionAttribute("BaseOrientation", &base);
    // The slot is overwritten on each call that finds "MissionData", with zeros when there is no
    // base, so a value from an earlier call cannot leak into the grid axes below.
    baseSlot = hasBase ? base : Ogre::Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    // The presence of this element is what counts; its content is not looked at. It matters only
    // together with a base orientation: without one the orientation is random either way.
    const bool randomAllowed = mission->firstChildElement("RANDOMORIENTATIONFACTORFORBIDDEN") == nullptr;
    RandomGenerator& random = RandomGenerator::shared();

    // The grid of (reference type, quarter turns); -1 marks an empty cell.
    struct GridCell
    {
        int32_t type = -1;
        uint32_t turns = 0;
    };
    std::vector<std::vector<GridCell>> grid;
    size_t columns = 0;
    int filled = 0;
    float separation = 0.0f;
    float deviation = 0.0f;
    int flipping = 0;
    int range = 0;
    bool alongY = false;
    if (XmlElement* rows = mission->firstChildElement("MISSIONCLONESROWS"))
    {
        int rowCount = 0;
        rows->queryIntAttribute("Number", &rowCount, 0, maxCloneRows);
        rows->queryFloatAttribute("SeparationDistance", &separation);
        rows->queryFloatAttribute("PositionsDeviation", &deviation);
        rows->queryIntAttribute("RandomFlippingXZ", &flipping);
        rows->queryIntAttribute("ReferencesRange", &range);
        // A range below 1 would divide by zero: such rows count with a range of 1.
        const uint32_t divisor = range >= 1 ? static_cast<uint32_t>(range) : 1u;
        // The texts are gathered before the grid is built because the widest row decides its
        // column count. The loop ends at the stated number of rows or at the last row present,
        // whichever comes first.
        std::vector<std::string> texts;
        XmlElement* row = rows->firstChildElement("MissionCloneRow");
        for (int r = 0; r < rowCount && row; ++r, row = row->nextSiblingElement("MissionCloneRow"))
        {
            std::string text;
            row->queryStringAttribute("RowData", &text);
            texts.push_back(text.substr(0, maxCloneRowLength));
        }
        for (const std::string& text : texts)
            columns = std::max(columns, text.size());
        // Shorter rows are filled up with empty cells on the right. Centring uses the widest row,
        // so a short row keeps its columns in line with the others instead of being centred by
        // itself.
        grid.assign(texts.size(), std::vector<GridCell>(columns));
        for (size_t r = 0; r < texts.size(); ++r)
            for (size_t c = 0; c < texts[r].size(); ++c)
            {
                const int v = cellValue(texts[r][c]);
                if (v < 0)
                    continue;
                // One character holds both a type offset and a turn. With ReferenceType 1000 and a
                // range of 4, 'b' is 11: 11 % 4 = 3 gives type 1003, and 11 / 4 = 2 gives a half
                // turn. The sum is done unsigned so that a large type from the file wraps instead
                // of overflowing a signed integer.
                grid[r][c].type = static_cast<int32_t>(static_cast<uint32_t>(referenceType) +
                                                       static_cast<uint32_t>(v) % divisor);
                grid[r][c].turns = static_cast<uint32_t>(v) / divisor;
                ++filled;
            }
        // The sign of the separation chooses the direction of the rows: a positive value lays them
        // out along Z, zero or a negative one stacks them along Y. With -50 the rows stand 50
        // apart in height, while the columns still run along X.
        if (separation <= 0.0f)
        {
            alongY = true;
            separation = -separation;
        }
    }
    // Without clone rows, or when the rows hold nothing but holes, the mission still gets one
    // cell, of the mission's own reference type.
    const bool single = filled == 0;
    if (single)
    {
        grid.assign(1, std::vector<GridCell>(1));
        grid[0][0].type = referenceType;
        columns = 1;
    }
    // The grid is turned by the stored base orientation alone. The random orientation drawn per
    // cell below turns the object in its place and does not move it within the grid.
    const Ogre::Quaternion axes = isZero(baseSlot) ? Ogre::Quaternion::IDENTITY : baseSlot;
    const Ogre::Vector3 xAxis = (axes * Ogre::Vector3::UNIT_X).normalisedCopy();
    const Ogre::Vector3 rowAxis = (axes * (alongY ? Ogre::Vector3::UNIT_Y : Ogre::Vector3::UNIT_Z)).normalisedCopy();
    const float rowCount = static_cast<float>(grid.size());
    const float columnCount = static_cast<float>(columns);
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < grid[r].size(); ++c)
        {
            const GridCell& g = grid[r][c];
            // The single cell passes even with type -1. It places no object then, but readMission
            // still needs a cell to read the mission's gates, blocks and goals from.
            if (g.type == -1 && !single)
                continue;
            MissionCell cell;
            cell.referenceType = g.type;
            Ogre::Quaternion orientation;
            // In the product the base is applied first and the random rotation after it. The base
            // is used unchanged only when the mission forbids the random factor.
            if (hasBase)
                orientation = randomAllowed ? random.randomOrientation() * base : base;
            else
                orientation = random.randomOrientation();
            cell.readerOrientation = orientation;
            // The single cell stands exactly at the reference position: separation, deviation,
            // quarter turns and flipping are skipped for it, and no further random numbers are
            // drawn.
            if (single)
            {
                cell.position = referencePosition;
                cell.orientation = orientation;
                cells.push_back(cell);
                continue;
            }
            Ogre::Vector3 position = referencePosition;
            // Centres the grid on the reference position. With 4 columns 100 apart the offsets
            // along the X axis are +150, +50, -50 and -150, so the first character of a row lies
            // on the positive side. Rows follow the same formula along their own axis.
            if (columns > 1)
                position += xAxis * ((columnCount * 0.5f - 0.5f) - static_cast<float>(c)) * separation;
            if (grid.size() > 1)
                position += rowAxis * ((rowCount * 0.5f - 0.5f) - static_cast<float>(r)) * separation;
            if (deviation > 0.0f)
                position += random.randomDirection() * deviation;
            // A "BaseOrientation" of four zeros stays zero even after the product with a random
            // rotation. Such a cell gets no turns, and the generator is not advanced for its
            // flipping.
            if (!isZero(orientation))
            {
                // This tests the range from the file, not the divisor. With a range of 0 the
                // divisor is 1, so any filled character gives the plain reference type and its
                // turn count is left unused.
                if (range != 0)
                    orientation = quarterTurns(g.turns) * orientation;
                if (flipping != 0)
                {
                    // The two lowest bits give 0 to 3 further quarter turns. Multiplying on the
                    // left turns the object about the world's vertical axis, on top of the turn
                    // from the row text: 1 and then 2 make 270 degrees.
                    random.advance();
                    orientation = quarterTurns(random.getC() & 3u) * orientation;
                }
            }
            cell.position = position;
            cell.orientation = orientation;
            cells.push_back(cell);
        }
    return cells;
}

// The thousands of the reference type choose the world manager, and for most kinds the remainder
// is the manager's own type number. Null covers a missing manager, a failed creation and a type
// outside the ranges, such as 0 or -1; readMission goes on without an object in these cases.
Element* MissionManager::createReferenceObject(int32_t referenceType, const Ogre::Vector3& position,
                                               const Ogre::Quaternion& orientation)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // 1999 lies apart from the main range and reaches the totem manager as type 999.
    if ((referenceType >= 1000 && referenceType <= 1130) || referenceType == 1999)
    {
        TotemManager* totems = Singleton<TotemManager>::instance;
        if (!totems)
            return nullptr;
        Totem* totem = totems->createTotem(referenceType - 1000, position, orientation);
        // The stone's exposed layer of vital hulls goes down until its goal begins.
        if (totem && referenceType == 1008)
            totem->clearVitalLayer();
        if (totem && referenceType == 1015 && session && session->checkModeFlags())
            LightColumns::lightAsCurrent(*totem);
        if (totem && referenceType == 1122)
        {
            // Each axis is scaled by its own random factor between 0.4 and 1.6, so the stones
            // differ in proportion as well as in size. A draw of 0.5 leaves an axis unchanged.
            RandomGenerator& random = RandomGenerator::shared();
            Ogre::Vector3 scale = totem->getScale();
            scale.x *= 0.4f + 1.2f * random.uniform(0.0f, 1.0f);
            scale.y *= 0.4f + 1.2f * random.uniform(0.0f, 1.0f);
            scale.z *= 0.4f + 1.2f * random.uniform(0.0f, 1.0f);
            totem->setScale(scale);
        }
        return totem;
    }
    if (referenceType >= 2000 && referenceType <= 2002)
    {
        ShrineManager* shrines = Singleton<ShrineManager>::instance;
        return shrines ? static_cast<Element*>(shrines->createShrine(referenceType - 2000, position, orientation))
                       : nullptr;
    }
    if (referenceType == 3000)
    {
        BlackHoleManager* holes = Singleton<BlackHoleManager>::instance;
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        const Ogre::ColourValue colour =
            catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
        return holes ? static_cast<Element*>(holes->createBlackHole(position, orientation, colour)) : nullptr;
    }
    if (referenceType >= 4000 && referenceType <= 4999)
    {
        ItemManager* items = Singleton<ItemManager>::instance;
        // The manager only reports success, so the new item is fetched as the last one made. No
        // other item may be created between the two calls. The message item takes the full
        // reference type, not the remainder.
        if (items && items->createMessageItem(referenceType, session ? session->player : nullptr, position, orientation))
            return static_cast<Element*>(items->getLastItem());
        return nullptr;
    }
    if (referenceType >= 5000 && referenceType <= 5999)
    {
        // An altar item of area n shows that area's colour on its lights and crystals.
        ItemManager* items = Singleton<ItemManager>::instance;
        if (!items || !items->createItem(session ? session->player : nullptr, 1, &position, &orientation, 0, true))
            return nullptr;
        Item* item = items->getLastItem();
        if (!item)
            return nullptr;
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        const int last = catalogue ? catalogue->getAreaCount() - 1 : 0;
        // The area is held within the catalogue: with 8 areas, type 5012 shows area 7. The outer
        // max also covers a catalogue without areas, where last is -1, and gives area 0.
        const int area = std::max(0, std::min(referenceType - 5000, last));
        item->setAltarDisplay(area, true);
        ItemManager::applyKindColour(*item, catalogue ? catalogue->getAreaMainColour(area)
                                                      : Ogre::ColourValue::White);
        return static_cast<Element*>(item);
    }
    if (referenceType >= 6000 && referenceType <= 6002)
    {
        SpawnerManager* spawners = Singleton<SpawnerManager>::instance;
        return spawners ? static_cast<Element*>(spawners->createSpawner(referenceType - 6000, position, orientation))
                        : nullptr;
    }
    return nullptr;
}

// The order of the steps matters. Silent records must be dropped before the run is restored or
// stored, because a run's current index counts the records that remain. The dungeon is built last,
// since it needs the restored dungeon level.
void MissionManager::load(const std::string& path)
{
    clear();
    const MissionRun* saved = findMission(path);
    // The values are restored from this copy after the whole file has been read; the pointer
    // itself is then only tested for null. Reading the progress through it at that point would
    // rely on the list of runs not having moved.
    const MissionRun savedCopy = saved ? *saved : MissionRun();
    // What the world managers say about the objects this file places (a type with no template)
    // names the file.
    const XmlReadScope reading(path);
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "MISSIONS");
    if (!root)
    {
        logLine("Goals file \"" + path + "\" could not be read: the level has no goals");
        return;
    }
    // Set only once the file has loaded, so that after a failure the name stays empty, as clear
    // left it.
    fileName = path;
    int number = 0;
    root->queryIntAttribute("Number", &number, 0, 100000);

    Ogre::Vector3 translation = Ogre::Vector3::ZERO;
    XmlElement* global = root->firstChildElement("GLOBAL");
    if (global)
        global->queryVector3Attribute("GlobalTranslation", &translation);
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->readDungeons(root->firstChildElement("DUNGEONS"), translation);

    // One base-orientation slot per mission, each starting as the zero marker. The slots last only
    // for this call.
    std::vector<Ogre::Quaternion> bases(static_cast<size_t>(number), Ogre::Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
    Ogre::Vector3 origin = translation;
    // The altar's offset applies to the missions but not to the dungeons read above, which get the
    // plain translation.
    if (const AltarBackdrop* altar = Singleton<AltarBackdrop>::instance)
        origin += altar->getOriginOffset();
    // When there is a "GLOBAL" element the search starts behind it, so a "MISSION" placed before
    // it is not read.
    XmlElement* mission = global ? global->nextSiblingElement("MISSION") : root->firstChildElement("MISSION");
    int i = 0;
    for (; i < number && mission; ++i, mission = mission->nextSiblingElement("MISSION"))
        readMission(mission, i, origin, path, bases[static_cast<size_t>(i)]);
    if (i < number)
        logLine("Goals file \"" + path + "\" names " + std::to_string(number) + " missions but holds " +
                std::to_string(i) + "; the missions found are read");
    else if (mission)
        logLine("Goals file \"" + path + "\" names " + std::to_string(number) +
                " missions but holds more; the missions past them are left out");

    createPlanetGates();
    dropSilentRecords();

    if (saved)
    {
        markersCollected = savedCopy.markersCollected;
        cycles = savedCopy.cycles;
        dungeonLevel = savedCopy.dungeonLevel;
        currentIndex = savedCopy.currentIndex;
        // A saved run may name an index this file no longer has: the run resumes at its last record.
        if (records.empty())
            currentIndex = 0;
        else if (currentIndex < 0 || currentIndex >= static_cast<int32_t>(records.size()))
        {
            logLine("Goals file \"" + path + "\": the saved run's goal " + std::to_string(currentIndex) +
                    " is past its " + std::to_string(records.size()) + " goals; it resumes at the last one");
            currentIndex = static_cast<int32_t>(records.size()) - 1;
        }
        // The status is looked up under the index that was saved, which may differ from the
        // resumed one. With a saved index of 7 and 5 records now, the status of saved record 7
        // goes to record 4.
        const size_t own = static_cast<size_t>(savedCopy.currentIndex);
        if (!records.empty() && savedCopy.currentIndex >= 0 && own < savedCopy.records.size())
        {
            const int32_t status = savedCopy.records[own].status;
            // Only the current record takes over its saved status; the others keep the one they
            // were built with. A saved 2 starts again from 0, and other values are taken as they
            // are.
            records[static_cast<size_t>(currentIndex)].status = status == 2 ? 0 : status;
        }
    }
    else
        storeRun();

    if (const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
        if (TotemManager* totems = Singleton<TotemManager>::instance)
        {
            // A secondary level continues at the dungeon level its run had reached, or at 0 on a
            // first visit. An oneiric one is built at level 0 whatever the run says.
            if (catalogue->isCurrentLevelSecondary())
                totems->buildDungeon(dungeonLevel);
            else if (catalogue->isCurrentLevelOneiric())
                totems->buildDungeon(0);
        }
}

// Goes through the cells one by one: places the object, notes it as volatile, hands the cell to
// the sub-readers and then adds the goals. The goals are repeated for each clone, so 3 cells with
// 2 goals give 6 records, the two of the first cell first, all with the same mission index.
void MissionManager::readMission(XmlElement* mission, int32_t index, const Ogre::Vector3& origin,
                                 const std::string& path, Ogre::Quaternion& baseSlot)
{
    XmlElement* data = mission->firstChildElement("MissionData");
    XmlElement* goals = mission->firstChildElement("GOALS");
    if (!data || !goals)
    {
        logLine("Goals file \"" + path + "\": mission " + std::to_string(index) + " has no " +
                (data ? "\"GOALS\"" : "\"MissionData\"") + "; it is skipped");
        return;
    }
    Ogre::Vector3 reference = Ogre::Vector3::ZERO;
    data->queryVector3Attribute("ReferencePosition", &reference);
    reference += origin;
    std::vector<MissionCell> cells = layoutMission(mission, reference, baseSlot);
    if (cells.size() > maxCellsPerMission)
    {
        logLine("Goals file \"" + path + "\": mission " + std::to_string(index) + " places " +
                std::to_string(cells.size()) + " clones; only the first " + std::to_string(maxCellsPerMission) +
                " are placed");
        cells.resize(maxCellsPerMission);
    }

    XmlElement* volatileBlock = mission->firstChildElement("VOLATILE");
    XmlElement* gates = mission->firstChildElement("GATES");
    XmlElement* matrices = mission->firstChildElement("BLOCKSMATRICES");
    XmlElement* buttons = mission->firstChildElement("BUTTONS");
    XmlElement* extras = mission->firstChildElement("EXTRAS");
    float radius = 0.0f;
    if (volatileBlock)
        volatileBlock->queryFloatAttribute("VolatilityRadius", &radius);
    int goalCount = 0;
    goals->queryIntAttribute("Number", &goalCount, 0, 100000);
    const UnitManager* units = Singleton<UnitManager>::instance;

    for (const MissionCell& cell : cells)
    {
        Element* object = createReferenceObject(cell.referenceType, cell.position, cell.orientation);
        if (volatileBlock)
        {
            VolatileObject entry;
            entry.referenceType = cell.referenceType;
            entry.position = cell.position;
            entry.orientation = cell.orientation;
            // The sign of the radius is a flag: -500 means a radius of 500 with the object kept.
            // Buttons and extras force keeping too, because their readers below are given the
            // object itself.
            entry.radius = std::fabs(radius);
            entry.keep = (buttons || extras || radius < 0.0f) ? 1 : 0;
            if (object && object->asGate())
                entry.gate = object->asGate();
            else
                entry.object = object;
            if (object)
            {
                // A kept object stays in the world, fully transparent. Any other vanishes at once,
                // and its pointers are cleared so that neither the entry nor the goal records
                // refer to it; the entry still holds the type, position and orientation needed to
                // place it again.
                if (entry.keep)
                    object->setAlpha(0.0f);
                else
                {
                    object->vanishNow();
                    entry.object = nullptr;
                    object = nullptr;
                }
            }
            volatileObjects.push_back(entry);
        }
        // Without an object, or after it has vanished, the sub-readers work with a scale of 1.
        const float scale = object ? object->getLargestScale() : 1.0f;
        if (gates)
            if (GateManager* gateManager = Singleton<GateManager>::instance)
                gateManager->readGates(gates, cell.position, cell.readerOrientation, scale,
                                       gates->firstChildElement("GATESINFORMATION") != nullptr);
        if (matrices)
            if (BlockManager* blocks = Singleton<BlockManager>::instance)
                blocks->readBlocksMatrices(matrices, cell.position, cell.readerOrientation, scale);
        if (buttons && object)
            if (KnockerManager* knockers = Singleton<KnockerManager>::instance)
                knockers->readPuzzles(buttons, object, origin, cell.readerOrientation);
        if (extras)
            if (TotemManager* totems = Singleton<TotemManager>::instance)
                totems->readExtras(extras, cell.position, cell.readerOrientation, scale, origin, object);

        XmlElement* goal = goals->firstChildElement("Goal");
        // The goal count is the same for each clone, so it is checked for the first cell only and
        // a mismatch is logged once per mission. The comparison of addresses works because the
        // loop takes the cells by reference.
        if (&cell == &cells.front())
        {
            int found = 0;
            for (const XmlElement* g = goal; g; g = g->nextSiblingElement("Goal"))
                ++found;
            if (found != goalCount)
                logLine("Goals file \"" + path + "\": mission " + std::to_string(index) + " names " +
                        std::to_string(goalCount) + " goals but holds " + std::to_string(found) + "; " +
                        std::to_string(std::min(found, goalCount)) + " are read");
        }
        for (int g = 0; g < goalCount && goal; ++g, goal = goal->nextSiblingElement("Goal"))
        {
            XmlElement* target = goal->firstChildElement("TargetData");
            // A skipped goal still uses up one of the stated number: with 3 named, one of them
            // without a target, 2 records come out.
            if (!target)
            {
                logLine("Goals file \"" + path + "\": goal " + std::to_string(g) + " of mission " +
                        std::to_string(index) + " has no \"TargetData\"; it is skipped");
                continue;
            }
            int notice = -1;
            Ogre::Vector3 local = Ogre::Vector3::ZERO;
            target->queryIntAttribute("GoalNotice", &notice);
            target->queryVector3Attribute("GoalLocalPosition", &local);
            // Type 0 places no object to measure from, so the goal's position is made a world
            // position here. For other types the local position is passed on unchanged, next to
            // the object.
            if (cell.referenceType == 0)
                local += cell.position;
            MissionRecord record;
            record.init(goal->firstChildElement("MAINGOAL") != nullptr, index, notice, cell.referenceType, object,
                        local);
            int count = 0;
            for (XmlElement* enemies = goal->firstChildElement("EnemiesData"); enemies;
                 enemies = enemies->nextSiblingElement("EnemiesData"))
            {
                std::string name;
                enemies->queryStringAttribute("FileName", &name);
                if (name == "Vermis.xml")
                    name = "VermisZOR.xml";
                const int type = units ? units->findUnitType(name) : -1;
                if (units && type < 0)
                    logLine("Goals file \"" + path + "\": goal " + std::to_string(g) + " of mission " +
                            std::to_string(index) + " asks for the unit \"" + name +
                            "\", which is not in the unit-type table; none of it comes");
                enemies->queryIntAttribute("Number", &count, 0, 1000);
                // A unit that was not found is still added, with its negative type, so the list
                // keeps one entry per "EnemiesData" element.
                record.enemies.emplace_back(type, count);
            }
            // Goals with notice -1 count towards this limit as well, since they are dropped only
            // after all missions are read. The return leaves the whole method, so the remaining
            // clones of this mission place no objects either.
            if (records.size() >= maxRecords)
            {
                logLine("Goals file \"" + path + "\" asks for more than " + std::to_string(maxRecords) +
                        " goal records; the rest of mission " + std::to_string(index) + " is left out");
                return;
            }
            records.push_back(record);
        }
    }
}

void MissionManager::createPlanetGates()
{
    PlanetManager* planets = Singleton<PlanetManager>::instance;
    GateManager* gateManager = Singleton<GateManager>::instance;
    if (!planets || !gateManager)
        return;
    std::vector<Gate*> made;
    const auto& active = planets->getPool().getActive();
    for (size_t i = 1; i < active.size(); ++i)
    {
        Element* planet = active[i].object;
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        planet->getPosition(position);
        planet->getOrientation(orientation);
        // The gate floats above the planet along the world's Y axis: with a largest scale of 3000
        // it stands 5000 above the centre.
        position += Ogre::Vector3::UNIT_Y * (planet->getLargestScale() + 2000.0f);
        Gate* gate = gateManager->createGate(0, true, -1, -1, position, orientation, false);
        // A gate that could not be made is left out of the list, so the ring closes over the gates
        // that exist.
        if (!gate)
            continue;
        VolatileObject entry;
        entry.referenceType = 0;
        gate->getPosition(entry.position);
        entry.radius = 24000.0f;
        entry.gate = gate;
        volatileObjects.push_back(entry);
        // The gate vanishes after its position has been noted. The entry and the list keep the
        // pointer, which the linking below still uses.
        static_cast<Element*>(gate)->vanishNow();
        made.push_back(gate);
    }
    // Links each gate to the next one made and the last to the first: with 3 gates, 0 leads to 1,
    // 1 to 2 and 2 to 0. A single gate leads to itself. With none the body does not run, so there
    // is no division by zero.
    for (size_t i = made.size(); i-- > 0;)
        made[i]->nextLinkedGate = made[(i + 1) % made.size()];
}

// Works on runs of equal mission index: mission indices 0, 0, 2, 5, 5 become 0, 0, 1, 2, 2. This
// relies on the records of one mission standing together, as load adds them. The current index is
// not adjusted here.
void MissionManager::dropSilentRecords()
{
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const MissionRecord& record) { return record.goalNotice == -1; }),
                  records.end());
    int32_t next = -1;
    int32_t previous = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The first record is tested by its position because the starting value of previous, 0, is
        // also a valid mission index. The old index must be kept before it is overwritten, or the
        // next record would be compared with a new number.
        if (i == 0 || records[i].missionIndex != previous)
            ++next;
        previous = records[i].missionIndex;
        records[i].missionIndex = next;
    }
}
