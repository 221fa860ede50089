#pragma once
// Texts of the game itself (menus, HUD, messages) in all eight languages, the chosen language
// and the first-run flag, kept in "..//Configuration//Options//GameLanguage.xml".
// Built at start-up right after EngineLanguage, destroyed just before it.

#include "GameEngine/Managers/LanguageTexts.h"

#include <OgreUTFString.h>

#include <array>
#include <string>
#include <vector>

class GameLanguage : public LanguageTexts
{
public:
    static constexpr int tableSize = 454;

    static constexpr const char* defaultTextPrefix = "..//Media//Textures//Ads//m_";
    static constexpr const char* defaultSettingsPath = "..//Configuration//Options//GameLanguage.xml";

    // Loads the tables of the enabled languages (text prefix + id + ".png"), then the settings.
    explicit GameLanguage(const std::string& textPrefix = defaultTextPrefix,
                          const std::string& settingsPath = defaultSettingsPath);

    static GameLanguage* getSingletonPtr();

    // Clears the list, then appends the name (entry id + 1) of each enabled language in id order.
    void listEnabledLanguages(std::vector<Ogre::UTFString>& out) const;
    bool isLanguageEnabled(int id) const;
    // Takes a language in or out of the enabled set (the data decide which languages are offered).
    void setLanguageEnabled(int id, bool on);

    bool getIsFirstRun() const { return settings.isFirstRun; }
    void setIsFirstRun(bool firstRun) { settings.isFirstRun = firstRun; }

private:
    std::array<bool, languageCount> enabled;
};
