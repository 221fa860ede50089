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
    void pressKey(Window window, const std::string& key) const
    {
        const std::string command = "DISPLAY=" + name + " xdotool mousemove --window " + std::to_string(window) +
                                    " 200 200 sleep 0.2 keydown " + key + " sleep 0.3 keyup " + key;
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
    // prepare may change the copied folders before the game starts.
    GameProcess(const VirtualDisplay& display, const std::string& soundDrivers,
                const std::function<void(const fs::path&)>& prepare = {})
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
            execl(GAME_EXECUTABLE, GAME_EXECUTABLE, static_cast<char*>(nullptr));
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
    Window start(GameProcess& game)
    {
        Window window = 0;
        EXPECT_TRUE(waitFor([&] { return game.logContains("State 33 reads input"); }, startLimit)) << game.log();
        EXPECT_TRUE(waitFor([&] { return (window = display.findWindow(windowTitle)) != 0; }, stepLimit));
        return window;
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
TEST_F(GameProcessRunTest, TheBackKeyLeavesTheTestLevels)
{
    GameProcess game(display, "null");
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
}
