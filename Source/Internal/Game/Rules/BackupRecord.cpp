/*
 * Converts one backup between its XML form and memory, and decides which of two backups is the
 * newer. On the way in, load parses a file and passes the document to read, which fills a separate
 * record, compares its check code, tests its indices, brings stray values into range and takes the
 * record over as its last act, so a refusal at any step leaves the object reset. On the way out,
 * write lets buildDocument lay out the same fields, with the integers driven by the table that
 * read also uses. Ordering works on finished records through their save number and their date and
 * time.
 */
#include "Game/Rules/BackupRecord.h"

#include "Game/Rules/RecordText.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

namespace
{
const char* const spacer = "         "; // nine blanks between the "BackupData" attributes

// Pairs an attribute name with the member that holds it, so that read and buildDocument walk one
// table and cannot disagree on a name. A new entry also becomes a required attribute: read refuses
// files that lack it.
struct IntField
{
    const char* name;
    int32_t BackupRecord::*field;
};

// The "BackupData" attributes before "Scr", in file order.
const IntField intFields[] = {{"CurrentDataSetIndex", &BackupRecord::CurrentDataSetIndex},
                              {"AreaIndex", &BackupRecord::AreaIndex},
                              {"LevelIndex", &BackupRecord::LevelIndex},
                              {"ArmorIndex", &BackupRecord::ArmorIndex},
                              {"AllTimeAIPwnagesCounter", &BackupRecord::AllTimeAIPwnagesCounter},
                              {"CurrentWeaponUpsCollectedCounter", &BackupRecord::CurrentWeaponUpsCollectedCounter},
                              {"CurrentItemsCollectedCounter", &BackupRecord::CurrentItemsCollectedCounter},
                              {"CurrentSoulsCounter", &BackupRecord::CurrentSoulsCounter},
                              {"AllTimeItemsCollectedCounter", &BackupRecord::AllTimeItemsCollectedCounter},
                              {"AllTimeItemsSummonedCounter", &BackupRecord::AllTimeItemsSummonedCounter},
                              {"AllTimeWeaponUpsSummonedCounter", &BackupRecord::AllTimeWeaponUpsSummonedCounter},
                              {"AllTimeSoulsCounter", &BackupRecord::AllTimeSoulsCounter},
                              {"Shl", &BackupRecord::Shl},
                              {"Dif", &BackupRecord::Dif},
                              {"Ext", &BackupRecord::Ext},
                              {"Lvl", &BackupRecord::Lvl}};

// Conversion to unsigned works modulo 2^32, so -1 becomes 4294967295 and the sums built on it wrap
// instead of overflowing a signed type, which would be undefined.
uint32_t u(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// The file holds its integers as unsigned decimals (a negative value reads as its 32-bit
// pattern); both forms read back to the same value.
bool readInteger(const XmlElement& element, const char* name, int32_t* value)
{
    // The value is read in 64 bits so that both the signed and the unsigned 32-bit range fit
    // before the test. "-5" and "4294967291" both give -5, while "4294967296" is refused and
    // leaves the target untouched.
    int64_t wide = 0;
    if (element.queryInt64Attribute(name, &wide) != XmlElement::queryFound || wide < INT32_MIN ||
        wide > static_cast<int64_t>(UINT32_MAX))
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(wide));
    return true;
}

// Returns false in every case, so a check can store its reason and leave in one statement. The
// reason is dropped when the caller passed no string for it.
bool fail(std::string* failure, const std::string& reason)
{
    if (failure)
        *failure = reason;
    return false;
}

// A list element: its "Number" and that many children of the name, each read by the reader.
template <typename Reader>
bool readList(const XmlElement& root, const char* listName, const char* childName, Reader reader,
              std::string* failure)
{
    const XmlElement* list = root.firstChildElement(listName);
    int number = 0;
    if (!list || list->queryIntAttribute("Number", &number) != XmlElement::queryFound || number < 0)
        return fail(failure, std::string("no \"") + listName + "\" with its \"Number\"");
    // The limit is tested before any child is read, so a huge "Number" cannot make the loop or the
    // vectors grow.
    if (number > BackupRecord::maxListLength)
        return fail(failure, std::string("\"") + listName + "\" asks for " + std::to_string(number) +
                                 " entries, more than " + std::to_string(BackupRecord::maxListLength));
    // A missing child ends the function inside the loop body, before the loop's step would follow
    // a null pointer. Children beyond "Number" are ignored, and a "Number" of 0 needs none.
    const XmlElement* child = list->firstChildElement(childName);
    for (int index = 0; index < number; ++index, child = child->nextSiblingElement(childName))
        if (!child || !reader(*child))
            return fail(failure, std::string("\"") + listName + "\" lists fewer complete \"" + childName +
                                     "\" than its \"Number\"");
    return true;
}
} // namespace

// Sums the weighted fields and folds the total into at most six digits. Cod, sequence and each
// set's GoalsFileName stay out of the sum, so a file without "SEQUENCE" can still match. Weights,
// widths and remainders belong to the file format: changing one makes read refuse the backups
// already written.
int64_t BackupRecord::computeCheckCode() const
{
    // These terms wrap in 32 bits and are widened afterwards. An AreaIndex of -1 adds 4294967293
    // here, where 64-bit terms would give a different code. The souls counter is reduced before it
    // is weighted: 4100 counts as 100 * 9 = 900.
    uint32_t sum = u(CurrentDataSetIndex) * 2u + u(AreaIndex) * 3u + u(LevelIndex) * 4u + u(ArmorIndex) * 5u +
                   u(AllTimeAIPwnagesCounter) * 6u + u(CurrentWeaponUpsCollectedCounter) * 7u +
                   u(CurrentItemsCollectedCounter) * 8u + (u(CurrentSoulsCounter) % 4000u) * 9u +
                   u(AllTimeItemsCollectedCounter) * 2u + u(AllTimeItemsSummonedCounter) * 3u +
                   u(AllTimeWeaponUpsSummonedCounter) * 4u + u(AllTimeSoulsCounter) * 5u + u(Shl) * 8u + u(Dif) * 9u +
                   u(Ext) * 6u + u(Lvl) * 7u;
    // The score enters with wrapping 64-bit arithmetic: a score near the limit must not make
    // the sum undefined.
    const uint64_t scoreTerms = 8u * static_cast<uint64_t>(Scr % 4000) + static_cast<uint64_t>(Scr);
    // The Zizir product also wraps in 32 bits before it is widened. A score of 5000 contributes 8
    // * 1000 + 5000 = 13000.
    int64_t value = static_cast<int64_t>(static_cast<uint64_t>(sum) + static_cast<uint64_t>(9u * u(Zizir)) + scoreTerms);
    uint64_t total = static_cast<uint64_t>(value);
    total += static_cast<uint64_t>(RecordText::weightedDigitRuns(Time, 17));
    total += static_cast<uint64_t>(RecordText::weightedDigitRuns(Date, 11));
    // Each set's four terms wrap in 32 bits on their own, and the result is then added to the
    // 64-bit total.
    for (const DataSet& set : dataSets)
        total += 2u * u(set.Cycles) + 3u * u(set.CurrentMarkersCollectedCounter) + 4u * u(set.DungeonLevel) +
                 5u * u(set.CurrentGoalIndex);
    for (const std::string& name : thisaurosNames)
        total += static_cast<uint64_t>(RecordText::weightedLeadingNumber(name, 201));
    for (const std::string& mask : completionMasks)
        total += static_cast<uint64_t>(RecordText::weightedDigitRuns(mask, 401));
    value = static_cast<int64_t>(total);
    // The divisions are integer divisions, so the order of the operations matters. For 1200000,
    // 1200000 / 2014 is 595, 595 * 1007 is 599165, the difference 600835 doubles to 1201670, and
    // the code is 201670.
    return (2 * (value - (value / 2014) * 1007)) % 1000000;
}

namespace
{
// Accepts an empty text as well, since the search then finds no foreign character.
bool isMask(const std::string& text)
{
    return text.size() <= BackupRecord::maxTextLength &&
           text.find_first_not_of("01X") == std::string::npos;
}

// Brings a value below zero up to zero, noting it.
void clampNegative(int32_t& value, const char* name, std::string& notes)
{
    if (value >= 0)
        return;
    RecordText::addNote(notes, "\"" + std::string(name) + "\" " + std::to_string(value) + " taken as 0");
    value = 0;
}
} // namespace

// Fills the record from a parsed document, or returns false with the reason in failure. Checks
// that refuse come first and corrections follow, because the check code has to be compared with
// the values exactly as the file gives them. Both string pointers may be null, and clamped is
// written on success alone.
bool BackupRecord::read(const XmlDocument& document, std::string* failure, std::string* clamped)
{
    // The record is cleared at once and the work done on a local copy, so no early return can
    // leave old or half-read values behind.
    reset();
    BackupRecord result;
    const XmlElement* root = document.firstChildElement("BACKUP");
    const XmlElement* data = root ? root->firstChildElement("BackupData") : nullptr;
    if (!data)
        return fail(failure, "no \"BACKUP\" with \"BackupData\"");
    for (const IntField& field : intFields)
        if (!readInteger(*data, field.name, &(result.*field.field)))
            return fail(failure, std::string("\"") + field.name + "\" is missing or not a number");
    if (data->queryInt64Attribute("Scr", &result.Scr) != XmlElement::queryFound ||
        data->queryInt64Attribute("Cod", &result.Cod) != XmlElement::queryFound ||
        data->queryStringAttribute("Date", &result.Date) != XmlElement::queryFound ||
        data->queryStringAttribute("Time", &result.Time) != XmlElement::queryFound)
        return fail(failure, "\"Scr\", \"Cod\", \"Date\" or \"Time\" is missing or not readable");
    if (!RecordText::isDateText(result.Date) || !RecordText::isTimeText(result.Time))
        return fail(failure, "its \"Date\" or \"Time\" is not a date or a time");
    // The set is added once all its attributes have been read and its file name accepted, so a
    // faulty element adds nothing to the list.
    auto readDataSet = [&result](const XmlElement& element) {
        DataSet set;
        if (!readInteger(element, "Cycles", &set.Cycles) ||
            !readInteger(element, "CurrentMarkersCollectedCounter", &set.CurrentMarkersCollectedCounter) ||
            !readInteger(element, "DungeonLevel", &set.DungeonLevel) ||
            !readInteger(element, "CurrentGoalIndex", &set.CurrentGoalIndex) ||
            element.queryStringAttribute("GoalsFileName", &set.GoalsFileName) != XmlElement::queryFound ||
            !RecordText::isPlainText(set.GoalsFileName, maxTextLength))
            return false;
        result.dataSets.push_back(set);
        return true;
    };
    // Builds a reader for a list of texts. The returned lambda outlives this call, so it copies
    // name and valid; list refers to a vector inside result, which lives until read returns.
    auto readText = [](std::vector<std::string>& list, const char* name, bool (*valid)(const std::string&)) {
        return [&list, name, valid](const XmlElement& element) {
            std::string text;
            if (element.queryStringAttribute(name, &text) != XmlElement::queryFound || !valid(text))
                return false;
            list.push_back(text);
            return true;
        };
    };
    if (!readList(*root, "DATASETS", "DataSet", readDataSet, failure) ||
        !readList(*root, "THISAUROUS", "Thisauros", readText(result.thisaurosNames, "ThisaurosName",
                                                               [](const std::string& text) {
                                                                   return RecordText::isPlainText(text, maxTextLength);
                                                               }), failure) ||
        !readList(*root, "COMPLETIONS", "Completion", readText(result.completionMasks, "CompletionMask", isMask), failure))
        return false;
    const XmlElement* zizir = root->firstChildElement("ZIZIR");
    if (!zizir || !readInteger(*zizir, "Value", &result.Zizir))
        return fail(failure, "no \"ZIZIR\" with its \"Value\"");
    if (result.computeCheckCode() != result.Cod)
        return fail(failure, "its check code does not match its contents");

    // A valid code proves only that the file was written as it stands; indices must still
    // point into the record's own lists before anything uses them.
    const int32_t masks = static_cast<int32_t>(result.completionMasks.size());
    const int32_t sets = static_cast<int32_t>(result.dataSets.size());
    // With five masks an AreaIndex of 4 passes and 5 is refused; with no masks any area from 0 up
    // passes. Data set 0 is accepted even when the list is empty, so code that uses the index must
    // still look at the size.
    if (result.AreaIndex < 0 || (masks > 0 && result.AreaIndex >= masks) || result.LevelIndex < 0 ||
        result.CurrentDataSetIndex < 0 || (result.CurrentDataSetIndex > 0 && result.CurrentDataSetIndex >= sets))
        return fail(failure, "an area, level or data-set index lies outside the backup's own lists");
    for (const DataSet& set : result.dataSets)
        if (set.CurrentGoalIndex < 0)
            return fail(failure, "a data set has a negative goal index");
    // The record holds no list of levels or goals to compare with, so maxIndex is the upper bound
    // here. Whether the index exists in the running game is a separate test, made by
    // BackupManager::fitsCatalogue.
    if (result.LevelIndex > maxIndex)
        return fail(failure, "\"LevelIndex\" " + std::to_string(result.LevelIndex) + " is above " +
                                 std::to_string(maxIndex) + ", past any levels file");
    for (const DataSet& set : result.dataSets)
        if (set.CurrentGoalIndex > maxIndex)
            return fail(failure, "\"CurrentGoalIndex\" " + std::to_string(set.CurrentGoalIndex) + " is above " +
                                     std::to_string(maxIndex) + ", past any goals file");
    std::string notes;
    // Counters below zero are corrected rather than costing the player the backup. The inner loop
    // looks the member up in intFields so that the note carries the attribute's name; a counter
    // missing from that table would be skipped.
    for (int32_t BackupRecord::*counter :
         {&BackupRecord::AllTimeAIPwnagesCounter, &BackupRecord::CurrentWeaponUpsCollectedCounter,
          &BackupRecord::CurrentItemsCollectedCounter, &BackupRecord::CurrentSoulsCounter,
          &BackupRecord::AllTimeItemsCollectedCounter, &BackupRecord::AllTimeItemsSummonedCounter,
          &BackupRecord::AllTimeWeaponUpsSummonedCounter, &BackupRecord::AllTimeSoulsCounter, &BackupRecord::Shl})
        for (const IntField& field : intFields)
            if (field.field == counter)
                clampNegative(result.*counter, field.name, notes);
    clampNegative(result.Zizir, "ZIZIR", notes);
    for (DataSet& set : result.dataSets)
    {
        clampNegative(set.Cycles, "Cycles", notes);
        clampNegative(set.CurrentMarkersCollectedCounter, "CurrentMarkersCollectedCounter", notes);
        clampNegative(set.DungeonLevel, "DungeonLevel", notes);
    }
    if (result.Scr < 0)
    {
        RecordText::addNote(notes, "\"Scr\" " + std::to_string(result.Scr) + " taken as 0");
        result.Scr = 0;
    }
    RecordText::clampFutureStamp(result.Date, result.Time, notes);
    // The inner max keeps the upper bound at 0 when there are no masks, because std::clamp is
    // undefined when its upper bound lies below the lower one. With five masks an ArmorIndex of 7
    // becomes 4. This and the three corrections below leave no note. Cod keeps the file's number,
    // so it has to be computed again before a corrected record is written.
    result.ArmorIndex = std::clamp(result.ArmorIndex, 0, std::max(0, masks - 1));
    result.Lvl = std::clamp(result.Lvl, 1, 100);
    result.Ext = std::clamp(result.Ext, 0, 2);
    result.Dif = std::clamp(result.Dif, 0, 3);

    // Save numbers run from 1 to 4294967295 and wrap to 1; 0 stands for a file without one.
    if (const XmlElement* order = root->firstChildElement("SEQUENCE"))
    {
        // An unusable save number costs the backup its number and nothing else: a note is made and
        // the record is still accepted. Both 0 and 4294967295 are valid here.
        int64_t value = 0;
        if (order->queryInt64Attribute("Value", &value) == XmlElement::queryFound && value >= 0 && value <= UINT32_MAX)
            result.sequence = static_cast<uint32_t>(value);
        else
        {
            // The raw text is fetched for the note, since value may hold nothing useful; the
            // pointer is null when the attribute is absent.
            const std::string* text = order->attribute("Value");
            RecordText::addNote(notes, "\"SEQUENCE\" " + (text ? "\"" + *text + "\"" : std::string("without a value")) +
                                           " is no save number; taken as 0");
        }
    }
    if (clamped)
        *clamped = notes;
    *this = std::move(result);
    return true;
}

// Returns true with the file's contents, or false with the record reset. An oversized file is
// turned away before the parser sees it.
bool BackupRecord::load(const std::string& path)
{
    XmlDocument document;
    if (RecordText::isOversized(path, "the backup is empty"))
    {
        reset();
        return false;
    }
    if (!document.loadFile(path))
    {
        // A file that does not exist is the ordinary state of an unused backup place, so it is not
        // logged; one that exists but does not parse is.
        if (RecordText::fileExists(path))
            logLine("Backup \"" + path + "\" could not be parsed (" + document.errorDesc() + "); the backup is empty");
        reset();
        return false;
    }
    std::string failure;
    std::string clamped;
    if (read(document, &failure, &clamped))
    {
        if (!clamped.empty())
            logLine("Backup \"" + path + "\": " + clamped);
        return true;
    }
    // No reset is needed here, because read clears the record before its first check.
    logLine("Backup \"" + path + "\" is refused: " + failure + "; the backup is empty");
    return false;
}

// Builds the tree that read expects. Cod is written as it stands, so the caller has to set it from
// computeCheckCode after the last change to the record, or read will refuse the result. Every node
// made with new is linked into the tree and not freed here.
void BackupRecord::buildDocument(XmlDocument& document) const
{
    document.linkEndChild(new XmlDeclaration("1.0", "", ""));
    XmlElement* root = new XmlElement("BACKUP");
    XmlElement* data = new XmlElement("BackupData");
    for (const IntField& field : intFields)
    {
        data->setUnsignedAttribute(field.name, u(this->*field.field));
        // A "$" attribute holding the blanks follows each attribute except "Time", the last one.
        // The reading side does not ask for it.
        data->setAttribute("$", spacer);
    }
    // Score and check code are 64-bit and go out signed, unlike the integers above, matching the
    // 64-bit queries in read.
    data->setInt64Attribute("Scr", Scr);
    data->setAttribute("$", spacer);
    data->setInt64Attribute("Cod", Cod);
    data->setAttribute("$", spacer);
    data->setAttribute("Date", Date);
    data->setAttribute("$", spacer);
    data->setAttribute("Time", Time);
    root->linkEndChild(data);

    XmlElement* sets = new XmlElement("DATASETS");
    // "Number" comes from the list itself, so readList finds exactly as many children as it is
    // told to expect. A list longer than maxListLength would be written but refused on reading.
    sets->setUnsignedAttribute("Number", static_cast<unsigned>(dataSets.size()));
    for (const DataSet& set : dataSets)
    {
        XmlElement* element = new XmlElement("DataSet");
        element->setUnsignedAttribute("Cycles", u(set.Cycles));
        element->setUnsignedAttribute("CurrentMarkersCollectedCounter", u(set.CurrentMarkersCollectedCounter));
        element->setUnsignedAttribute("DungeonLevel", u(set.DungeonLevel));
        element->setUnsignedAttribute("CurrentGoalIndex", u(set.CurrentGoalIndex));
        element->setAttribute("GoalsFileName", set.GoalsFileName);
        sets->linkEndChild(element);
    }
    root->linkEndChild(sets);

    auto writeTexts = [root](const char* listName, const char* childName, const char* attribute,
                             const std::vector<std::string>& texts) {
        XmlElement* list = new XmlElement(listName);
        list->setUnsignedAttribute("Number", static_cast<unsigned>(texts.size()));
        for (const std::string& text : texts)
        {
            XmlElement* element = new XmlElement(childName);
            element->setAttribute(attribute, text);
            list->linkEndChild(element);
        }
        root->linkEndChild(list);
    };
    writeTexts("THISAUROUS", "Thisauros", "ThisaurosName", thisaurosNames);
    writeTexts("COMPLETIONS", "Completion", "CompletionMask", completionMasks);

    XmlElement* zizir = new XmlElement("ZIZIR");
    zizir->setUnsignedAttribute("Value", u(Zizir));
    root->linkEndChild(zizir);
    // Written even when it is 0, which reads back as a record without a save number.
    XmlElement* order = new XmlElement("SEQUENCE");
    order->setUnsignedAttribute("Value", sequence);
    root->linkEndChild(order);
    document.linkEndChild(root);
}

bool BackupRecord::write(const std::string& path) const
{
    XmlDocument document;
    buildDocument(document);
    RecordText::fileStep("write", path);
    return document.saveFile(path);
}

namespace
{
// Orders two records by their date (by its numbers, then by its text) and time: below 0 when a
// was saved before b, 0 when both carry the same stamp.
int compareSaveStamps(const BackupRecord& a, const BackupRecord& b)
{
    // The number decides first, so dates are not ordered by their spelling; the text settles the
    // order of two different dates that share a number. Time is compared as text.
    const int64_t aDate = RecordText::dateValue(a.Date);
    const int64_t bDate = RecordText::dateValue(b.Date);
    if (aDate != bDate)
        return aDate > bDate ? 1 : -1;
    if (a.Date != b.Date)
        return a.Date > b.Date ? 1 : -1;
    if (a.Time != b.Time)
        return a.Time > b.Time ? 1 : -1;
    return 0;
}
}

// Decides by save number when both records have one, and otherwise by date and time. Equal records
// are not later than each other, so a search using this keeps the one it already has.
bool isLaterBackup(const BackupRecord& a, const BackupRecord& b)
{
    // The difference is taken modulo 2^32 and read as signed, which carries the order across the
    // wrap: 1 against 4294967295 gives 2, so 1 is later. This holds while the two numbers lie less
    // than 2^31 apart.
    if (a.sequence != 0 && b.sequence != 0)
        return static_cast<int32_t>(a.sequence - b.sequence) > 0;
    const int order = compareSaveStamps(a, b);
    // At least one number is 0 here. With equal stamps the numbered record counts as later than
    // the one without a number, and two without numbers tie.
    return order != 0 ? order > 0 : a.sequence > b.sequence;
}

// Goes by date and time alone. If the clock was set back between saves 7 and 8, isLaterBackup
// still puts 8 after 7, while this function can say the opposite.
bool isSavedLater(const BackupRecord& a, const BackupRecord& b)
{
    return compareSaveStamps(a, b) > 0;
}
