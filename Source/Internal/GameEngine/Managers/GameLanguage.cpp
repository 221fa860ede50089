#include "GameEngine/Managers/GameLanguage.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LanguageSettings.h"
#include "GameEngine/Managers/LanguageTextTable.h"

namespace
{
const Ogre::UTFString& blankText()
{
    static const Ogre::UTFString blank(" ");
    return blank;
}
}

GameLanguage::GameLanguage(const std::string& textPrefix, const std::string& settingsPath)
    : settingsPath(settingsPath)
{
    for (int id = 0; id < languageCount; ++id)
    {
        fontNames[id] = languageFontName(id);
        enabled[id] = true;
        textFiles[id] = languageTextFile(textPrefix, id);
        tables[id].assign(tableSize, blankText());
        if (enabled[id])
            loadTextTable(id);
    }
    isFirstRun = true;
    languageId = 0;
    load();
}

GameLanguage* GameLanguage::getSingletonPtr() { return Singleton<GameLanguage>::instance; }

void GameLanguage::loadTextTable(int id)
{
    if (isLanguageId(id))
        loadLanguageTextTable(textFiles[id], tables[id]);
}

const Ogre::UTFString& GameLanguage::getText(int index) const
{
    const std::vector<Ogre::UTFString>& table = tables[languageId];
    if (index < 0 || index >= static_cast<int>(table.size()))
        return blankText();
    return table[index];
}

const std::string& GameLanguage::getFontName(int id) const { return fontNames[isLanguageId(id) ? id : 0]; }

const std::vector<Ogre::UTFString>& GameLanguage::getTable(int id) const { return tables[isLanguageId(id) ? id : 0]; }

bool GameLanguage::isLanguageEnabled(int id) const { return isLanguageId(id) && enabled[id]; }

void GameLanguage::listEnabledLanguages(std::vector<Ogre::UTFString>& out) const
{
    out.clear();
    for (int id = 0; id < languageCount; ++id)
        if (enabled[id])
            out.push_back(getText(id + 1));
}

void GameLanguage::setLanguageId(int id) { languageId = isLanguageId(id) ? id : 0; }

void GameLanguage::addMultiLanguageGlyphs(const FontCodePointSink& sink) const
{
    if (!sink)
        return;
    for (int id = 0; id < languageCount; ++id)
        if (fontNames[id] == "MultiLanguage")
            sink(fontNames[id], tables[id]);
}

void GameLanguage::load()
{
    LanguageSettings settings;
    settings.languageId = languageId;
    settings.hasFirstRun = true;
    settings.isFirstRun = isFirstRun;
    readLanguageSettings(settingsPath, "GAMELANGUAGE", settings);
    languageId = settings.languageId;
    isFirstRun = settings.isFirstRun;
}

bool GameLanguage::save() const
{
    LanguageSettings settings;
    settings.languageId = languageId;
    settings.hasFirstRun = true;
    settings.isFirstRun = isFirstRun;
    return writeLanguageSettings(settingsPath, "GAMELANGUAGE", settings);
}
