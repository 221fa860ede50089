// The session's colours: the levels file's prime, final and area colours, the warm and cool
// colour lists with their ship files, the progression table and the start-up preload list.

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GameRulesLayer.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace
{
// These tests write small XML files into a scratch folder, construct a session on it and compare
// the colours, ship files and log lines that come out. The session reads its files while it is
// constructed, so a test that needs other content overwrites a file first, and one that checks
// messages starts its log capture before the session. Two tests go past the XML files: one checks
// the progression table, one swaps in a backup manager to check the preload list. The last test
// reads the game's own lists instead of the scratch ones.
const char* const warmList = "<COLOURS Number=\"3\">\n"
                             "  <COLOUR><ColourData Alpha=\"0.5\" RGBX=\"1\" RGBY=\"0\" RGBZ=\"0\" "
                             "AssociatedUnitFileName=\"ShipRed.xml\"/></COLOUR>\n"
                             "  <COLOUR><ColourData RGBX=\"0\" RGBY=\"0\" RGBZ=\"0\" "
                             "AssociatedUnitFileName=\"ShipBlack.xml\"/></COLOUR>\n"
                             "  <COLOUR><ColourData RGBX=\"0\" RGBY=\"1\" RGBZ=\"0\"/></COLOUR>\n"
                             "  <COLOUR><ColourData RGBX=\"0\" RGBY=\"0\" RGBZ=\"1\"/></COLOUR>\n"
                             "</COLOURS>\n";
// The first entry has the same components and alpha as the first warm one but another ship file,
// which lets a lookup by colour show which of two equal entries wins.
const char* const coolList = "<COLOURS Number=\"2\">\n"
                             "  <COLOUR><ColourData RGBX=\"1\" RGBY=\"0\" RGBZ=\"0\" Alpha=\"0.5\" "
                             "AssociatedUnitFileName=\"ShipCool.xml\"/></COLOUR>\n"
                             "  <COLOUR><ColourData RGBX=\"0\" RGBY=\"0\" RGBZ=\"1\" "
                             "AssociatedUnitFileName=\"ShipBlue.xml\"/></COLOUR>\n"
                             "</COLOURS>\n";
// The elements stand side by side with no root around them, which is how the session expects them.
// FINALCOLOUR is left out and the third area gives only its alpha, so both defaults can be
// checked.
const char* const levels = "<PRIMECOLOUR PrimeAlpha=\"0.8\" PrimeRGBX=\"0.1\" PrimeRGBY=\"0.2\" PrimeRGBZ=\"0.3\"/>\n"
                           "<AREAS Number=\"3\">\n"
                           "  <AREA><AreaData MainRGBX=\"1\" MainRGBY=\"0\" MainRGBZ=\"0\"/></AREA>\n"
                           "  <AREA><OMEGAAREA/><AreaData MainRGBX=\"0\" MainRGBY=\"1\" MainRGBZ=\"0\"/></AREA>\n"
                           "  <AREA><AreaData MainAlpha=\"0.25\"/></AREA>\n"
                           "</AREAS>\n";

// GoogleTest builds a new fixture for each test and runs SetUp again, so the three XML files start
// from the texts above even after another test has overwritten them.
class SessionColoursTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(scratch.path / "Colours");
        std::filesystem::create_directories(scratch.path / "Levels");
        std::filesystem::create_directories(scratch.path / "Units");
        // The ships must exist as files, because a colour naming a missing one is given the
        // standard ship instead. The bare element is content enough for these tests.
        for (const char* ship : {"ShipRed.xml", "ShipBlack.xml", "ShipCool.xml", "ShipBlue.xml"})
            writeWholeFile(scratch / (std::string("Units/") + ship), "<UNIT/>");
        writeWholeFile(scratch / "Colours/ColoursWarm.xml", warmList);
        writeWholeFile(scratch / "Colours/ColoursCool.xml", coolList);
        writeWholeFile(scratch / "Levels/LevelsDefault.xml", levels);
    }
    ScratchFolder scratch{"session-colours"};
};

TEST_F(SessionColoursTest, ColourListsAreScaledToTheirBrightnessWithTheirShipFiles)
{
    SessionManager session(scratch.folder());
    ASSERT_EQ(session.warmColours.size(), 3u); // "Number" 3 of four elements
    // Only the colour components are scaled: full red comes down to 0.55 while the alpha of 0.5
    // stays as written. Black has nothing to scale, and its missing alpha reads as 1.
    EXPECT_EQ(session.warmColours[0], Ogre::ColourValue(0.55f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(session.warmColours[1], Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    // Full green ends lower than full red, 0.478261 against 0.55, so the scale depends on which
    // component carries the colour.
    EXPECT_NEAR(session.warmColours[2].g, 0.478261f, 1e-6f);
    ASSERT_EQ(session.coolColours.size(), 2u);
    // Both lists share this one table, warm entries first: indices 0 to 2 are warm, 3 and 4 are
    // cool.
    ASSERT_EQ(session.colourNames.size(), 5u);
    EXPECT_EQ(session.colourNames[3].unitFileName, "ShipCool.xml");
    EXPECT_EQ(session.colourNames[2].unitFileName, SessionManager::defaultShipFile); // it names none

    // The first exact match: the cool red equals the warm red, whose file wins; anything else
    // one step off answers the first entry's file.
    EXPECT_EQ(session.findColourName(session.coolColours[1]), "ShipBlue.xml");
    EXPECT_EQ(session.findColourName(session.coolColours[0]), "ShipRed.xml");
    Ogre::ColourValue offByOne = session.coolColours[1];
    // This moves blue by the smallest step a float can make, so a comparison with any tolerance
    // would still find ShipBlue.xml here.
    offByOne.b = std::nextafter(offByOne.b, 1.0f);
    EXPECT_EQ(session.findColourName(offByOne), "ShipRed.xml");

    EXPECT_EQ(session.primeColour, Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.8f));
    // The levels text has no FINALCOLOUR, so this is the default.
    EXPECT_EQ(session.finalColour, Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f));
    ASSERT_EQ(session.areaColours.size(), 3u);
    // Missing area components read as 0, unlike a missing alpha, which reads as 1.
    EXPECT_EQ(session.areaColours[2], Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.25f));
    // Index 7 is past the three areas, and the first area's colour is the answer.
    EXPECT_EQ(session.getAreaColour(7), session.areaColours[0]);
    EXPECT_EQ(session.getDreamColour(true), session.warmColours[1]);
}

// With no files at all each lookup still has an answer: an empty ship name, white for the dream
// colour, opaque black for an area. A list with a single colour is the other edge, since the dream
// colour is normally taken from further in.
TEST_F(SessionColoursTest, MissingOrShortListsFallBackWithoutFailing)
{
    SessionManager session(scratch.folder() + "missing/");
    EXPECT_TRUE(session.colourNames.empty());
    EXPECT_EQ(session.findColourName(Ogre::ColourValue::White), "");
    EXPECT_EQ(session.getDreamColour(true), Ogre::ColourValue::White);
    EXPECT_EQ(session.primeColour, Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f));
    EXPECT_TRUE(session.areaColours.empty());
    EXPECT_EQ(session.getAreaColour(0), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));

    writeWholeFile(scratch / "Colours/ColoursCool.xml", "<COLOURS Number=\"1\"><COLOUR><ColourData RGBX=\"1\"/>"
                                                         "</COLOUR></COLOURS>");
    SessionManager shortList(scratch.folder());
    // The cool list now holds one colour, so there is no second to take and the first is used.
    EXPECT_EQ(shortList.getDreamColour(false), shortList.coolColours[0]);
}

// Mended: the session took the levels file's prime, final and area colours as they stood, below
// 0 or above 1 (the area catalogue already held its own reading of them to 0..1).
TEST_F(SessionColoursTest, LevelsFileColoursOutsideZeroToOneAreHeldToItWithTheFileNamed)
{
    // Each element mixes values outside the range with good ones: -2 becomes 0, 3 becomes 1, and
    // 0.5 passes unchanged. The alphas are absent and stay 1.
    writeWholeFile(scratch / "Levels/LevelsDefault.xml",
                   "<PRIMECOLOUR PrimeRGBX=\"-2\" PrimeRGBY=\"0.5\" PrimeRGBZ=\"3\"/>\n"
                   "<FINALCOLOUR FinalRGBX=\"-1\" FinalRGBY=\"0\" FinalRGBZ=\"0\"/>\n"
                   "<AREAS Number=\"1\"><AREA><AreaData MainRGBX=\"-4\" MainRGBY=\"1\" MainRGBZ=\"0\"/></AREA></AREAS>\n");
    CapturedLog log;
    SessionManager session(scratch.folder());
    EXPECT_EQ(session.primeColour, Ogre::ColourValue(0.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(session.finalColour, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(session.areaColours.size(), 1u);
    EXPECT_EQ(session.areaColours[0].r, 0.0f);
    // Each value that was changed is logged exactly once, with both the number read and the number
    // taken.
    for (const char* line : {"\"PrimeRGBX\" -2.000000 is not a colour component of 0 to 1; 0.000000 is taken",
                             "\"PrimeRGBZ\" 3.000000 is not a colour component of 0 to 1; 1.000000 is taken",
                             "\"FinalRGBX\" -1.000000 is not a colour component of 0 to 1; 0.000000 is taken",
                             "\"MainRGBX\" -4.000000 is not a colour component of 0 to 1; 0.000000 is taken"})
        EXPECT_EQ(log.count(std::string("LevelsDefault.xml\": ") + line), 1) << line << "\n" << log.text();
}

// A levels file whose colours stand under a root of its own (or are not there) is named for each
// colour that takes its default.
TEST_F(SessionColoursTest, ALevelsFileUnderAnotherRootIsNamedForTheDefaultColours)
{
    // The wrapper moves PRIMECOLOUR and AREAS one level down, where the session does not look for
    // them. FINALCOLOUR is missing from the text altogether and gets the same kind of message.
    writeWholeFile(scratch / "Levels/LevelsDefault.xml", std::string("<LEVELS>\n") + levels + "</LEVELS>\n");
    CapturedLog log;
    SessionManager session(scratch.folder());
    EXPECT_EQ(session.primeColour, Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f));
    EXPECT_TRUE(session.areaColours.empty());
    // Each text begins with the quote that closes the file name. The doubled slash in the path
    // below is part of the expected message.
    for (const char* line : {"\" has no \"PRIMECOLOUR\" at its top: the default prime colour is used",
                             "\" has no \"AREAS\" at its top: the areas have no colours of their own",
                             "\" has no \"FINALCOLOUR\" at its top: the default final colour is used"})
        EXPECT_EQ(log.count(std::string("Levels file \"") + scratch.folder() + "Levels//LevelsDefault.xml" + line), 1)
            << line << "\n" << log.text();
}

// A colour list under another root, or naming another number of colours than it holds, is said
// with its file.
TEST_F(SessionColoursTest, ARenamedOrMiscountedColourListIsSaidWithTheFile)
{
    writeWholeFile(scratch / "Colours/ColoursCool.xml",
                   "<COLOURZ Number=\"1\"><COLOUR><ColourData RGBX=\"1\"/></COLOUR></COLOURZ>");
    CapturedLog log;
    SessionManager session(scratch.folder());
    EXPECT_TRUE(session.coolColours.empty());
    EXPECT_EQ(log.count("ColoursCool.xml\": a colour list without its root \"COLOURS\"; the list stays empty"), 1)
        << log.text();
    // The warm list is still the fixture's own, with 3 in its Number and four elements, so the
    // same session logs this line too.
    EXPECT_EQ(log.count("ColoursWarm.xml\": the colour list names 3 colours but holds 4; 3 are read"), 1);
}

// A colour whose ship file names no unit file (none at all, a missing file, a path out of the
// units' folder, a folder) takes the standard ship, with a line naming the colour list.
TEST_F(SessionColoursTest, ShipFilesThatNameNoUnitTakeTheStandardShipWithALine)
{
    // A folder with an .xml name exists on disk, so a plain check for existence would accept it.
    std::filesystem::create_directories(scratch.path / "Units/Folder.xml");
    // The third name leads out of Units to a file SetUp really wrote, so it is refused for where
    // it lies and not for being absent.
    const char* const names[] = {"", "Nothing.xml", "../Levels/LevelsDefault.xml", "Folder.xml"};
    std::string list = "<COLOURS Number=\"5\">\n";
    for (const char* name : names)
        list += std::string("<COLOUR><ColourData RGBX=\"1\" AssociatedUnitFileName=\"") + name + "\"/></COLOUR>\n";
    list += "<COLOUR><ColourData RGBX=\"1\" AssociatedUnitFileName=\"ShipCool.xml\"/></COLOUR>\n</COLOURS>\n";
    writeWholeFile(scratch / "Colours/ColoursCool.xml", list);
    CapturedLog log;
    SessionManager session(scratch.folder());
    ASSERT_EQ(session.colourNames.size(), 3u + 5u);
    for (size_t index = 0; index < std::size(names); ++index)
    {
        SCOPED_TRACE(names[index]);
        // The three warm colours come first, so cool colour 0 is entry 3. The logged number counts
        // within the cool list alone, hence the plain index in the message.
        EXPECT_EQ(session.colourNames[3 + index].unitFileName, SessionManager::defaultShipFile);
        EXPECT_EQ(log.count("ColoursCool.xml\": colour " + std::to_string(index) + " names the ship file \"" +
                            names[index] + "\", which is no unit file"),
                  1)
            << log.text();
    }
    // The one good name after four bad ones keeps its own ship.
    EXPECT_EQ(session.colourNames.back().unitFileName, "ShipCool.xml");
}

TEST_F(SessionColoursTest, TheProgressionTableGrowsByAQuarterAndStopsAtItsEnd)
{
    SessionManager session(scratch.folder());
    ASSERT_EQ(session.progressionTable.size(), 100u);
    // Entry n is 1.25 to the power n here: 1.25, then 1.5625, then 1.953125.
    EXPECT_FLOAT_EQ(session.progressionTable[1], 1.25f);
    EXPECT_FLOAT_EQ(session.progressionTable[2], 1.5625f);
    EXPECT_FLOAT_EQ(session.progressionTable[3], 1.953125f);
    // Level 250 is beyond the 100 entries, so the lookup stops at index 99. The level itself is
    // not cut down, and clearing the play time fields leaves it at 250.
    session.zizirLevel = 250;
    EXPECT_EQ(session.getProgression(), session.progressionTable[99]);
    session.clearPlayTimeFields();
    EXPECT_EQ(session.zizirLevel, 250u);
}

TEST_F(SessionColoursTest, ThePreloadListMapsTheTwelveBackupPictures)
{
    BackupManager backups(scratch.folder(), scratch.folder());
    BackupManager* const previous = Singleton<BackupManager>::instance;
    // The layer is not handed a backup manager; it finds this one through the singleton, so the
    // instance has to be set before the list is built.
    Singleton<BackupManager>::instance = &backups;
    GameRulesLayer layer;
    PreloadList list;
    layer.buildPreloadList(list);
    // Twelve is four slots of three backups, with the backup number running fastest:
    // Slot_0_Backup_1 follows Slot_0_Backup_0. The material name is the file name without its
    // extension.
    ASSERT_EQ(list.fileTextures.size(), 12u);
    EXPECT_EQ(list.fileTextures.front().fileName, "Slot_0_Backup_0.png");
    EXPECT_EQ(list.fileTextures.front().materialName, "Slot_0_Backup_0");
    EXPECT_EQ(list.fileTextures[1].materialName, "Slot_0_Backup_1");
    EXPECT_EQ(list.fileTextures.back().materialName, "Slot_3_Backup_2");
    EXPECT_EQ(list.colourTextures.size(), 1u);
    EXPECT_TRUE(list.forgetMaterials);

    // With backups switched off, the same call lists no pictures.
    backups.enabled = false;
    PreloadList without;
    layer.buildPreloadList(without);
    EXPECT_TRUE(without.fileTextures.empty());
    Singleton<BackupManager>::instance = previous;
}
} // namespace

namespace
{
// The game's own colour lists: at least two colours each, every one with a player ship file
// (the unit files' folder, or the sandbox's ship while that folder does not exist yet).
TEST(ShippedColourListsTest, EveryColourHasAPlayerShip)
{
    // No folder is passed, so the session uses its default one. The paths checked below are
    // relative, so the result depends on the directory the tests are run from.
    SessionManager session;
    EXPECT_GE(session.warmColours.size(), 2u);
    EXPECT_GE(session.coolColours.size(), 2u);
    for (const ColourName& entry : session.colourNames)
    {
        // An empty name has to stop the test here: joined to the path below it would leave just
        // the folder, which exists, and the check would pass.
        ASSERT_FALSE(entry.unitFileName.empty());
        const bool found = std::filesystem::exists("..//XML//Units//" + entry.unitFileName) ||
                           std::filesystem::exists("..//XML//Sandbox//" + entry.unitFileName);
        EXPECT_TRUE(found) << entry.unitFileName;
    }
}
} // namespace
