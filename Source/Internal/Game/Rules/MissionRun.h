#pragma once
// The saved progress of one goals file: its counters, its current record and a copy of its
// records. The mission runner keeps one per goals file, so that a level entered again resumes
// where it was left, and the backups save one data set per run.

#include "Game/Rules/MissionRecord.h"

#include <cstdint>
#include <string>
#include <vector>

struct MissionRun
{
    // Finished: a run whose records all wait for event 9000 (no goal) always is; otherwise its
    // current record is the last one and is done.
    bool isComplete() const;

    std::string fileName;
    int32_t markersCollected = 0;
    int32_t cycles = 0; // times the run went past its last record
    int32_t dungeonLevel = 0;
    int32_t currentIndex = 0;
    std::vector<MissionRecord> records;
};
