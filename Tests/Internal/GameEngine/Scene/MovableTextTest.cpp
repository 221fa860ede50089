#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/TextPair.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreMaterialManager.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Texts need OGRE and a font: the shared window brings both ("Latin" from the game's font file).
class MovableTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr); }

    static std::unique_ptr<MovableText> text(const char* caption, const std::string& font = "Latin")
    {
        auto made = std::make_unique<MovableText>(Ogre::UTFString(caption), font, "", 1.0f, Ogre::ColourValue::White,
                                                  false);
        made->updateGeometry();
        return made;
    }
};
}

TEST_F(MovableTextTest, BlanksAndLineBreaksMakeNoQuads)
{
    struct Case
    {
        const char* caption;
        size_t quads;
    };
    const Case cases[] = {
        {"ab cd", 4}, {"ab\r\ncd", 4}, {"ab\n", 2}, {"a b\x0d", 2}, {" ", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(text(c.caption)->getVertexCount(), c.quads * 6);
    }

    // CR LF is one break: the second line starts one line spacing (2 x height) lower.
    auto crlf = text("a\r\nb");
    auto cr = text("a\rb");
    EXPECT_FLOAT_EQ(crlf->getBoundingBox().getSize().y, cr->getBoundingBox().getSize().y);
    auto single = text("a");
    EXPECT_FLOAT_EQ(cr->getBoundingBox().getSize().y - single->getBoundingBox().getSize().y, 2.0f);
}

TEST_F(MovableTextTest, EmptyCaptionShowsPlaceholderAndColoursAreDimmed)
{
    auto placeholder = text("");
    EXPECT_EQ(placeholder->getCaption(), Ogre::UTFString(std::string(100, 'X')));
    EXPECT_EQ(placeholder->getVertexCount(), 600u);

    // Construction dims the given colour; setColour dims by 0.6 for any factor but exactly 1.
    EXPECT_EQ(placeholder->getColour(), Ogre::ColourValue(0.6f, 0.6f, 0.6f, 1.0f));
    placeholder->setColour(Ogre::ColourValue(1, 0.5f, 0, 0.5f), 0.5f);
    EXPECT_EQ(placeholder->getColour(), Ogre::ColourValue(0.6f, 0.3f, 0, 0.5f));
    placeholder->setColour(Ogre::ColourValue(1, 0.5f, 0, 0.5f), 1.0f);
    EXPECT_EQ(placeholder->getColour(), Ogre::ColourValue(1, 0.5f, 0, 0.5f));
}

TEST_F(MovableTextTest, RimCopyDiffersInColourPriorityAndShiftedGlyphs)
{
    TextPair pair(Ogre::UTFString("Hi"), "Latin", "", 1.0f, Ogre::ColourValue::White, Ogre::ColourValue(1, 0, 0, 1));
    ASSERT_NE(pair.second, nullptr);
    EXPECT_EQ(pair.second->getRenderPriority(), MovableText::rimPriority);
    EXPECT_EQ(pair.main->getRenderPriority(), MovableText::mainPriority);
    EXPECT_EQ(pair.second->getRenderQueueGroup(), MovableText::renderQueueGroup);
    EXPECT_TRUE(pair.second->isRimCopy());
    pair.main->updateGeometry();
    pair.second->updateGeometry();
    ASSERT_EQ(pair.main->getVertexCount(), pair.second->getVertexCount());
    for (size_t v = 0; v < pair.main->getVertexCount(); ++v)
    {
        const Ogre::Vector2 shift = pair.second->getTextureCoordinate(v) - pair.main->getTextureCoordinate(v);
        EXPECT_NEAR(shift.x, -0.004f, 1e-6);
        EXPECT_NEAR(shift.y, -0.004f, 1e-6);
    }
    EXPECT_NE(pair.main->getColour(), pair.second->getColour());

    // An empty caption changes nothing; alpha keeps each text's colour.
    pair.setCaption("");
    EXPECT_EQ(pair.main->getCaption(), Ogre::UTFString("Hi"));
    pair.setAlpha(0.25f);
    EXPECT_EQ(pair.second->getColour(), Ogre::ColourValue(0.6f, 0, 0, 0.25f));

    // The wide fonts sample half as far off and draw a quarter higher.
    TextPair wide(Ogre::UTFString("Hi"), "MultiLanguage", "", 1.0f, Ogre::ColourValue::White,
                  Ogre::ColourValue(1, 0, 0, 1));
    wide.main->updateGeometry();
    wide.second->updateGeometry();
    EXPECT_FLOAT_EQ(wide.main->getEffectiveHeight(), 1.25f);
    EXPECT_NEAR(wide.second->getTextureCoordinate(0).x - wide.main->getTextureCoordinate(0).x, -0.002f, 1e-6);

    // An all-zero rim colour: no rim copy, every operation touches the main text only.
    TextPair plain(Ogre::UTFString("Hi"), "Latin", "", 1.0f, Ogre::ColourValue::White, Ogre::ColourValue(0, 0, 0, 0));
    EXPECT_EQ(plain.second, nullptr);
    plain.setCaption("Ho");
    plain.disableCameraFacing();
    EXPECT_EQ(plain.main->getCaption(), Ogre::UTFString("Ho"));
    EXPECT_FALSE(plain.main->isFacingCamera());

    // A new caption is laid out at once: a text alone on its node is culled by its bounds, and
    // only a layout gives it any (a menu row's value text stayed unseen without).
    TextPair blank(Ogre::UTFString(" "), "Latin", "", 1.0f, Ogre::ColourValue::White, Ogre::ColourValue(0, 0, 0, 0));
    EXPECT_TRUE(blank.main->getBoundingBox().isNull());
    blank.setCaption("Ho");
    EXPECT_FALSE(blank.main->getBoundingBox().isNull());
}

// An unknown font used to be dereferenced; the text now draws with a loaded font instead.
TEST_F(MovableTextTest, UnknownFontFallsBackToALoadedFont)
{
    auto unknown = text("abc", "NoSuchFont");
    EXPECT_TRUE(unknown->hasFont());
    EXPECT_EQ(unknown->getVertexCount(), 18u);
    ASSERT_TRUE(unknown->getMaterial());
    const std::string materialName = unknown->getMaterial()->getName();
    unknown.reset();
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(materialName, "General"));
}

// A text made while the render thread draws waits for that frame to end: its material clone
// goes into OGRE's pass lists, which the render thread reads and empties while it draws. It is
// then built at once, with the GL context back on the logic thread.
TEST_F(MovableTextTest, TextMadeDuringAFrameWaitsForItAndIsBuiltAtOnce)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    GameClock& clock = *Singleton<GameClock>::instance;
    clock.renderStep = true;
    graphics->renderFrame();
    ASSERT_FALSE(graphics->getGlContextHandOver().isHeldByThisThread());
    auto made =
        std::make_unique<MovableText>(Ogre::UTFString("ab"), "Latin", "", 1.0f, Ogre::ColourValue::White, false);
    EXPECT_TRUE(graphics->getGlContextHandOver().isHeldByThisThread());
    EXPECT_FALSE(made->needsGeometry());
    made->setCaption(Ogre::UTFString("abc"));
    made->updateGeometry();
    EXPECT_FALSE(made->getBoundingBox().isNull());

    clock.renderStep = false;
    graphics->syncWithRenderThread();
    made->updateGeometry();
    EXPECT_FALSE(made->needsGeometry());
    EXPECT_EQ(made->getVertexCount(), 18u);
    EXPECT_NE(made->getTextureCoordinate(0), Ogre::Vector2::ZERO);
    EXPECT_EQ(made->getBoundingBox(), text("abc")->getBoundingBox());
    EXPECT_EQ(graphics->getGlContextHandOver().getRefusedTurns(), 0);
}
