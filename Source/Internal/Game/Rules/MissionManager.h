#pragma once
// Runs the mission records of a level's goals. For now a shell holding the records (state and
// completing goal event), the current record index and the cycle count, which compounds and
// items read to know which mission runs and how often the goals were run through.

#include <vector>

struct MissionRecord
{
    int state = 1;           // 1 or 2 waiting, 3 or 4 done
    int completingEvent = 0; // the goal event that completes the record
};

class MissionManager
{
public:
    // Whether the current record index is below the number of records.
    bool hasCurrentMission() const { return currentIndex < recordCount; }
    // Replaces the records; the count follows them.
    void setRecords(const std::vector<MissionRecord>& list)
    {
        records = list;
        recordCount = static_cast<int>(records.size());
    }

    int currentIndex = 0;
    int recordCount = 0;
    std::vector<MissionRecord> records;
    int cycles = 0; // times the level's goals were run through ("Cycles" in the backups)
};
