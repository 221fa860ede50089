// The goals-file reader (clone rows, cell positions and orientations, records, silent records,
// broken files) and the mission runner (status walk on a game clock, checkpoints by difficulty,
// runs kept per goals file, gate travel, restore from a backup).

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/MissionManager.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"
#include "RecordTestSupport.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A quaternion turning by whole quarter turns about the world Y axis.
Ogre::Quaternion quarterTurns(int turns)
{
    return Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI * static_cast<float>(turns)), Ogre::Vector3::UNIT_Y);
}

bool near(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.positionEquals(b, 1e-3f);
}

// One mission element parsed from text.
class MissionText
{
public:
    explicit MissionText(const std::string& text)
    {
        document.parse(text.c_str());
        mission = document.firstChildElement("MISSION");
    }
    std::vector<MissionCell> layout(const Ogre::Vector3& reference = Ogre::Vector3::ZERO)
    {
        Ogre::Quaternion base;
        return MissionManager::layoutMission(mission, reference, base);
    }

    XmlDocument document;
    XmlElement* mission = nullptr;
};

// A goal of the given notice at a local position.
std::string goal(int notice, const std::string& position = "", bool main = false)
{
    return "<Goal><TargetData GoalNotice=\"" + std::to_string(notice) + "\" " + position + " />" +
           (main ? "<MAINGOAL />" : "") + "</Goal>";
}

// A goal's local position.
std::string at(int x, int y, int z)
{
    return "GoalLocalPositionX=\"" + std::to_string(x) + "\" GoalLocalPositionY=\"" + std::to_string(y) +
           "\" GoalLocalPositionZ=\"" + std::to_string(z) + "\"";
}

// A mission of a reference type at a position with the goals given.
std::string mission(int referenceType, const std::string& position, const std::vector<std::string>& goals)
{
    std::string text = "<MISSION><MissionData ReferenceType=\"" + std::to_string(referenceType) + "\" " + position +
                       " BaseOrientationW=\"1\" BaseOrientationX=\"0\" BaseOrientationY=\"0\" BaseOrientationZ=\"0\" />"
                       "<RANDOMORIENTATIONFACTORFORBIDDEN /><GOALS Number=\"" +
                       std::to_string(goals.size()) + "\">";
    for (const std::string& g : goals)
        text += g;
    return text + "</GOALS></MISSION>";
}

// Puts an object of the test in a singleton's place; the previous one comes back at the end.
template <typename T>
class Installed
{
public:
    explicit Installed(T* object) : previous(Singleton<T>::instance) { Singleton<T>::instance = object; }
    ~Installed() { Singleton<T>::instance = previous; }
    T* operator->() const { return Singleton<T>::instance; }

private:
    T* previous;
};

class MissionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_unique<HeldSingleton<GameClock>>();
        (*clock)->renderStep = true;
        RandomGenerator::shared().setWords(1, 2, 3);
    }

    // Writes a goals file of the missions (root "Number" as given, or the mission count).
    std::string write(const std::string& name, const std::vector<std::string>& missions, int number = -1)
    {
        const std::string path = folder / name;
        std::ofstream file(path);
        file << "<?xml version=\"1.0\" ?>\n<MISSIONS Number=\""
             << (number < 0 ? static_cast<int>(missions.size()) : number) << "\">";
        for (const std::string& m : missions)
            file << m;
        file << "</MISSIONS>\n";
        return path;
    }
    // A file of n records of reference type 0 whose goal notices are 100, 101, ...
    std::string writeRecords(const std::string& name, int n)
    {
        std::vector<std::string> goals;
        for (int i = 0; i < n; ++i)
            goals.push_back(goal(100 + i, at(0, 0, 100 * i)));
        return write(name, {mission(0, "", goals)});
    }
    void advanceClock(uint32_t ms) { (*clock)->gameMs += ms; }

    ScratchFolder folder{"MissionManagerTest"};
    std::unique_ptr<HeldSingleton<GameClock>> clock;
    MissionManager missions;
};
}

TEST_F(MissionManagerTest, CloneRowsGiveReferenceTypesAndQuarterTurns)
{
    struct Case
    {
        const char* rows;
        int range;
        std::vector<int> types;
        std::vector<int> turns;
    };
    const Case cases[] = {
        // Digits and lower-case letters, a gap, the range splitting type from turns.
        {"<MissionCloneRow RowData=\"0a.1\" />", 4, {1000, 1002, 1001}, {0, 2, 0}},
        {"<MissionCloneRow RowData=\"z\" />", 40, {1035}, {0}},
        // Upper-case letters and signs are gaps.
        {"<MissionCloneRow RowData=\"A-3\" />", 10, {1003}, {0}},
        // A range below 1 counts as 1: every value is turns only, and a range of 0 turns nothing.
        {"<MissionCloneRow RowData=\"12\" />", 0, {1000, 1000}, {0, 0}},
        {"<MissionCloneRow RowData=\"2\" />", -3, {1000}, {2}},
        // Rows of gaps only: one cell at the reference position (single mode).
        {"<MissionCloneRow RowData=\"..\" /><MissionCloneRow RowData=\"\" />", 4, {1000}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows);
        MissionText text(std::string("<MISSION><MissionData ReferenceType=\"1000\" BaseOrientationW=\"1\" "
                                     "BaseOrientationX=\"0\" BaseOrientationY=\"0\" BaseOrientationZ=\"0\" />"
                                     "<RANDOMORIENTATIONFACTORFORBIDDEN />"
                                     "<MISSIONCLONESROWS Number=\"2\" SeparationDistance=\"10\" ReferencesRange=\"") +
                         std::to_string(c.range) + "\">" + c.rows + "</MISSIONCLONESROWS></MISSION>");
        const std::vector<MissionCell> cells = text.layout();
        ASSERT_EQ(cells.size(), c.types.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_EQ(cells[i].referenceType, c.types[i]) << "cell " << i;
            EXPECT_TRUE(cells[i].orientation.equals(quarterTurns(c.turns[i]), Ogre::Radian(1e-2f))) << "cell " << i;
            // The sub-readers take the orientation before the quarter turns.
            EXPECT_TRUE(cells[i].readerOrientation.equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-2f)));
        }
    }
}

TEST_F(MissionManagerTest, GridCellsLieAlongTheBaseAxes)
{
    struct Case
    {
        float separation;
        Ogre::Vector3 rowAxis;
    };
    // Two rows of three: columns +100, 0, -100 along X; rows +50, -50 along Z, or along Y when the
    // separation is negative.
    for (const Case& c : {Case{100.0f, Ogre::Vector3::UNIT_Z}, Case{-100.0f, Ogre::Vector3::UNIT_Y}})
    {
        MissionText text("<MISSION><MissionData ReferenceType=\"0\" /><MISSIONCLONESROWS Number=\"2\" "
                         "SeparationDistance=\"" +
                         std::to_string(c.separation) +
                         "\" ReferencesRange=\"1\"><MissionCloneRow RowData=\"000\" />"
                         "<MissionCloneRow RowData=\"000\" /></MISSIONCLONESROWS></MISSION>");
        const Ogre::Vector3 reference(10.0f, 20.0f, 30.0f);
        const std::vector<MissionCell> cells = text.layout(reference);
        ASSERT_EQ(cells.size(), 6u);
        const float columns[] = {100.0f, 0.0f, -100.0f};
        for (size_t i = 0; i < 6; ++i)
        {
            const Ogre::Vector3 expected =
                reference + Ogre::Vector3::UNIT_X * columns[i % 3] + c.rowAxis * (i < 3 ? 50.0f : -50.0f);
            EXPECT_TRUE(near(cells[i].position, expected)) << "cell " << i << " at " << cells[i].position;
        }
    }
    // A turned base orientation turns the grid with it.
    MissionText turned("<MISSION><MissionData ReferenceType=\"0\" BaseOrientationW=\"0.7071068\" BaseOrientationX=\"0\" "
                       "BaseOrientationY=\"0.7071068\" BaseOrientationZ=\"0\" /><RANDOMORIENTATIONFACTORFORBIDDEN />"
                       "<MISSIONCLONESROWS Number=\"1\" SeparationDistance=\"100\" ReferencesRange=\"1\">"
                       "<MissionCloneRow RowData=\"00\" /></MISSIONCLONESROWS></MISSION>");
    const std::vector<MissionCell> cells = turned.layout();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(near(cells[0].position, Ogre::Vector3(0.0f, 0.0f, -50.0f))) << cells[0].position;
    EXPECT_TRUE(near(cells[1].position, Ogre::Vector3(0.0f, 0.0f, 50.0f))) << cells[1].position;
}

TEST_F(MissionManagerTest, SingleMissionIgnoresDeviationAndFlipping)
{
    MissionText text("<MISSION><MissionData ReferenceType=\"0\" ReferencePositionX=\"5\" BaseOrientationW=\"1\" "
                     "BaseOrientationX=\"0\" BaseOrientationY=\"0\" BaseOrientationZ=\"0\" />"
                     "<RANDOMORIENTATIONFACTORFORBIDDEN /><MISSIONCLONESROWS Number=\"0\" PositionsDeviation=\"50\" "
                     "RandomFlippingXZ=\"1\" /></MISSION>");
    const std::vector<MissionCell> cells = text.layout(Ogre::Vector3(5.0f, 0.0f, 0.0f));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].position, Ogre::Vector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(cells[0].orientation, Ogre::Quaternion::IDENTITY);

    // In a grid the same settings move and turn every cell.
    MissionText grid("<MISSION><MissionData ReferenceType=\"0\" BaseOrientationW=\"1\" BaseOrientationX=\"0\" "
                     "BaseOrientationY=\"0\" BaseOrientationZ=\"0\" /><RANDOMORIENTATIONFACTORFORBIDDEN />"
                     "<MISSIONCLONESROWS Number=\"1\" PositionsDeviation=\"50\" RandomFlippingXZ=\"1\">"
                     "<MissionCloneRow RowData=\"0\" /></MISSIONCLONESROWS></MISSION>");
    const std::vector<MissionCell> moved = grid.layout();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].position.length(), 50.0f, 1e-3f);
}

TEST_F(MissionManagerTest, LoadBuildsRecordsAndDropsSilentOnes)
{
    const std::string path = write(
        "Goals.xml", {// Every goal silent: the mission leaves no gap in the renumbered indices.
                      mission(0, "", {goal(-1), goal(-1)}),
                      // Reference type 0: the local position is made absolute.
                      mission(0, "ReferencePositionX=\"100\"",
                              {goal(14, at(0, 0, 7), true), goal(-1), goal(43)}),
                      // Another reference type without an object: the position stays relative.
                      mission(1003, "ReferencePositionX=\"200\"", {goal(2000, at(0, 3, 0))})});
    missions.load(path);
    EXPECT_EQ(missions.fileName, path);
    ASSERT_EQ(missions.records.size(), 3u);
    const struct
    {
        int notice;
        int missionIndex;
        bool main;
        int referenceType;
        Ogre::Vector3 local;
    } expected[] = {{14, 0, true, 0, Ogre::Vector3(100.0f, 0.0f, 7.0f)},
                    {43, 0, false, 0, Ogre::Vector3(100.0f, 0.0f, 0.0f)},
                    {2000, 1, false, 1003, Ogre::Vector3(0.0f, 3.0f, 0.0f)}};
    for (size_t i = 0; i < 3; ++i)
    {
        const MissionRecord& record = missions.records[i];
        EXPECT_EQ(record.goalNotice, expected[i].notice) << i;
        EXPECT_EQ(record.missionIndex, expected[i].missionIndex) << i;
        EXPECT_EQ(record.mainFlag, expected[i].main) << i;
        EXPECT_EQ(record.referenceType, expected[i].referenceType) << i;
        EXPECT_EQ(record.localPosition, expected[i].local) << i;
        EXPECT_EQ(record.worldPosition, expected[i].local) << i;
        EXPECT_EQ(record.status, 0) << i;
    }
    // The first load stores the file's run.
    ASSERT_NE(missions.findMission(path), nullptr);
    EXPECT_EQ(missions.findMission(path)->records.size(), 3u);
    EXPECT_EQ(missions.getAverageGoalPosition(0), Ogre::Vector3(100.0f, 0.0f, 3.5f));
}

TEST_F(MissionManagerTest, EnemyCountsRepeatWhenMissing)
{
    const std::string path =
        write("Enemies.xml", {"<MISSION><MissionData ReferenceType=\"0\" /><GOALS Number=\"1\"><Goal>"
                              "<TargetData GoalNotice=\"14\" /><EnemiesData FileName=\"Drone.xml\" Number=\"3\" />"
                              "<EnemiesData FileName=\"Vermis.xml\" /><EnemiesData FileName=\"X.xml\" Number=\"-4\" />"
                              "</Goal></GOALS></MISSION>"});
    missions.load(path);
    ASSERT_EQ(missions.records.size(), 1u);
    // Without a unit-type table every type is -1; a count below 0 counts 0.
    const std::vector<std::pair<int, int>> enemies{{-1, 3}, {-1, 3}, {-1, 0}};
    EXPECT_EQ(missions.records[0].enemies, enemies);
}

TEST_F(MissionManagerTest, BrokenFilesLoadWhatTheyHold)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t records;
        bool loads = true;
    };
    const std::string good = mission(0, "", {goal(14)});
    const Case cases[] = {
        {"missing", "", 0, false},
        {"malformed", "<MISSIONS Number=\"1\"><MISSION>", 0, false},
        {"other root", "<GOALS Number=\"1\" />", 0, false},
        // Missions without "MissionData" or "GOALS" are skipped; the others are read.
        {"no mission data", "<MISSIONS Number=\"2\"><MISSION><GOALS Number=\"1\">" + goal(14) + "</GOALS></MISSION>" +
                                good + "</MISSIONS>",
         1},
        {"no goals", "<MISSIONS Number=\"2\"><MISSION><MissionData ReferenceType=\"0\" /></MISSION>" + good +
                         "</MISSIONS>",
         1},
        // A goal without "TargetData" is skipped.
        {"no target data", "<MISSIONS Number=\"1\"><MISSION><MissionData ReferenceType=\"0\" /><GOALS Number=\"2\">"
                           "<Goal /><Goal><TargetData GoalNotice=\"5\" /></Goal></GOALS></MISSION></MISSIONS>",
         1},
        // Counts past the children stop at the last child; negative counts read nothing.
        {"number past the missions", "<MISSIONS Number=\"9\">" + good + "</MISSIONS>", 1},
        {"negative number", "<MISSIONS Number=\"-2\">" + good + "</MISSIONS>", 0},
        {"goals past the children", "<MISSIONS Number=\"1\"><MISSION><MissionData ReferenceType=\"0\" />"
                                    "<GOALS Number=\"7\">" + goal(5) + "</GOALS></MISSION></MISSIONS>",
         1},
        {"rows past the children", "<MISSIONS Number=\"1\"><MISSION><MissionData ReferenceType=\"0\" />"
                                   "<MISSIONCLONESROWS Number=\"50\" ReferencesRange=\"1\"><MissionCloneRow "
                                   "RowData=\"00\" /></MISSIONCLONESROWS><GOALS Number=\"1\">" +
                                       goal(5) + "</GOALS></MISSION></MISSIONS>",
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".xml");
        if (!c.text.empty())
            std::ofstream(path) << c.text;
        missions.load(path);
        EXPECT_EQ(missions.records.size(), c.records);
        // A file that does not load leaves the manager cleared, without a file name.
        EXPECT_EQ(missions.fileName, c.loads ? path : "");
    }
}

TEST_F(MissionManagerTest, StatusWalkOfThreeRecords)
{
    missions.load(writeRecords("Three.xml", 3));
    ASSERT_EQ(missions.records.size(), 3u);
    auto statuses = [this] {
        std::vector<int> result;
        for (const MissionRecord& record : missions.records)
            result.push_back(record.status);
        return result;
    };
    // Nothing runs on a pass without a render step.
    (*clock)->renderStep = false;
    missions.update();
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 0}));
    (*clock)->renderStep = true;

    missions.update();
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 0}));
    // A code the current record does not wait for changes nothing.
    missions.onEvent(101);
    EXPECT_EQ(statuses(), (std::vector<int>{1, 0, 0}));
    // The reach test runs at most every 0.1 s of game time.
    const uint32_t checked = missions.lastCheckTime;
    advanceClock(50);
    missions.update();
    EXPECT_EQ(missions.lastCheckTime, checked);
    advanceClock(50);
    missions.update();
    EXPECT_EQ(missions.lastCheckTime, (*clock)->gameMs);

    missions.onEvent(100);
    EXPECT_EQ(statuses(), (std::vector<int>{3, 0, 0}));
    advanceClock(16);
    missions.update();
    EXPECT_EQ(statuses(), (std::vector<int>{4, 0, 0}));
    EXPECT_EQ(missions.currentIndex, 1);
    EXPECT_EQ(missions.lastCompletionTime, (*clock)->gameMs);
    missions.update();
    missions.onEvent(101);
    missions.update();
    missions.update();
    missions.onEvent(102);
    EXPECT_EQ(statuses(), (std::vector<int>{4, 4, 3}));
    EXPECT_EQ(missions.cycles, 0);
    // Finishing the last record counts a cycle and stays on it.
    missions.update();
    EXPECT_EQ(statuses(), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(missions.currentIndex, 2);
    EXPECT_EQ(missions.cycles, 1);
    missions.onEvent(102);
    missions.update();
    EXPECT_EQ(missions.cycles, 1);
    // A finished run is complete.
    missions.storeRun();
    EXPECT_TRUE(missions.findMission(missions.fileName)->isComplete());
}

TEST_F(MissionManagerTest, CheckpointsByDifficulty)
{
    ScratchFolder rankings("MissionCheckpoints");
    ScoreManager own(rankings.folder());
    Installed<ScoreManager> score(&own);
    missions.setRecords(std::vector<MissionRecord>(12));
    struct Case
    {
        int difficulty;
        std::vector<int> checkpoints;
    };
    const Case cases[] = {{0, {0, 2, 4, 6, 8, 10, 11}},
                          {1, {0, 5, 10, 11}},
                          {2, {0, 6, 10, 11}},
                          {3, {0, 10, 11}},
                          {7, {0, 10, 11}}};
    for (const Case& c : cases)
    {
        score->difficulty = c.difficulty;
        std::vector<int> found;
        for (int i = 0; i < 12; ++i)
            if (missions.isCheckpointGoal(i))
                found.push_back(i);
        EXPECT_EQ(found, c.checkpoints) << "difficulty " << c.difficulty;
    }
}

TEST_F(MissionManagerTest, RunIsSavedOnTravelAndFoundAgain)
{
    const std::string first = writeRecords("First.xml", 4);
    const std::string second = writeRecords("Second.xml", 2);
    missions.load(first);
    // Record 0 is a checkpoint: finishing it saves the run with index 1.
    missions.update();
    missions.onEvent(100);
    missions.update();
    missions.update();
    EXPECT_EQ(missions.currentIndex, 1);
    EXPECT_EQ(missions.records[1].status, 1);
    // Gate travel sends the active record back to 0 and saves a backup (none here).
    missions.onGateTravel(0);
    EXPECT_EQ(missions.records[1].status, 0);
    missions.markersCollected = 3;
    missions.saveRun(first);

    missions.load(second);
    EXPECT_EQ(missions.currentIndex, 0);
    EXPECT_EQ(missions.runs.size(), 2u);
    missions.load(first);
    EXPECT_EQ(missions.currentIndex, 1);
    EXPECT_EQ(missions.markersCollected, 3);
    EXPECT_EQ(missions.records[0].status, 0);
    EXPECT_EQ(missions.runs.size(), 2u);

    // A waiting record (2) comes back not started; a saved index past the file's records resumes
    // at the last record.
    missions.findMission(first)->records[1].status = 2;
    missions.load(first);
    EXPECT_EQ(missions.records[1].status, 0);
    missions.findMission(second)->currentIndex = 9;
    missions.load(second);
    EXPECT_EQ(missions.currentIndex, 1);

    // A finished run outside limbus starts again at record 0 on travel.
    missions.load(first);
    missions.currentIndex = 3;
    missions.records[3].status = 4;
    missions.markersCollected = 2;
    missions.onGateTravel(0);
    EXPECT_EQ(missions.currentIndex, 0);
    EXPECT_EQ(missions.markersCollected, 0);
    EXPECT_EQ(missions.records[0].status, 0);
    EXPECT_EQ(missions.findMission(first)->currentIndex, 0);
}

TEST_F(MissionManagerTest, CountsOverRuns)
{
    MissionRun small;
    small.records.resize(3);
    small.records[0].goalNotice = 2000;
    MissionRun large;
    large.records.resize(7);
    large.records[1].goalNotice = 2000;
    large.records[2].goalNotice = 2000;
    missions.runs = {small, large};
    EXPECT_EQ(missions.countGoalsWithEvent(9001), 7);
    EXPECT_EQ(missions.countGoalsWithEvent(2000), 2);
    EXPECT_EQ(missions.countGoalsWithEvent(5), 0);
    missions.runs.clear();
    EXPECT_EQ(missions.countGoalsWithEvent(9001), 0);
}

TEST_F(MissionManagerTest, BackupRestoresEveryRunToItsSavedIndex)
{
    ScratchFolder backupFolder("MissionBackups");
    BackupManager own(backupFolder / "XML/", backupFolder / "Pictures/");
    Installed<BackupManager> backups(&own);
    const std::string first = writeRecords("First.xml", 4);
    const std::string second = writeRecords("Second.xml", 3);
    missions.load(first);
    missions.load(second);

    BackupRecord backup;
    backup.Date = "2026-12-13";
    backup.Time = "07:00:00";
    backup.CurrentDataSetIndex = 0;
    DataSet a;
    a.GoalsFileName = first;
    a.CurrentGoalIndex = 2;
    a.Cycles = 1;
    a.CurrentMarkersCollectedCounter = 5;
    DataSet b;
    b.GoalsFileName = second;
    b.CurrentGoalIndex = 8; // past its three records
    b.DungeonLevel = 2;
    backup.dataSets = {a, b};
    backup.Cod = backup.computeCheckCode();
    backups->slots.assign(BackupManager::slotCount, {});
    backups->slots[1] = {backup};
    backups->currentSlot = 1;
    ASSERT_TRUE(backups->isSlotUsed(1));

    // Data sets that do not match the runs by name, or in number, change nothing.
    backups->slots[1][0].dataSets[1].GoalsFileName = "Other.xml";
    missions.restoreFromBackup();
    EXPECT_EQ(missions.fileName, second);
    EXPECT_EQ(missions.findMission(first)->currentIndex, 0);
    backups->slots[1][0].dataSets = {a};
    missions.restoreFromBackup();
    EXPECT_EQ(missions.findMission(first)->currentIndex, 0);
    // A current data set past the runs changes nothing.
    backups->slots[1][0].dataSets = {a, b};
    backups->slots[1][0].CurrentDataSetIndex = 2;
    missions.restoreFromBackup();
    EXPECT_EQ(missions.fileName, second);

    backups->slots[1][0].CurrentDataSetIndex = 0;
    missions.restoreFromBackup();
    EXPECT_EQ(missions.fileName, first);
    EXPECT_EQ(missions.currentIndex, 2);
    EXPECT_EQ(missions.cycles, 1);
    EXPECT_EQ(missions.markersCollected, 5);
    EXPECT_EQ(missions.records.size(), 4u);
    const MissionRun* restored = missions.findMission(second);
    EXPECT_EQ(restored->currentIndex, 2);
    EXPECT_EQ(restored->records[2].status, 4);
    EXPECT_EQ(restored->dungeonLevel, 2);
}

TEST_F(MissionManagerTest, SavedRunsHoldNoElementsAndARestoreKeepsThoseOfTheLevelInPlay)
{
    ScratchFolder backupFolder("MissionBackupElements");
    BackupManager own(backupFolder / "XML/", backupFolder / "Pictures/");
    Installed<BackupManager> backups(&own);
    const std::string path = writeRecords("Goals.xml", 2);
    missions.load(path);
    // The records' elements stand for objects of the level in play (never followed here).
    int objects[4] = {};
    Element* const element[4] = {reinterpret_cast<Element*>(&objects[0]), reinterpret_cast<Element*>(&objects[1]),
                                 reinterpret_cast<Element*>(&objects[2]), reinterpret_cast<Element*>(&objects[3])};
    missions.records[0].object = element[0];
    missions.records[1].target = element[1];
    missions.saveRun(path);
    missions.saveRun("Other.xml");
    for (const char* name : {"Other.xml", path.c_str()})
        for (const MissionRecord& record : missions.findMission(name)->records)
        {
            EXPECT_EQ(record.object, nullptr) << name;
            EXPECT_EQ(record.target, nullptr) << name;
        }

    BackupRecord backup;
    backup.Date = "2026-12-13";
    DataSet set;
    set.GoalsFileName = path;
    set.CurrentGoalIndex = 1;
    DataSet other;
    other.GoalsFileName = "Other.xml";
    backup.dataSets = {set, other};
    backup.Cod = backup.computeCheckCode();
    backups->slots.assign(BackupManager::slotCount, {});
    backups->slots[0] = {backup};
    backups->currentSlot = 0;
    missions.records[0].object = element[2];
    missions.records[1].target = element[3];
    missions.restoreFromBackup();
    EXPECT_EQ(missions.currentIndex, 1);
    ASSERT_EQ(missions.records.size(), 2u);
    EXPECT_EQ(missions.records[0].object, element[2]);
    EXPECT_EQ(missions.records[1].target, element[3]);
}

TEST_F(MissionManagerTest, AGoalsFileIsBoundInItsClonesAndRecords)
{
    // 256 rows of 256 clones, each clone with three goals: far past both bounds.
    std::string rows = "<MISSIONCLONESROWS Number=\"256\" SeparationDistance=\"10\" ReferencesRange=\"4\">";
    for (int row = 0; row < 256; ++row)
        rows += "<MissionCloneRow RowData=\"" + std::string(256, '0') + "\" />";
    rows += "</MISSIONCLONESROWS>";
    std::string text = mission(1000, "", {goal(100), goal(101), goal(102)});
    text.insert(text.find("<GOALS"), rows);
    const std::string path = write("Huge.xml", {text});
    CapturedLog log;
    missions.load(path);
    EXPECT_EQ(missions.records.size(), MissionManager::maxRecords);
    EXPECT_EQ(log.count("Huge.xml\": mission 0 places 65536 clones; only the first 4096"), 1);
    EXPECT_EQ(log.count("Huge.xml\" asks for more than 10000 goal records"), 1);
}

TEST_F(MissionManagerTest, ShiftMovesRecordsAndVolatileObjects)
{
    missions.setRecords(std::vector<MissionRecord>(2));
    missions.volatileObjects.resize(1);
    missions.volatileObjects[0].position = Ogre::Vector3(1.0f, 2.0f, 3.0f);
    missions.shiftPositions(Ogre::Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(missions.records[1].worldPosition, Ogre::Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(missions.volatileObjects[0].position, Ogre::Vector3(11.0f, 2.0f, 3.0f));
}
