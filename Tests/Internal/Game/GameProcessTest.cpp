// The whole program, run as a player would: Bin/Game started from a fresh copy of the game's
// folders on an X server of its own, driven with real window events, and judged by its exit
// status and its "Log.txt".

#include "GameProcessSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace
{
using namespace GameProcessSupport;

TEST_F(GameProcessTest, ClosingTheWindowShutsDownInOrderAndExitsCleanly)
{
    GameProcess game(display, "null");
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    // The wait for the first picture is logged once, with the seconds since the program started.
    ASSERT_TRUE(waitForLog(game, "First frame shown ")) << game.log();

    display.requestClose(window);
    int status = -1;
    ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
    EXPECT_EQ(status, 0) << readFile(game.root / "output.txt");

    // The silent sound driver counts as a device: the game ran with sound.
    EXPECT_TRUE(game.logContains("Sound output on")) << game.log();
    // The placeholder pictures of the empty save places (shared by every game the tests start)
    // are no leftovers of a stopped save.
    EXPECT_FALSE(game.logContains("of a save that was stopped")) << game.log();
    // The settings files are written with their defaults on the way.
    EXPECT_TRUE(fs::exists(game.root / "Configuration" / "Options" / "Graphics.xml"));

    const std::string log = game.log();
    const std::vector<std::string> startUpOrder = {
        "Created EngineLanguage", "Created GameLanguage",  "Created LogManager",
        "Created RandomGenerator", "Created GameClock",    "Created BackupManager, ScoreManager, SessionManager",
        "Created GraphicsManager", "Created SoundManager", "Created InputManager",
        "Created PhysicsManager",  "Created HighlightAnimator", "Created MarkerRegistry",
        "Created DelayedFunctionQueue", "State switch 0 -> 33", "State 33 reads input", "First frame shown "};
    size_t created = 0;
    for (const std::string& line : startUpOrder)
    {
        const size_t found = log.find(line, created);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << log;
        created = found;
    }
    const size_t shown = log.find("First frame shown ");
    EXPECT_EQ(log.find("First frame shown ", shown + 1), std::string::npos) << "logged once";
    EXPECT_GT(std::atof(log.c_str() + shown + std::strlen("First frame shown ")), 0.0) << log;
    const std::vector<std::string> shutdownOrder = {
        "Destroying DelayedFunctionQueue", "Destroying ScoreManager", "Destroying BackupManager",
        "Destroying MarkerRegistry",       "Destroying HighlightAnimator", "Destroying PhysicsManager",
        "Destroying InputManager",         "Destroying SoundManager",  "Destroying GraphicsManager",
        "Destroying SessionManager",       "Destroying GameClock",     "Destroying RandomGenerator"};
    size_t position = 0;
    for (const std::string& line : shutdownOrder)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << log;
        position = found;
    }
}

// OGRE failing at set-up (here: resources.cfg missing, or a folder in its place, which OGRE's
// reader would loop on forever) is reported, not a silent end or a hang: one line on stderr, a
// non-zero exit status and the ordered shutdown in the log.
TEST_F(GameProcessTest, AGraphicsSetUpFailureExitsWithAnErrorAfterAnOrderedShutdown)
{
    const struct
    {
        const char* what;
        bool folderInItsPlace;
    } cases[] = {{"resources.cfg missing", false}, {"a folder in place of resources.cfg", true}};
    for (const auto& failure : cases)
    {
        SCOPED_TRACE(failure.what);
        GameProcess game(display, "null", [&](const fs::path& root) {
            const fs::path resources = root / "Configuration" / "Ogre" / "resources.cfg";
            fs::remove(resources);
            if (failure.folderInItsPlace)
                fs::create_directory(resources);
        });
        int status = -1;
        ASSERT_TRUE(game.waitForExit(startLimit, status)) << game.log();
        EXPECT_EQ(status, 1);
        const std::string output = readFile(game.root / "output.txt");
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find("resources.cfg"), std::string::npos) << output;
        const std::string log = game.log();
        EXPECT_NE(log.find("start-up failed"), std::string::npos) << log;
        const size_t graphics = log.find("Destroying GraphicsManager");
        ASSERT_NE(graphics, std::string::npos) << log;
        EXPECT_NE(log.find("Destroying GameClock", graphics), std::string::npos) << log;
        EXPECT_EQ(log.find("State switch"), std::string::npos) << log;
    }
}

// Hostile language files on a fresh copy: a folder or a pipe in place of the game's text table
// and broken language settings. The game starts and closes as ever (the pipe does not hold it),
// and its log names each file, though they are read before the log opens.
TEST_F(GameProcessTest, HostileLanguageFilesLeaveALineAndTheGameRuns)
{
    for (const bool pipe : {false, true})
    {
        SCOPED_TRACE(pipe ? "a pipe in place of the text table" : "a folder in place of the text table");
        GameProcess game(display, "null", [&](const fs::path& root) {
            // The media are shared: this copy gets a text table folder of its own, the rest linked.
            const fs::path media = fs::read_symlink(root / "Media");
            fs::remove(root / "Media");
            for (const fs::path& folder : {root / "Media", root / "Media" / "Textures", root / "Media" / "Textures" / "Ads"})
                fs::create_directory(folder);
            for (const auto& entry : fs::directory_iterator(media))
                if (entry.path().filename() != "Textures")
                    fs::create_directory_symlink(entry.path(), root / "Media" / entry.path().filename());
            for (const auto& entry : fs::directory_iterator(media / "Textures"))
                if (entry.path().filename() != "Ads")
                    fs::create_symlink(entry.path(), root / "Media" / "Textures" / entry.path().filename());
            for (const auto& entry : fs::directory_iterator(media / "Textures" / "Ads"))
                if (entry.path().filename() != "m_0.png")
                    fs::copy(entry.path(), root / "Media" / "Textures" / "Ads" / entry.path().filename());
            const fs::path table = root / "Media" / "Textures" / "Ads" / "m_0.png";
            if (pipe)
                ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
            else
                fs::create_directory(table);
            std::ofstream(root / "Configuration" / "Options" / "EngineLanguage.xml") << "<ENGINELANGUAGE><LANGUAGE";
            std::ofstream(root / "Configuration" / "Options" / "GameLanguage.xml") << "\x01\x02 not xml";
        });
        const Window window = start(game);
        ASSERT_NE(window, 0u);
        const std::string log = game.log();
        for (const char* line : {"m_0.png is not a regular file", "EngineLanguage.xml\" cannot be read",
                                 "GameLanguage.xml\" cannot be read"})
            EXPECT_NE(log.find(line), std::string::npos) << line << " missing in:\n" << log;
        display.requestClose(window);
        int status = -1;
        ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
        EXPECT_EQ(status, 0) << game.output();
    }
}

// The window, key and sound cases in a suite of their own, so that CTest runs them beside the
// shutdown cases: each case starts the game in a process of its own.
class GameProcessRunTest : public GameProcessTest
{
};

TEST_F(GameProcessRunTest, MinimisingSuspendsAndRestoringResumes)
{
    GameProcess game(display, "null");
    const Window window = start(game);
    ASSERT_NE(window, 0u);

    display.setMapped(window, false);
    EXPECT_TRUE(waitFor(game, [&] { return game.logContains("game suspended"); }, stepLimit)) << game.log();
    display.setMapped(window, true);
    EXPECT_TRUE(waitFor(game, [&] { return game.logContains("game resumed"); }, stepLimit)) << game.log();

    display.requestClose(window);
    int status = -1;
    EXPECT_TRUE(game.waitForExit(stepLimit, status));
    EXPECT_EQ(status, 0) << game.output();
}

// A screenshot right before leaving: its job thread is done with the game before it exits (the
// sanitizer runs check that nothing of the job outlives the graphics manager).
TEST_F(GameProcessRunTest, TheBackKeyLeavesTheSandbox)
{
    GameProcess game(display, "null", nullptr, {"--sandbox"});
    const Window window = start(game);
    ASSERT_NE(window, 0u);

    // Each key is held until what it does shows. A capture that finds no frame within its time
    // (the first frames come slowly on a busy machine) writes nothing, and the next press takes
    // the next number: any screenshot in the folder is the key's.
    const fs::path shots = game.root / "Screenshots";
    const auto screenshotWritten = [&] {
        std::error_code error;
        for (fs::directory_iterator entry(shots, error), end; !error && entry != end; entry.increment(error))
            if (entry->path().filename().string().rfind("Screenshot", 0) == 0 && entry->path().extension() == ".png")
                return true;
        return false;
    };
    EXPECT_TRUE(pressUntil(game, window, "F12", screenshotWritten)) << game.log();
    pressUntil(game, window, "Escape", [&] { return game.logContains("State switch 33 -> -1"); });
    int status = -1;
    ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
    EXPECT_EQ(status, 0) << game.output();
    EXPECT_TRUE(game.logContains("State switch 33 -> -1")) << game.log();
    // The profile that was read is written back through the safe save.
    EXPECT_TRUE(fs::exists(game.root / "XML" / "Profile" / "currentinput.xml"));
}

TEST_F(GameProcessRunTest, WithoutASoundDeviceTheGameRunsWithAudioOff)
{
    GameProcess game(display, "no-such-driver");
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(game.logContains("No sound output device could be opened")) << game.log();

    display.requestClose(window);
    int status = -1;
    EXPECT_TRUE(game.waitForExit(stepLimit, status));
    EXPECT_EQ(status, 0) << game.output();
}

// The start options and the first screens, each case in a process of its own; the options in
// a second suite, so that CTest runs the two side by side.
class GameStartProcessTest : public GameProcessTest
{
};

class GameStartOptionProcessTest : public GameProcessTest
{
};

// The stage select as the program's first state is in the test mode (the game starts with the
// test levels' flag): its menu opens on the start row, which starts the test levels, and its
// third row ends the program.
TEST_F(GameStartProcessTest, TheStageSelectStartsItsStageOrEndsTheProgram)
{
    const struct
    {
        std::vector<std::string> keys;
        int next;
    } cases[] = {{{"Return"}, 33}, {{"Down", "Return"}, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.next);
        std::unique_ptr<GameProcess> game;
        const Window window = startState(game, 36);
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(waitForLog(*game, "Stage select: open, entry 1 selected")) << game->log();
        // Each key is held until the game has taken it: a move that went unseen would let the
        // return start the test levels instead.
        const std::string next = "State switch 36 -> " + std::to_string(c.next);
        std::vector<KeyStep> steps;
        for (const std::string& key : c.keys)
            steps.push_back({key, key == "Down" ? "Stage select: entry 2 selected" : next});
        EXPECT_TRUE(pressSteps(*game, window, steps));
        EXPECT_TRUE(game->logContains("Stage select: row " + std::to_string(c.keys.size()) + " chosen"))
            << game->log();
        if (c.next != -1)
            display.requestClose(window);
        int status = -1;
        ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
        EXPECT_EQ(status, 0) << game->output();
    }
}

// After a run the name entry spells the name on its wheel (down steps a letter on, return
// advances, '{' finishes and the question's yes signs), the ranking follows, and leaving the
// ranking after the name entry leads to the stage select.
TEST_F(GameStartProcessTest, TheNameEntryLeadsThroughTheRankingToTheStageSelect)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 21);
    ASSERT_NE(window, 0u);
    // Each key is held until the game has logged it, which takes it once: a letter stepped twice
    // would spell another name.
    ASSERT_TRUE(pressSteps(*game, window,
                           {{"Down", "Name entry: place 0 shows 'B'"},
                            {"Return", "Name entry: on to place 1"},
                            {"Up", "Name entry: place 1 shows '}'"},
                            {"Up", "Name entry: place 1 shows '{'"}}));
    // '{' and return ask whether to sign; the question opens on "no", yes signs.
    EXPECT_TRUE(answerYes(*game, window, "Return", "Name entry question", "Name entry: \"B\" signed"));
    EXPECT_TRUE(waitForLog(*game, "State switch 21 -> 22")) << game->log();
    EXPECT_TRUE(waitForLog(*game, "State 22 reads input")) << game->log();
    EXPECT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 22 -> 36")) << game->log();
    EXPECT_TRUE(waitForLog(*game, "State 36 reads input")) << game->log();
    display.requestClose(window);
    int status = -1;
    ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
    EXPECT_EQ(status, 0) << game->output();
    EXPECT_EQ(errorLines(game->log()), std::vector<std::string>()) << game->log();
}

// Escape leaves the staff roll through the exit fade and ends the program cleanly, in a state
// whose back key the game takes itself (20).
TEST_F(GameStartProcessTest, EscapeOnTheStaffRollQuitsCleanly)
{
    for (const int stateId : {20})
    {
        SCOPED_TRACE(stateId);
        std::unique_ptr<GameProcess> game;
        const Window window = startState(game, stateId);
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(quitWithEscape(*game, window)) << game->log();
        const std::string log = game->log();
        EXPECT_NE(log.find("State switch " + std::to_string(stateId) + " -> -1"), std::string::npos) << log;
        EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
        EXPECT_EQ(game->output(), "");
    }
}

// The sandbox with one scene and those it needs; the flight ship answers the thrust key.
TEST_F(GameStartOptionProcessTest, TheSandboxRunsOneSceneAndItsShipAnswersItsKeys)
{
    GameProcess game(display, "null", nullptr, {"--sandbox", "Flight"});
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(game.logContains("Sandbox: showing Field, Element, Flight")) << game.log();

    // The ship settles at its place in the first seconds; its position line comes every 2 s.
    const auto positions = [&] { return playerPositions(game); };
    ASSERT_TRUE(waitFor(game, [&] { return positions().size() >= 3; }, stepLimit)) << game.log();
    const std::string before = positions().back();
    // The thrust key is held until the ship has moved, however slowly the game steps under load.
    EXPECT_TRUE(pressUntil(game, window, "w", [&] { return positions().back() != before; }))
        << "still at " << before << " in:\n" << game.log();

    EXPECT_TRUE(quitWithEscape(game, window)) << game.log();
    EXPECT_TRUE(game.logContains("State switch 33 -> -1")) << game.log();
    EXPECT_FALSE(game.logContains("Game stopped")) << game.log();
}

// A start state that cannot be started is said on stderr and in the log; the test levels start.
TEST_F(GameStartOptionProcessTest, ABadStartStateFallsBackToTheTestLevels)
{
    GameProcess game(display, "null", nullptr, {"--state", "24"});
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    const std::string problem = "Start option --state: \"24\" is not a state to start";
    EXPECT_NE(game.output().find(problem), std::string::npos) << game.output();
    EXPECT_TRUE(game.logContains(problem)) << game.log();
    EXPECT_TRUE(game.logContains("State switch 0 -> 33")) << game.log();

    display.requestClose(window);
    int status = -1;
    ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
    EXPECT_EQ(status, 0) << game.output();
}
}
