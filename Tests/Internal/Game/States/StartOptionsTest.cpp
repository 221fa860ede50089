/*
 * Feeds argument lists to StartOptions::parse and compares the start state, the sandbox choice and
 * the problem lines that come back, then checks languageChosenIn against real files. The parse
 * tests are tables: each row is parsed afresh and traced with its arguments, so a failure names
 * its row. State 33 is the result whenever no valid state or front end start is asked for.
 */
#include "Game/States/StartOptions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The order counts, since the problem line for an unknown scene lists the names as they stand
// here.
const std::vector<std::string> scenes = {"Field", "Element", "Flight"};

TEST(StartOptionsTest, ReadsTheStartStateAndTheSandbox)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int stateId;
        bool sandbox;
        std::string scene;
    };
    // The sandbox rows keep state 33: the sandbox is a flag beside the state id, not an id of its
    // own.
    const Case cases[] = {
        {{}, 33, false, ""},
        {{"--state", "31"}, 31, false, ""},
        {{"--state", "1"}, 1, false, ""},
        {{"--state", "38"}, 38, false, ""},
        {{"--state", "12"}, 12, false, ""},
        {{"--sandbox"}, 33, true, ""},
        // Names as the table writes them, whatever the case typed.
        {{"--sandbox", "flight"}, 33, true, "Flight"},
        {{"--sandbox", "FIELD"}, 33, true, "Field"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const StartOptions options = StartOptions::parse(c.arguments, scenes);
        EXPECT_EQ(options.stateId, c.stateId);
        EXPECT_EQ(options.sandbox, c.sandbox);
        EXPECT_EQ(options.sandboxScene, c.scene);
        // The streamed front() is evaluated only when the check fails, so it is not called on an
        // empty list.
        EXPECT_TRUE(options.problems.empty()) << options.problems.front();
    }
}

// A value that cannot be taken says so in one line and the game starts as without it.
TEST(StartOptionsTest, BadValuesFallBackWithOneProblemLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool sandbox;
        const char* said; // a part of the problem line
    };
    // An option after --state is not swallowed as its value: the second row reports the missing id
    // and still starts the sandbox. The value must be a number as a whole, so "31x" and " 31" are
    // refused, and the twenty nines, too large for 64 bits, are reported instead of wrapping
    // round. Ids 13 and 24 lie within the range yet are refused like 39.
    const Case cases[] = {
        {{"--state"}, false, "needs a state id"},
        {{"--state", "--sandbox"}, true, "needs a state id"},
        {{"--state", "abc"}, false, "\"abc\" is not a state to start"},
        {{"--state", "31x"}, false, "\"31x\""},
        {{"--state", " 31"}, false, "\" 31\""},
        {{"--state", ""}, false, "\"\""},
        {{"--state", "0"}, false, "\"0\""},
        {{"--state", "-1"}, false, "\"-1\""},
        {{"--state", "39"}, false, "\"39\""},
        {{"--state", "24"}, false, "\"24\""},
        {{"--state", "13"}, false, "\"13\""},
        {{"--state", "99999999999999999999"}, false, "\"99999999999999999999\""},
        {{"--sandbox", "Nowhere"}, true, "no scene \"Nowhere\" (the scenes: Field, Element, Flight)"},
        {{"--sandbox", "Flight", "--state", "31"}, true, "--state 31 ignored"},
        {{"--fast"}, false, "Unknown start option \"--fast\""},
        {{"--front-end", "--sandbox"}, true, "--front-end ignored: the sandbox starts"},
        {{"31"}, false, "Unknown start option \"31\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const StartOptions options = StartOptions::parse(c.arguments, scenes);
        // Holds for the ignored "--state 31" as well: beside the sandbox the id stays 33.
        EXPECT_EQ(options.stateId, 33);
        EXPECT_EQ(options.sandbox, c.sandbox);
        // An ASSERT, because the next line reads the first entry.
        ASSERT_EQ(options.problems.size(), 1u);
        EXPECT_NE(options.problems[0].find(c.said), std::string::npos) << options.problems[0];
    }
}

// A player's start: the language screen until a language was chosen, then the logo splashes; an
// explicit start state wins over it.
TEST(StartOptionsTest, TheFrontEndStartsAtTheLanguagesOnTheFirstRunElseAtTheSplashes)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool languageChosen;
        int stateId;
        // How many problem lines are expected; 1 where --front-end loses to --state.
        size_t problems;
    };
    // Without --front-end the language plays no part: the third row starts in 33 although none was
    // chosen. The last two rows swap the order of the options, and the explicit state wins both
    // times.
    const Case cases[] = {
        {{"--front-end"}, false, 1, 0},
        {{"--front-end"}, true, 2, 0},
        {{}, false, 33, 0},
        {{"--state", "8", "--front-end"}, false, 8, 1},
        {{"--front-end", "--state", "31"}, true, 31, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.languageChosen ? " chosen" : " first run"));
        const StartOptions options = StartOptions::parse(c.arguments, scenes, c.languageChosen);
        EXPECT_EQ(options.stateId, c.stateId);
        ASSERT_EQ(options.problems.size(), c.problems);
        if (c.problems)
        {
            // For the fourth row this looks for "--front-end ignored: --state 8".
            EXPECT_NE(options.problems[0].find("--front-end ignored: --state " + std::to_string(c.stateId)),
                      std::string::npos)
                << options.problems[0];
        }
    }
}

// Both language files make a chosen language; one alone (a save cut short) or a folder in a
// file's place does not.
TEST(StartOptionsTest, ALanguageIsChosenWhenBothLanguageFilesExist)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("StartOptionsTest_" + std::to_string(::getpid()));
    // Leftovers of an earlier run with the same id would make the first check see files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string engine = (folder / "EngineLanguage.xml").string();
    const std::string gameFile = (folder / "GameLanguage.xml").string();
    EXPECT_FALSE(StartOptions::languageChosenIn(engine, gameFile));
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next check.
    std::ofstream(engine) << "<ENGINELANGUAGE/>";
    EXPECT_FALSE(StartOptions::languageChosenIn(engine, gameFile));
    // A folder now has the game file's name, so a test for mere existence would wrongly answer
    // true.
    fs::create_directories(gameFile);
    EXPECT_FALSE(StartOptions::languageChosenIn(engine, gameFile));
    // The empty folder has to go, or the file below could not be created under its name.
    fs::remove(gameFile);
    std::ofstream(gameFile) << "<GAMELANGUAGE/>";
    EXPECT_TRUE(StartOptions::languageChosenIn(engine, gameFile));
    fs::remove_all(folder);
}
}
