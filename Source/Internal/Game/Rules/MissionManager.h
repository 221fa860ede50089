#pragma once
// Runs the mission records of a level's goals. For now a shell holding only the record count and
// the current record index, which compounds read to know whether a mission is still running.

class MissionManager
{
public:
    // Whether the current record index is below the number of records.
    bool hasCurrentMission() const { return currentIndex < recordCount; }

    int currentIndex = 0;
    int recordCount = 0;
};
