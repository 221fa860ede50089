// Every character a player reads has a glyph in the font it is drawn with, in all eight
// languages: the font face itself (its TrueType file, through FreeType) is asked whether it
// carries the character, and the game font whether the character is among the glyphs it builds
// once the languages have registered their characters as the game does at its start. A face
// without the character draws an empty box; a font that never registered it draws nothing.

#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"

#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreDataStream.h>
#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreUTFString.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// A game font's TrueType face, read the way OGRE reads it: the font's source through the
// resource locations, its first face.
class FontFace
{
public:
    explicit FontFace(const Ogre::FontPtr& font)
    {
        if (FT_Init_FreeType(&library) != 0)
            return;
        Ogre::DataStreamPtr stream =
            Ogre::ResourceGroupManager::getSingleton().openResource(font->getSource(), font->getGroup());
        bytes.resize(stream->size());
        stream->read(bytes.data(), bytes.size());
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
            face = nullptr;
    }
    ~FontFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool isOpen() const { return face != nullptr; }
    bool carries(uint32_t codePoint) const { return face && FT_Get_Char_Index(face, codePoint) != 0; }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned char> bytes;
};

bool builds(const Ogre::FontPtr& font, uint32_t codePoint)
{
    for (const Ogre::Font::CodePointRange& range : font->getCodePointRangeList())
        if (range.first <= codePoint && codePoint <= range.second)
            return true;
    return false;
}

std::string codePointName(uint32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof(name), "U+%04X", codePoint);
    return name;
}

// What one part of the game draws in one font: its texts, each with where it comes from.
struct DrawnTexts
{
    std::string what;
    std::string fontName;
    std::vector<std::pair<std::string, Ogre::UTFString>> texts;
};

Ogre::UTFString utf(const std::string& text)
{
    Ogre::UTFString wide;
    wide.assign(text);
    return wide;
}

class LanguageFontsWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(graphics->overlayManager, nullptr);
        Ogre::FontPtr wide = Ogre::FontManager::getSingleton().getByName("MultiLanguage", "General");
        ASSERT_TRUE(wide);
        savedRanges = wide->getCodePointRangeList();
    }
    void TearDown() override
    {
        // The wide font goes back to the glyphs it had, for the suites that share the process.
        if (Ogre::FontPtr wide = Ogre::FontManager::getSingleton().getByName("MultiLanguage", "General"))
        {
            wide->clearCodePointRanges();
            for (const Ogre::Font::CodePointRange& range : savedRanges)
                wide->addCodePointRange(range);
            reloadFontTexture("MultiLanguage");
        }
    }

    // The parts of the game that draw texts, with the font each draws them in, for one language.
    std::vector<DrawnTexts> partsDrawnIn(int id) const
    {
        std::vector<DrawnTexts> parts;
        // The screens, the HUD and the questions read any line of the game and engine tables and
        // draw it in the language's font, beside texts of their own made of figures, separators
        // and the typing cursor (all within the printable ASCII range). The names of the
        // languages are the exception: each is drawn in the font of the language it names.
        DrawnTexts screens{"screens and HUD", game->getFontName(id), {}};
        const std::vector<Ogre::UTFString>& gameTable = game->getTable(id);
        const size_t firstName = 1, lastName = LanguageTexts::languageCount;
        for (size_t index = 0; index < gameTable.size(); ++index)
            if (index < firstName || index > lastName)
                screens.texts.push_back({"game text " + std::to_string(index), gameTable[index]});
        const std::vector<Ogre::UTFString>& engineTable = engine->getTable(id);
        for (size_t index = 0; index < engineTable.size(); ++index)
            screens.texts.push_back({"engine text " + std::to_string(index), engineTable[index]});
        std::string ascii;
        for (char character = 32; character < 127; ++character)
            ascii += character;
        screens.texts.push_back({"figures, separators and cursor", utf(ascii)});
        parts.push_back(screens);
        for (int named = 0; named < LanguageTexts::languageCount; ++named)
            parts.push_back({"name of language " + std::to_string(named), game->getFontName(named),
                             {{"game text " + std::to_string(firstName + static_cast<size_t>(named)),
                               gameTable[firstName + static_cast<size_t>(named)]}}});

        // The notification panel draws in its overlay group's font in every language.
        DrawnTexts panel{"notification panel", graphics->overlayManager->getCategoryFont(NotificationLog::overlayGroup), {}};
        panel.texts.push_back({"icon", utf("$")});
        for (int kind = 0; kind < NotificationLog::kindCount; ++kind)
        {
            const int title = NotificationLog::getTitleText(kind), data = NotificationLog::getDataText(kind);
            panel.texts.push_back({"kind " + std::to_string(kind) + " title " + std::to_string(title), gameTable[title]});
            panel.texts.push_back({"kind " + std::to_string(kind) + " text " + std::to_string(data), gameTable[data]});
        }
        parts.push_back(panel);

        // The name entry's wheel: its letters in the Latin font, its marks and arrows in Koine.
        parts.push_back({"name entry letters", "Latin", {{"wheel", utf(SigningStateSceneHandler::charset)}}});
        parts.push_back({"name entry marks", "Koine", {{"marks", utf("{}[]")}}});

        // The controls screen draws the names of the inputs (keys, buttons, axes and the
        // suffixes of their modes) in the Latin font in every language.
        DrawnTexts inputs{"controls screen input names", "Latin", {}};
        for (size_t index = 5; index <= 232; ++index)
            inputs.texts.push_back({"engine text " + std::to_string(index), engineTable[index]});
        parts.push_back(inputs);
        return parts;
    }

    GraphicsManager* graphics = nullptr;
    std::unique_ptr<EngineLanguage> engine;
    std::unique_ptr<GameLanguage> game;
    Ogre::Font::CodePointRangeList savedRanges;
};
}

TEST_F(LanguageFontsWorldTest, EveryCharacterEveryLanguageShowsHasAGlyphInItsFont)
{
    engine = std::make_unique<EngineLanguage>(EngineLanguage::defaultTextPrefix, "/nonexistent/EngineLanguage.xml");
    game = std::make_unique<GameLanguage>(GameLanguage::defaultTextPrefix, "/nonexistent/GameLanguage.xml");
    ASSERT_EQ(game->getText(1).asUTF8(), "English") << "the shipped language tables are missing";
    // The characters of the languages written in the wide font, as the game registers them.
    engine->addMultiLanguageGlyphs(addFontCodePoints);
    game->addMultiLanguageGlyphs(addFontCodePoints);

    std::map<std::string, std::unique_ptr<FontFace>> faces;
    for (int id = 0; id < LanguageTexts::languageCount; ++id)
    {
        SCOPED_TRACE("language " + std::to_string(id) + " (" + game->getTable(id)[static_cast<size_t>(id) + 1].asUTF8() +
                     ")");
        for (const DrawnTexts& part : partsDrawnIn(id))
        {
            Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(part.fontName, "General");
            ASSERT_TRUE(font) << part.what << ": no font " << part.fontName;
            std::unique_ptr<FontFace>& face = faces[part.fontName];
            if (!face)
                face = std::make_unique<FontFace>(font);
            ASSERT_TRUE(face->isOpen()) << part.fontName << ": " << font->getSource() << " cannot be read";
            // Each missing character is told once per part, with the first text that uses it.
            std::set<uint32_t> told;
            for (const auto& [source, text] : part.texts)
                for (Ogre::UTFString::const_iterator at = text.begin(); at != text.end(); at.moveNext())
                {
                    const uint32_t codePoint = at.getCharacter();
                    if (codePoint == '\n' || told.count(codePoint))
                        continue;
                    const bool inFace = face->carries(codePoint), built = builds(font, codePoint);
                    if (inFace && built)
                        continue;
                    told.insert(codePoint);
                    ADD_FAILURE() << part.what << ", " << source << " \"" << text.asUTF8() << "\": "
                                  << codePointName(codePoint)
                                  << (inFace ? " is not among the glyphs built for " : " is not in the face of ")
                                  << part.fontName << " (" << font->getSource() << ")";
                }
        }
    }
}
