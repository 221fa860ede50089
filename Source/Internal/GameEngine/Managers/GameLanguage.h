#pragma once
// Texts of the game itself (menus, HUD, messages) in all eight languages, the chosen language
// and the first-run flag, kept in "..//Configuration//Options//GameLanguage.xml".
// Built at start-up right after EngineLanguage, destroyed just before it.

#include "GameEngine/Managers/EngineLanguage.h"

#include <OgreUTFString.h>

#include <array>
#include <string>
#include <vector>

class GameLanguage
{
public:
    static constexpr int languageCount = 8;
    static constexpr int tableSize = 454;

    static constexpr const char* defaultTextPrefix = "..//Media//Textures//Ads//m_";
    static constexpr const char* defaultSettingsPath = "..//Configuration//Options//GameLanguage.xml";

    // Loads the tables of the enabled languages (text prefix + id + ".png"), then the settings.
    explicit GameLanguage(const std::string& textPrefix = defaultTextPrefix,
                          const std::string& settingsPath = defaultSettingsPath);
    GameLanguage(const GameLanguage&) = delete;
    GameLanguage& operator=(const GameLanguage&) = delete;

    static GameLanguage* getSingletonPtr();

    // Entry of the current language's table; a blank for an index outside the table.
    const Ogre::UTFString& getText(int index) const;
    const std::string& getFontName() const { return fontNames[languageId]; }
    const std::string& getFontName(int id) const;
    const std::vector<Ogre::UTFString>& getTable(int id) const;

    // Clears the list, then appends the name (entry id + 1) of each enabled language in id order.
    void listEnabledLanguages(std::vector<Ogre::UTFString>& out) const;
    bool isLanguageEnabled(int id) const;

    int getLanguageId() const { return languageId; }
    // An id outside 0 to 7 selects language 0.
    void setLanguageId(int id);
    bool getIsFirstRun() const { return isFirstRun; }
    void setIsFirstRun(bool firstRun) { isFirstRun = firstRun; }

    // Hands every text of each "MultiLanguage" language to the sink.
    void addMultiLanguageGlyphs(const FontCodePointSink& sink) const;

    // Reads or writes the settings file; a missing or invalid file keeps the current values.
    void load();
    bool save() const;

    void loadTextTable(int id);

private:
    bool isFirstRun = true;
    int languageId = 0;
    std::array<std::string, languageCount> fontNames;
    std::array<bool, languageCount> enabled;
    std::array<std::string, languageCount> textFiles;
    std::array<std::vector<Ogre::UTFString>, languageCount> tables;
    std::string settingsPath;
};
