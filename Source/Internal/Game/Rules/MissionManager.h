#pragma once
// Runs the mission records of a level's goals. For now a shell holding the records (state,
// completing goal event and goal notice), the current record index and the cycle count, which
// compounds and items read to know which mission runs and how often the goals were run through,
// and the mission groups of the levels, keyed by goals file, that progress wheels read.

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct MissionRecord
{
    int state = 1;           // 1 or 2 waiting, 3 or 4 done
    int completingEvent = 0; // the goal event that completes the record
    int goalNotice = 0;      // the notice the record shows (27: the final boss fight)
    // The enemies the record asks for, (unit type, count) in file order.
    std::vector<std::pair<int, int>> enemies = {};

    bool isDone() const { return state == 3 || state == 4; }
};

// The mission records of one level's goals file and how far its run has come.
struct MissionGroup
{
    std::string goalsFile;
    std::vector<MissionRecord> records;
    int currentIndex = 0;
};

class MissionManager
{
public:
    // Whether the current record index is below the number of records.
    bool hasCurrentMission() const { return currentIndex < recordCount; }
    // The record at the current index; null past the last record.
    MissionRecord* getCurrentRecord()
    {
        return currentIndex >= 0 && currentIndex < static_cast<int>(records.size())
                   ? &records[static_cast<size_t>(currentIndex)]
                   : nullptr;
    }
    // Moves on to the next record (logged).
    void advance();
    // The mission group of a goals file; null when there is none.
    MissionGroup* findMission(const std::string& goalsFile);
    // Reads the goals of a goals file ("MISSIONS" > "MISSION" > "GOALS" > "Goal"): each goal's
    // notice and its enemy lists, whose file names typeOf turns into unit types. A file that does
    // not load leaves no records (logged). Only these parts of the goals file are read so far.
    bool readGoals(const std::string& path, const std::function<int(const std::string&)>& typeOf);
    // Replaces the records; the count follows them.
    void setRecords(const std::vector<MissionRecord>& list)
    {
        records = list;
        recordCount = static_cast<int>(records.size());
    }

    int currentIndex = 0;
    int recordCount = 0;
    std::vector<MissionRecord> records;
    std::vector<MissionGroup> groups;
    int cycles = 0; // times the level's goals were run through ("Cycles" in the backups)
};
