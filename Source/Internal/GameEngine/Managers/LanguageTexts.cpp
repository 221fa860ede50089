/*
 * Keeps one text table per language id and answers lookups from the table the settings select. The
 * constructor fills all eight up front, so changing the language later only changes an id and
 * reads no file. A caller's id outside the eight is replaced by 0, or ignored when a table is to
 * be loaded again.
 */
#include "GameEngine/Managers/LanguageTexts.h"

#include "GameEngine/Managers/LanguageTextTable.h"

LanguageTexts::LanguageTexts(const std::string& textPrefix, int tableSize, const std::string& settingsPath,
                             const char* settingsRoot, bool hasFirstRun)
    : settingsPath(settingsPath), settingsRoot(settingsRoot)
{
    settings.hasFirstRun = hasFirstRun;
    for (int id = 0; id < languageCount; ++id)
    {
        fontNames[id] = languageFontName(id);
        textFiles[id] = languageTextFile(textPrefix, id);
        // Blanks go in first because the loader only overwrites entries the file supplies: with a
        // table of 10 and 7 kept lines, texts 7 to 9 stay a single space.
        tables[id].assign(tableSize, blankText());
        loadTextTable(id);
    }
}

const Ogre::UTFString& LanguageTexts::blankText()
{
    static const Ogre::UTFString blank(" ");
    return blank;
}

void LanguageTexts::loadTextTable(int id)
{
    if (isLanguageId(id))
        loadLanguageTextTable(textFiles[id], tables[id]);
}

const Ogre::UTFString& LanguageTexts::getText(int index) const
{
    const std::vector<Ogre::UTFString>& table = tables[settings.languageId];
    if (index < 0 || index >= static_cast<int>(table.size()))
        return blankText();
    return table[index];
}

void LanguageTexts::setLanguageId(int id) { settings.languageId = isLanguageId(id) ? id : 0; }

const std::string& LanguageTexts::getFontName(int id) const { return fontNames[isLanguageId(id) ? id : 0]; }

const std::vector<Ogre::UTFString>& LanguageTexts::getTable(int id) const
{
    return tables[isLanguageId(id) ? id : 0];
}

void LanguageTexts::addMultiLanguageGlyphs(const FontCodePointSink& sink) const
{
    if (!sink)
        return;
    for (int id = 0; id < languageCount; ++id)
        if (fontNames[id] == "MultiLanguage")
            sink(fontNames[id], tables[id]);
}

void LanguageTexts::load() { readLanguageSettings(settingsPath, settingsRoot, settings); }

bool LanguageTexts::save() const { return writeLanguageSettings(settingsPath, settingsRoot, settings); }
