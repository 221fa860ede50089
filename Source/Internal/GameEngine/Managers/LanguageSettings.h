#pragma once
// The two language settings files: root "ENGINELANGUAGE" or "GAMELANGUAGE" holding
// "LANGUAGETYPE" (and, for the game, "ISFIRSTRUN" before it), each with a "Value" attribute.

#include <string>

struct LanguageSettings
{
    int languageId = 0;
    bool hasFirstRun = false;  // the file carries "ISFIRSTRUN"
    bool isFirstRun = true;
};

// Reads the file into the settings; a missing file, root, element or attribute leaves the
// value as it was. A file that is there but cannot be read is logged and never touched. A
// language id outside 0 to 7 becomes 0 (with a log line).
void readLanguageSettings(const std::string& path, const char* rootName, LanguageSettings& settings);

// Writes the file through the XML library's safe save; false when it could not be written.
bool writeLanguageSettings(const std::string& path, const char* rootName, const LanguageSettings& settings);
