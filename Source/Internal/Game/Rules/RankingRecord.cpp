/*
 * Turns a score table into an XML ranking document and back, and accepts a document only when a
 * check code drawn from its scores, colours and stamp equals the stored one. Reading goes from
 * load to read: structure and texts are checked first, then the code, and only then are odd values
 * brought into range. Writing goes from write to buildDocument, which stores the checkCode field
 * as it stands, so a caller that changes the record has to set that field from computeCheckCode
 * first. A failed read leaves the record empty, since new contents are built in a local and moved
 * in last.
 */
#include "Game/Rules/RankingRecord.h"

#include "Game/Rules/RecordText.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <sstream>

namespace
{
// Colours go to the file as a default-formatted stream prints them (0.5, 1, 0.14).
std::string colourText(float value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Cuts instead of rounding: 0.5 gives 50 and 0.999 gives 99. The first comparison is negated so
// that NaN also counts as 0; converting NaN or an out-of-range value would be undefined.
uint32_t percent(float component)
{
    const float scaled = component * 100.0f;
    // Truncated toward zero to an unsigned value; components outside what fits count as 0.
    if (!(scaled >= 0.0f) || scaled >= 4294967296.0f)
        return 0u;
    return static_cast<uint32_t>(scaled);
}
} // namespace

int64_t RankingRecord::computeCheckCode() const
{
    int64_t sum = 0;
    for (const ScoreEntry& entry : entries)
    {
        // The remainders keep this term small however large the score is: 3000 gives 986 + 75 =
        // 1061, and 14 times that is 14854.
        sum += 14 * ((entry.value % 2014) + (entry.value % 117));
        // The channels have different weights, so exchanging two channels whose percentages differ
        // changes the sum.
        sum += 23 * static_cast<int64_t>(percent(entry.blue)) + 21 * static_cast<int64_t>(percent(entry.green)) +
               17 * static_cast<int64_t>(percent(entry.red));
    }
    // The time "12:34:56" is read from each position as 12, 2, 0, 34, 4, 0, 56 and 6, together
    // 114, and adds 114 * 17 = 1938.
    sum += RecordText::weightedDigitRuns(time, 17);
    sum += RecordText::weightedDigitRuns(date, 11);
    // The division drops its fraction, so the result is the sum plus its own remainder by 2014,
    // cut to the last six digits. A sum of 5000 has quotient 2 and gives 2 * (5000 - 2014) = 5972,
    // which is 5000 + 972.
    const int64_t quotient = sum / 2014;
    return (2 * (sum - 1007 * quotient)) % 1000000;
}

namespace
{
bool refuse(std::string* failure, const std::string& reason)
{
    if (failure)
        *failure = reason;
    return false;
}

void clampColour(float& component, const char* name, std::string& notes)
{
    if (component >= 0.0f && component <= 1.0f)
        return;
    const float kept = component >= 0.0f ? 1.0f : 0.0f; // NaN and below 0 give 0
    RecordText::addNote(notes, "\"" + std::string(name) + "\" " + colourText(component) + " taken as " + colourText(kept));
    component = kept;
}
} // namespace

bool RankingRecord::read(const XmlDocument& document, std::string* failure, std::string* clamped)
{
    *this = RankingRecord();
    RankingRecord result;
    const XmlElement* root = document.firstChildElement("RANKING");
    const XmlElement* data = root ? root->firstChildElement("RankingData") : nullptr;
    // A missing root ends here too, so root needs no further check below.
    if (!data)
        return refuse(failure, "no \"RANKING\" with \"RankingData\"");
    if (data->queryStringAttribute("Date", &result.date) != 0 || data->queryStringAttribute("Time", &result.time) != 0 ||
        data->queryInt64Attribute("Cod", &result.checkCode) != 0)
        return refuse(failure, "\"Date\", \"Time\" or \"Cod\" is missing or not readable");
    if (!RecordText::isDateText(result.date) || !RecordText::isTimeText(result.time))
        return refuse(failure, "its \"Date\" or \"Time\" is not a date or a time");
    const XmlElement* list = root->firstChildElement("SCOREENTRIES");
    int number = 0;
    if (!list || list->queryIntAttribute("Number", &number) != 0 || number < 0)
        return refuse(failure, "no \"SCOREENTRIES\" with its \"Number\"");
    // The count comes from the file, so it is bounded before the loop builds any entry.
    if (number > maxEntries)
        return refuse(failure, "\"SCOREENTRIES\" asks for " + std::to_string(number) + " entries, more than " +
                                   std::to_string(maxEntries));
    const XmlElement* element = list->firstChildElement("ScoreEntry");
    // The loop reads element before it looks for the next one, so the first has to exist here
    // unless no entries are asked for.
    if (!element && number > 0)
        return refuse(failure, "\"SCOREENTRIES\" lists fewer \"ScoreEntry\" than its \"Number\"");
    for (int index = 0; index < number; ++index)
    {
        ScoreEntry entry;
        if (element->queryInt64Attribute("Value", &entry.value) != 0 ||
            element->queryStringAttribute("Date", &entry.date) != 0 ||
            element->queryStringAttribute("Name", &entry.name) != 0 ||
            element->queryFloatAttribute("ColourR", &entry.red) != 0 ||
            element->queryFloatAttribute("ColourG", &entry.green) != 0 ||
            element->queryFloatAttribute("ColourB", &entry.blue) != 0)
            return refuse(failure, "entry " + std::to_string(index) + " lacks an attribute or one does not scan");
        // The limit counts bytes, not characters. Broken UTF-8 passes this check and is replaced
        // further down.
        if (!RecordText::isPlainText(entry.name, maxNameLength) || !RecordText::isPlainText(entry.date, maxNameLength))
            return refuse(failure, "entry " + std::to_string(index) + " has a name or date that is too long or holds "
                                                                     "control characters");
        result.entries.push_back(entry);
        // The last entry needs no sibling, and "ScoreEntry" elements beyond "Number" are ignored.
        if (index + 1 < number && !(element = element->nextSiblingElement("ScoreEntry")))
            return refuse(failure, "\"SCOREENTRIES\" lists fewer \"ScoreEntry\" than its \"Number\"");
    }
    // This has to come before the corrections below, because they change the scores, colours and
    // stamp the code was drawn from. Afterwards checkCode still holds the file's value and may no
    // longer match the record.
    if (result.computeCheckCode() != result.checkCode)
        return refuse(failure, "its check code does not match its contents");

    // A valid code proves only that the file was written as it stands.
    std::string notes;
    for (size_t index = 0; index < result.entries.size(); ++index)
    {
        ScoreEntry& entry = result.entries[index];
        if (entry.value < 0)
        {
            RecordText::addNote(notes, "the score " + std::to_string(entry.value) + " of entry " + std::to_string(index) +
                                           " taken as 0");
            entry.value = 0;
        }
        // Names are shown as UTF-8 text; a broken byte would show as nothing or as another name.
        if (const size_t broken = RecordText::replaceBrokenUtf8(entry.name))
            RecordText::addNote(notes, "the name of entry " + std::to_string(index) + " holds " + std::to_string(broken) +
                                           " byte(s) that are not UTF-8, taken as \"?\"");
        clampColour(entry.red, "ColourR", notes);
        clampColour(entry.green, "ColourG", notes);
        clampColour(entry.blue, "ColourB", notes);
    }
    RecordText::clampFutureStamp(result.date, result.time, notes);
    if (clamped)
        *clamped = notes;
    *this = std::move(result);
    return true;
}

bool RankingRecord::load(const std::string& path)
{
    XmlDocument document;
    // A ranking is a few hundred bytes: one of megabytes (a comment of 10 MB) was read whole
    // without a word.
    if (RecordText::isOversized(path, "the ranking is empty"))
    {
        *this = RankingRecord();
        return false;
    }
    if (!document.loadFile(path))
    {
        // A missing file gives an empty ranking without a log line; one that exists but does not
        // parse is logged.
        if (RecordText::fileExists(path))
            logLine("Ranking \"" + path + "\" could not be parsed (" + document.errorDesc() + "); the ranking is empty");
        *this = RankingRecord();
        return false;
    }
    std::string failure;
    std::string clamped;
    if (!read(document, &failure, &clamped))
    {
        // read has already emptied the record, so no reset is needed here, unlike in the two
        // branches above.
        logLine("Ranking \"" + path + "\" is refused: " + failure + "; the ranking is empty");
        return false;
    }
    if (!clamped.empty())
        logLine("Ranking \"" + path + "\": " + clamped);
    return true;
}

void RankingRecord::buildDocument(XmlDocument& document) const
{
    document.linkEndChild(new XmlDeclaration("1.0", "", ""));
    XmlElement* root = new XmlElement("RANKING");
    XmlElement* data = new XmlElement("RankingData");
    data->setAttribute("Date", date);
    data->setAttribute("Time", time);
    data->setInt64Attribute("Cod", checkCode);
    root->linkEndChild(data);
    XmlElement* list = new XmlElement("SCOREENTRIES");
    // The count is taken from the list itself, so it agrees with the elements that follow. Keep
    // the list within maxEntries, as read refuses a higher number.
    list->setUnsignedAttribute("Number", static_cast<unsigned>(entries.size()));
    for (const ScoreEntry& entry : entries)
    {
        XmlElement* element = new XmlElement("ScoreEntry");
        element->setInt64Attribute("Value", entry.value);
        element->setAttribute("Date", entry.date);
        element->setAttribute("Name", entry.name);
        element->setAttribute("ColourR", colourText(entry.red));
        element->setAttribute("ColourG", colourText(entry.green));
        element->setAttribute("ColourB", colourText(entry.blue));
        list->linkEndChild(element);
    }
    root->linkEndChild(list);
    document.linkEndChild(root);
}

bool RankingRecord::write(const std::string& path) const
{
    XmlDocument document;
    buildDocument(document);
    RecordText::fileStep("write", path);
    return document.saveFile(path);
}

// Used as a sort order this puts the newest first: "2024-05-02" goes before "2024-04-30". Equal
// stamps give false both ways, as a strict ordering requires.
bool compareRankingRecords(const RankingRecord& a, const RankingRecord& b)
{
    if (a.date != b.date)
        return a.date > b.date;
    return a.time > b.time;
}
