// The whole program, run as a player would: Bin/Game started from a fresh copy of the game's
// folders on an X server of its own, driven with real window events, and judged by its exit
// status and its "Log.txt".

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An Xvfb server of the test's own, so parallel tests never see each other's windows.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Servers starting at the same moment can race for one display number: try again then.
        for (int attempt = 0; attempt < 5 && !display; ++attempt)
        {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100 + 100 * attempt));
            start();
        }
    }

    void start()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        server = fork();
        if (server == 0)
        {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        char buffer[32] = {};
        ssize_t length = read(pipeEnds[0], buffer, sizeof(buffer) - 1);
        close(pipeEnds[0]);
        if (length > 0)
            name = ":" + std::to_string(std::atoi(buffer));
        if (!name.empty())
            display = XOpenDisplay(name.c_str());
        if (!display && server > 0)
        {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
        }
    }

    ~VirtualDisplay()
    {
        if (display)
            XCloseDisplay(display);
        if (server > 0)
        {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    // The top-level window with the given title, or 0.
    Window findWindow(const std::string& title) const
    {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && !found; ++i)
            {
                char* windowName = nullptr;
                if (XFetchName(display, children[i], &windowName) && windowName)
                {
                    if (title == windowName)
                        found = children[i];
                    XFree(windowName);
                }
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // What a window manager sends when the player closes the window.
    void requestClose(Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    void setMapped(Window window, bool mapped) const
    {
        if (mapped)
            XMapWindow(display, window);
        else
            XUnmapWindow(display, window);
        XFlush(display);
    }

    // A real key press through the X server's test extension, with the pointer in the window.
    // Input is polled, so the key is held long enough for a capture to see it down.
    void pressKey(Window window, const std::string& key, double holdSeconds = 0.3) const
    {
        const std::string command = "DISPLAY=" + name + " xdotool mousemove --window " + std::to_string(window) +
                                    " 200 200 sleep 0.2 keydown " + key + " sleep " + std::to_string(holdSeconds) +
                                    " keyup " + key;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string name;
    Display* display = nullptr;
    pid_t server = -1;
};

// Bin/Game run from a fresh copy of the game's folders.
class GameProcess
{
public:
    // prepare may change the copied folders before the game starts; arguments are the
    // program's start options.
    GameProcess(const VirtualDisplay& display, const std::string& soundDrivers,
                const std::function<void(const fs::path&)>& prepare = {},
                const std::vector<std::string>& arguments = {})
    {
        root = fs::temp_directory_path() /
               ("game-process-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "Bin");
        fs::copy(fs::path(GAME_SOURCE_DIR) / "XML", root / "XML", fs::copy_options::recursive);
        fs::copy(fs::path(GAME_SOURCE_DIR) / "Configuration", root / "Configuration", fs::copy_options::recursive);
        fs::create_directory_symlink(GAME_RUNTIME_MEDIA, root / "Media");
        for (const char* settings : {"Graphics.xml", "Sound.xml", "EngineLanguage.xml", "GameLanguage.xml"})
            fs::remove(root / "Configuration" / "Options" / settings);
        fs::remove(root / "XML" / "Profile" / "currentinput.xml");
        if (prepare)
            prepare(root);

        process = fork();
        if (process == 0)
        {
            if (chdir((root / "Bin").c_str()) != 0)
                _exit(126);
            setenv("DISPLAY", display.name.c_str(), 1);
            setenv("ALSOFT_DRIVERS", soundDrivers.c_str(), 1);
            const std::string output = (root / "output.txt").string();
            if (!freopen(output.c_str(), "w", stdout) || !freopen(output.c_str(), "a", stderr))
                _exit(125);
            std::vector<char*> argv = {const_cast<char*>(GAME_EXECUTABLE)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(GAME_EXECUTABLE, argv.data());
            _exit(127);
        }
    }

    ~GameProcess()
    {
        if (process > 0 && !exited)
        {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string log() const { return readFile(root / "Bin" / "Log.txt"); }
    bool logContains(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string output() const { return readFile(root / "output.txt"); }

    // Waits for the process to end; true with its exit status when it did.
    bool waitForExit(std::chrono::milliseconds limit, int& status)
    {
        const bool ended = waitFor(
            [&] {
                int raw = 0;
                if (waitpid(process, &raw, WNOHANG) != process)
                    return false;
                exited = true;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return true;
            },
            limit);
        return ended;
    }

    fs::path root;
    pid_t process = -1;
    bool exited = false;
    static inline int counter = 0;
};

constexpr auto startLimit = std::chrono::seconds(60);
constexpr auto stepLimit = std::chrono::seconds(20);
const std::string windowTitle = "Module of Space";

class GameProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display.display)
            GTEST_SKIP() << "Xvfb could not be started";
    }

    // Starts the game and waits for its window and its first state reading input, as a player
    // waits for the first picture: a key pressed while the state is still being built may be lost.
    Window start(GameProcess& game, int stateId = 33)
    {
        Window window = 0;
        const std::string reading = "State " + std::to_string(stateId) + " reads input";
        EXPECT_TRUE(waitFor([&] { return game.logContains(reading); }, startLimit)) << game.log();
        EXPECT_TRUE(waitFor([&] { return (window = display.findWindow(windowTitle)) != 0; }, stepLimit));
        return window;
    }

    // Starts "Bin/Game --state N" and waits as start does.
    Window startState(std::unique_ptr<GameProcess>& game, int stateId,
                      const std::vector<std::string>& moreArguments = {})
    {
        std::vector<std::string> arguments = {"--state", std::to_string(stateId)};
        arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
        game = std::make_unique<GameProcess>(display, "null", nullptr, arguments);
        return start(*game, stateId);
    }

    // Presses the keys one after another (xdotool's key names), each held for the given time:
    // the game polls its input, and under load a short press falls between two captures.
    void holdKeys(Window window, const std::vector<std::string>& keys, double holdSeconds = 1.5)
    {
        for (const std::string& key : keys)
            display.pressKey(window, key, holdSeconds);
    }

    static bool waitForLog(const GameProcess& game, const std::string& text,
                           std::chrono::milliseconds limit = stepLimit)
    {
        return waitFor([&] { return game.logContains(text); }, limit);
    }

    // Escape, then the end of the process: true when it exited with status 0.
    bool quitWithEscape(GameProcess& game, Window window)
    {
        display.pressKey(window, "Escape", 1.5);
        int status = -1;
        return game.waitForExit(stepLimit, status) && status == 0;
    }

    // The player unit's positions as the log gives them every 2 s, oldest first ("x, y, z").
    static std::vector<std::string> playerPositions(const GameProcess& game)
    {
        const std::string line = "Player unit at (";
        std::vector<std::string> found;
        const std::string log = game.log();
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        {
            const size_t from = at + line.size();
            found.push_back(log.substr(from, log.find(')', from) - from));
        }
        return found;
    }

    // The log's error lines: those of level 1 (the time, three blanks, the text).
    static std::vector<std::string> errorLines(const std::string& log)
    {
        std::vector<std::string> errors;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 11 && line.compare(8, 3, "   ") == 0 && line[11] != ' ')
                errors.push_back(line);
        return errors;
    }

    VirtualDisplay display;
};

TEST_F(GameProcessTest, ClosingTheWindowShutsDownInOrderAndExitsCleanly)
{
    GameProcess game(display, "null");
    const Window window = start(game);
    ASSERT_NE(window, 0u);

    display.requestClose(window);
    int status = -1;
    ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
    EXPECT_EQ(status, 0) << readFile(game.root / "output.txt");

    // The silent sound driver counts as a device: the game ran with sound.
    EXPECT_TRUE(game.logContains("Sound output on")) << game.log();
    // The settings files are written with their defaults on the way.
    EXPECT_TRUE(fs::exists(game.root / "Configuration" / "Options" / "Graphics.xml"));

    const std::string log = game.log();
    const std::vector<std::string> startUpOrder = {
        "Created EngineLanguage", "Created GameLanguage",  "Created LogManager",
        "Created RandomGenerator", "Created GameClock",    "Created BackupManager, ScoreManager, SessionManager",
        "Created GraphicsManager", "Created SoundManager", "Created InputManager",
        "Created PhysicsManager",  "Created HighlightAnimator", "Created MarkerRegistry",
        "Created DelayedFunctionQueue", "State switch 0 -> 33", "State 33 reads input"};
    size_t created = 0;
    for (const std::string& line : startUpOrder)
    {
        const size_t found = log.find(line, created);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << log;
        created = found;
    }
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
    EXPECT_TRUE(waitFor([&] { return game.logContains("game suspended"); }, stepLimit)) << game.log();
    display.setMapped(window, true);
    EXPECT_TRUE(waitFor([&] { return game.logContains("game resumed"); }, stepLimit)) << game.log();

    display.requestClose(window);
    int status = -1;
    EXPECT_TRUE(game.waitForExit(stepLimit, status));
    EXPECT_EQ(status, 0);
}

// A screenshot right before leaving: its job thread is done with the game before it exits (the
// sanitizer runs check that nothing of the job outlives the graphics manager).
TEST_F(GameProcessRunTest, TheBackKeyLeavesTheSandbox)
{
    GameProcess game(display, "null", nullptr, {"--sandbox"});
    const Window window = start(game);
    ASSERT_NE(window, 0u);

    // One press each: a held key is seen by the game however busy the machine.
    const fs::path shot = game.root / "Screenshots" / "Screenshot00000.png";
    display.pressKey(window, "F12");
    EXPECT_TRUE(waitFor([&] { return fs::exists(shot); }, std::chrono::seconds(10))) << game.log();
    display.pressKey(window, "Escape");
    int status = -1;
    ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
    EXPECT_EQ(status, 0);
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
    EXPECT_EQ(status, 0);
}

// The start options and the stand-in screen, each case in a process of its own.
class GameStartProcessTest : public GameProcessTest
{
};

// The keys 1 to 7 start the modes in id order, 29 to 35; the ends of the row are tried.
TEST_F(GameStartProcessTest, TheStandInScreenStartsAModeByItsKey)
{
    const struct
    {
        const char* key;
        int stateId;
    } cases[] = {{"1", 29}, {"7", 35}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        std::unique_ptr<GameProcess> game;
        const Window window = startState(game, 36);
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(game->logContains("Stand-in screen of state 36 (STAGE SELECT)")) << game->log();
        holdKeys(window, {c.key});
        const std::string started = "State switch 36 -> " + std::to_string(c.stateId);
        EXPECT_TRUE(waitForLog(*game, started)) << game->log();
        EXPECT_TRUE(game->logContains("key " + std::string(c.key) + " starts state " + std::to_string(c.stateId)))
            << game->log();

        display.requestClose(window);
        int status = -1;
        ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
        EXPECT_EQ(status, 0);
    }
}

// Escape leaves a stand-in screen through the exit fade and ends the program cleanly, in a
// state whose back key the game takes itself (20) and in one where the screen takes it (36).
TEST_F(GameStartProcessTest, EscapeOnTheStandInScreenQuitsCleanly)
{
    for (const int stateId : {36, 20})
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
TEST_F(GameStartProcessTest, TheSandboxRunsOneSceneAndItsShipAnswersItsKeys)
{
    GameProcess game(display, "null", nullptr, {"--sandbox", "Flight"});
    const Window window = start(game);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(game.logContains("Sandbox: showing Field, Element, Flight")) << game.log();

    // The ship settles at its place in the first seconds; its position line comes every 2 s.
    const auto positions = [&] { return playerPositions(game); };
    ASSERT_TRUE(waitFor([&] { return positions().size() >= 3; }, stepLimit)) << game.log();
    const std::string before = positions().back();
    holdKeys(window, {"w"});
    EXPECT_TRUE(waitFor([&] { return positions().back() != before; }, std::chrono::seconds(10)))
        << "still at " << before << " in:\n" << game.log();

    EXPECT_TRUE(quitWithEscape(game, window)) << game.log();
    EXPECT_TRUE(game.logContains("State switch 33 -> -1")) << game.log();
    EXPECT_FALSE(game.logContains("Game stopped")) << game.log();
}

// A start state that cannot be started is said on stderr and in the log; the test levels start.
TEST_F(GameStartProcessTest, ABadStartStateFallsBackToTheTestLevels)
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
    EXPECT_EQ(status, 0);
}
}
