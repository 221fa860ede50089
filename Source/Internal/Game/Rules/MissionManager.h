#pragma once
// Reads a level's goals file (placing its objects through the world managers) and plays its
// goals: one mission record at a time, in file order, each waiting for the goal event that
// completes it. Every frame it streams the volatile objects in and out around the viewpoint,
// activates the current record, checks whether the player has reached it and finishes completed
// records. It keeps one saved run per goals file, so that a level entered again resumes where it
// was, and so that the backups can save and restore the progress of every level. Logic thread.

#include "Game/Rules/MissionRecord.h"
#include "Game/Rules/MissionRun.h"
#include "Game/Rules/VolatileObject.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class Element;
class XmlElement;

// One placed cell of a mission: its reference type, where it stands, the orientation its object
// takes and the orientation the world managers' sub-readers take (before the quarter turns).
struct MissionCell
{
    int32_t referenceType = -1;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion readerOrientation = Ogre::Quaternion::IDENTITY;
};

class MissionManager
{
public:
    static constexpr float checkInterval = 0.1f; // seconds between two reach tests
    static constexpr size_t volatileReserve = 100;
    // Bounds of what a goals file may ask for: clone rows and their length, the cells (clones)
    // one mission places and the records of the whole file. Beyond them the rest is left out
    // with a log line naming the file.
    static constexpr int maxCloneRows = 256;
    static constexpr size_t maxCloneRowLength = 256;
    static constexpr size_t maxCellsPerMission = 4096;
    static constexpr size_t maxRecords = 10000;

    MissionManager();
    ~MissionManager();
    MissionManager(const MissionManager&) = delete;
    MissionManager& operator=(const MissionManager&) = delete;

    // Both stamps := now; counters 0; file name ""; records and volatile objects emptied; the
    // runs are kept.
    void clear();

    // Reads the goals file at path: places its objects, builds its records and restores the run
    // saved for it (or stores a new one). A file that does not load leaves the manager cleared;
    // a mission without "MissionData" or "GOALS" is skipped and logged.
    void load(const std::string& path);
    // The cells of one "MISSION" element in grid order (rows outer, columns inner). baseSlot holds
    // the mission's stored base orientation across calls. Random numbers come from the game's
    // generator.
    static std::vector<MissionCell> layoutMission(XmlElement* mission, const Ogre::Vector3& referencePosition,
                                                  Ogre::Quaternion& baseSlot);
    // The element a cell of this reference type places, or null.
    Element* createReferenceObject(int32_t referenceType, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation);
    // A gate above every active planet but the first, linked in a ring, streamed as a volatile
    // object of radius 24000.
    void createPlanetGates();
    // Drops the records without a goal notice (-1) and renumbers the mission indices 0, 1, 2 ...
    void dropSilentRecords();

    // Once per frame (render steps only): volatile objects, then the current record by status.
    void update();
    // A goal event: 33 raises the dungeon level; a current record waiting for the code is done.
    void onEvent(int code);
    // The completion side effects of the current record, right after its status became 3.
    void advance();
    // Whether finishing record index saves the run and a backup (by the score's difficulty).
    bool isCheckpointGoal(int32_t index) const;
    void storeRun();
    void saveRun(const std::string& name);
    // The run of that goals file (exact name), or null.
    MissionRun* findMission(const std::string& name);
    const MissionRun* findMission(const std::string& name) const;
    // Restores every run's progress from the current slot's latest backup; changes nothing when
    // the backup's data sets do not match the runs.
    void restoreFromBackup();
    // After the player moved to another area or level.
    void onGateTravel(int areaIndex);

    // The steps of update.
    void checkRecord(MissionRecord& record);
    void finishCurrent();
    // The bookkeeping of finishing the current record (status, index, cycles, the run saved at
    // a checkpoint) without the backup; false without a current record.
    bool closeCurrent();
    void updateVolatileObjects();

    // Over all runs, the largest number of records of one run whose goal notice is code; 9001:
    // the largest record count of one run.
    int countGoalsWithEvent(int code) const;
    // The position of the first volatile object whose gate is the object, else zero.
    Ogre::Vector3 findObjectPosition(const Element* object) const;
    // Mean world position of the records of that mission, else zero.
    Ogre::Vector3 getAverageGoalPosition(int32_t missionIndex) const;
    // The floating-origin shift of the record and volatile positions.
    void shiftPositions(const Ogre::Vector3& offset);

    // The record at the current index; null when there is none.
    MissionRecord* getCurrentRecord();
    const MissionRecord* getCurrentRecord() const;
    bool hasCurrentMission() const { return getCurrentRecord() != nullptr; }
    bool isLastRecord() const { return !records.empty() && currentIndex + 1 == static_cast<int32_t>(records.size()); }
    // Replaces the records (current index 0); for callers that lay out their own goals.
    void setRecords(const std::vector<MissionRecord>& list);

    uint32_t lastCheckTime = 0;
    uint32_t lastCompletionTime = 0;
    std::vector<MissionRecord> records;
    int32_t markersCollected = 0; // "CurrentMarkersCollectedCounter" in the backups
    int32_t cycles = 0;           // times the run went past its last record ("Cycles")
    int32_t dungeonLevel = 0;     // raised by goal event 33 ("DungeonLevel")
    int32_t currentIndex = 0;     // the record being played ("CurrentGoalIndex")
    std::string fileName;         // the goals file loaded last, "" when none
    std::vector<MissionRun> runs;
    std::vector<VolatileObject> volatileObjects;

private:
    // Reads one "MISSION" element (index i) into objects and records.
    void readMission(XmlElement* mission, int32_t index, const Ogre::Vector3& origin, const std::string& path,
                     Ogre::Quaternion& baseSlot);
    // The music step of advance: the level's second track.
    void playSecondTrack() const;
    // The marker or block a reached goal places, with its affector.
    void placeGoalItem(MissionRecord& record, bool atObject);
};
