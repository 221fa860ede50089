// The levels files: every shipped file loads, missing and short blocks give defaults or leave an
// area out, the completion strings, and the catalogue's answers while it holds no areas.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Game/Units/Core/PopulationController.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Spells out a colour as red, green, blue and alpha for the message of a failed check.
std::string colourText(const Ogre::ColourValue& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// The length of the colour with green weighted 1.15 and blue 0.95; alpha plays no part. For (1,
// 0.5, 0.25) it is the root of 1 + 0.3306 + 0.0564, about 1.178. The tests use it to check that
// area colours are scaled to 0.55 and to work out the limbus colour at 0.7.
float brightness(const Ogre::ColourValue& c)
{
    return std::sqrt(c.r * c.r + 1.15f * c.g * 1.15f * c.g + 0.95f * c.b * 0.95f * c.b);
}

// Each test writes its XML into a scratch folder and loads it through the catalogue's own file
// reader, so parsing, defaults and logging are exercised together. The file stays in place after a
// load, which lets some tests read it a second time by its path.
class LevelsFileTest : public ::testing::Test
{
protected:
    // Loads the text as a levels file into a fresh catalogue.
    AreaCatalogue& loadText(const std::string& text)
    {
        writeWholeFile((scratch.path / "Levels.xml").string(), text);
        // Replacing the catalogue destroys the previous one, so a reference into an earlier result
        // must not be used after the next loadText.
        catalogue = std::make_unique<AreaCatalogue>();
        catalogue->load((scratch.path / "Levels.xml").string());
        return *catalogue;
    }

    ScratchFolder scratch{"LevelsFileTest"};
    std::unique_ptr<AreaCatalogue> catalogue;
};

// A plain character pointer, so it has to be wrapped in std::string where it is joined to another
// literal or pointer.
const char* const levelA = "<Level><BasicData GoalsFileName=\"A.xml\"/></Level>";
} // namespace

TEST_F(LevelsFileTest, EveryShippedLevelsFileLoads)
{
    // The expected contents of one file: the outer vectors have one entry per area, and their
    // lengths must agree.
    struct Case
    {
        const char* file;
        std::vector<std::vector<std::string>> goals; // per area, per level
        std::vector<bool> limbus;
        std::vector<std::string> completions;
    };
    const Case cases[] = {
        {"LevelsDefault.xml",
         {{"GoalsArea0Level0.xml", "GoalsArea0Level1.xml", "GoalsArea0Level2.xml"},
          {"GoalsLimbus0.xml", "GoalsLimbusDream.xml"}},
         {false, true},
         {"0X", "X"}},
        {"LevelsTest.xml", {{"GoalsTest0.xml", "GoalsTest1.xml", "GoalsTest2.xml"}}, {false}, {"0"}},
        {"LevelsDream.xml", {{"GoalsDream0.xml"}}, {false}, {"0"}},
        {"LevelsScoreAttack.xml", {{"GoalsScoreAttack0.xml"}}, {false}, {"0"}},
    };
    for (const Case& c : cases)
    {
        AreaCatalogue shipped;
        // The path is relative, so the test has to run from a folder that lies beside XML.
        shipped.load(std::string("..//XML//Levels//") + c.file);
        // Fatal on a mismatch, since the loop below uses the expected count to index the loaded
        // areas.
        ASSERT_EQ(shipped.getAreaCount(), static_cast<int>(c.goals.size())) << c.file;
        for (size_t a = 0; a < c.goals.size(); ++a)
        {
            const Area& area = shipped.areas[a];
            EXPECT_EQ(area.index, static_cast<int>(a));
            EXPECT_EQ(area.limbus, c.limbus[a]) << c.file;
            EXPECT_EQ(area.completion, c.completions[a]) << c.file;
            EXPECT_FALSE(area.unitFileName.empty()) << c.file;
            // Whatever components the file gives, the loaded main colour comes out at the same
            // brightness.
            EXPECT_NEAR(brightness(area.mainColour), 0.55f, 1e-4f) << c.file;
            // The inner loop runs over the loaded levels but indexes the expected goals, so the
            // two counts must match first.
            ASSERT_EQ(area.levels.size(), c.goals[a].size()) << c.file;
            for (size_t l = 0; l < area.levels.size(); ++l)
            {
                const Level& level = area.levels[l];
                EXPECT_EQ(level.goalsFile, "..//XML//Goals//" + c.goals[a][l]) << c.file;
                // Tracks run from 0 to 9; the first is checked against the lower end and the
                // second against the upper.
                EXPECT_GE(level.firstMusicTrack, 0);
                EXPECT_LE(level.secondMusicTrack, 9);
            }
        }
    }
    AreaCatalogue dream;
    dream.load("..//XML//Levels//LevelsDream.xml");
    // The pair is area index, then level index, both counted from 0.
    EXPECT_EQ(dream.findFirstOneiricLevel(), std::make_pair(0, 0));
    // The story's dream, where the trial boss's fall takes the ship, is the limbus's second level.
    AreaCatalogue story;
    story.load("..//XML//Levels//LevelsDefault.xml");
    // Area 1, level 1 is the entry with GoalsLimbusDream.xml in the table above; the three levels
    // of area 0 are passed over.
    EXPECT_EQ(story.findFirstOneiricLevel(), std::make_pair(1, 1));
}

TEST_F(LevelsFileTest, MissingOrShortBlocksGiveDefaultsOrLeaveTheAreaOut)
{
    struct Case
    {
        const char* what;
        std::string text;
        // The length of this list is also the expected number of areas, so an empty list means
        // that nothing is kept, while {0} means one area that has no levels.
        std::vector<size_t> levelCounts; // one entry per kept area
    };
    // One complete area with one level, used as the valid neighbour of the broken blocks: it shows
    // that a bad block does not stop the areas after it from loading.
    const std::string area = "<AREA><AreaData/><LEVELS Number=\"1\">" + std::string(levelA) + "</LEVELS></AREA>";
    const Case cases[] = {
        {"no AREAS", "<LEVELS/>", {}},
        {"negative Number", "<AREAS Number=\"-1\">" + area + "</AREAS>", {}},
        {"Number past the children", "<AREAS Number=\"5\">" + area + area + "</AREAS>", {1, 1}},
        {"Number short of the children", "<AREAS Number=\"1\">" + area + area + "</AREAS>", {1}},
        {"omega area skipped", "<AREAS Number=\"3\">" + area + "<AREA><OMEGAAREA/><AreaData/><LEVELS/></AREA>" + area +
                                   "</AREAS>",
         {1, 1}},
        {"no AreaData", "<AREAS Number=\"2\"><AREA><LEVELS Number=\"1\"/></AREA>" + area + "</AREAS>", {1}},
        {"no LEVELS", "<AREAS Number=\"2\"><AREA><AreaData/></AREA>" + area + "</AREAS>", {1}},
        {"LEVELS Number past the children: stops at the last",
         "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"3\">" + std::string(levelA) + levelA +
             "</LEVELS></AREA></AREAS>",
         {2}},
        {"huge LEVELS Number", "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"2147483647\">" + std::string(levelA) +
                                   "</LEVELS></AREA></AREAS>",
         {1}},
        {"negative LEVELS Number", "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"-2\"/></AREA></AREAS>", {0}},
    };
    // The smaller of the stated number and the real children wins. AREAS 5 with two children keeps
    // two, AREAS 1 with two keeps one, and a level number of 2147483647 with one child ends after
    // that child. A skipped area still uses up one of the stated number: 3 with an omega area in
    // the middle gives two.
    for (const Case& c : cases)
    {
        AreaCatalogue& loaded = loadText(c.text);
        ASSERT_EQ(loaded.getAreaCount(), static_cast<int>(c.levelCounts.size())) << c.what;
        for (size_t a = 0; a < c.levelCounts.size(); ++a)
        {
            // Indices count the kept areas, not the blocks of the file. With the omega area in the
            // middle, the third block becomes area 1.
            EXPECT_EQ(loaded.areas[a].index, static_cast<int>(a)) << c.what;
            EXPECT_EQ(loaded.areas[a].levels.size(), c.levelCounts[a]) << c.what;
        }
    }
    // A level without "BasicData" keeps every default: no goals, no music.
    const Level& bare =
        loadText("<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"1\"><Level><ONEIRICLEVEL/></Level></LEVELS>"
                 "</AREA></AREAS>")
            .areas[0]
            .levels[0];
    // The oneiric mark is an element of the level itself, so it is read even though the level has
    // no "BasicData".
    EXPECT_TRUE(bare.oneiric);
    EXPECT_TRUE(bare.goalsFile.empty());
    // Without "BasicData" the tracks stay at -1, unlike a "BasicData" that merely lacks the
    // attribute, which gives track 0 in the next test.
    EXPECT_EQ(bare.firstMusicTrack, -1);
    EXPECT_EQ(bare.secondMusicTrack, -1);
    EXPECT_EQ(bare.maxAsteroids, 300);
}

TEST_F(LevelsFileTest, ValuesAreClampedAndDefaulted)
{
    // One fog element and one set of music attributes go in, and the values the area and its level
    // must hold come out.
    struct Case
    {
        const char* what;
        std::string fog;   // the "FOG" element or nothing
        std::string basic; // "BasicData" attributes
        float density, start, end;
        int first, second;
        float crossfade;
    };
    // A missing second track follows the first (4 gives 4), and a track outside 0 to 9 becomes 0,
    // so 12 gives 0 for both. With density 0 an end before the start moves to one past it: 500 and
    // 200 become 500 and 501. With density 2, cut to 1, the distances of -5 are just raised to 0
    // and the end may equal the start. A negative crossfade becomes 0.
    const Case cases[] = {
        {"no fog", "", "FirstMusicTrack=\"4\"", 0.0f, 0.0f, 1.0f, 4, 4, 1.0f},
        {"linear fog ending before its start",
         "<FOG FogDensity=\"0\" FogStartDistance=\"500\" FogEndDistance=\"200\"/>", "FirstMusicTrack=\"12\"", 0.0f,
         500.0f, 501.0f, 0, 0, 1.0f},
        {"dense fog", "<FOG FogDensity=\"2\" FogStartDistance=\"-5\" FogEndDistance=\"-5\"/>",
         "FirstMusicTrack=\"3\" SecondMusicTrack=\"-1\" MusicCrossfadeDuration=\"-2\"", 1.0f, 0.0f, 0.0f, 3, 0, 0.0f},
        {"fog element without values", "<FOG/>", "SecondMusicTrack=\"7\" MusicCrossfadeDuration=\"2.5\"", 0.0f, 0.0f,
         1.0f, 0, 7, 2.5f},
    };
    for (const Case& c : cases)
    {
        // The fog belongs to the area and the music to its level, so one small file covers both.
        // The reference stays valid for this pass of the loop, until loadText builds the next
        // catalogue.
        const Area& area = loadText("<AREAS Number=\"1\"><AREA>" + c.fog +
                                    "<AreaData/><LEVELS Number=\"1\"><Level><BasicData " + c.basic +
                                    "/></Level></LEVELS></AREA></AREAS>")
                               .areas.at(0);
        EXPECT_FLOAT_EQ(area.fogDensity, c.density) << c.what;
        EXPECT_FLOAT_EQ(area.fogStart, c.start) << c.what;
        EXPECT_FLOAT_EQ(area.fogEnd, c.end) << c.what;
        EXPECT_EQ(area.levels[0].firstMusicTrack, c.first) << c.what;
        EXPECT_EQ(area.levels[0].secondMusicTrack, c.second) << c.what;
        EXPECT_FLOAT_EQ(area.levels[0].musicCrossfadeDuration, c.crossfade) << c.what;
    }
    // Missing anti parts keep the main parts just read; both are scaled to brightness 0.55.
    const Area& area = loadText("<AREAS Number=\"1\"><AREA><AreaData MainAlpha=\"0.5\" MainRGBX=\"1\" MainRGBY=\"0.5\" "
                                "MainRGBZ=\"0.25\" AntiRGBX=\"0.2\"/><LEVELS/></AREA></AREAS>")
                           .areas.at(0);
    // The main colour has brightness 1.178 as written, so it is scaled by about 0.467.
    EXPECT_NEAR(brightness(area.mainColour), 0.55f, 1e-4f);
    EXPECT_NEAR(brightness(area.antiColour), 0.55f, 1e-4f);
    // No alpha is given for the anti colour, so it takes the main one's 0.5, and scaling the
    // brightness leaves alpha as it is.
    EXPECT_FLOAT_EQ(area.antiColour.a, 0.5f);
    // The ratio shows which main colour was borrowed. The green as written gives 0.5 / 0.2 = 2.5;
    // the already scaled green of about 0.234 would give about 1.17.
    EXPECT_NEAR(area.antiColour.g / area.antiColour.r, 0.5f / 0.2f, 1e-4f) << colourText(area.antiColour);
}

// A completion string has one character per area: '0' for open, '1' for completed and 'X' for a
// limbus, which cannot be completed. A limbus area's own string is just "X".
TEST_F(LevelsFileTest, CompletionStringsFollowTheLimbusAreas)
{
    const std::string normal = "<AREA><AreaData/><LEVELS/></AREA>";
    const std::string limbus = "<AREA><LIMBUSAREA/><AreaData/><LEVELS/></AREA>";
    AreaCatalogue& loaded = loadText("<AREAS Number=\"3\">" + normal + normal + limbus + "</AREAS>");
    ASSERT_EQ(loaded.getAreaCount(), 3);
    EXPECT_EQ(loaded.areas[0].completion, "00X");
    EXPECT_EQ(loaded.areas[1].completion, "00X");
    EXPECT_EQ(loaded.areas[2].completion, "X");
    EXPECT_FALSE(loaded.areCompletionsFull());
    // Neither of the two countable characters of "00X" is a '1'.
    EXPECT_FLOAT_EQ(loaded.getCompletionRatio(0), 0.0f);
    loaded.areas[1].completion = "10X";
    // One '1' among two countable characters; the 'X' is left out of the division, or the ratio
    // would be a third.
    EXPECT_FLOAT_EQ(loaded.getCompletionRatio(1), 0.5f);
    // Counts the '1' characters over all areas, here the single one in area 1.
    EXPECT_EQ(loaded.countAllCompletedLevels(), 1);
    // A string with nothing to count is complete, so a limbus does not hold the total back.
    EXPECT_FLOAT_EQ(loaded.getCompletionRatio(2), 1.0f);
    // The areas have no levels, so they are complete: the strings alone decide.
    EXPECT_FALSE(loaded.isAllComplete());
    // Both normal areas must be filled; the limbus needs no change.
    loaded.areas[0].completion = "11X";
    loaded.areas[1].completion = "11X";
    EXPECT_TRUE(loaded.isAllComplete());
    // A second file appends, and the strings are built again over every area.
    loaded.load((scratch.path / "Levels.xml").string());
    ASSERT_EQ(loaded.getAreaCount(), 6);
    // Six areas give six characters, with an 'X' at indices 2 and 5. The "11X" set above is lost,
    // because the strings are built afresh.
    EXPECT_EQ(loaded.areas[0].completion, "00X00X");
    EXPECT_EQ(loaded.areas[5].index, 5);
    // The menu readers take the kept areas only.
    std::vector<std::string> names;
    // The list starts with one colour on purpose: two entries afterwards show that the reader
    // replaces what it is given instead of adding to it.
    std::vector<Ogre::ColourValue> colours{Ogre::ColourValue::Red};
    AreaCatalogue::readAreaUnitsAndColours("..//XML//Levels//LevelsDefault.xml", names, colours);
    EXPECT_EQ(names, (std::vector<std::string>{"Ship.xml", "Ship.xml"}));
    EXPECT_EQ(colours.size(), 2u);
    // This file was never written. Failing to read it must empty both lists rather than leave the
    // previous offer in them.
    AreaCatalogue::readAreaAvatarsAndColours((scratch.path / "Missing.xml").string(), names, colours);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(colours.empty());
}

// With no areas each question gets a neutral answer: false, null, a zero vector, -1 for an index
// that is not found, or one of the session's colours.
TEST_F(LevelsFileTest, EmptyCatalogueAnswersSafely)
{
    HeldSingleton<SessionManager> session;
    // Two distinct colours, so the checks below can tell which of them a query falls back to.
    session->firstColour = Ogre::ColourValue(0.1f, 0.2f, 0.3f, 1.0f);
    session->secondColour = Ogre::ColourValue(0.4f, 0.5f, 0.6f, 1.0f);
    AreaCatalogue empty;
    empty.setCurrent(0, 0);
    empty.setCurrent(-1, 3);
    // Both calls to setCurrent are refused, including the negative area, and the index keeps its
    // starting value.
    EXPECT_EQ(empty.currentArea, 0);
    EXPECT_EQ(empty.getCurrentArea(), nullptr);
    EXPECT_FALSE(empty.hasCurrentLevel());
    EXPECT_FALSE(empty.isCurrentAreaLimbus());
    EXPECT_FALSE(empty.isAreaLimbus(0));
    EXPECT_FALSE(empty.isCurrentLevelOneiric());
    EXPECT_FALSE(empty.isCurrentLevelSecondary());
    EXPECT_FALSE(empty.wasPreviousLevelSecondary());
    EXPECT_FALSE(empty.isAtGameStart());
    EXPECT_FALSE(empty.isFlyingFinalUnit());
    EXPECT_EQ(empty.findFirstOneiricLevel(), std::make_pair(-1, -1));
    EXPECT_EQ(empty.findPlayerUnitArea(), -1);
    EXPECT_EQ(empty.countLevels(), 0);
    // Having nothing to complete counts as complete, so the ratio is 1 and not 0.
    EXPECT_FLOAT_EQ(empty.getCompletionRatio(0), 1.0f);
    EXPECT_FLOAT_EQ(empty.getMovementProbability(), 0.1f);
    EXPECT_EQ(empty.getMovementDirection(), Ogre::Vector3::ZERO);
    // The main colour falls back to the session's first colour, the current colour to its second.
    EXPECT_EQ(empty.getCurrentMainColour(), session->firstColour);
    EXPECT_EQ(empty.getCurrentColour(), session->secondColour);
    EXPECT_EQ(empty.getAreaMainColour(3), session->firstColour);
    Ogre::ColourValue limbus = session->primeColour;
    // Scales the session's prime colour to brightness 0.7, higher than the 0.55 of area colours.
    // The prime colour must not be black, or this would divide by zero.
    limbus *= 0.7f / brightness(limbus);
    EXPECT_NEAR(empty.getLimbusColour().r, limbus.r, 1e-5f);
    EXPECT_EQ(empty.findGateToUnseal(), nullptr);
    // None of these has anything to act on.
    empty.recordUnitCompletion();
    empty.selectAreaUnit(0);
    empty.cycleAreaUnit(-1);
    empty.placeAltarItems();
    empty.unsealGates(true);
    empty.restoreCompletions();
    empty.chooseColourMode(nullptr);
    // A null area leaves the colour mode as it was.
    EXPECT_FALSE(empty.mainColourMode);
}

// The first area has a normal and a secondary level, the second is a limbus with no levels. An
// area index out of range changes nothing, while a level index out of range keeps the level the
// area already had.
TEST_F(LevelsFileTest, SetCurrentChecksItsRange)
{
    AreaCatalogue& loaded = loadText("<AREAS Number=\"2\"><AREA><AreaData/><LEVELS Number=\"2\">" + std::string(levelA) +
                                     "<Level><SECONDARYLEVEL/></Level></LEVELS></AREA><AREA><LIMBUSAREA/><AreaData/>"
                                     "<LEVELS/></AREA></AREAS>");
    loaded.setCurrent(0, 1);
    EXPECT_EQ(loaded.currentArea, 0);
    EXPECT_TRUE(loaded.isCurrentLevelSecondary());
    loaded.setCurrent(2, 0); // no third area: nothing changes
    EXPECT_EQ(loaded.currentArea, 0);
    EXPECT_EQ(loaded.areas[0].currentLevel, 1);
    loaded.setCurrent(0, 7); // no eighth level: the area's level is entered again
    EXPECT_EQ(loaded.areas[0].currentLevel, 1);
    loaded.setCurrent(1, 0); // a limbus without levels: entered, no level
    EXPECT_EQ(loaded.currentArea, 1);
    EXPECT_TRUE(loaded.isCurrentAreaLimbus());
    EXPECT_FALSE(loaded.hasCurrentLevel());
    // The previous position is the last one that was really entered, area 0 and level 1; the
    // refused indices 2 and 7 leave no trace in it.
    EXPECT_EQ(loaded.previousArea, 0);
    EXPECT_EQ(loaded.previousLevel, 1);
    EXPECT_TRUE(loaded.wasPreviousLevelSecondary());
}

// The lookups are static and need no loaded catalogue. File names are matched with regard to case,
// so "mobulaalpha.xml" is an unknown file and gets -1 for the texts and 0.5 for the ratings.
TEST(AreaCatalogueBossTableTest, KnownBossesAndEveryOtherFile)
{
    struct Case
    {
        const char* file;
        int texts[3];
        float ratings[3];
    };
    const Case cases[] = {
        {"MobulaAlpha.xml", {231, 241, 246}, {0.4f, 0.5f, 0.75f}},
        {"MobulaMu.xml", {233, 243, 248}, {0.6f, 0.3f, 0.45f}},
        {"MobulaTau.xml", {232, 242, 247}, {0.2f, 0.7f, 0.65f}},
        {"MobulaPsi.xml", {234, 244, 249}, {0.8f, 0.1f, 0.25f}},
        {"Gemini.xml", {414, 418, 419}, {0.7f, 0.75f, 0.75f}},
        {"mobulaalpha.xml", {-1, -1, -1}, {0.5f, 0.5f, 0.5f}},
        {"", {-1, -1, -1}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AreaCatalogue::getBossText0(c.file), c.texts[0]) << c.file;
        EXPECT_EQ(AreaCatalogue::getBossText1(c.file), c.texts[1]) << c.file;
        EXPECT_EQ(AreaCatalogue::getBossText2(c.file), c.texts[2]) << c.file;
        EXPECT_FLOAT_EQ(AreaCatalogue::getBossRating0(c.file), c.ratings[0]) << c.file;
        EXPECT_FLOAT_EQ(AreaCatalogue::getBossRating1(c.file), c.ratings[1]) << c.file;
        EXPECT_FLOAT_EQ(AreaCatalogue::getBossRating2(c.file), c.ratings[2]) << c.file;
    }
}

// Two indices are at work: the current area chooses which string changes, and the area whose ship
// the player flies chooses the character in it.
TEST_F(LevelsFileTest, CompletionsRecordTheShipThatCompletedTheArea)
{
    HeldSingleton<SessionManager> session;
    HeldSingleton<GoalManager> goals;
    // Counts afresh at each call, so the checks can show whether a step has added an event.
    const auto events42 = [&] { return std::count(goals->events.begin(), goals->events.end(), 42); };
    const std::string normal = "<AREA><AreaData/><LEVELS/></AREA>";
    AreaCatalogue& loaded =
        loadText("<AREAS Number=\"3\">" + normal + normal + "<AREA><LIMBUSAREA/><AreaData/><LEVELS/></AREA></AREAS>");
    ASSERT_EQ(loaded.getAreaCount(), 3);
    // Stand-ins for the areas' ships: only compared, never flown here.
    int ships[4];
    for (int i = 0; i < 3; ++i)
        loaded.areas[static_cast<size_t>(i)].unit = reinterpret_cast<Unit*>(&ships[i]);
    // The current area differs from the area of the first ship, so a mix-up of string and
    // character would show.
    loaded.currentArea = 1;

    session->playerUnit = loaded.areas[0].unit;
    EXPECT_EQ(loaded.findPlayerUnitArea(), 0);
    EXPECT_FALSE(loaded.isFlyingFinalUnit());
    loaded.recordUnitCompletion();
    // Area 0's ship flying in area 1 turns character 0 of area 1's string.
    EXPECT_EQ(loaded.areas[1].completion, "10X");
    EXPECT_EQ(events42(), 1);
    loaded.recordUnitCompletion(); // already recorded: nothing more
    EXPECT_EQ(loaded.areas[1].completion, "10X");
    EXPECT_EQ(events42(), 1);
    // The last area's ship, a limbus's: its 'X' never counts, so the first '0' turns instead.
    session->playerUnit = loaded.areas[2].unit;
    // The final unit is the ship of the last area, here index 2.
    EXPECT_TRUE(loaded.isFlyingFinalUnit());
    loaded.recordUnitCompletion();
    // Character 2 is the limbus's 'X'. The first remaining '0' of "10X" is at index 1, which gives
    // "11X".
    EXPECT_EQ(loaded.areas[1].completion, "11X");
    EXPECT_EQ(events42(), 1); // this turn sends no event
    // Two characters in area 1's string and none in area 0's "00X".
    EXPECT_EQ(loaded.countAllCompletedLevels(), 2);
    // A ship of no area records nothing.
    session->playerUnit = reinterpret_cast<Unit*>(&ships[3]);
    loaded.currentArea = 0;
    // The ship is looked up among the areas first; as it is not found, the first '0' is not turned
    // either, unlike with the limbus's ship.
    loaded.recordUnitCompletion();
    EXPECT_EQ(loaded.areas[0].completion, "00X");
    // An area shows its anti colour while its own ship flies in it, its main colour otherwise.
    session->playerUnit = loaded.areas[0].unit;
    // The player now flies area 0's ship, so area 0 takes the anti colour and area 1, whose ship
    // is another, the main one.
    loaded.chooseColourMode(&loaded.areas[0]);
    EXPECT_FALSE(loaded.mainColourMode);
    loaded.chooseColourMode(&loaded.areas[1]);
    EXPECT_TRUE(loaded.mainColourMode);
    // The catalogue belongs to the fixture and outlives the local array, so the pointers into it
    // are cleared before the test ends.
    session->playerUnit = nullptr;
    for (Area& area : loaded.areas)
        area.unit = nullptr;
}

// A bad value must be reported with the name of the file it came from and must not stop the load.
TEST_F(LevelsFileTest, HostileValuesAreLoggedWithTheFileThatHoldsThem)
{
    struct Case
    {
        const char* what;
        std::string text;
        // A part of the expected message. It holds the value as written in the file, not the
        // corrected one, so a message built after the correction would not match.
        const char* logged;
    };
    const std::string level = "<Level><BasicData LevelName=\"L\" FirstMusicTrack=\"1\"/></Level>";
    const std::string area = "<AREA><AreaData AreaName=\"A\"/><LEVELS Number=\"1\">" + level + "</LEVELS></AREA>";
    const Case cases[] = {
        {"no areas named", "<AREAS Number=\"0\">" + area + "</AREAS>", "names 0 areas but holds 1"},
        {"a huge area count", "<AREAS Number=\"2147483647\">" + area + "</AREAS>", "names 2147483647 areas but holds 1"},
        {"a level count past the levels",
         "<AREAS Number=\"1\"><AREA><AreaData AreaName=\"A\"/><LEVELS Number=\"9\">" + level + "</LEVELS></AREA></AREAS>",
         "area \"A\" names 9 levels but holds 1"},
        {"a music track of -1",
         "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"1\"><Level><BasicData LevelName=\"L\" "
         "FirstMusicTrack=\"-1\"/></Level></LEVELS></AREA></AREAS>",
         "\"FirstMusicTrack\" -1 is not a track of 0 to 9"},
        {"a negative asteroid count",
         "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"1\"><Level><BasicData LevelName=\"L\"/>"
         "<AsteroidsData MaximumNumberOfAsteroids=\"-1\"/></Level></LEVELS></AREA></AREAS>",
         "\"MaximumNumberOfAsteroids\" -1 is below 0"},
        {"a negative colour",
         "<AREAS Number=\"1\"><AREA><AreaData MainRGBX=\"-3\"/><LEVELS Number=\"1\">" + level +
             "</LEVELS></AREA></AREAS>",
         "\"MainRGBX\" -3.000000 is not a colour component of 0 to 1"},
        {"a goals file that is not there",
         "<AREAS Number=\"1\"><AREA><AreaData/><LEVELS Number=\"1\"><Level><BasicData LevelName=\"L\" "
         "GoalsFileName=\"Gone.xml\"/></Level></LEVELS></AREA></AREAS>",
         "Gone.xml\", which is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message from an earlier case cannot satisfy this one.
        CapturedLog log;
        loadText(c.text);
        const std::string text = log.text();
        const size_t at = text.find(c.logged);
        ASSERT_NE(at, std::string::npos) << text;
        // The line names the levels file.
        const size_t lineStart = text.rfind('\n', at);
        const size_t lineEnd = text.find('\n', at);
        // Cuts out the line around the match. If the match is in the first line, no newline comes
        // before it and the cut starts at 0; the unsigned subtraction then wraps to lineEnd + 1,
        // which still ends at the right place.
        const std::string line = text.substr(lineStart == std::string::npos ? 0 : lineStart, lineEnd - lineStart);
        EXPECT_NE(line.find("Levels.xml"), std::string::npos) << line;
    }
    // Case 5 is the negative colour and case 4 the negative asteroid count. The area is checked
    // before the next loadText destroys it.
    const Area& area0 = loadText(cases[5].text).areas.at(0);
    EXPECT_GE(area0.mainColour.r, 0.0f);
    // The -1 becomes 0, not the default of 300 that a level without the value gets.
    EXPECT_EQ(loadText(cases[4].text).areas.at(0).levels.at(0).maxAsteroids, 0);
}

// A unit file name longer than any file name, read for the game (the catalogue) and for the ship
// selection's offer: one line each, naming the levels file, and the default ship in its place
// (the selection once said the whole name at every ship it built from it, eleven lines).
TEST_F(LevelsFileTest, AnOverlongUnitFileNameIsSaidOnceWithItsFile)
{
    // A single repeated letter, so any run of it in the log can be measured.
    const std::string longName(10000, 'u');
    const std::string text = "<AREAS Number=\"1\"><AREA><AreaData AreaName=\"A\" UnitFileName=\"" + longName +
                             "\"/><LEVELS Number=\"1\"><Level><BasicData LevelName=\"L\"/></Level></LEVELS></AREA></AREAS>";
    CapturedLog log;
    // The default is put in while the file is loaded, so later users of the area get a usable name
    // and have nothing more to report.
    EXPECT_EQ(loadText(text).areas.at(0).unitFileName, SessionManager::defaultShipFile);
    std::vector<std::string> names;
    std::vector<Ogre::ColourValue> colours;
    AreaCatalogue::readAreaUnitsAndColours((scratch.path / "Levels.xml").string(), names, colours);
    EXPECT_EQ(names, std::vector<std::string>{SessionManager::defaultShipFile});
    // The message gives the full length but quotes just the first 40 characters.
    const std::string said = "is a text of 10000 characters (\"" + longName.substr(0, 40) + "...\")";
    const std::string all = log.text();
    // One report from loading the catalogue and one from the ship selection's reader.
    EXPECT_EQ(log.count(said), 2) << all.substr(0, 2000);
    // Steps through the reports one by one; searching from at + 1 moves past the one just checked.
    for (size_t at = all.find(said); at != std::string::npos; at = all.find(said, at + 1))
    {
        const size_t lineStart = all.rfind('\n', at);
        const std::string line = all.substr(lineStart == std::string::npos ? 0 : lineStart, all.find('\n', at) - lineStart);
        EXPECT_NE(line.find("Levels.xml"), std::string::npos) << line;
    }
    // No run of 41 letters appears, so no message quoted more of the name than the allowed 40.
    EXPECT_EQ(log.count(longName.substr(0, 41)), 0);
}

// Quotas left from the level before must not carry over, so entering clears the whole table
// instead of setting entries to zero.
TEST_F(LevelsFileTest, EnteringALevelResetsThePopulationController)
{
    HeldSingleton<PopulationController> population;
    // One entry is put in first, since an empty table would pass without any reset.
    population->getQuotas()[3] = 5;
    Level level(false, false, "", "");
    level.enter();
    EXPECT_TRUE(population->getQuotas().empty());
}
