/*
 * Keeps one enabled flag per language beside the loaded texts and lists the names of the languages
 * switched on.
 */
#include "GameEngine/Managers/GameLanguage.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LanguageTextTable.h"

// Every language is enabled, so every table is loaded.
GameLanguage::GameLanguage(const std::string& textPrefix, const std::string& settingsPath)
    : LanguageTexts(textPrefix, tableSize, settingsPath, "GAMELANGUAGE", true)
{
    enabled.fill(true);
    load();
}

GameLanguage* GameLanguage::getSingletonPtr() { return Singleton<GameLanguage>::instance; }

bool GameLanguage::isLanguageEnabled(int id) const { return isLanguageId(id) && enabled[id]; }

void GameLanguage::setLanguageEnabled(int id, bool on)
{
    if (isLanguageId(id))
        enabled[static_cast<size_t>(id)] = on;
}

void GameLanguage::listEnabledLanguages(std::vector<Ogre::UTFString>& out) const
{
    out.clear();
    // A list position equals the language id only while no lower id is disabled: with id 1 off, id
    // 2 lands at position 1.
    for (int id = 0; id < languageCount; ++id)
        if (enabled[id])
            out.push_back(getText(id + 1));
}
