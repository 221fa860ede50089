#pragma once
// Text helpers shared by the ranking and backup records: their date and time stamps, the
// numbers their check codes draw from texts, file numbering and the renames of their files.

#include <cstdint>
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

// value in decimal, zero-filled to the number of decimal digits of count (1 for counts below 10).
std::string paddedNumber(int value, int count);

// Removes a file; a file that is not there is not an error. False (logged) on other failures.
bool removeFile(const std::string& path);
// Renames source over target, replacing it at once. A missing source is not an error (nothing
// happens, false is returned without a log line); other failures are logged.
bool renameFile(const std::string& source, const std::string& target);
bool fileExists(const std::string& path);
// Makes the folder and its parents when missing; false (logged) when that fails.
bool makeFolder(const std::string& path);

// Called before every file step of a save ("write", "remove", "rename") with the file it
// touches. Tests put a hook here to stop a saving process at a chosen step; null removes it.
using FileStepHook = void (*)(const char* step, const std::string& path);
void setFileStepHook(FileStepHook hook);
void fileStep(const char* step, const std::string& path);
} // namespace RecordText
