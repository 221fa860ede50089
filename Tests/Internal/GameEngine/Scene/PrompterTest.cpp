#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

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
