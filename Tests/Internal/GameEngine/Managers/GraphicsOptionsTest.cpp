/*
 * Checks how graphics options are read from XML, written back, corrected and turned into selection
 * lists. The fixture tests work on a real file: they put text into a temporary folder, call
 * readSettings and compare the returned XmlFile state as well as the fields, since a refused value
 * leaves its field unchanged while the load still succeeds. The remaining tests touch no file and
 * hand plain values, mode lists or an fsaa predicate straight to GraphicsOptions. Validation and
 * clamping edit the GraphicsSettings object in place, so a second call on the same object starts
 * from what the first one left.
 */
#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// The folder carries the running test's name, so tests of this fixture do not see each other's
// files, and it is removed again after each test.
class GraphicsOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temporaryPath(std::string("graphics-options-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "Graphics.xml").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Wraps the body in the prolog and the GRAPHICS root that readSettings expects. Opening the
    // stream truncates the file, so a test may call this repeatedly, and the stream closes on
    // return, so the text is on disk before anything reads it.
    void writeFile(const std::string& body)
    {
        std::ofstream file(path);
        file << "<?xml version=\"1.0\" ?>\n<GRAPHICS>\n" << body << "</GRAPHICS>\n";
    }
    std::string readFile() const
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::string path;
};

// Builds each entry's text with videoModeText, so the entries match those of production code. The
// order of the sizes is kept, and it matters where the first fitting mode is chosen.
std::vector<VideoModeEntry> modes(std::initializer_list<std::pair<int, int>> sizes)
{
    std::vector<VideoModeEntry> list;
    for (const auto& size : sizes)
        list.push_back({size.first, size.second, GraphicsOptions::videoModeText(size.first, size.second)});
    return list;
}

// Stands in for a render system that offers no multisampling: 0 is the one level it accepts.
const auto fsaaZeroOnly = [](int32_t value) { return value == 0; };
}

TEST_F(GraphicsOptionsTest, MissingOrMalformedFileKeepsTheDefaults)
{
    GraphicsSettings settings;
    EXPECT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Missing);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the read. The text breaks off inside an element, so it cannot be parsed.
    std::ofstream(path) << "<?xml version=\"1.0\" ?>\n<GRAPHICS><RESOLUTIONX Value=\"800\"";
    EXPECT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Kept);
    // This text is well-formed, but its root is not GRAPHICS, so it is refused like the broken
    // one.
    std::ofstream(path) << "<?xml version=\"1.0\" ?>\n<OTHER><RESOLUTIONX Value=\"800\"/></OTHER>\n";
    EXPECT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Kept);
    // One settings object went through all three reads, so a leaked 800 from either file would
    // show here.
    EXPECT_EQ(settings.resolutionX, 1024);
    EXPECT_EQ(settings.vrSystemType, -1);
    EXPECT_TRUE(settings.hasDepthBuffer);
}

TEST_F(GraphicsOptionsTest, ReadingChecksRangesAndOnlyYesIsTrue)
{
    // Mixes good and bad values in one file to show that elements are judged one by one: a bad one
    // does not stop those after it from being read.
    writeFile("<RENDERSYSTEMTYPE Value=\"3\"/><VRSYSTEMTYPE Value=\"1\"/><GLOWTYPE Value=\"5\"/>"
              "<QUALITYTYPE Value=\"x\"/><VISUALSTYLETYPE Value=\"2\"/>"
              "<ISFULLSCREEN Value=\"Yes\"/><HASVSYNC Value=\"true\"/><HASCOMPOSITORS Value=\"yes\"/>"
              "<HASDEPTHBUFFER/><RESOLUTIONX Value=\"1280\"/><RESOLUTIONY Value=\"abc\"/>"
              "<PWNCOUNT Value=\"-7\"/><BACKUPSCREENSHOTSCALE Value=\"0.5\"/>");
    GraphicsSettings settings;
    ASSERT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Loaded);
    // 3 and 1 are outside the accepted ranges of these two types, so the fields hold 0 and -1,
    // while the glow's 5 just below is accepted.
    EXPECT_EQ(settings.renderSystemType, 0);
    EXPECT_EQ(settings.vrSystemType, -1);
    EXPECT_EQ(settings.glowType, 5);
    EXPECT_EQ(settings.qualityType, 0);
    EXPECT_EQ(settings.visualStyleType, 2);
    // The comparison is exact and case-sensitive: "Yes" and "true" both count as false, and only
    // the lower-case "yes" gives true.
    EXPECT_FALSE(settings.isFullScreen);
    EXPECT_FALSE(settings.hasVsync);
    EXPECT_TRUE(settings.hasCompositors);
    EXPECT_FALSE(settings.hasDepthBuffer); // present without "Value": false
    EXPECT_EQ(settings.resolutionX, 1280);
    // "abc" is no number, so the height stays at its default although the width beside it was
    // taken.
    EXPECT_EQ(settings.resolutionY, 768);
    // The count has no lower bound on reading; a negative number comes through unchanged.
    EXPECT_EQ(settings.pwnCount, -7);
    EXPECT_FLOAT_EQ(settings.backupScreenshotScale, 0.5f);
}

// "12abc" was read as 12 without a word: a value with characters after its number keeps the
// default, with a line naming the file, the element and the text as written.
TEST_F(GraphicsOptionsTest, AValueWithCharactersAfterItsNumberIsRefusedWithALineNamingTheFile)
{
    writeFile("<RESOLUTIONX Value=\"12abc\"/><FSAA Value=\"4 x\"/><BACKUPSCREENSHOTSCALE Value=\"0.5f\"/>"
              "<GLOWTYPE Value=\"3.\"/><RESOLUTIONY Value=\" 900 \"/>");
    // Has to exist before the read, since the lines it is asked about are logged during
    // readSettings.
    CapturedLog log;
    GraphicsSettings settings;
    ASSERT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Loaded);
    EXPECT_EQ(settings.resolutionX, 1024);
    // Compared with a fresh object instead of a literal, so the test holds whatever the default
    // level is.
    EXPECT_EQ(settings.fsaa, GraphicsSettings().fsaa);
    EXPECT_EQ(settings.backupScreenshotScale, 1.0f);
    EXPECT_EQ(settings.glowType, 3);      // an integer's fraction, as before
    EXPECT_EQ(settings.resolutionY, 900); // blanks around a number are no characters after it
    for (const char* said : {"<RESOLUTIONX> is \"12abc\", not a usable number", "<FSAA> is \"4 x\", not a usable number",
                             "<BACKUPSCREENSHOTSCALE> is \"0.5f\", not a usable number"})
        EXPECT_EQ(log.count("File \"" + path + "\": attribute \"Value\" of " + said), 1) << said << "\n" << log.text();
}

// "nan" and "inf" would pass the clamp of validateSettings and reach the screenshot job's
// conversion to an integer size: they are no numbers, so the default stays.
TEST_F(GraphicsOptionsTest, NonFiniteScreenshotScaleKeepsTheDefault)
{
    // The spellings vary in sign, case, leading blank and payload because the standard library's
    // number parsing accepts all of these forms.
    for (const char* text : {"nan", "-nan", "inf", "-Infinity", " NAN(1)"})
    {
        SCOPED_TRACE(text);
        writeFile(std::string("<BACKUPSCREENSHOTSCALE Value=\"") + text + "\"/>");
        GraphicsSettings settings;
        ASSERT_EQ(GraphicsOptions::readSettings(settings, path), XmlFile::Loaded);
        EXPECT_EQ(settings.backupScreenshotScale, 1.0f);
    }
}

TEST_F(GraphicsOptionsTest, SavingAndReadingBackReproducesEveryStoredField)
{
    // Fields such as the resolution, the VR type, the depth buffer flag and the scale get values
    // other than their defaults, so one lost in writing or reading would come back wrong.
    GraphicsSettings written;
    written.renderSystemType = 2;
    written.vrSystemType = 0;
    written.glowType = 3;
    written.qualityType = 1;
    written.visualStyleType = 1;
    written.isFullScreen = true;
    written.isMouseCursorVisible = true;
    written.hasDepthBuffer = false;
    written.hasVsync = true;
    written.hasCompositors = true;
    written.hasAutoResolution = true;
    written.forcedMonitorIndex = 1;
    written.resolutionX = 1280;
    written.resolutionY = 720;
    written.colourDepth = 16;
    written.fsaa = 4;
    written.numberOfMipmaps = 3;
    written.pwnCount = 1;
    written.backupScreenshotScale = 0.25f;
    ASSERT_TRUE(GraphicsOptions::writeSettings(written, path));

    const std::string text = readFile();
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix without searching the whole text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>", 0), 0u);
    EXPECT_NE(text.find("<ISFULLSCREEN Value=\"yes\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<HASDEPTHBUFFER Value=\"no\" />"), std::string::npos) << text;
    size_t comments = 0;
    // Searching on from at + 1 steps past the marker just found; starting from at again would find
    // the same one forever.
    for (size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at + 1))
        ++comments;
    EXPECT_EQ(comments, 20u);

    // A fresh object, so what it holds afterwards comes from the file or the defaults and not from
    // the written one.
    GraphicsSettings read;
    ASSERT_EQ(GraphicsOptions::readSettings(read, path), XmlFile::Loaded);
    EXPECT_EQ(read.renderSystemType, 2);
    EXPECT_EQ(read.vrSystemType, 0);
    EXPECT_EQ(read.glowType, 3);
    EXPECT_EQ(read.qualityType, 1);
    EXPECT_EQ(read.visualStyleType, 1);
    EXPECT_TRUE(read.isFullScreen);
    EXPECT_TRUE(read.isMouseCursorVisible);
    EXPECT_FALSE(read.hasDepthBuffer);
    EXPECT_TRUE(read.hasVsync);
    EXPECT_TRUE(read.hasCompositors);
    EXPECT_TRUE(read.hasAutoResolution);
    EXPECT_EQ(read.forcedMonitorIndex, 1);
    EXPECT_EQ(read.resolutionX, 1280);
    EXPECT_EQ(read.resolutionY, 720);
    EXPECT_EQ(read.colourDepth, 16);
    EXPECT_EQ(read.fsaa, 4);
    EXPECT_EQ(read.numberOfMipmaps, 3);
    EXPECT_EQ(read.pwnCount, 1);
    EXPECT_FLOAT_EQ(read.backupScreenshotScale, 0.25f);
}

TEST(GraphicsOptionsVideoModes, ParsesOgreGlTextsAndFiltersDirect3DDepths)
{
    std::vector<std::string> logged;
    // Five texts give three entries: 640 x 480 is dropped as too small, and the repeated 1280 x
    // 720 is merged. The padding blanks disappear from the entry's text.
    const auto gl = GraphicsOptions::buildVideoModes({" 640 x  480", " 800 x  600", "1280 x  720", "1280 x  720", "1920 x 1080"},
                                                     32, [&](const std::string& line) { logged.push_back(line); });
    ASSERT_EQ(gl.size(), 3u);
    EXPECT_EQ(gl[0], (VideoModeEntry{800, 600, "800x600"}));
    EXPECT_EQ(gl[1], (VideoModeEntry{1280, 720, "1280x720"}));
    EXPECT_EQ(gl[2], (VideoModeEntry{1920, 1080, "1920x1080"}));
    // The line quotes the text with its padding, and the first one is for 800 x 600, so the
    // dropped 640 x 480 was not announced before it.
    EXPECT_EQ(logged.front(), "Resolution Supported:  800 x  600");

    const std::vector<std::string> direct3D = {"800 x 600 @ 32-bit colour", "1280 x 720 @ 16-bit colour",
                                               "1280 x 720 @ 32-bit colour"};
    // At 32 bits the "16-bit" text is left out, which leaves 800x600 and one 1280x720.
    const auto filtered = GraphicsOptions::buildVideoModes(direct3D, 32);
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[1].text, "1280x720");
    // No text holds "24-": nothing is filtered and the 1280 x 720 modes merge.
    EXPECT_EQ(GraphicsOptions::buildVideoModes(direct3D, 24).size(), 2u);
    EXPECT_TRUE(GraphicsOptions::buildVideoModes({"garbage", "x"}, 32).empty());
}

TEST(GraphicsOptionsValidation, CorrectsAgainstModesMonitorsCompositorsAndScale)
{
    GraphicsSettings settings;
    // 1000 x 700 is not in the mode list below, which forces a replacement.
    settings.resolutionX = 1000;
    settings.resolutionY = 700;
    settings.desktopWidth = 3000;
    settings.desktopHeight = 2000;
    settings.forcedMonitorIndex = 5;
    settings.isFullScreen = true;
    settings.glowType = 3;
    settings.fsaa = 8;
    settings.backupScreenshotScale = 1.5f;
    GraphicsOptions::validateSettings(settings, modes({{800, 600}, {1280, 720}, {1920, 1080}}), 2, fsaaZeroOnly);
    // With two monitors index 5 does not exist, so the choice falls back to -1, no forced monitor.
    EXPECT_EQ(settings.forcedMonitorIndex, -1);
    EXPECT_EQ(settings.resolutionX, 1280); // first mode at least 1024 wide
    EXPECT_EQ(settings.resolutionY, 720);
    EXPECT_EQ(settings.desktopWidth, 1920); // widest mode
    EXPECT_FALSE(settings.isFullScreen);    // two monitors and never toggled
    // hasCompositors is not set in this test, so the look falls to the compositor-less values:
    // glow 0, quality 1 and style 0.
    EXPECT_EQ(settings.glowType, 0);
    EXPECT_EQ(settings.qualityType, 1);
    EXPECT_EQ(settings.visualStyleType, 0);
    EXPECT_EQ(settings.fsaa, 0);
    EXPECT_FLOAT_EQ(settings.backupScreenshotScale, 1.0f);

    settings.backupScreenshotScale = -0.2f;
    settings.pwnCount = 1;
    settings.isFullScreen = true;
    // Runs on the already corrected object with an empty mode list. A pwnCount of 1 now marks full
    // screen as toggled before, so it survives two monitors, and the negative scale is raised to
    // 0.
    GraphicsOptions::validateSettings(settings, {}, 2, fsaaZeroOnly);
    EXPECT_FLOAT_EQ(settings.backupScreenshotScale, 0.0f);
    EXPECT_TRUE(settings.isFullScreen);
}

// Values that go straight into window creation are kept within what a window accepts.
TEST(GraphicsOptionsValidation, ClampsWindowValues)
{
    struct Case
    {
        // The rows below are filled by position: five inputs, the mode list, then the five
        // expected results, so a new field must be added in the same place in each row.
        int x, y, depth, mipmaps, fsaa;
        std::vector<VideoModeEntry> list;
        int wantX, wantY, wantDepth, wantMipmaps, wantFsaa;
    };
    // Without modes, 100 x 50 rises to the 640 x 480 minimum, and depth 17 becomes 32, 99 mipmaps
    // 16 and fsaa -4 becomes 0. With modes, the size is held between the smallest and largest
    // entry: 5000 x 4000 becomes 1280 x 720, and 700 x 500 becomes 800 x 600.
    const Case cases[] = {
        {100, 50, 17, 99, -4, {}, 640, 480, 32, 16, 0},
        {1280, 720, 24, -3, 2, modes({{800, 600}, {1280, 720}}), 1280, 720, 24, 0, 2},
        {5000, 4000, 16, 5, 0, modes({{800, 600}, {1280, 720}}), 1280, 720, 16, 5, 0},
        {700, 500, 32, 5, 0, modes({{800, 600}, {1280, 720}}), 800, 600, 32, 5, 0},
    };
    for (const Case& c : cases)
    {
        GraphicsSettings settings;
        settings.resolutionX = c.x;
        settings.resolutionY = c.y;
        settings.colourDepth = c.depth;
        settings.numberOfMipmaps = c.mipmaps;
        settings.fsaa = c.fsaa;
        GraphicsOptions::clampWindowSettings(settings, c.list);
        EXPECT_EQ(settings.resolutionX, c.wantX) << c.x << "x" << c.y;
        EXPECT_EQ(settings.resolutionY, c.wantY) << c.x << "x" << c.y;
        EXPECT_EQ(settings.colourDepth, c.wantDepth);
        EXPECT_EQ(settings.numberOfMipmaps, c.wantMipmaps);
        EXPECT_EQ(settings.fsaa, c.wantFsaa);
    }
}

TEST(GraphicsOptionsLists, CompositorListsSelectionAndWindowOffsets)
{
    // Turns a text id into a readable token, so the expected strings show which texts are joined
    // and in what order; T240 is the mark for the next start.
    const auto text = [](int id) { return "T" + std::to_string(id); };
    // Without compositors the lists offer what a start with them would: the compositor-less
    // value plain (the glow's off first), every other one marked for the next start.
    const auto glowOff = GraphicsOptions::buildGlowOptions(false, text);
    // One entry more than the four offered with compositors, because the value for no glow is
    // added in front.
    ASSERT_EQ(glowOff.size(), 5u);
    EXPECT_EQ(glowOff[0].value, 0);
    EXPECT_EQ(glowOff[0].text, "T257 - T255");
    EXPECT_EQ(glowOff[2].value, 2);
    EXPECT_EQ(glowOff[2].text, "T257 - x2T240");
    const auto qualityOff = GraphicsOptions::buildQualityOptions(false, text);
    ASSERT_EQ(qualityOff.size(), 2u);
    EXPECT_EQ(qualityOff[0].text, "T258 - T254T240");
    EXPECT_EQ(qualityOff[1].text, "T258 - T255");
    const auto styleOff = GraphicsOptions::buildVisualStyleOptions(false, text);
    ASSERT_EQ(styleOff.size(), 3u);
    EXPECT_EQ(styleOff[0].text, "T262");
    EXPECT_EQ(styleOff[2].text, "T259T240");
    // A start without compositors shows the unmarked values.
    GraphicsSettings lookWithout;
    lookWithout.glowType = 3;
    // Validation turns glow 3 into 0, and the lookups below then land on the unmarked entries.
    GraphicsOptions::validateSettings(lookWithout, {}, 1, fsaaZeroOnly);
    EXPECT_EQ(glowOff[OptionList::indexOfValue(glowOff, lookWithout.glowType)].text, "T257 - T255");
    EXPECT_EQ(qualityOff[OptionList::indexOfValue(qualityOff, lookWithout.qualityType)].text, "T258 - T255");
    EXPECT_EQ(styleOff[OptionList::indexOfValue(styleOff, lookWithout.visualStyleType)].text, "T262");
    const auto glow = GraphicsOptions::buildGlowOptions(true, text);
    ASSERT_EQ(glow.size(), 4u);
    EXPECT_EQ(glow[3].text, "T257 - x4");
    EXPECT_EQ(GraphicsOptions::buildQualityOptions(true, text)[1].text, "T258 - T255");

    // An index past the end gives the last entry, here value 4, while an empty list gives null, so
    // callers must check for it.
    EXPECT_EQ(OptionList::optionAt(glow, 99)->value, 4);
    EXPECT_EQ(OptionList::optionAt({}, 0), nullptr);
    EXPECT_EQ(OptionList::indexOfValue(glow, 3), 2u);
    // A value that is not in the list selects the first entry.
    EXPECT_EQ(OptionList::indexOfValue(glow, 42), 0u);

    // Half the spare room: (1920 - 1280) / 2 = 320. A window larger than the desktop gets 0
    // instead of a negative offset, and so does full screen.
    EXPECT_EQ(GraphicsOptions::centredWindowOffset(false, 1920, 1280), 320);
    EXPECT_EQ(GraphicsOptions::centredWindowOffset(false, 1080, 720), 180);
    EXPECT_EQ(GraphicsOptions::centredWindowOffset(false, 1024, 1280), 0);
    EXPECT_EQ(GraphicsOptions::centredWindowOffset(true, 1920, 1280), 0);
}
