#pragma once
// Text helpers shared by the ranking and backup records: their date and time stamps, the
// numbers their check codes draw from texts, file numbering and the renames of their files.

#include <cstdint>
#include <functional>
#include <string>

namespace RecordText
{
// Today as YYYY-MM-DD (year unpadded) and now as HH:MM:SS, from the local clock.
std::string currentDate();
std::string currentTime();

// The sum over every position p of the text of |atoi(text + p)| x weight, each product a
// 32-bit signed value widened with its sign (the check codes' text rule).
int64_t weightedDigitRuns(const std::string& text, int32_t weight);
// |atoi(text)| x weight as above, for the start of the text only.
int64_t weightedLeadingNumber(const std::string& text, int32_t weight);

// Appends a note to notes, the notes separated by ", ".
void addNote(std::string& notes, const std::string& note);
// A stamp later than the local clock's now would stay the latest record whatever is saved after
// it: such a date and time are taken as now, with a note.
void clampFutureStamp(std::string& date, std::string& time, std::string& notes);

// value in decimal, zero-filled to the number of decimal digits of count (1 for counts below 10).
std::string paddedNumber(int value, int count);

// Removes a file; a file that is not there is not an error. False (logged) on other failures.
bool removeFile(const std::string& path);
// Renames source over target, replacing it at once. A missing source is not an error (nothing
// happens, false is returned without a log line); other failures are logged.
bool renameFile(const std::string& source, const std::string& target);
bool fileExists(const std::string& path);
// Keeps a regular file that was refused on reading beside itself as path + ".bad" (an older one
// is replaced), so that the save about to take its place does not destroy it. Logged; true when
// there was nothing to keep or it was kept.
bool keepRefused(const std::string& path);
// Closes the gaps that a save stopped during a slot's rotation left: the records still in the
// slot's places 0 to count - 1 (present(place)) move down in order (move(from, to)), and a slot
// that still holds all of them drops the first, as the save had set out to. Returns the place the
// staged record takes.
int closeRotationGaps(int count, const std::function<bool(int)>& present, const std::function<void(int, int)>& move);
// True (with a line naming the file, its size and what happens instead) when the record file is
// larger than any record the game writes (XmlFile::largestKeptFile, as for the settings files):
// such a file is not read. what: "the ranking is empty", "the backup is empty".
bool isOversized(const std::string& path, const std::string& instead);
// Removes what a killed save of the record file left beside it (its temporary files), with a
// line naming the file; how many went. Reading a slot calls it for every record file, under the
// folder's lock (a save in progress holds it, so its files are never taken for leftovers).
int removeSaveLeftovers(const std::string& path);
// Makes the renames and removals done in the folder durable (after a rotation of records).
void syncFolder(const std::string& folder);
// True when the text holds no control character (below 32, or 127) and is at most maxLength
// bytes long: the texts of the record files are names and stamps, never free text.
bool isPlainText(const std::string& text, size_t maxLength);
// Replaces every byte that does not belong to a well-formed UTF-8 sequence (a stray or cut-off
// sequence, an overlong form, a surrogate, a value past U+10FFFF) with '?'. Returns how many
// bytes were replaced.
size_t replaceBrokenUtf8(std::string& text);
// True when the text has the form YYYY-MM-DD (a year of one to six digits) or HH:MM:SS.
bool isDateText(const std::string& text);
bool isTimeText(const std::string& text);
// A date text as the number year x 10000 + month x 100 + day (so that dates compare as numbers
// whatever the width of the year); -1 for a text that is not a date.
int64_t dateValue(const std::string& text);
// Makes the folder and its parents when missing; false (logged) when that fails.
bool makeFolder(const std::string& path);

// Called before every file step of a save ("write", "remove", "rename") with the file it
// touches. Tests put a hook here to stop a saving process at a chosen step; null removes it.
using FileStepHook = void (*)(const char* step, const std::string& path);
void setFileStepHook(FileStepHook hook);
void fileStep(const char* step, const std::string& path);
} // namespace RecordText
