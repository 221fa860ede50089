// The score manager's rankings: ranking files read and written per slot, the latest ranking of a
// slot, and the default table that stands in when a slot has none.

#include "Game/Rules/ScoreManager.h"

#include "Game/Rules/RecordText.h"
#include "GameEngine/Managers/LogManager.h"
#include "Platform/FolderLock.h"

#include <algorithm>

std::string ScoreManager::rankingPath(int slot, int index) const
{
    return rankingFolder + "Slot_" + RecordText::paddedNumber(slot, static_cast<int>(rankingSlots.size())) +
           "_Ranking_" + RecordText::paddedNumber(index, rankingsPerSlot) + ".xml";
}

void ScoreManager::loadAllRankings()
{
    if (!enabled)
        return;
    for (size_t slot = 0; slot < rankingSlots.size(); ++slot)
        loadSlotRankings(static_cast<int>(slot));
}

void ScoreManager::loadSlotRankings(int slot)
{
    if (!enabled || slot < 0 || slot >= static_cast<int>(rankingSlots.size()))
        return;
    std::vector<RankingRecord>& records = rankingSlots[static_cast<size_t>(slot)];
    records.clear();
    // Another game's save of the slot holds the folder's lock from its first step to its last:
    // under the lock, a staged or temporary file is what a stopped save left, and the slot's
    // files are read whole.
    const Platform::FolderLock lock(rankingFolder);
    if (lock.isHeld())
    {
        finishInterruptedSave(slot);
        RecordText::removeSaveLeftovers(stagingPath(slot));
        for (int index = 0; index < rankingsPerSlot; ++index)
            RecordText::removeSaveLeftovers(rankingPath(slot, index));
    }
    else if (RecordText::fileExists(rankingFolder))
        logLine("Ranking slot " + std::to_string(slot) + ": \"" + rankingFolder + "\": " + lock.failure() +
                "; what a stopped save left is not looked at");
    for (int index = 0; index < rankingsPerSlot; ++index)
    {
        RankingRecord record;
        record.load(rankingPath(slot, index));
        records.push_back(record);
    }
}

std::string ScoreManager::stagingPath(int slot) const
{
    return rankingFolder + "Slot_" + RecordText::paddedNumber(slot, static_cast<int>(rankingSlots.size())) +
           "_Ranking_New.xml";
}

void ScoreManager::finishInterruptedSave(int slot)
{
    const std::string staging = stagingPath(slot);
    if (!RecordText::fileExists(staging))
        return;
    RankingRecord staged;
    if (!staged.load(staging))
    {
        // Nothing moved before the staged file was complete: the slot is as it was.
        RecordText::keepRefused(staging);
        return;
    }
    logLine("Ranking slot " + std::to_string(slot) + ": a save stopped while the rankings moved down is finished");
    const int target = RecordText::closeRotationGaps(
        rankingsPerSlot, [&](int index) { return RecordText::fileExists(rankingPath(slot, index)); },
        [&](int from, int to) { RecordText::renameFile(rankingPath(slot, from), rankingPath(slot, to)); });
    RecordText::renameFile(staging, rankingPath(slot, target));
    RecordText::syncFolder(rankingFolder);
}

void ScoreManager::buildRankingRecord(RankingRecord& record) const
{
    record.date = RecordText::currentDate();
    record.time = RecordText::currentTime();
    record.entries = scoreTable;
    record.checkCode = record.computeCheckCode();
}

bool ScoreManager::saveRanking()
{
    if (!enabled || currentRankingSlot < 0 || currentRankingSlot >= static_cast<int>(rankingSlots.size()))
        return false;
    // The whole save holds the folder's lock, and the slot is read again under it: another game
    // may have saved into it since, and its rankings keep their places.
    const Platform::FolderLock lock(rankingFolder);
    if (!lock.isHeld())
    {
        logLine("Ranking not saved: \"" + rankingFolder + "\": " + lock.failure());
        return false;
    }
    loadSlotRankings(currentRankingSlot);
    std::vector<RankingRecord>& records = rankingSlots[static_cast<size_t>(currentRankingSlot)];
    records.resize(rankingsPerSlot);
    RankingRecord record;
    buildRankingRecord(record);

    const auto empty = std::find_if(records.begin(), records.end(), [](const RankingRecord& r) { return r.isEmpty(); });
    if (empty != records.end())
    {
        const int target = static_cast<int>(empty - records.begin());
        // A file at an empty place was refused when the slot was read: it is kept aside.
        RecordText::keepRefused(rankingPath(currentRankingSlot, target));
        if (!record.write(rankingPath(currentRankingSlot, target)))
        {
            logLine("Ranking not saved: \"" + rankingPath(currentRankingSlot, target) + "\" could not be written");
            return false;
        }
        *empty = record;
        return true;
    }

    // A full slot drops its file 0. The new ranking is written whole under a staging name first;
    // only then do the older files move down and the new one take the last place, each move an
    // atomic rename, so an interruption anywhere leaves every earlier ranking readable and the
    // next start can finish the rotation (finishInterruptedSave).
    const std::string staging = stagingPath(currentRankingSlot);
    if (!record.write(staging))
    {
        logLine("Ranking not saved: \"" + staging + "\" could not be written; the rankings stay as they were");
        return false;
    }
    for (int index = 0; index + 1 < rankingsPerSlot; ++index)
        RecordText::renameFile(rankingPath(currentRankingSlot, index + 1), rankingPath(currentRankingSlot, index));
    if (!RecordText::renameFile(staging, rankingPath(currentRankingSlot, rankingsPerSlot - 1)))
    {
        logLine("Ranking not saved: \"" + staging + "\" could not be moved into place");
        loadSlotRankings(currentRankingSlot);
        return false;
    }
    RecordText::syncFolder(rankingFolder);
    records.erase(records.begin());
    records.push_back(record);
    return true;
}

const RankingRecord* ScoreManager::getLatestRanking(int slot) const
{
    if (!enabled || slot < 0 || slot >= static_cast<int>(rankingSlots.size()))
        return nullptr;
    const std::vector<RankingRecord>& records = rankingSlots[static_cast<size_t>(slot)];
    if (records.empty())
        return nullptr;
    std::vector<const RankingRecord*> order;
    for (const RankingRecord& record : records)
        order.push_back(&record);
    std::stable_sort(order.begin(), order.end(),
                     [](const RankingRecord* a, const RankingRecord* b) { return compareRankingRecords(*a, *b); });
    return order.front();
}

bool ScoreManager::hasRanking(int slot) const
{
    if (!enabled || slot < 0 || slot >= static_cast<int>(rankingSlots.size()) ||
        rankingSlots[static_cast<size_t>(slot)].empty())
        return false;
    const RankingRecord* latest = getLatestRanking(slot);
    return latest && !latest->isEmpty();
}

void ScoreManager::loadCurrentTable()
{
    loadAllRankings();
    const RankingRecord* latest = nullptr;
    if (enabled && currentRankingSlot != -1 && hasRanking(currentRankingSlot))
        latest = getLatestRanking(currentRankingSlot);
    scoreTable = latest ? latest->entries : defaultRanking.entries;
}

void ScoreManager::buildDefaultRanking()
{
    defaultRanking.date = RecordText::currentDate();
    defaultRanking.time = RecordText::currentTime();
    defaultRanking.entries.clear();
    static const float colours[4][3] = {{0.5f, 0.25f, 0.1f}, {1.0f, 0.22f, 0.19f}, {0.14f, 0.29f, 0.17f},
                                        {0.15f, 0.22f, 0.43f}};
    static const int colourOrder[10] = {0, 2, 1, 3, 0, 0, 3, 0, 2, 1};
    // The default signers, kept reversed as the table has always stored them.
    static const char* const reversedNames[10] = {"AROV", "NIRYK", "SILO", "ADNAM", "OKRAM",
                                                  "ATEB", "NOMIS", "AYAL", "RUDA", "ENIT"};
    for (int k = 0; k < 10; ++k)
    {
        ScoreEntry entry;
        entry.value = 50000 - 5000 * k;
        const float* colour = colours[colourOrder[k] % 4];
        entry.red = colour[0];
        entry.green = colour[1];
        entry.blue = colour[2];
        entry.name = reversedNames[k];
        std::reverse(entry.name.begin(), entry.name.end());
        entry.date = defaultRanking.date;
        defaultRanking.entries.push_back(entry);
    }
    std::stable_sort(defaultRanking.entries.begin(), defaultRanking.entries.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.value > b.value; });
}
