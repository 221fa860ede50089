/*
 * Checks the log by writing real files and comparing their whole contents with literal strings.
 * The line format is tested on its own through `composeLine`; the other tests run in a fixture
 * that fixes the clock, so the time stamps are known in advance. The time source, the message box
 * listener and the manager singleton are shared by the whole process, so the fixture clears them
 * after each test.
 */
#include "GameEngine/Managers/LogManager.h"

#include "GameEngine/Foundation/Singleton.h"
#include "Platform/LocalDateTime.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A file that can't be opened also reads as an empty string, so an empty result alone does not
// prove that the file exists.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Each test writes into a fresh temporary folder and sees a fixed time of day (09:05:03).
class LogManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `mkdtemp` overwrites the six X characters in place, so the path needs a writable string
        // and is copied to `folder` only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "LogManagerTestXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        LocalDateTime fixed;
        fixed.hour = 9;
        fixed.minute = 5;
        fixed.second = 3;
        LocalDateTime::setSource([fixed] { return fixed; });
    }
    void TearDown() override
    {
        // Some tests never create the manager or destroy it themselves, so it may already be gone
        // here.
        if (Singleton<LogManager>::instance)
            Singleton<LogManager>::destroy();
        LocalDateTime::setSource(nullptr);
        Platform::setMessageBoxListener(nullptr);
        std::filesystem::remove_all(folder);
    }
    std::string file(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};
}

TEST(Logger, LineHasTimeStampIndentAndText)
{
    // Level 0 and below put one space after the time; a higher level puts three per level, so
    // level 2 gives 6 and level 4 gives 12.
    const struct
    {
        int level;
        const char* expected;
    } cases[] = {
        {0, "09:05:03 text\n"},
        {1, "09:05:03   text\n"},
        {2, "09:05:03      text\n"},
        {4, "09:05:03            text\n"},
        {-3, "09:05:03 text\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Logger::composeLine(9, 5, 3, "text", c.level), c.expected) << c.level;
    EXPECT_EQ(Logger::composeLine(14, 45, 59, "", 2), "14:45:59      \n");
}

TEST_F(LogManagerTest, WritesLinesUpToLevelFourAndFlushesEachAtOnce)
{
    Logger logger(file("Log.txt"));
    logger.log("first", 2);
    EXPECT_EQ(readFile(folder / "Log.txt"), "09:05:03      first\n");  // already on disk
    logger.log("dropped", 5);
    logger.log("deep", 4);
    logger.log("default");
    // The line logged without a level has six spaces, the same as level 2.
    EXPECT_EQ(readFile(folder / "Log.txt"),
              "09:05:03      first\n09:05:03            deep\n09:05:03      default\n");
    EXPECT_EQ(logger.getFileName(), file("Log.txt"));
}

TEST_F(LogManagerTest, OpeningTruncatesAndReplacesTheLog)
{
    {
        // The inner block closes this stream, so the old line is on disk before the log is opened.
        std::ofstream old(file("Log.txt"));
        old << "a line of an earlier run\n";
    }
    Singleton<LogManager>::create();
    logLine("before any log");  // no logger yet: goes nowhere
    Singleton<LogManager>::instance->openLog(file("Log.txt"));
    EXPECT_EQ(readFile(folder / "Log.txt"), "");
    logLine("one");
    Singleton<LogManager>::instance->openLog(file("Second.txt"));
    logLine("two", 0);
    EXPECT_EQ(readFile(folder / "Log.txt"), "09:05:03      one\n");
    EXPECT_EQ(readFile(folder / "Second.txt"), "09:05:03 two\n");
    Singleton<LogManager>::destroy();
    logLine("after");  // no manager: goes nowhere, no crash
    EXPECT_EQ(readFile(folder / "Second.txt"), "09:05:03 two\n");
}

TEST_F(LogManagerTest, MessageBoxesReachTheLogWhileItIsOpen)
{
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(file("Log.txt"));
    Platform::showMessageBox("Something went wrong", "Caption");
    Singleton<LogManager>::destroy();
    Platform::showMessageBox("After shutdown", "Caption");
    // The caption and text are joined into one line at the level 2 indent, and the box shown after
    // the manager is destroyed adds nothing.
    EXPECT_EQ(readFile(folder / "Log.txt"), "09:05:03      Caption: Something went wrong\n");
}

TEST_F(LogManagerTest, UnwritableFileDropsLinesQuietly)
{
    Singleton<LogManager>::create();
    // The parent folder does not exist, so the file can't be opened, and logging must not create
    // the folder either.
    Singleton<LogManager>::instance->openLog((folder / "missing" / "Log.txt").string());
    Platform::setDebugOutputEnabled(false);
    logLine("nowhere to go");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    Singleton<LogManager>::destroy();
}
