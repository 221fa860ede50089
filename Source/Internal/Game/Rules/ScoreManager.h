#pragma once
// The one place where the game counts points: hits score through the hit chain and its
// multiplier, the score drives the level from 1 to 100, and a run's score competes against the
// saved rankings (ScoreManagerRankings.cpp). Logic thread only.

#include "Game/Rules/RankingRecord.h"
#include "Game/Rules/ScoreEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class ScoreManager
{
public:
    static constexpr int64_t maximumScore = INT64_MAX;
    static constexpr int levelCount = 100;
    static constexpr int rankingsPerSlot = 4;
    static constexpr int rankingSlotCount = 1;

    // Builds the level thresholds, resets the run, loads the rankings and builds the default
    // table. The rankings are read from rankingFolder ("..//XML//Rankings//" in the game).
    explicit ScoreManager(const std::string& rankingFolder = "..//XML//Rankings//");

    // Scores one hit of value points (multiplied by the stage's multiplier); addCharge fills the
    // charge by 0.4. Negative values score nothing.
    void registerHit(int64_t value, bool addCharge);
    // Once per pass of a play state: drains the charge and runs the stage transitions.
    void update();
    void checkLevelUp();
    void resetRun();
    // Difficulty, extended weaponry, level and score from the current slot's latest backup.
    void restoreFromBackup();
    // Enters the run's score into the working table when it beats an entry; true when it did.
    bool tryEnterScore();
    void renameAnonymousEntry(const std::string& name);
    // The thisauros collection writes the multiplier stage directly.
    void setMultiplierStage(int32_t stage);

    // Rankings (ScoreManagerRankings.cpp).
    std::string rankingPath(int slot, int index) const;
    void loadAllRankings();
    // Reads the slot's four files, after finishing a save of the slot that was interrupted and
    // removing what a stopped save left, both under the rankings folder's lock.
    void loadSlotRankings(int slot);
    // A save of a full slot stopped during its rotation left the new ranking staged: the files
    // still in place move down and the staged one takes the next place (or the staged file is
    // dropped when it cannot be read). Nothing happens without a staged file.
    void finishInterruptedSave(int slot);
    std::string stagingPath(int slot) const;
    // Writes the working table as a new ranking of the current slot. The new file is in place
    // before the older ones move; on a failed write memory and files stay as they were (false).
    // The save holds the rankings folder's lock throughout and reads the slot again under it, so
    // a second game's rankings keep their places.
    bool saveRanking();
    void buildRankingRecord(RankingRecord& record) const;
    const RankingRecord* getLatestRanking(int slot) const;
    bool hasRanking(int slot) const;
    void loadCurrentTable();
    void buildDefaultRanking();

    int64_t getThreshold(int level) const { return thresholds[static_cast<size_t>(level)]; }
    uint32_t getMultiplier() const { return static_cast<uint32_t>(multiplierStage) + 1; }

    bool enabled = true;
    int32_t currentRankingSlot = -1;
    std::vector<std::vector<RankingRecord>> rankingSlots;
    int32_t difficulty = 1;
    int32_t extendedWeaponry = 0;
    uint32_t level = 1;
    int64_t score = 0;
    int64_t chainPoints = 0;
    uint32_t chainCount = 0;
    int32_t multiplierStage = 0; // the multiplier is stage + 1
    float charge = 0.0f;
    int32_t newEntryIndex = -1;
    // The colour the ranking screen pulses a new record's row in and gives its flakes.
    static constexpr float highlightColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float transitionProgress = 0.0f;
    int32_t transition = 0; // 0 none, 1 stage rising, 2 stage falling
    uint32_t transitionStart = 0;
    uint32_t lastHitTime = 0;
    RankingRecord defaultRanking;
    std::vector<ScoreEntry> scoreTable; // the working table, highest value first
    int32_t rankingScreenChoice = -1;

    // Hits registered and the value of the last one before its multiplier (the debug line's).
    int hitCount = 0;
    int64_t lastPoints = 0;

private:
    void sortTable(std::vector<ScoreEntry>& table) const;

    std::string rankingFolder;
    std::vector<int64_t> thresholds;
};
