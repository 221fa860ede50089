#pragma once
// What the engine's and the game's language classes share: one text table per language for all
// eight languages, each language's font, and the chosen language kept in a settings file.

#include "GameEngine/Managers/LanguageSettings.h"

#include <OgreUTFString.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

// Hands a font's name and texts to the font builder so the font gets every character they use
// (the overlay manager's addFontCodePoints).
using FontCodePointSink = std::function<void(const std::string& fontName, const std::vector<Ogre::UTFString>& texts)>;

class LanguageTexts
{
public:
    static constexpr int languageCount = 8;

    LanguageTexts(const LanguageTexts&) = delete;
    LanguageTexts& operator=(const LanguageTexts&) = delete;

    // Entry of the current language's table; a blank for an index outside the table.
    const Ogre::UTFString& getText(int index) const;

    int getLanguageId() const { return settings.languageId; }
    // An id outside 0 to 7 selects language 0.
    void setLanguageId(int id);
    const std::string& getFontName() const { return fontNames[settings.languageId]; }
    const std::string& getFontName(int id) const;
    const std::vector<Ogre::UTFString>& getTable(int id) const;

    // Hands every text of each "MultiLanguage" language to the sink.
    void addMultiLanguageGlyphs(const FontCodePointSink& sink) const;

    // Reads or writes the settings file; a missing or invalid file keeps the current values.
    void load();
    bool save() const;
    const std::string& getSettingsPath() const { return settingsPath; }

    void loadTextTable(int id);

protected:
    // Fills every table with blanks of tableSize entries and loads it from text prefix + id +
    // ".png". The settings file's root element is settingsRoot; hasFirstRun says whether it
    // carries the first-run flag. Does not read the settings file: the caller's constructor does.
    LanguageTexts(const std::string& textPrefix, int tableSize, const std::string& settingsPath,
                  const char* settingsRoot, bool hasFirstRun);
    ~LanguageTexts() = default;

    static const Ogre::UTFString& blankText();

    // The chosen language (and the game's first-run flag), as the settings file holds them.
    LanguageSettings settings;
    std::array<std::string, languageCount> fontNames;
    std::array<std::string, languageCount> textFiles;
    std::array<std::vector<Ogre::UTFString>, languageCount> tables;

private:
    std::string settingsPath;
    const char* settingsRoot;
};
