#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Prompters without an owner node (their texts are built but hang nowhere), stepped on a clock
// the test moves by hand.
class PrompterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
        clock = Singleton<GameClock>::instance;
        clock->renderStep = true;
        clock->realMs = 200000;
    }
    void TearDown() override { clock->renderStep = false; }

    std::unique_ptr<Prompter> make(bool single, bool cursor)
    {
        return std::make_unique<Prompter>("Latin", "", nullptr, Ogre::Vector3::ZERO, 1.0f, Ogre::ColourValue::White,
                                          Ogre::ColourValue(0, 0, 0, 0), single, cursor);
    }
    void updateAt(Prompter& prompter, uint32_t ms)
    {
        clock->realMs = ms;
        prompter.update();
    }
    static std::string caption(const Prompter& prompter) { return prompter.getFront()->main->getCaption().asUTF8(); }
    static float alpha(const Prompter& prompter) { return prompter.getFront()->main->getColour().a; }

    GameClock* clock = nullptr;
};
}

TEST_F(PrompterTest, TypesOneCharacterPerStepThenShowsAndFadesOut)
{
    auto prompter = make(true, false);
    prompter->setText(0.1f, 1.0f, "ab", true, 0.5f);
    struct Row
    {
        uint32_t ms;
        int state;
        const char* caption;
        float alpha;
    };
    const std::vector<Row> rows = {
        {200000, Prompter::FadingIn, " ", 0.0f},
        {200000, Prompter::Typing, " ", 1.0f}, // no cursor: no fade-in
        {200050, Prompter::Typing, " ", 1.0f}, // not yet a character's time
        {200100, Prompter::Typing, "  ", 1.0f},
        {200200, Prompter::Typing, " a ", 1.0f},
        {200300, Prompter::Shown, " ab ", 1.0f},
        {200800, Prompter::Shown, " ab ", 1.0f},
        {201300, Prompter::FadingOut, " ab ", 1.0f},
        {201550, Prompter::FadingOut, " ab ", 0.5f},
        {201800, Prompter::Idle, " ", 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.ms);
        updateAt(*prompter, row.ms);
        EXPECT_EQ(prompter->getState(), row.state);
        EXPECT_EQ(caption(*prompter), row.caption);
        EXPECT_NEAR(alpha(*prompter), row.alpha, 1e-4);
    }
    EXPECT_EQ(prompter->getShownText(), Ogre::UTFString(" "));

    // Nothing moves on passes that are not render steps.
    prompter->setText(0.0f, 1.0f, "x", true, 0.0f);
    clock->renderStep = false;
    updateAt(*prompter, 202000);
    EXPECT_EQ(caption(*prompter), " ");
}

TEST_F(PrompterTest, WrapsAtTheLineWidthButKeepsDotsAndCommasOnTheLine)
{
    auto prompter = make(true, false);
    struct Case
    {
        const char* text;
        const char* pending;
    };
    const Case cases[] = {
        {"abcdefghijkl", " abcdefghi\rjkl"},
        {"abcdefghi.jk", " abcdefghi.\rjk"},
        {"abcdefghi,jk", " abcdefghi,\rjk"},
        {"abc\ndefghijk", " abc\ndefgh\rijk"}, // the count goes on over the text's own breaks
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        prompter->clear();
        prompter->lineWidth = 10;
        prompter->setText(0.1f, 1.0f, c.text, true, 0.5f);
        EXPECT_EQ(prompter->getPendingText().asUTF8(), c.pending);
    }
}

TEST_F(PrompterTest, CursorFadesInAndBlinksWhileShown)
{
    auto prompter = make(false, true);
    ASSERT_NE(prompter->getBack(), nullptr);
    EXPECT_TRUE(prompter->getBack()->main->isMirrored());
    EXPECT_FALSE(prompter->getFront()->main->isFacingCamera());
    EXPECT_FALSE(prompter->getFront()->main->isDrawnOnTop());
    EXPECT_EQ(caption(*prompter), "_");

    prompter->setText(0.0f, -1.0f, "hi", true, 1.0f);
    updateAt(*prompter, 200000); // idle -> fading in
    updateAt(*prompter, 200500);
    EXPECT_EQ(prompter->getState(), Prompter::FadingIn);
    EXPECT_NEAR(alpha(*prompter), 0.5f, 1e-4);
    EXPECT_NEAR(prompter->getBack()->main->getColour().a, 0.5f, 1e-4);
    updateAt(*prompter, 201000);
    updateAt(*prompter, 201000); // typing at speed 0: all at once
    EXPECT_EQ(prompter->getState(), Prompter::Shown);
    EXPECT_EQ(caption(*prompter), " hi_");
    updateAt(*prompter, 201600); // 0.5 s since the last toggle
    EXPECT_EQ(caption(*prompter), " hi ");
    updateAt(*prompter, 230000); // a negative display time keeps the text
    EXPECT_EQ(prompter->getState(), Prompter::Shown);
}

TEST_F(PrompterTest, ReplacingFadesTheOldTextOutBeforeTypingTheNewOne)
{
    auto prompter = make(true, true);
    prompter->queueText(0.0f, -1.0f, "old", true); // idle and empty: starts at once
    EXPECT_TRUE(prompter->getQueue().empty());
    for (uint32_t ms : {200000u, 200500u, 200500u})
        updateAt(*prompter, ms);
    ASSERT_EQ(prompter->getState(), Prompter::Shown);
    EXPECT_EQ(caption(*prompter), " old_");

    prompter->setText(0.1f, 1.0f, "new", true, 0.5f);
    EXPECT_EQ(prompter->getState(), Prompter::FadingOut);
    EXPECT_EQ(prompter->getShownText(), Ogre::UTFString("new"));
    updateAt(*prompter, 200750);
    EXPECT_NEAR(alpha(*prompter), 0.5f, 1e-4);
    updateAt(*prompter, 201000);
    EXPECT_EQ(prompter->getState(), Prompter::Idle);
    EXPECT_EQ(caption(*prompter), "_");
    updateAt(*prompter, 201000);
    EXPECT_EQ(prompter->getState(), Prompter::FadingIn);

    // A text queued behind a shown one waits for it.
    prompter->queueText(0.1f, 1.0f, "later", false);
    EXPECT_EQ(prompter->getQueue().size(), 1u);
}

// A cursor prompter with no fade time used to divide by zero in its fade-in.
TEST_F(PrompterTest, ZeroFadeTimeShowsAtOnce)
{
    auto prompter = make(true, true);
    prompter->setText(0.0f, -1.0f, "x", false, 0.0f);
    updateAt(*prompter, 200000);
    updateAt(*prompter, 200000);
    EXPECT_FLOAT_EQ(alpha(*prompter), 1.0f);
    EXPECT_EQ(prompter->getState(), Prompter::Typing);
}

// Once the text stands typed, its cursor blinks on after the last letter, or (for a heading that
// names what is selected) is gone for good.
TEST_F(PrompterTest, TheCursorBlinksAfterTheTypedTextOrIsGoneWhenItIsNotKept)
{
    for (const bool kept : {true, false})
    {
        auto prompter = make(true, true);
        prompter->cursorAfterTyping = kept;
        prompter->setText(0.05f, -1.0f, "ab", true, 0.2f);
        bool typed = false;
        int withCursor = 0;
        int withoutCursor = 0;
        for (uint32_t ms = 200000; ms <= 204000; ms += 50)
        {
            updateAt(*prompter, ms);
            if (prompter->getState() != Prompter::Shown)
                continue;
            const std::string shown = caption(*prompter);
            typed = typed || shown.find("ab") != std::string::npos;
            ++(shown.back() == '_' ? withCursor : withoutCursor);
        }
        EXPECT_TRUE(typed) << kept;
        EXPECT_GT(withoutCursor, 0) << kept;
        if (kept)
            EXPECT_GT(withCursor, 0);
        else
            EXPECT_EQ(withCursor, 0);
    }
}

// A two-sided prompter's texts keep their node's orientation: each reads from its front only, so
// the mirrored back copy is culled when the front faces the viewer (and the other way round).
TEST_F(PrompterTest, ATwoSidedPrompterCullsTheGlyphsSeenFromBehind)
{
    const auto culling = [](const TextPair* pair) {
        return pair->main->getMaterial()->getTechnique(0)->getPass(0)->getCullingMode();
    };
    std::unique_ptr<Prompter> twoSided = make(false, false);
    ASSERT_NE(twoSided->getBack(), nullptr);
    EXPECT_EQ(culling(twoSided->getFront()), Ogre::CULL_CLOCKWISE);
    EXPECT_EQ(culling(twoSided->getBack()), Ogre::CULL_CLOCKWISE);
    EXPECT_TRUE(twoSided->getBack()->main->isMirrored());
}

// The cursor stands right after the last typed character, whatever the script: a text is typed
// one character per step in the font its language is drawn with, and at every step the cursor's
// glyph is the last quad of the caption, on the typed line, its left edge at the right edge of
// the glyph typed last and right of every other glyph (UTF-8 letters of two and three bytes
// count as one character each).
TEST_F(PrompterTest, TheCursorStandsRightAfterTheTypedPartInEveryScript)
{
    struct Case
    {
        const char* font;
        const char* text;
    };
    const Case cases[] = {
        {"Latin", "Hold on, pilot."},
        {"Latin", "Grüße aus Köln: Übermäßig"},
        {"MultiLanguage", "はじめに、ただ闇だけがあった。"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const Ogre::UTFString text(c.text);
        addFontCodePoints(c.font, {text});
        const Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(c.font, "General");
        ASSERT_TRUE(font);
        const Ogre::UTFString::utf32string letters = text.asUTF32();
        for (Ogre::UTFString::unicode_char letter : letters)
            EXPECT_TRUE(letter == ' ' || font->getGlyphTexCoords(letter).width() > 0.0f) << "no glyph for " << letter;
        const Ogre::Font::UVRect& cursorGlyph = font->getGlyphTexCoords('_');

        Prompter prompter(c.font, "", nullptr, Ogre::Vector3::ZERO, 1.0f, Ogre::ColourValue::White,
                          Ogre::ColourValue(0, 0, 0, 0), true, true);
        MovableText* shown = prompter.getFront()->main;
        prompter.setText(0.1f, -1.0f, text, true, 0.0f);
        uint32_t ms = clock->realMs;
        size_t typed = 0;
        for (int step = 0; step < 200 && prompter.getState() != Prompter::Shown; ++step)
        {
            updateAt(prompter, ms += 100);
            const Ogre::UTFString::utf32string caption = shown->getCaption().asUTF32();
            // The caption: the leading blank, the typed characters, the cursor.
            if (caption.size() < 3 || caption.size() - 2 == typed)
                continue;
            typed = caption.size() - 2;
            ASSERT_EQ(caption.back(), '_');
            ASSERT_TRUE(std::equal(letters.begin(), letters.begin() + static_cast<std::ptrdiff_t>(typed),
                                   caption.begin() + 1));
            if (caption[caption.size() - 2] == ' ')
                continue;
            SCOPED_TRACE(typed);
            shown->updateGeometry();
            const size_t quads = shown->getVertexCount() / 6;
            ASSERT_GE(quads, 2u);
            const size_t cursorQuad = 6 * (quads - 1);
            const size_t lastQuad = 6 * (quads - 2);
            EXPECT_EQ(shown->getTextureCoordinate(cursorQuad), Ogre::Vector2(cursorGlyph.left, cursorGlyph.top));
            const Ogre::Vector3 cursorTopLeft = shown->getVertexPosition(cursorQuad);
            EXPECT_NEAR(cursorTopLeft.x, shown->getVertexPosition(lastQuad + 2).x, 1e-4f);
            EXPECT_NEAR(cursorTopLeft.y, shown->getVertexPosition(lastQuad).y, 1e-4f);
            for (size_t quad = 0; quad + 1 < quads; ++quad)
                EXPECT_LE(shown->getVertexPosition(6 * quad + 2).x, cursorTopLeft.x + 1e-4f) << "glyph " << quad;
        }
        EXPECT_EQ(prompter.getState(), Prompter::Shown);
        EXPECT_EQ(typed, letters.size());
    }
}
