// The unit manager: the unit-type table, the pools' logic step, the nearest queries, the level's
// units and the factory.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Core/UnitGroupManager.h"
#include "Game/Units/Players/ComputerPlayer.h"

#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <btBulletDynamicsCommon.h>

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace
{
class UnitManagerTest : public UnitWorldTest
{
protected:
    // An AI unit of the type placed at the position in the adversary's pool (or the player's).
    UnitAI* place(int type, const Ogre::Vector3& position, Player* owner = nullptr)
    {
        Player* player = owner ? owner : adversary;
        UnitAI* unit = makeAI(type, "Drone.xml", position, player).release();
        units->getPools()[static_cast<size_t>(player->getIndex())].add(unit, type);
        return unit;
    }
    size_t activeCount(size_t pool) const { return units->getPools()[pool].getActive().size(); }
};

TEST_F(UnitManagerTest, TypeTableKeepsTheFirstEntriesAndStopsAtItsLastChild)
{
    const std::string path = write("Types.xml", R"(<?xml version="1.0" ?>
<UNITS Number="9">
  <UnitData UnitType="3" UnitFileName="A.xml" />
  <!-- a comment between entries -->
  <UnitData UnitType="4" UnitFileName="A.xml" />
  <UnitData UnitType="3" UnitFileName="B.xml" />
  <UnitData UnitType="5" />
</UNITS>)");
    UnitManager table(path);
    EXPECT_EQ(table.findUnitType("A.xml"), 3);
    EXPECT_EQ(table.findUnitType("B.xml"), 3);
    EXPECT_EQ(table.findUnitFile(3), "A.xml");
    EXPECT_EQ(table.findUnitFile(4), "");
    // The last entry repeats the previous name, which is listed already.
    EXPECT_EQ(table.findUnitFile(5), "");
    EXPECT_EQ(table.getFileTypes().size(), 2u);
    EXPECT_EQ(table.getPools().size(), 2u);
    EXPECT_EQ(table.getPools()[1].getCapacity(), 170);

    for (const char* number : {"", "Number=\"-3\""})
    {
        UnitManager empty(write("Bad.xml", std::string("<UNITS ") + number +
                                               "><UnitData UnitType=\"1\" UnitFileName=\"A.xml\" /></UNITS>"));
        EXPECT_TRUE(empty.getFileTypes().empty()) << number;
    }
    UnitManager missing((folder / "Missing.xml").string());
    EXPECT_TRUE(missing.getFileTypes().empty());

    // The game's own table.
    EXPECT_EQ(units->findUnitFile(9), "Soul.xml");
    EXPECT_EQ(units->findUnitFile(16), "TrialBoss.xml");
    EXPECT_EQ(units->findUnitType("Drone.xml"), 17);
    EXPECT_EQ(units->findUnitType("Scout.xml"), 27);
}

// Mended: an entry of type -1 (the players' ships) was taken, so that its file built AI units the
// pools would hand out as ships, and a count that differed from the entries passed unsaid.
TEST_F(UnitManagerTest, HostileTypeTablesAreSaidWithTheFile)
{
    struct Row
    {
        const char* what;
        std::string table;
        size_t files;
        std::string logged;
    };
    const std::string entries = "<UnitData UnitType=\"3\" UnitFileName=\"A.xml\" />"
                                "<UnitData UnitType=\"-1\" UnitFileName=\"B.xml\" />";
    const Row rows[] = {
        {"an entry of type -1", "<UNITS Number=\"2\">" + entries + "</UNITS>", 1,
         "entry 1 gives \"B.xml\" the unit type -1, which is the players' ships; the entry is left out"},
        {"a count at the integer limit", "<UNITS Number=\"2147483647\">" + entries + "</UNITS>", 1,
         "\"UNITS\" names 2147483647 entries but holds 2; 2 are read"},
        {"a negative count", "<UNITS Number=\"-1\">" + entries + "</UNITS>", 0,
         "\"UNITS\" names -1 entries but holds 2; 0 are read"},
        {"a count of 0", "<UNITS Number=\"0\">" + entries + "</UNITS>", 0,
         "\"UNITS\" names 0 entries but holds 2; 0 are read"},
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CapturedLog log;
        const std::string path = write("Types" + std::to_string(index++) + ".xml", row.table);
        UnitManager table(path);
        EXPECT_EQ(table.getFileTypes().size(), row.files);
        EXPECT_EQ(table.findUnitType("B.xml"), -1);
        EXPECT_EQ(table.findUnitFile(-1), "");
        EXPECT_EQ(log.count("File \"" + path + "\": " + row.logged), 1) << log.text();
    }
    // A renamed root: no table, said with the file.
    CapturedLog log;
    const std::string path = write("Renamed.xml", "<UNITZ Number=\"2\">" + entries + "</UNITZ>");
    UnitManager renamed(path);
    EXPECT_TRUE(renamed.getFileTypes().empty());
    EXPECT_EQ(log.count("no unit-type table in \"" + path + "\""), 1) << log.text();
}

// A type the table does not list builds nothing, said once, against the file that asked for it.
TEST_F(UnitManagerTest, AnUnlistedTypeIsSaidAgainstTheFileThatAskedForIt)
{
    CapturedLog log;
    {
        const XmlReadScope reading("Goals.xml");
        EXPECT_EQ(units->createUnit(4242, adversary, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, true),
                  nullptr);
        EXPECT_EQ(units->createUnit(4243, adversary, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, true),
                  nullptr);
    }
    EXPECT_EQ(log.count("File \"Goals.xml\": Unit manager: unit type 4242 is not in the unit-type table"), 1)
        << log.text();
    EXPECT_EQ(log.count("is not in the unit-type table"), 1);
    EXPECT_EQ(activeCount(1), 0u);
}

TEST_F(UnitManagerTest, LogicStepRecyclesFinishedUnitsInTheSamePass)
{
    UnitAI* first = place(17, Ogre::Vector3::ZERO);
    UnitAI* second = place(17, Ogre::Vector3(20, 0, 0));
    first->vanish(0.0f);
    ASSERT_TRUE(first->isFinished());
    units->update();
    EXPECT_EQ(activeCount(1), 1u);
    EXPECT_EQ(units->getPools()[1].getActive()[0].object, second);
    EXPECT_TRUE(units->getPools()[1].isFree(first));
}

TEST_F(UnitManagerTest, NearestUnitRules)
{
    // Team 0 asks: only the adversary's pool counts.
    UnitAI* own = place(17, Ogre::Vector3(1, 0, 0), human);
    EXPECT_EQ(units->findNearestUnit(0, Ogre::Vector3::ZERO, false), nullptr);
    UnitAI* atPoint = place(17, Ogre::Vector3::ZERO);
    UnitAI* farther = place(17, Ogre::Vector3(0, 0, 30));
    // A candidate exactly at the point gives way to any later one.
    EXPECT_EQ(units->findNearestUnit(0, Ogre::Vector3::ZERO, false), farther);
    UnitAI* tie = place(17, Ogre::Vector3(0, 0, -30));
    EXPECT_EQ(units->findNearestUnit(0, Ogre::Vector3::ZERO, false), farther); // ties keep the earlier
    farther->setTargetable(false);
    EXPECT_EQ(units->findNearestUnit(0, Ogre::Vector3::ZERO, false), tie);
    place(9, Ogre::Vector3(0, 0, -5));
    EXPECT_EQ(units->findNearestUnit(0, Ogre::Vector3::ZERO, false), tie); // souls never
    EXPECT_EQ(units->findNearestUnit(1, Ogre::Vector3::ZERO, false), own); // team 1 sees pool 0 only
    (void)atPoint;
}

TEST_F(UnitManagerTest, NearestTargetHullsInACone)
{
    UnitAI* ahead = place(17, Ogre::Vector3(0, 0, 100));
    UnitAI* aside = place(17, Ogre::Vector3(40, 0, 40));
    const Ogre::Vector3 forward = Ogre::Vector3::UNIT_Z;
    EXPECT_EQ(units->findNearestTargetFrom(0, Ogre::Vector3::ZERO, forward, 0.0f, false), nullptr);
    // Nearest by distance: the unit aside; weighted by angle: the one ahead.
    EXPECT_EQ(units->findNearestTarget(0, Ogre::Vector3::ZERO), aside->getMainHull());
    EXPECT_EQ(units->findNearestTargetFrom(0, Ogre::Vector3::ZERO, forward, 1.0f, false), ahead->getMainHull());
    EXPECT_EQ(units->findNearestTargetFrom(0, Ogre::Vector3::ZERO, -forward, 1.0f, false), nullptr);
    // Only hulls whose body never sleeps count.
    ahead->getMainHull()->getBody()->forceActivationState(ACTIVE_TAG);
    aside->getMainHull()->getBody()->forceActivationState(ACTIVE_TAG);
    EXPECT_EQ(units->findNearestTarget(0, Ogre::Vector3::ZERO), nullptr);
}

TEST_F(UnitManagerTest, LevelUnitsTakeTheLargestCountOfEachType)
{
    std::vector<MissionRecord> records(3);
    records[0].enemies = {{17, 3}, {27, -4}};
    records[1].enemies = {{17, 5}};
    records[2].enemies = {{42, 100000}, {-1, 4}};
    goals->missionManager.setRecords(records);
    units->spawnLevelUnits();
    // 5 drones, tinted and out of the world; a negative count places nothing; a huge count of
    // a type the table does not list raises the spawn table only to a pool's size; a unit the
    // goals file names that is not in the table (type -1, the players' ships) is never placed.
    EXPECT_EQ(activeCount(1), 5u);
    for (const auto& entry : units->getPools()[1].getActive())
    {
        EXPECT_EQ(entry.typeId, 17);
        EXPECT_FALSE(entry.object->isMaterialising());
    }
    EXPECT_EQ(units->getSpawnTable().at(17), 5);
    EXPECT_EQ(units->getSpawnTable().count(27), 0u);
    EXPECT_EQ(units->getSpawnTable().at(42), 170);
    EXPECT_EQ(units->getSpawnTable().count(16), 0u);
    EXPECT_EQ(units->getSpawnTable().count(55) + units->getSpawnTable().count(58), 0u);
    EXPECT_EQ(units->getSpawnTable().count(-1), 0u);
}

TEST_F(UnitManagerTest, TrialBossAndSeasonalGuests)
{
    goals->missionManager.setRecords({});
    session->arcadeFlag = true;
    clock->season = 0;
    const auto placed = [this](int type) {
        const auto& active = units->getPools()[1].getActive();
        return std::count_if(active.begin(), active.end(), [type](const ElementPool::Entry& entry) {
            return entry.typeId == type && entry.object->isBuilt();
        });
    };
    units->spawnLevelUnits();
    EXPECT_EQ(units->getSpawnTable().at(16), 1);
    EXPECT_EQ(units->getSpawnTable().at(55), 4);
    EXPECT_EQ(placed(16), 1);
    EXPECT_EQ(placed(55), 4) << "the pumpkins of the autumn window";
    session->arcadeFlag = false;
    clock->season = 2;
    units->spawnLevelUnits();
    EXPECT_EQ(units->getSpawnTable().at(58), 4);
    EXPECT_EQ(placed(58), 4) << "the flakes of the winter window";
    clock->season = -1;
    session->inPlay = false;
    UnitManager other;
    other.spawnLevelUnits();
    EXPECT_TRUE(other.getSpawnTable().empty());
}

TEST_F(UnitManagerTest, FactoryReusesFreeUnitsAndFollowsTheTable)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitAI* drone = units->createUnit(17, adversary, Ogre::Vector3(5, 0, 0), identity, 2.0f, false);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->getUnitType(), 17);
    EXPECT_TRUE(drone->isMaterialising());
    EXPECT_FLOAT_EQ(drone->getScale().x, 2.0f * drone->getInitialScale().x);
    units->recycleUnits();
    EXPECT_EQ(activeCount(1), 0u);
    UnitAI* again = units->createUnit(17, adversary, Ogre::Vector3(9, 0, 0), identity, 1.0f, true);
    EXPECT_EQ(again, drone); // reused: reset only
    EXPECT_FALSE(again->isMaterialising());
    EXPECT_EQ(units->getPools()[1].getFree().size(), 0u);

    // A file listed under type 42 yields units of type 42 through the default builder.
    UnitManager table(write("Types.xml", R"(<UNITS Number="1"><UnitData UnitType="42" UnitFileName="Drone.xml" /></UNITS>)"));
    UnitAI* listed = table.createUnit(42, adversary, Ogre::Vector3::ZERO, identity, 1.0f, true);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->getUnitType(), 42);
    // A type the table does not list builds nothing.
    EXPECT_EQ(table.createUnit(17, adversary, Ogre::Vector3::ZERO, identity, 1.0f, true), nullptr);
    EXPECT_EQ(table.createUnitDefault("Nothing.xml", adversary, Ogre::Vector3::ZERO, identity, 1.0f, true), nullptr);
    table.clear();
}

TEST_F(UnitManagerTest, PlayerShipsTintTheirFrameAndVersusShipsLoadTheirOwnFile)
{
    MaterialColourManager* colours = graphics->materialColourManager;
    ASSERT_NE(colours, nullptr);
    const auto tinted = [colours](const char* name) {
        return std::find(colours->colouredMaterials.begin(), colours->colouredMaterials.end(), name) !=
               colours->colouredMaterials.end();
    };
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    human->colour[0] = 0.2f;
    UnitHuman* ship = units->createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::UNIT_X, "Ship.xml");
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(tinted("FrameMain"));
    EXPECT_FALSE(ship->isStructureEnabled());
    EXPECT_TRUE(ship->getDirection().positionEquals(Ogre::Vector3::UNIT_X, 1e-3f));

    const Ogre::ColourValue anti = session->antiColour;
    adversary->colour[0] = anti.r, adversary->colour[1] = anti.g, adversary->colour[2] = anti.b,
    adversary->colour[3] = anti.a;
    UnitHuman* versus = units->createVersusShip(adversary, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO,
                                                "Ship.xml");
    ASSERT_NE(versus, nullptr);
    EXPECT_TRUE(tinted("FrameAntagonist"));
    EXPECT_FALSE(tinted("FrameMain"));
    EXPECT_FALSE(versus->isGuidanceShown());
    EXPECT_EQ(UnitManager::versusFileName("Vermis.xml"), "VermisVersus.xml");
    EXPECT_EQ(UnitManager::versusFileName("Vermis"), "VermisVersus.xml");
    EXPECT_EQ(units->createVersusShip(adversary, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Vermis.xml"),
              nullptr);
}

// The players' ships sweep their path for the triggers they cross; the menus' ships, built from
// the same files and pools, do not, nor does a player's ship the pool hands back to a menu.
TEST_F(UnitManagerTest, OnlyThePlayersShipsSweepTheirPath)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    const auto sweeps = [](const Unit* unit) {
        const Component* hull = unit ? unit->getMainHull() : nullptr;
        const btRigidBody* body = hull ? hull->getBody() : nullptr;
        return body && PhysicsManager::sweeps(*body);
    };
    UnitHuman* ship = units->createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    UnitHuman* versus = units->createVersusShip(adversary, Ogre::Vector3(0.0f, 0.0f, 500.0f), identity,
                                                Ogre::Vector3::ZERO, "Ship.xml");
    Unit* menu = units->createPlayerShipForMenu(human, Ogre::Vector3(500.0f, 0.0f, 0.0f), identity,
                                                Ogre::Vector3::ZERO, "Ship.xml");
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(versus, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(sweeps(ship));
    EXPECT_TRUE(sweeps(versus));
    EXPECT_FALSE(sweeps(menu));

    ElementPool& pool = units->getPools()[static_cast<size_t>(human->getIndex())];
    pool.release(ship, -1);
    pool.release(menu, -1);
    Unit* shown = units->createPlayerShipForMenu(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    Unit* flown = units->createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(flown, nullptr);
    EXPECT_EQ(std::set<Unit*>({shown, flown}), std::set<Unit*>({ship, menu})) << "the pooled ships not reused";
    EXPECT_FALSE(sweeps(shown));
    EXPECT_TRUE(sweeps(flown));
}

TEST_F(UnitManagerTest, EveryUnitFileOfTheTableBuilds)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    for (const auto& [type, name] : units->getTypeFiles())
    {
        if (name == "Warden.xml")
            continue; // listed for the spawners' nests; built by the population controller later
        UnitAI* unit = units->createUnit(type, adversary, Ogre::Vector3::ZERO, identity, 1.0f, true);
        ASSERT_NE(unit, nullptr) << name;
        EXPECT_TRUE(unit->isBuilt()) << name;
    }
}

// Mended: a unit file that parses but builds no hull set its unit up in the constructor, which
// handed the unit's agent to its owner's groups; the factory's discard then deleted the unit and
// the next group step read freed memory. Only a built unit is set up now.
TEST_F(UnitManagerTest, AHullLessUnitFileHandsNothingToItsOwnersGroups)
{
    ComputerPlayer computer("AIPlayer", 1, 1, 1);
    computer.createControllers();
    const std::string path = write("HullLess.xml", R"(<COMPOUND><AIUNIT Number="1">
        <BehaviourUnitAIData AIFormationType="0" AIFormationSeparationMultiplier="1" AIGroupBehaviourType="1"
          AIGroupBehaviourDistance="50" AIGroupAttackBehaviourType="1" AIGroupAttackSpeed="10" AIBehaviourType="1"
          AIBehaviourDistance="0" AIAttackBehaviourType="1" AIAttackSpeed="10" /></AIUNIT></COMPOUND>)");
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    // What the factory does with what it loads.
    auto* unit = new UnitAI(&computer, path, &Ogre::Vector3::ZERO, &identity, 42);
    EXPECT_FALSE(unit->isBuilt());
    EXPECT_EQ(unit->getAgent(), nullptr);
    EXPECT_FALSE(unit->isInputEnabled());
    EXPECT_TRUE(Element::discardIfNotBuilt(unit, path));
    UnitGroupManager* groups = computer.getUnitGroupManager();
    EXPECT_TRUE(groups->getAgents().empty());
    EXPECT_EQ(groups->findGroup(42), nullptr);
    computer.update(); // the groups step: nothing freed is read (the sanitizer build tells)

    // The same records on a built unit join the owner's groups.
    const std::string built = write("Built.xml", R"(<COMPOUND>
        <HULL Number="1"><Hull HullType="0">
          <ObjectData ModelFileName="drone0.mesh" ScaleX="1" ScaleY="1" ScaleZ="1" />
          <PhysicalObjectData CollisionModelFileName="SPHEROID" ObjectMaterial="1" ObjectMass="1" />
          <AliveObjectData ObjectMaximumLife="30" />
          <ComponentData HullIndexParent="-1" /></Hull></HULL>
        <AIUNIT Number="1"><BehaviourUnitAIData AIFormationType="0" AIFormationSeparationMultiplier="1"
          AIGroupBehaviourType="1" AIGroupBehaviourDistance="50" AIGroupAttackBehaviourType="1" AIGroupAttackSpeed="10"
          AIBehaviourType="1" AIBehaviourDistance="0" AIAttackBehaviourType="1" AIAttackSpeed="10" /></AIUNIT></COMPOUND>)");
    auto member = std::make_unique<UnitAI>(&computer, built, &Ogre::Vector3::ZERO, &identity, 42);
    ASSERT_TRUE(member->isBuilt());
    ASSERT_NE(member->getAgent(), nullptr);
    EXPECT_EQ(groups->getAgents().size(), 1u);
    EXPECT_NE(groups->findGroup(42), nullptr);
}

// Mended: pooled units are handed out again by their type id alone, and -1 marks the players'
// ships: an AI unit built for a file the table does not list (or for a table entry of type -1)
// was pooled under -1 and later handed out, unchecked, as a ship.
TEST_F(UnitManagerTest, NoAIUnitIsPooledAsAShipAndNoPooledEntryIsCastBlindly)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    UnitManager table(write("Types.xml", R"(<UNITS Number="1"><UnitData UnitType="-1" UnitFileName="Drone.xml" /></UNITS>)"));
    EXPECT_EQ(table.createUnitDefault("Scout.xml", human, Ogre::Vector3::ZERO, identity, 1.0f, true), nullptr);
    EXPECT_EQ(table.createUnit(-1, human, Ogre::Vector3::ZERO, identity, 1.0f, true), nullptr);
    EXPECT_TRUE(table.getPools()[0].getActive().empty());
    table.clear();

    // An AI unit that sits under -1 all the same is not handed out as a ship ...
    ElementPool& pool = units->getPools()[0];
    UnitAI* stray = makeAI(17, "Drone.xml", Ogre::Vector3::ZERO, human).release();
    pool.add(stray, -1);
    pool.release(stray, -1);
    UnitHuman* ship = units->createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::ZERO, "Ship.xml");
    ASSERT_NE(ship, nullptr);
    EXPECT_NE(static_cast<Element*>(ship), static_cast<Element*>(stray));
    EXPECT_TRUE(pool.isFree(stray));
    // ... and a ship under an AI type is not handed out as an AI unit.
    auto* misplaced = new UnitHuman(human, unitFile("Ship.xml"), nullptr, nullptr);
    pool.add(misplaced, 17);
    pool.release(misplaced, 17);
    UnitAI* drone = units->createUnit(17, human, Ogre::Vector3::ZERO, identity, 1.0f, true);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->getUnitType(), 17);
    EXPECT_TRUE(pool.isFree(misplaced));
}
}

// A unit's opaque parts in their built colours draw through materials shared by the units of
// that colour; a unit of another colour draws its own shared ones, each in its colour.
TEST_F(UnitManagerTest, OpaqueUnitsOfOneColourShareTheirPartsMaterials)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    adversary->colour[0] = 0.9f, adversary->colour[1] = 0.1f, adversary->colour[2] = 0.1f;
    human->colour[0] = 0.1f, human->colour[1] = 0.2f, human->colour[2] = 0.9f;
    UnitAI* first = units->createUnit(17, adversary, Ogre::Vector3(0, 0, 0), identity, 1.0f, true);
    UnitAI* second = units->createUnit(17, adversary, Ogre::Vector3(9, 0, 0), identity, 1.0f, true);
    UnitAI* other = units->createUnit(17, human, Ogre::Vector3(-9, 0, 0), identity, 1.0f, true);
    ASSERT_TRUE(first && second && other);
    ASSERT_NE(first, second);
    // The drawn material of each part of the unit's body, by the material it was cloned from.
    const auto drawn = [](UnitAI* unit) {
        unit->setAlpha(1.0f);
        std::map<std::string, Ogre::MaterialPtr> byOrigin;
        const SubEntitySet* set = unit->getMainHull() ? unit->getMainHull()->getMaterialSet() : nullptr;
        if (set)
            for (size_t index = 0; index < set->getClonedMaterials().size(); ++index)
            {
                const std::string& clone = set->getClonedMaterials()[index]->getName();
                byOrigin[clone.substr(0, clone.rfind('_'))] = set->getDrawnMaterial(index);
            }
        return byOrigin;
    };
    const auto a = drawn(first), b = drawn(second), c = drawn(other);
    ASSERT_TRUE(a.count("VitalCore") && a.count("VantoLight")) << "the drone's body is built of those parts";
    for (const char* part : {"VitalCore", "VantoLight"})
    {
        SCOPED_TRACE(part);
        EXPECT_NE(a.at(part)->getName().find("_shared_"), std::string::npos);
        EXPECT_EQ(a.at(part), b.at(part));
        EXPECT_NE(a.at(part), c.at(part));
        const Ogre::ColourValue red = a.at(part)->getTechnique(0)->getPass(0)->getDiffuse();
        const Ogre::ColourValue blue = c.at(part)->getTechnique(0)->getPass(0)->getDiffuse();
        EXPECT_GT(red.r, red.b);
        EXPECT_GT(blue.b, blue.r);
    }
    // A fading unit draws its own clones; opaque again, it shares again.
    second->setAlpha(0.5f);
    const SubEntitySet* fading = second->getMainHull()->getMaterialSet();
    for (size_t index = 0; index < fading->getClonedMaterials().size(); ++index)
        EXPECT_EQ(fading->getDrawnMaterial(index), fading->getClonedMaterials()[index]);
    EXPECT_EQ(drawn(second).at("VitalCore"), a.at("VitalCore"));
}
