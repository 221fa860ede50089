// The story in the real game ("Bin/Game" started as a player starts it, driven with real key and
// pointer events and judged by its log). The story's start is flown as a player flies it: the ship
// is turned by the pointer towards each goal the log names and flies through its marker with the
// thrust key, its guns firing; the first level's second marker takes it into the limbus, and the
// limbus's marker takes it on to the second level, where the story stands, never back to the first
// level's goals already taken. A slot continued from the story load lands where its backup was
// taken, and a story run's end offers the story's continue. Whole-program runs of a game mode: left
// to the plain build, as the other modes' runs.
//
// The backup the continue tests start from is one the game writes in the second level of the first
// area, with the level's first goal and the whole first level done: the test writes it into the
// game's folder in the game's own format (the record and its check code made by the game's own
// backup code), with one data set per goals file of the story's levels file in the order the game
// keeps its runs.

#include "ShipSteering.h"

#include "Game/Rules/BackupRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameProcessSupport;
using namespace ShipSteering;

// How near the ship's course must pass a marker's centre to take it.
constexpr float markerReach = 5.0f;
// How near an enemy ahead must be for the ship to turn its guns on it.
constexpr float chaseDistance = 400.0f;

using StoryProcessTest = GameProcessTest;

TEST_F(StoryProcessTest, TheLimbusLeadsOnToTheNextLevel)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 29);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);
    display.setKey("r", true);
    display.setButton(1, true);
    const std::string intoLimbus = "Area travel: the ship is taken into area 1, level 0";
    const bool inLimbus = flyTowards(display, *game, markerReach, chaseDistance, intoLimbus, 300, {});
    std::string log = game->log();
    const size_t limbus = log.find(intoLimbus);
    if (!inLimbus || limbus == std::string::npos)
    {
        display.setButton(1, false);
        display.setKey("r", false);
        FAIL() << "the first level's markers did not take the ship into the limbus:\n" << log;
    }
    const std::string outOfLimbus = "Area travel: the ship is taken into area 0";
    const bool out = flyTowards(display, *game, markerReach, 0.0f, outOfLimbus, 200, {});
    display.setButton(1, false);
    display.setKey("r", false);
    log = game->log();
    ASSERT_TRUE(out) << log;
    const size_t travel = log.find(outOfLimbus, limbus);
    ASSERT_NE(travel, std::string::npos) << log;
    EXPECT_EQ(log.compare(travel, outOfLimbus.size() + 9, outOfLimbus + ", level 1"), 0)
        << log.substr(travel, log.find('\n', travel) - travel);

    // On the second level the goal lies ahead, and the compass points at it.
    ASSERT_TRUE(waitFor(*game, [&] { return game->log().find("Player unit at (", travel) != std::string::npos; },
                        stepLimit));
    log = game->log();
    const size_t line = log.find("Player unit at (", travel);
    const std::string arrival = log.substr(line, log.find('\n', line) - line);
    const size_t goal = arrival.find("goal offset (");
    const size_t compass = arrival.find("compass offset (");
    ASSERT_NE(goal, std::string::npos) << arrival;
    ASSERT_NE(compass, std::string::npos) << arrival;
    const Vector goalOffset = bracketed(arrival, goal);
    const Vector compassOffset = bracketed(arrival, compass);
    EXPECT_GT(dot(unit(goalOffset), unit(compassOffset)), 0.999f) << arrival;
    EXPECT_GT(dot(unit(goalOffset), unit(bracketed(arrival, arrival.find("heading (")))), 0.98f) << arrival;
    EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
}
// Each goals file the levels file names, with the number of goals it holds, in document order.
std::vector<std::pair<std::string, int>> storyGoalsFiles(const fs::path& root)
{
    std::vector<std::pair<std::string, int>> files;
    const std::string levels = readFile(root / "XML" / "Levels" / "LevelsDefault.xml");
    const std::regex named("GoalsFileName=\"([^\"]+)\"");
    for (auto match = std::sregex_iterator(levels.begin(), levels.end(), named); match != std::sregex_iterator();
         ++match)
    {
        const std::string name = (*match)[1];
        const std::string goals = readFile(root / "XML" / "Goals" / name);
        int count = 0;
        for (size_t at = goals.find("GoalNotice="); at != std::string::npos; at = goals.find("GoalNotice=", at + 1))
            ++count;
        files.emplace_back("..//XML//Goals//" + name, count);
    }
    return files;
}

// The completion strings of the story's areas as a fresh story has them: an area of the limbus
// holds "X", any other one character per area, 'X' for the limbus's and '0' for the others.
std::vector<std::string> freshCompletions(const fs::path& root)
{
    const std::string levels = readFile(root / "XML" / "Levels" / "LevelsDefault.xml");
    std::vector<bool> limbus;
    for (size_t at = levels.find("<AREA>"); at != std::string::npos; at = levels.find("<AREA>", at + 1))
    {
        const size_t end = levels.find("</AREA>", at);
        limbus.push_back(levels.substr(at, end - at).find("<LIMBUSAREA") != std::string::npos);
    }
    std::vector<std::string> masks;
    for (const bool area : limbus)
    {
        std::string mask;
        for (const bool other : limbus)
            mask += other ? 'X' : '0';
        masks.push_back(area ? "X" : mask);
    }
    return masks;
}

// A backup of the second level, its first goal done, the first level done; written in the first
// slot, whose other backups are empty.
void writeSecondLevelBackup(const fs::path& root)
{
    const std::vector<std::pair<std::string, int>> files = storyGoalsFiles(root);
    ASSERT_GE(files.size(), 2u) << "the story's levels file names fewer than two levels";
    BackupRecord record;
    record.AreaIndex = 0;
    record.LevelIndex = 1;
    record.CurrentDataSetIndex = 1;
    record.Shl = 4;
    record.Scr = 1750;
    record.Date = "2026-01-02";
    record.Time = "10:00:00";
    for (size_t index = 0; index < files.size(); ++index)
    {
        DataSet set;
        set.GoalsFileName = files[index].first;
        // A level whose run is done is saved at its goal count.
        set.CurrentGoalIndex = index == 0 ? files[index].second : index == 1 ? 1 : 0;
        set.Cycles = index == 0 ? 1 : 0;
        record.dataSets.push_back(set);
    }
    record.completionMasks = freshCompletions(root);
    record.Cod = record.computeCheckCode();
    fs::create_directories(root / "XML" / "Backups");
    ASSERT_TRUE(record.write((root / "XML" / "Backups" / "Slot_0_Backup_0.xml").string()));
}

// The backup of the second level, the game started anew on the story load, the slot continued:
// the story starts in the second level with its first goal done, and the first level stays done.
TEST_F(StoryProcessTest, AContinueLandsWhereItsBackupWasTaken)
{
    auto game = std::make_unique<GameProcess>(display, "null", writeSecondLevelBackup,
                                              std::vector<std::string>{"--state", "15"});
    ASSERT_FALSE(HasFatalFailure());
    const Window window = start(*game, 15);
    ASSERT_NE(window, 0u) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Story load: slot 1 used, area 0, level 1, score 1750")) << game->log();

    // The newest used slot is selected: Return asks whether to continue it, Return takes the
    // question's first answer (yes).
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 15 -> 29", 6)) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Goals: the story starts in area 0, level 1, score 1750 (from the slot's latest backup)"))
        << game->log();
    ASSERT_TRUE(waitForLog(*game, "Goals: the level's run stands at 1 of its ")) << game->log();
    EXPECT_TRUE(game->logContains(" goals done; 1 of the story's ")) << game->log();
    EXPECT_FALSE(game->logContains("are not restored")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 29 reads input")) << game->log();
}

// A story run that ends at once (its ship has no life) leads to the stage select in the story's
// mode, whose "Continue" starts the story again from the slot's latest backup, in the second level.
TEST_F(StoryProcessTest, AStoryRunsEndContinuesTheStoryFromTheStageSelect)
{
    const auto prepare = [](const fs::path& root) {
        writeSecondLevelBackup(root);
        ASSERT_TRUE(makeShipLifeless(root));
    };
    auto game = std::make_unique<GameProcess>(display, "null", prepare, std::vector<std::string>{"--state", "15"});
    ASSERT_FALSE(HasFatalFailure());
    const Window window = start(*game, 15);
    ASSERT_NE(window, 0u) << game->log();
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 15 -> 29", 6)) << game->log();
    const std::string continued =
        "Goals: the story starts in area 0, level 1, score 1750 (from the slot's latest backup)";
    ASSERT_TRUE(waitForLog(*game, continued)) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State switch 29 -> 36")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 36 reads input")) << game->log();
    EXPECT_TRUE(game->logContains("row 1 selected, story mode")) << game->log();
    // The menu opens on "Continue".
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 36 -> 29", 6)) << game->log();
    EXPECT_TRUE(waitFor(*game, [&] { return countInLog(*game, continued) == 2; }, stepLimit)) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Stage select: row 1 chosen, state 29 follows")) << game->log();
}

// Where the compass points from the ship, as the position line gives it: the goal while one is
// open, then the way on (the gate that opened, the milestone, the trial boss).
Vector compassOffset(const Sighting& sighting, const std::string&)
{
    return bracketed(sighting.line, sighting.line.find("compass offset ("));
}

// The whole story as a new player flies it, from the story load ("Bin/Game --state 15"): an empty
// slot's new story at the easiest difficulty, the level selection's Return, then every level
// flown towards where the compass points, guns firing, through Cobalt First, the limbus, Cobalt
// Second, Cobalt Trial, the limbus again with its final show and the trial boss, and the limbus's
// dream, whose gate ends the story (state 28). Each leg is bounded by its position lines and
// named where it fails; a ship lost on the way is flown on from the slot's latest backup.
// Not run yet (GoogleTest's disabled prefix; --gtest_also_run_disabled_tests runs it): a run takes
// about 19 minutes of real time, and it has passed once, losing three ships in Cobalt Trial; it
// joins the runs once it has passed twice in a row on a loaded machine.
TEST_F(StoryProcessTest, DISABLED_ANewStoryIsFlownToItsEnd)
{
    std::unique_ptr<GameProcess> game;
    Window window = startState(game, 15);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(game->logContains("Story load: slot 1 empty")) << game->log();
    ASSERT_TRUE(pressSteps(*game, window,
                           {{"Return", "Story load: question on entry 0 shown"},
                            {"Return", "State switch 15 -> 14"}}));
    ASSERT_TRUE(waitForLog(*game, "State 14 reads input")) << game->log();
    moveTo(*game, window, "Difficulty menu", 0, "Up");
    ASSERT_TRUE(answerYes(*game, window, "Return", "Difficulty menu", "State switch 14 -> 37"));
    ASSERT_TRUE(game->logContains("Difficulty screen: difficulty 0 chosen")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 37 reads input")) << game->log();
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 37 -> 29", 6, true)) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Goals: the story starts in area 0, level 0, score 0 (a new story)"))
        << game->log();
    ASSERT_TRUE(waitFor(*game, [&] { return lastSighting(game->log()).count >= 1; }, stepLimit));
    ASSERT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);

    // Each leg: the line that ends it and the position lines it may take (a line every two seconds
    // of game time; the longest levels took some six minutes of flight and their fights). The
    // trial boss is shot at from a little way off: a ship flown through it turned round for lines
    // on end.
    struct Leg
    {
        const char* name;
        std::string arrival;
        int lines;
        float standOff; // for a foe to shoot down: how near the ship closes in
    };
    const Leg legs[] = {
        {"Cobalt First", "Area travel: the ship is taken into area 1, level 0", 150, 0.0f},
        {"the limbus", "into area 0, level 1", 150, 0.0f},
        {"Cobalt Second", "into area 0, level 2", 400, 0.0f},
        {"Cobalt Trial", "into area 1, level 0", 400, 0.0f},
        {"the limbus's final show and the trial boss", "into area 1, level 1", 400, 150.0f},
        {"the limbus's dream", "State switch 29 -> 28", 150, 0.0f},
    };
    std::ostringstream flown;
    size_t from = game->log().size();
    float startClock = lastSighting(game->log()).gameSeconds;
    display.setKey("r", true);
    display.setButton(1, true);
    // A ship lost in a fight ends the run (the stage select follows): the player starts the game
    // again and continues the story from its slot, whose latest backup holds the level it was
    // flying, and flies that level on. Cobalt Trial took three ships in a run at the easy
    // difficulty: six losses end the test.
    std::string earlierLogs;
    int losses = 0;
    for (size_t index = 0; index < std::size(legs); ++index)
    {
        const Leg& leg = legs[index];
        const size_t backupsBefore = countInLog(*game, "Backup written: slot 0");
        const auto arrived = [&](const Sighting&) { return game->log().find(leg.arrival, from) != std::string::npos; };
        // (Any switch out of the story ends a wait at once: the end, or the stage select after a
        // death.)
        const bool done = flyTowards(display, *game, markerReach, chaseDistance, "State switch 29 -> ", leg.lines,
                                     arrived, compassOffset, leg.standOff);
        const std::string log = game->log();
        const size_t at = log.find(leg.arrival, from);
        const Sighting sighting = lastSighting(log);
        flown << leg.name << ": until game clock " << sighting.gameSeconds << " s (" << sighting.gameSeconds - startClock
              << " s), " << countInLog(*game, "Backup written: slot 0") - backupsBefore << " backups; ";
        if (at == std::string::npos && log.find("State switch 29 -> 36", from) != std::string::npos && losses < 6)
        {
            ++losses;
            flown << "the ship lost, the story continued from its slot; ";
            display.setButton(1, false);
            display.setKey("r", false);
            earlierLogs += log;
            // (The saves are kept aside while the lost game, whose folder goes with it, ends.)
            const fs::path saves = fs::temp_directory_path() / ("story-saves-" + std::to_string(getpid()));
            fs::remove_all(saves);
            fs::copy(game->root / "XML" / "Backups", saves, fs::copy_options::recursive);
            game.reset();
            game = std::make_unique<GameProcess>(
                display, "null",
                [&](const fs::path& root) {
                    fs::copy(saves, root / "XML" / "Backups",
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
                },
                std::vector<std::string>{"--state", "15"});
            fs::remove_all(saves);
            window = start(*game, 15);
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(game->logContains("Story load: slot 1 used")) << game->log();
            ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 15 -> 29", 6, true)) << game->log();
            ASSERT_TRUE(waitForLog(*game, "(from the slot's latest backup)")) << game->log();
            ASSERT_TRUE(waitFor(*game, [&] { return lastSighting(game->log()).count >= 1; }, stepLimit));
            ASSERT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);
            display.setKey("r", true);
            display.setButton(1, true);
            from = 0;
            startClock = lastSighting(game->log()).gameSeconds;
            --index;
            continue;
        }
        if (!done || at == std::string::npos)
        {
            display.setButton(1, false);
            display.setKey("r", false);
            FAIL() << "flying " << leg.name << ", \"" << leg.arrival << "\" did not come; flown so far: " << flown.str()
                   << "\nthe game's log:\n"
                   << log;
        }
        from = at;
        startClock = sighting.gameSeconds;
    }
    display.setButton(1, false);
    display.setKey("r", false);
    std::cout << "[ STORY    ] " << flown.str() << std::endl;
    const std::string log = earlierLogs + game->log();
    // Every level with goals kept its progress: a backup names it.
    for (const char* level : {"area 0, level 0", "area 0, level 1", "area 0, level 2", "area 1, level 0"})
        EXPECT_NE(log.find(std::string(", ") + level + ", score "), std::string::npos)
            << "no backup of " << level << ":\n" << log;
    EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
    EXPECT_TRUE(waitForLog(*game, "State 28 reads input")) << game->log();
}
} // namespace
