/*
 * Drives the material colour manager against real Ogre resources: it creates tinted, image and
 * file textures, changes alpha and colours, and then reads back texels, pass settings or rendered
 * pixels. Resources are looked up by name in the "General" group, where a tinted material's
 * texture carries the material's name plus "DynamicTexture". The manager comes from the shared
 * graphics environment, so the fixture destroys the colour textures after each test to keep one
 * test's tints out of the next.
 */
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderCapture.h"
#include "Support/TestPaths.h"

#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
class MaterialColourManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        colours = graphics->materialColourManager;
        ASSERT_NE(colours, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the manager can still
        // be null here.
        if (colours)
            colours->destroyColourTextures();
    }
    // The lookup result is used unchecked, so the material must already exist.
    static Ogre::Pass* firstPass(const std::string& name)
    {
        return Ogre::MaterialManager::getSingleton().getByName(name, "General")->getTechnique(0)->getPass(0);
    }

    GraphicsManager* graphics = nullptr;
    MaterialColourManager* colours = nullptr;
};
}

TEST_F(MaterialColourManagerTest, ColourTextureTexelsAreBrightenedClampedAndCut)
{
    // The colour channels are scaled by 1 + 0.6 and the fraction is cut: blue 0.2 * 255 * 1.6 =
    // 81.6 gives 81, green 408 is clamped to 255, and red 127.5 * 1.6 gives 204. Cutting red to
    // 127 before scaling would give 203. Alpha is not brightened: 127.5 gives 127.
    colours->createColourTexture("TestTint", Ogre::ColourValue(0.5f, 1.0f, 0.2f, 0.5f), 0.6f);
    ASSERT_EQ(colours->tintedMaterials, std::vector<std::string>{"TestTint"});
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("TestTintDynamicTexture", "General");
    ASSERT_TRUE(texture);
    uint8_t texels[16 * 16 * 4];
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(16, 16, 1, Ogre::PF_A8R8G8B8, texels));
    const uint8_t expected[4] = {81, 255, 204, 127}; // blue, green, red, alpha in memory
    // Steps of 85 visit texels 0, 85, 170 and 255, which lie on the diagonal of the 16 by 16 image
    // from the first texel to the last.
    for (int texel = 0; texel < 256; texel += 85)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(texels[texel * 4 + channel], expected[channel]) << texel << "/" << channel;
    EXPECT_EQ(firstPass("TestTint")->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);

    // A name in use is kept as it is and not listed again.
    colours->createColourTexture("TestTint", Ogre::ColourValue::Red, 0.0f);
    EXPECT_EQ(colours->tintedMaterials.size(), 1u);
}

TEST_F(MaterialColourManagerTest, AlphaAndDiffuseFollowTheBlendingRule)
{
    colours->createColourTexture("TestBlend", Ogre::ColourValue::White, 0.0f);
    Ogre::Pass* pass = firstPass("TestBlend");
    struct Case
    {
        float alpha;
        bool transparent;
    };
    // Only an alpha of exactly 1 counts as opaque: 0.999 blends, and so does 1.5.
    for (const Case& test : {Case{1.0f, false}, Case{0.999f, true}, Case{1.5f, true}, Case{0.0f, true}})
    {
        setMaterialAlpha("TestBlend", test.alpha);
        EXPECT_EQ(pass->getSourceBlendFactor(), test.transparent ? Ogre::SBF_SOURCE_ALPHA : Ogre::SBF_ONE) << test.alpha;
        EXPECT_EQ(pass->getDestBlendFactor(), test.transparent ? Ogre::SBF_ONE_MINUS_SOURCE_ALPHA : Ogre::SBF_ZERO);
        // Depth is written only while the material is opaque, so a transparent surface does not
        // hide what is drawn behind it later.
        EXPECT_EQ(pass->getDepthWriteEnabled(), !test.transparent);
        // The alpha is stored as given, without clamping, so 1.5 stays 1.5.
        EXPECT_EQ(pass->getDiffuse().a, test.alpha);
    }
    // Keep-alpha: the pass's own alpha (1 here) decides, so it becomes opaque again.
    setMaterialAlpha("TestBlend", 0.5f);
    // Setting the pass directly leaves the blending from alpha 0.5 in place, so the later return
    // to depth writing must come from setDiffuseColour.
    pass->setDiffuse(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
    // The unknown name must be passed over without stopping the colour calls below.
    colours->setColouredMaterials({"TestBlend", "NoSuchMaterial"});
    // With the last argument true, the 0.4 is ignored and the pass keeps its alpha of 1.
    colours->setDiffuseColour(0.1f, 0.2f, 0.3f, 0.4f, true);
    EXPECT_EQ(pass->getDiffuse(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_TRUE(pass->getDepthWriteEnabled());
    colours->setEmissiveColour(0.5f, 0.6f, 0.7f);
    EXPECT_EQ(pass->getSelfIllumination().r, 0.5f);
    EXPECT_EQ(pass->getSelfIllumination().b, 0.7f);
    // Empties the list before TearDown removes the material it names.
    colours->clearColouredMaterials();
}

TEST_F(MaterialColourManagerTest, StateResetRemovesTintedMaterialsButKeepsTheBuiltInOnes)
{
    colours->createColourTexture("TestReset", Ogre::ColourValue::Blue, 0.0f);
    // TearDown makes the same call again, so it must also work when no tinted material is left.
    colours->destroyColourTextures();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    EXPECT_FALSE(materials.resourceExists("TestReset", "General"));
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("TestResetDynamicTexture", "General"));
    for (const char* name : {"FlashScreen", "WhiteScreen", "BlackScreen", "Curtain", "TranslucentWhite",
                             "OverlayInvisible", "DLogo", "TechLogo", "PartnerLogo"})
        EXPECT_TRUE(materials.resourceExists(name, "General")) << name;
    // A material can outlive its texture, so the texture is checked on its own as well.
    Ogre::TexturePtr logo = Ogre::TextureManager::getSingleton().getByName("DLogoDynamicTexture", "General");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->getWidth(), 512u);
    EXPECT_EQ(colours->keptImages.size(), 3u);
}

TEST_F(MaterialColourManagerTest, UndecodableImageBytesChangeNothing)
{
    const unsigned char garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    colours->createImageTexture("TestGarbage", garbage, sizeof(garbage), 2, 1);
    colours->createImageTexture("TestNoBytes", nullptr, 0, 2, 1);
    colours->createImageTexture("TestBadType", garbage, sizeof(garbage), 9, 1);
    // A failed creation must leave no trace in the manager's lists: no tinted name is added and
    // the three kept images stay as they were.
    EXPECT_TRUE(colours->tintedMaterials.empty());
    EXPECT_EQ(colours->keptImages.size(), 3u);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("TestGarbage", "General"));
}

// A picture file drawn without filtering (the save slots' pictures) never reads a smaller level,
// so its texture has none; a filtered one has the default chain. A missing file is written first.
TEST_F(MaterialColourManagerTest, FileTexturesHaveMipmapsOnlyWhenFiltered)
{
    const std::filesystem::path ownFolder = temporaryPath("MaterialColourPictures");
    std::filesystem::create_directories(ownFolder);
    // File names are appended directly to this string, hence the closing slash.
    const std::string folder = ownFolder.string() + "/";
    // Clears a leftover from an earlier run so that createFileTexture really meets a missing file.
    std::remove((folder + "TestPlainPicture.png").c_str());
    ASSERT_TRUE(saveColourRampImage(folder + "TestSmoothPicture.png", Ogre::ColourValue::Green));
    // The last argument turns filtering off with 0 and on with 1. These textures are named after
    // their files, not their materials.
    colours->createFileTexture("TestPlain", "TestPlainPicture.png", folder, 0);
    colours->createFileTexture("TestSmooth", "TestSmoothPicture.png", folder, 1);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const Ogre::TexturePtr plain = textures.getByName("TestPlainPicture.png", "General");
    const Ogre::TexturePtr smooth = textures.getByName("TestSmoothPicture.png", "General");
    ASSERT_TRUE(plain && smooth);
    EXPECT_TRUE(std::ifstream(folder + "TestPlainPicture.png").good()) << "the missing picture is written";
    EXPECT_EQ(plain->getNumMipmaps(), 0u);
    EXPECT_GT(smooth->getNumMipmaps(), 0u);
    EXPECT_EQ(firstPass("TestPlain")->getTextureUnitState(0)->getTextureFiltering(Ogre::FT_MIP), Ogre::FO_NONE);
    // Loaded again (as the save screens do when they show it), it keeps having none.
    ASSERT_TRUE(colours->loadPictureTexture("TestPlainPicture.png", folder + "TestSmoothPicture.png"));
    EXPECT_EQ(plain->getNumMipmaps(), 0u);
    textures.remove("TestPlainPicture.png", "General");
    textures.remove("TestSmoothPicture.png", "General");
    std::error_code ignored;
    // The error code overload reports a failure instead of throwing, so a folder that cannot be
    // deleted does not fail the test.
    std::filesystem::remove_all(ownFolder, ignored);
}

TEST_F(MaterialColourManagerTest, RecordedNamesAreFilteredInOrder)
{
    colours->recordedNames = {"HullRed", "WingBlue", "HullBlue", "Engine"};
    // The first match in list order wins, so WingBlue comes before HullBlue.
    EXPECT_EQ(colours->findContaining("Blue"), "WingBlue");
    // Without a match the searched text itself comes back, and an empty list answers the same way.
    EXPECT_EQ(colours->findContaining("Gold"), "Gold");
    // A name stays if it contains at least one of the given texts; WingBlue contains neither and
    // goes.
    colours->keepMatching({"Hull", "Engine"});
    EXPECT_EQ(colours->recordedNames, (std::vector<std::string>{"HullRed", "HullBlue", "Engine"}));
    colours->keepMatching({"Nothing"});
    EXPECT_TRUE(colours->recordedNames.empty());
    EXPECT_EQ(colours->findContaining("Hull"), "Hull");
}

TEST_F(MaterialColourManagerTest, TintedPanelChangesTheRenderedPixels)
{
    colours->createColourTexture("TestGreenPanel", Ogre::ColourValue(0.0f, 1.0f, 0.0f, 1.0f), 0.0f);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::Overlay* overlay = overlays.create("TintTest_Overlay");
    auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "TintTest_Panel"));
    // Relative metrics measure in fractions of the screen, so the panel fills the lower right
    // quarter at any capture size.
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    panel->setPosition(0.5f, 0.5f);
    panel->setDimensions(0.5f, 0.5f);
    panel->setMaterialName("TestGreenPanel");
    overlay->add2D(panel);
    // Ogre draws higher z orders later, so 600 puts the panel above overlays with lower ones.
    overlay->setZOrder(600);
    overlay->show();
    {
        RenderCapture capture(graphics->getCurrentScene()->getSceneManager(), "TintCapture");
        const std::vector<uint8_t> opaque = capture.render();
        // Byte offset of the panel's middle, three quarters across and down, at four bytes a
        // pixel. A 100 by 100 capture would give (75 * 100 + 75) * 4 = 30300. Offsets 0, 1 and 2
        // from there are red, green and blue.
        const size_t centre = ((RenderCapture::height * 3 / 4) * RenderCapture::width + RenderCapture::width * 3 / 4) * 4;
        EXPECT_EQ(opaque[centre + 0], 0);
        EXPECT_EQ(opaque[centre + 1], 255);
        // A half-transparent blue tint blends over the black background.
        colours->createColourTexture("TestBluePanel", Ogre::ColourValue(0.0f, 0.0f, 1.0f, 0.5f), 0.0f);
        panel->setMaterialName("TestBluePanel");
        const std::vector<uint8_t> blended = capture.render();
        EXPECT_EQ(blended[centre + 1], 0);
        // Blue at alpha 0.5 over black gives about 127; the margin of 3 allows for rounding in the
        // blend.
        EXPECT_NEAR(blended[centre + 2], 127, 3);
    }
    // The fixture removes only the tinted materials, so the panel and overlay are destroyed here,
    // which also frees their names.
    overlays.destroyOverlayElement(panel);
    overlays.destroy(overlay);
}
