#pragma once
// One backup of a save slot: where the story stands (area, level, ship, counters, score
// settings, mission runs, collected thisauros, area completions, telos level), stamped with its
// date and time and protected by a check code drawn from its own contents. Field names are the
// backup file's attribute names. A record whose three lists are empty is an empty backup.

#include <cstdint>
#include <string>
#include <vector>

class XmlDocument;

struct DataSet
{
    int32_t Cycles = 0;
    int32_t CurrentMarkersCollectedCounter = 0;
    int32_t DungeonLevel = 0;
    int32_t CurrentGoalIndex = 0;
    std::string GoalsFileName;
};

class BackupRecord
{
public:
    int32_t CurrentDataSetIndex = 0;
    int32_t AreaIndex = 0;
    int32_t LevelIndex = 0;
    int32_t ArmorIndex = 0;
    int32_t AllTimeAIPwnagesCounter = 0;
    int32_t CurrentWeaponUpsCollectedCounter = 0;
    int32_t CurrentItemsCollectedCounter = 0;
    int32_t CurrentSoulsCounter = 0;
    int32_t AllTimeItemsCollectedCounter = 0;
    int32_t AllTimeItemsSummonedCounter = 0;
    int32_t AllTimeWeaponUpsSummonedCounter = 0;
    int32_t AllTimeSoulsCounter = 0;
    int32_t Shl = 0;
    int32_t Dif = 1;
    int32_t Ext = 0;
    int32_t Lvl = 1;
    int32_t Zizir = 0;
    int64_t Scr = 0;
    int64_t Cod = 0;
    std::string Date = "0000-00-00";
    std::string Time = "00:00:00";
    std::vector<DataSet> dataSets;
    std::vector<std::string> thisaurosNames;
    std::vector<std::string> completionMasks;
    // Order of saves within the slot: two backups saved in the same second are told apart by
    // it. Kept in its own element; files without it read as 0. It does not enter the check code.
    uint32_t sequence = 0;

    void reset() { *this = BackupRecord(); }
    bool isEmpty() const { return dataSets.empty() && thisaurosNames.empty() && completionMasks.empty(); }

    int64_t computeCheckCode() const;

    // Bounds of what a backup file may hold: list lengths, text lengths.
    static constexpr int maxListLength = 1000;
    static constexpr size_t maxTextLength = 256;
    // The largest level or goal index a backup may hold: the goals reader stops at 10000 records
    // and no levels file comes near it. A larger one is no save of this game.
    static constexpr int32_t maxIndex = 10000;

    // Reads a parsed backup document. False (record reset, reason in failure) when an element or
    // attribute is missing or does not scan, a list is shorter than its "Number" or longer than
    // maxListLength, a text is too long or holds control characters, a mask holds anything but
    // '0', '1' and 'X', the date or time is not a stamp, the check code does not match, or an
    // index lies outside the record's own lists, below zero or above maxIndex. Level, score
    // settings, ArmorIndex,
    // negative counters, score and telos level, a date in the future and a "SEQUENCE" that is no
    // save number are brought into their ranges; what was changed is told in clamped.
    bool read(const XmlDocument& document, std::string* failure = nullptr, std::string* clamped = nullptr);
    // Loads and reads a backup file; false (record reset) on any failure, logged with the file's
    // name unless the file is simply not there. Values brought into range are logged too.
    bool load(const std::string& path);
    void buildDocument(XmlDocument& document) const;
    // Writes the backup through the safe save; false (logged) when it could not be written.
    bool write(const std::string& path) const;
};

// True when a was saved after b. Two records that both carry a sequence number are ordered by
// it, counted on past its wrap at 2^32 (the later one is less than 2^31 ahead); otherwise later
// date (by its numbers), later time, then the higher sequence number.
bool isLaterBackup(const BackupRecord& a, const BackupRecord& b);
// True when a's date and time are later than b's. Sequence numbers count per slot, so backups of
// different slots are ordered by this alone.
bool isSavedLater(const BackupRecord& a, const BackupRecord& b);
