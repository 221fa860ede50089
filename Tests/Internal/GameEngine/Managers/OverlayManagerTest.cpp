#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderCapture.h"

#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreMaterial.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreUTFString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{
class OverlayManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        overlays = graphics->overlayManager;
        ASSERT_NE(overlays, nullptr);
        sceneManager = graphics->getCurrentScene()->getSceneManager();
    }
    void TearDown() override
    {
        if (overlays)
            overlays->setOverlayVisible(0, false);
        if (addedRig)
            graphics->getCurrentScene()->clear();
    }
    // The debug update reads the viewer from the first rig's current camera handler.
    CameraHandler* addCameraRig()
    {
        CameraRig* rig = graphics->getCurrentScene()->addCameraRig("OverlayTestRig", 1);
        addedRig = rig != nullptr;
        return rig ? rig->getCurrentHandler() : nullptr;
    }
    std::string caption(int group, const std::string& name)
    {
        return overlays->findTextArea(group, name)->getCaption().asUTF8();
    }

    GraphicsManager* graphics = nullptr;
    OverlayManager* overlays = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    bool addedRig = false;
};
}

TEST_F(OverlayManagerTest, BuildsFourGroupsWithTheDebugLayoutAndFonts)
{
    ASSERT_EQ(overlays->getGroupCount(), 4u);
    const char* categories[] = {"Information", "Canvas", "Command", "Log"};
    const size_t textAreas[] = {11, 1, 2, 3};
    for (int group = 0; group < 4; ++group)
    {
        EXPECT_EQ(overlays->getGroup(group).overlay->getName(), std::string(categories[group]) + "_Overlay");
        EXPECT_EQ(overlays->getGroup(group).textAreas.size(), textAreas[group]);
    }
    // Stacked lines make the panel just cover them: 2 x 0.03 + 9 x 0.015.
    EXPECT_NEAR(overlays->getGroup(0).panel->getHeight(), 0.195f, 1e-5f);
    EXPECT_FLOAT_EQ(overlays->getGroup(0).panel->getWidth(), 0.38f);
    // The notification log's box: icon, title and text, 0.04 + 0.03 + 0.022 high.
    EXPECT_NEAR(overlays->getGroup(3).panel->getHeight(), 0.092f, 1e-5f);
    EXPECT_FALSE(overlays->isOverlayVisible(0));
    EXPECT_FALSE(overlays->isOverlayVisible(1));
    EXPECT_FALSE(overlays->isOverlayVisible(2));
    // Hidden until the notification log shows a notification.
    EXPECT_FALSE(overlays->isOverlayVisible(3));

    // The version line keeps its height with glyphs of 0.6 of it, centred vertically.
    Ogre::TextAreaOverlayElement* version = overlays->findTextArea(0, "Version_TextArea");
    EXPECT_NEAR(version->getCharHeight(), 0.018f, 1e-6f);
    EXPECT_NEAR(version->getTop(), 0.006f, 1e-6f);
    EXPECT_EQ(caption(0, "Version_TextArea"), graphics->getWindowTitle());
    EXPECT_EQ(overlays->findTextArea(2, "Command_Prompt_TextArea")->getFont()->getName(), "Latin");

    for (const char* font : {"Latin", "Koine", "MultiLanguage", "UserName"})
    {
        Ogre::FontPtr loaded = Ogre::FontManager::getSingleton().getByName(font, "General");
        ASSERT_TRUE(loaded) << font;
        EXPECT_TRUE(loaded->isLoaded()) << font;
    }
    EXPECT_EQ(Ogre::FontManager::getSingleton().getByName("MultiLanguage", "General")->getTrueTypeSize(), 24.0f);
}

TEST_F(OverlayManagerTest, TextOperationsActOnTheNamedAreaOrTheWholeGroup)
{
    overlays->setText(0, "Misc_TextArea", "MISC: ok");
    EXPECT_EQ(caption(0, "Misc_TextArea"), "MISC: ok");
    EXPECT_EQ(caption(0, "Mouse_TextArea"), "MOUSE: ");

    overlays->setText(1, "NoSuchArea", "all of them");
    EXPECT_EQ(caption(1, "Canvas_Main_TextArea"), "all of them");
    overlays->setText(1, "Canvas_Main_TextArea", " ");

    overlays->setText(3, "Log_Title_TextArea", "nothing to reach"); // group 3 has no text areas

    overlays->setTextAlpha(0, "Messages_TextArea", 0.5f);
    const Ogre::ColourValue red = overlays->findTextArea(0, "Messages_TextArea")->getColour();
    EXPECT_EQ(red, Ogre::ColourValue(1.0f, 0.0f, 0.0f, 0.5f));
    overlays->setTextAlpha(0, "Messages_TextArea", 1.0f);

    // UTF-8 in, the same characters out.
    overlays->setText(1, "Canvas_Main_TextArea", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(overlays->findTextArea(1, "Canvas_Main_TextArea")->getCaption().length(), 3u);

    EXPECT_THROW(overlays->setText(4, "Misc_TextArea", "x"), std::out_of_range);
    EXPECT_THROW(overlays->addTextArea(-1, "Bad_TextArea", TextAlignmentLeft, true, 0.1f), std::out_of_range);
    overlays->setOverlayVisible(7, true); // no such group: nothing changes
    EXPECT_FALSE(overlays->isOverlayVisible(7));
}

TEST_F(OverlayManagerTest, DebugUpdateWritesFiguresAndAppliesOnlyTheLastPendingColour)
{
    // No camera rig yet: nothing is written, whatever the group's visibility.
    overlays->setOverlayVisible(0, true);
    overlays->updateDebugOverlay();
    EXPECT_EQ(caption(0, "CameraHandler_TextArea"), "CAMERA: ");
    overlays->setOverlayVisible(0, false);

    CameraHandler* handler = addCameraRig();
    ASSERT_NE(handler, nullptr);
    handler->position = Ogre::Vector3(12.37f, -0.06f, 5.0f);
    GameClock& clock = *Singleton<GameClock>::instance;
    clock.passesPerSecond = 1234.56f;
    clock.renderStepsPerSecond = 60.0f;
    clock.logicStepsPerSecond = 100.0f;

    // Hidden: no text changes and the pending colour stays pending.
    overlays->setPendingTextColour(Ogre::ColourValue(0.0f, 1.0f, 0.0f, 1.0f));
    overlays->updateDebugOverlay();
    EXPECT_EQ(caption(0, "CameraHandler_TextArea"), "CAMERA: ");
    EXPECT_EQ(overlays->getPendingTextColour(), Ogre::ColourValue(0.0f, 1.0f, 0.0f, 1.0f));

    const Ogre::ColourValue before = overlays->getCurrentTextColour();
    const Ogre::ColourValue pending(0.2f, 0.4f, 0.6f, 1.0f);
    overlays->setPendingTextColour(pending);
    overlays->setOverlayVisible(0, true);
    overlays->updateDebugOverlay();
    EXPECT_EQ(caption(0, "CameraHandler_TextArea"), "CAMERA: Rolling"); // a new rig starts rolling
    EXPECT_EQ(caption(0, "ViewerPosition_TextArea"), "VIEWER: 12.3, 0, 5");
    EXPECT_EQ(caption(0, "FramesPerSecond_TextArea"), "FPS:  C:   1234.6  G: 60.0  P:100.0");
    EXPECT_EQ(overlays->findTextArea(0, "Version_TextArea")->getColour(), pending);
    EXPECT_EQ(overlays->findTextArea(0, "Mouse_TextArea")->getColour(), Ogre::ColourValue(0.75f, 0.75f, 0.75f, 1.0f));
    EXPECT_EQ(overlays->findTextArea(0, "Messages_TextArea")->getColour().r, 1.0f);
    EXPECT_EQ(overlays->getPendingTextColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));

    // "SCREENSHOT" shows for three seconds after the last screenshot.
    const uint32_t savedNow = clock.realMs;
    graphics->lastScreenshotTime = 100000;
    clock.realMs = 102999;
    overlays->updateDebugOverlay();
    EXPECT_EQ(caption(0, "Messages_TextArea"), "SCREENSHOT");
    clock.realMs = 103000;
    overlays->updateDebugOverlay();
    EXPECT_EQ(caption(0, "Messages_TextArea"), " ");
    clock.realMs = savedNow;
    graphics->lastScreenshotTime = 0;

    overlays->setPendingTextColour(before);
    overlays->updateDebugOverlay();
}

TEST_F(OverlayManagerTest, RenderedFrameShowsTheDebugTextOnlyWhileTheGroupIsShown)
{
    RenderCapture capture(sceneManager, "OverlayCapture");
    overlays->setOverlayVisible(0, false);
    const std::vector<uint8_t> hidden = capture.render();
    EXPECT_EQ(RenderCapture::countBright(hidden, 0.0f, 0.0f, 0.42f, 0.25f, 200), 0);

    overlays->setOverlayVisible(0, true);
    overlays->setText(0, "Misc_TextArea", "MISC: WWWWWWWWWWWWWWWW");
    const std::vector<uint8_t> shown = capture.render();
    // Light glyphs on the translucent panel, inside the panel's rectangle and nowhere else.
    EXPECT_GT(RenderCapture::countBright(shown, 0.02f, 0.02f, 0.40f, 0.215f, 120), 100);
    EXPECT_EQ(RenderCapture::countBright(shown, 0.5f, 0.5f, 1.0f, 1.0f, 30), 0);
    // The panel itself is translucent white: a dim grey where there is no text.
    EXPECT_GT(RenderCapture::countBright(shown, 0.02f, 0.02f, 0.40f, 0.215f, 40), 5000);
}

// A notification panel starts with its icon: a star the log group's font draws, where the panel
// once showed a plain "$". (Before the cases that rebuild the font's glyphs.)
TEST_F(OverlayManagerTest, TheNotificationPanelShowsItsIconGlyph)
{
    Ogre::TextAreaOverlayElement* icon = overlays->findTextArea(NotificationLog::overlayGroup, "Log_Icon_TextArea");
    ASSERT_NE(icon, nullptr);
    Ogre::FontPtr font = icon->getFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getName(), "MultiLanguage");
    Ogre::UTFString star;
    star.assign(std::string(NotificationLog::iconText));
    ASSERT_EQ(star.size(), 1u);
    const Ogre::Font::CodePoint starPoint = star[0];
    EXPECT_EQ(starPoint, 0x2605u);
    // The font was built with the star's glyph: it has a place of its own in the font texture.
    const Ogre::Font::UVRect& rect = font->getGlyphInfo(starPoint).uvRect;
    EXPECT_GT(rect.width(), 0.0f);
    EXPECT_GT(rect.height(), 0.0f);

    RenderCapture capture(sceneManager, "NotificationIconCapture");
    NotificationLog log;
    log.show(21);
    log.update();
    ASSERT_TRUE(log.isShowing());
    EXPECT_EQ(caption(NotificationLog::overlayGroup, "Log_Icon_TextArea"), NotificationLog::iconText);
    // The icon's own line, left of the panel: its glyph lights pixels over the translucent panel.
    const Ogre::OverlayContainer* panel = overlays->getGroup(NotificationLog::overlayGroup).panel;
    const float left = panel->getLeft();
    const float top = panel->getTop() + icon->getTop();
    const std::vector<uint8_t> shown = capture.render();
    const int lit = RenderCapture::countBright(shown, left, top, left + 0.06f, top + icon->getCharHeight(), 120);
    // The log overlay free again for the other cases.
    overlays->setOverlayVisible(NotificationLog::overlayGroup, false);
    overlays->notificationShown = 0;
    EXPECT_GT(lit, 20);
}

// The debug lines of a 720-line window draw glyphs at under half their size in the font
// texture. Sampled without mipmaps, thin strokes fell between the samples and letters went
// missing ("Hand er"); every letter of a row of narrow ones must show.
TEST_F(OverlayManagerTest, SmallTextKeepsEveryThinLetter)
{
    RenderCapture capture(sceneManager, "ThinLetterCapture");
    overlays->setOverlayVisible(0, true);
    Ogre::TextAreaOverlayElement* misc = overlays->findTextArea(0, "Misc_TextArea");
    const float lineHeight = misc->getCharHeight();
    const float spaceWidth = misc->getSpaceWidth();
    // The pixel sizes a debug line has in the game's 1280 x 720 window.
    const float gameHeight = lineHeight * 720.0f / RenderCapture::height;
    misc->setCharHeight(gameHeight);
    misc->setSpaceWidth(spaceWidth * 1280.0f / RenderCapture::width);
    const int letters = 12;
    std::string row;
    for (int i = 0; i < letters; ++i)
        row += i == 0 ? "l" : " l";
    overlays->setText(0, "Misc_TextArea", row);
    const std::vector<uint8_t> pixels = capture.render();
    overlays->setText(0, "Misc_TextArea", "MISC: ");
    misc->setCharHeight(lineHeight);
    misc->setSpaceWidth(spaceWidth);

    const float panelTop = overlays->getGroup(0).panel->getTop();
    const unsigned top = static_cast<unsigned>((panelTop + misc->getTop()) * RenderCapture::height);
    // Only the line's own rows: the taller glyphs reach into the next line.
    const unsigned bottom = static_cast<unsigned>((panelTop + misc->getTop() + lineHeight) * RenderCapture::height);
    // Columns where the line is lit clearly above the translucent panel, counted as runs.
    int runs = 0;
    bool inRun = false;
    for (unsigned x = 0; x < static_cast<unsigned>(0.4f * RenderCapture::width); ++x)
    {
        int brightest = 0;
        for (unsigned y = top; y < bottom && y < RenderCapture::height; ++y)
            for (int channel = 0; channel < 3; ++channel)
                brightest = std::max(brightest, static_cast<int>(pixels[(y * RenderCapture::width + x) * 4 + channel]));
        const bool lit = brightest >= 65;
        if (lit && !inRun)
            ++runs;
        inRun = lit;
    }
    EXPECT_EQ(runs, letters);
}

TEST_F(OverlayManagerTest, CodePointsAreAddedOncePerNewCharacter)
{
    Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName("MultiLanguage", "General");
    ASSERT_TRUE(font);
    const size_t ranges = font->getCodePointRangeList().size();
    addFontCodePoints("MultiLanguage", {Ogre::UTFString("plain ASCII text\nand ~ a line feed")});
    EXPECT_EQ(font->getCodePointRangeList().size(), ranges);

    Ogre::UTFString wide;
    wide.assign(std::string("\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5")); // the same CJK character three times
    addFontCodePoints("MultiLanguage", {wide});
    ASSERT_EQ(font->getCodePointRangeList().size(), ranges + 1);
    EXPECT_EQ(font->getCodePointRangeList().back(), Ogre::Font::CodePointRange(0x65E5, 0x65E5));
    EXPECT_TRUE(font->isLoaded());
    EXPECT_NO_THROW(font->getGlyphInfo(0x65E5));

    addFontCodePoints("NoSuchFont", {wide}); // unknown font: nothing happens
    reloadFontTexture("MultiLanguage");
}

TEST_F(OverlayManagerTest, AFontThatCannotLoadFallsBackAndReportsFailure)
{
    EXPECT_FALSE(overlays->createFont("BrokenFont", "NoSuchFile.ttf", 16.0f, 96));
    EXPECT_EQ(findUsableFont("BrokenFont"), "Latin");
    EXPECT_EQ(findUsableFont("NoSuchFont"), "Latin");
    EXPECT_EQ(findUsableFont("Koine"), "Koine");
    Ogre::FontManager::getSingleton().remove("BrokenFont", "General");
}

// The set-up puts the glyph textures off until first use or until the frames after the first
// one; every way to a put-off font must give the same mipmapped, trilinear glyph texture as
// building it at once did, and a debug text area laid out meanwhile gets it once it is built.
TEST_F(OverlayManagerTest, APutOffFontIsBuiltSmoothByEveryWayToIt)
{
    enum class Way
    {
        FirstUse,
        LoadedByOgre,
        NextAfterAFrame
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::FirstUse, "first use"}, {Way::LoadedByOgre, "loaded by OGRE"}, {Way::NextAfterAFrame, "after a frame"}};
    const std::string name = "PutOffTestFont";
    for (const auto& [way, label] : ways)
    {
        SCOPED_TRACE(label);
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().create(name, "General");
        font->setType(Ogre::FT_TRUETYPE);
        font->setSource(OverlayManager::latinFontFile());
        font->addCodePointRange(Ogre::Font::CodePointRange(32, 126));
        overlays->deferFont(name, 16.0f, 96);
        EXPECT_FALSE(font->isLoaded());
        Ogre::TextAreaOverlayElement* input = overlays->findTextArea(2, "Command_Input_TextArea");
        const std::string inputFont = input->getFont() ? input->getFont()->getName() : "";
        if (way == Way::NextAfterAFrame)
        {
            overlays->setTextFont("Command_Input_TextArea", name);
            EXPECT_EQ(input->getFont() ? input->getFont()->getName() : "", inputFont); // still waiting
        }

        if (way == Way::FirstUse)
            EXPECT_EQ(findUsableFont(name), name);
        else if (way == Way::LoadedByOgre)
            font->load();
        else
        {
            while (overlays->buildNextDeferredFont())
            {
            }
            overlays->giveBuiltFontsToWaitingAreas();
            ASSERT_TRUE(input->getFont());
            EXPECT_EQ(input->getFont()->getName(), name);
        }

        ASSERT_TRUE(font->isLoaded());
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name + "Texture", "General");
        ASSERT_TRUE(texture);
        EXPECT_GT(texture->getNumMipmaps(), 0u);
        const Ogre::TextureUnitState* unit = font->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MIP), Ogre::FO_LINEAR);
        EXPECT_FLOAT_EQ(unit->getTextureMipmapBias(), -0.5f);
        EXPECT_EQ(font->getTrueTypeSize(), 16.0f);
        EXPECT_FALSE(overlays->buildNextDeferredFont()); // nothing left

        if (!inputFont.empty())
            overlays->setTextFont("Command_Input_TextArea", inputFont);
        font->unload();
        Ogre::FontManager::getSingleton().remove(name, "General");
        Ogre::TextureManager::getSingleton().remove(name + "Texture", "General");
    }
}
