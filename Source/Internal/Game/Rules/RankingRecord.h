#pragma once
// One saved score table (a ranking file): when it was saved, its check code and its entries.
// An empty record (no entries) stands for a missing or rejected file.

#include "Game/Rules/ScoreEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class XmlDocument;

class RankingRecord
{
public:
    std::string date = "0000-00-00";
    std::string time = "00:00:00";
    int64_t checkCode = 0;
    std::vector<ScoreEntry> entries;

    bool isEmpty() const { return entries.empty(); }

    // The code that protects a ranking file against edits: drawn from the entries' values and
    // colours and from the date and time texts (names and entry dates do not enter it).
    int64_t computeCheckCode() const;

    // Bounds of what a ranking file may hold.
    static constexpr int maxEntries = 100;
    static constexpr size_t maxNameLength = 64;

    // Reads a parsed ranking document. True when every element and attribute was there, the
    // entries numbered as "Number" says (at most maxEntries), the names and dates plain short
    // texts, the stamps dates and times and the stored code matches; the record then holds what
    // was read, with negative scores and colours outside 0..1 brought into range, bytes of a name
    // that are not UTF-8 taken as '?' and a stamp in the future taken as now (told in clamped). On false the record is left empty and failure
    // says why.
    bool read(const XmlDocument& document, std::string* failure = nullptr, std::string* clamped = nullptr);
    // Loads and reads a ranking file; false (record empty) for a missing, malformed or altered
    // one. Every refusal and every value brought into range is logged with the file's name.
    bool load(const std::string& path);
    // Builds the ranking document.
    void buildDocument(XmlDocument& document) const;
    // Writes the ranking file through the safe save: the earlier file at path stays whole until
    // the new one is complete. False (logged) when it could not be written.
    bool write(const std::string& path) const;
};

// True when a was saved later than b (date, then time, compared as byte strings).
bool compareRankingRecords(const RankingRecord& a, const RankingRecord& b);
