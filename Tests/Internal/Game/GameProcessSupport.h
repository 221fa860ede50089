#pragma once
// What the process tests share: Bin/Game started from a fresh copy of the game's folders on an
// X server of the test's own, driven with real window events, and judged by its exit status and
// its "Log.txt".

#include "Internal/GameEngine/Support/LogLines.h"
#include "Support/TestPaths.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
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
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace GameProcessSupport
{
namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

class GameProcess;
// What a wait knows of the game it waits on (defined after GameProcess).
inline bool gameHasEnded(GameProcess& game);
inline size_t drawingReports(GameProcess& game);
inline ::testing::AssertionResult waitFailure(GameProcess& game, std::chrono::milliseconds waited,
                                              const char* file, int line);

// How much longer the games of this build take than the plain build's: the sanitizers' run
// several times slower, ThreadSanitizer's slowest.
#if defined(__SANITIZE_THREAD__)
constexpr int buildSlowness = 3;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int buildSlowness = 2;
#else
constexpr int buildSlowness = 1;
#endif

// The waits for what a game shows follow the game, and each ends within its limit:
// - once the game waited on has ended, a wait returns at once with what the condition says then
//   (a wait for a line that can no longer come does not sit out its limit); another game the
//   test started does not keep it waiting, nor does one that ended end it;
// - a wait of stepLimit or longer ends at its limit, failing with the game's last log lines (and
//   the place it was called from), which ASSERT_TRUE and EXPECT_TRUE print. Its limit is what a
//   machine several times busier than a quiet one needs: a wait returns as soon as its condition
//   holds, so a generous limit costs nothing when the game is well;
// - shorter waits pace the repeats of a press: one that has used its time ends only once the
//   game has drawn since it began (the game reports its loop every five seconds, and a report
//   names its frames when it drew any), and at stepLimit at the latest: a press is repeated only
//   after the game had frames to take it in, however long a busy machine held its drawing (and
//   the X server it draws on) still.
// While a wait runs, the test's watchdog (Support/Watchdog.h) names it as the case's step.
// In a whole ./test.sh at load 70 to 80 the games ran up to ten times slower than alone: a line
// logged every two seconds may take twenty.
constexpr auto stepLimit = std::chrono::seconds(60 * buildSlowness);

inline ::testing::AssertionResult waitFor(GameProcess& game, const std::function<bool()>& condition,
                                          std::chrono::milliseconds limit, const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE())
{
    Watchdog::setStep("waiting up to " + std::to_string(limit.count() / 1000) + " s on the game at " + file + ":" +
                      std::to_string(line));
    const auto start = Clock::now();
    const bool pacesPresses = limit < stepLimit;
    const size_t drawnBefore = pacesPresses ? drawingReports(game) : 0;
    for (;;)
    {
        if (condition())
            return ::testing::AssertionSuccess();
        if (gameHasEnded(game))
            return condition() ? ::testing::AssertionSuccess()
                               : waitFailure(game, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       Clock::now() - start), file, line);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (waited >= limit && (!pacesPresses || drawingReports(game) > drawnBefore || waited >= stepLimit))
            return condition() ? ::testing::AssertionSuccess() : waitFailure(game, waited, file, line);
        std::this_thread::sleep_for(std::chrono::milliseconds(waited >= limit ? 200 : 50));
    }
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An Xvfb server of the test's own, so parallel tests never see each other's windows. Its screen is
// 854 x 480, as the window tests' (Support/with-own-display.sh): the game's 16:9 shape at the
// smallest height it allows. The game takes the screen's one mode, and the software renderer fills
// less than half the pixels of a 1280 x 720 window for every frame the game draws while it plays.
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
            // No reset when the last client leaves: a reset tells the display number again.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "854x480x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        char buffer[32] = {};
        // An interrupted wait is waited again. The pipe stays open as long as the server runs: a
        // server that cannot write its number ("Cannot write display number") dies under the test.
        ssize_t length = -1;
        do
            length = read(pipeEnds[0], buffer, sizeof(buffer) - 1);
        while (length < 0 && errno == EINTR);
        numberPipe = pipeEnds[0];
        if (length > 0)
            name = ":" + std::to_string(std::atoi(buffer));
        if (!name.empty())
            display = XOpenDisplay(name.c_str());
        // A held key gives one press and one release. With the server's auto-repeat, a key held
        // longer than its delay sends release-press pairs that the input library takes for new
        // presses whenever a capture falls between the two, which under load toggled the pause
        // a second time.
        if (display)
        {
            XAutoRepeatOff(display);
            XSync(display, False);
        }
        if (!display && server > 0)
        {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
        }
        if (!display)
            closeNumberPipe();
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
        closeNumberPipe();
    }

    void closeNumberPipe()
    {
        if (numberPipe >= 0)
            close(numberPipe);
        numberPipe = -1;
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

    // Moves the pointer through the X server's test extension in small relative steps, one every
    // 10 ms, as a mouse moved smoothly does: the game reads motion at every input capture.
    void movePointer(Window window, int stepX, int stepY, int steps) const
    {
        std::string command = pointerInWindow(window);
        for (int step = 0; step < steps; ++step)
            command += " mousemove_relative -- " + std::to_string(stepX) + " " + std::to_string(stepY) + " sleep 0.01";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Moves the pointer like movePointer, from where it is: the game takes it back to the window's
    // middle itself while the mouse aims, and a move there first would be read as a sweep.
    void nudgePointer(int stepX, int stepY, int steps) const
    {
        std::string command = "DISPLAY=" + name + " xdotool";
        for (int step = 0; step < steps; ++step)
            command += " mousemove_relative -- " + std::to_string(stepX) + " " + std::to_string(stepY) + " sleep 0.01";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Holds a mouse button (1 left, 2 middle, 3 right) with the pointer in the window.
    void holdButton(Window window, int button, double holdSeconds) const
    {
        const std::string command = pointerInWindow(window) + " mousedown " + std::to_string(button) + " sleep " +
                                    std::to_string(holdSeconds) + " mouseup " + std::to_string(button);
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Presses or releases a mouse button alone, for a button held while the test waits for what
    // it brings. The pointer is not moved (a motion turns the ship while the mouse aims): the test
    // has put it in the window before.
    void setButton(int button, bool down) const
    {
        const std::string command =
            "DISPLAY=" + name + " xdotool " + (down ? "mousedown " : "mouseup ") + std::to_string(button);
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The start of an xdotool command that puts the pointer in the window's middle.
    std::string pointerInWindow(Window window) const
    {
        return "DISPLAY=" + name + " xdotool mousemove --window " + std::to_string(window) + " 640 360";
    }

    // Puts the pointer in the window at the place pressKey puts it, so that the keys go to it;
    // false where the window is gone (a game ending).
    bool pointInto(Window window) const
    {
        const std::string command =
            "DISPLAY=" + name + " xdotool mousemove --window " + std::to_string(window) + " 200 200";
        return std::system(command.c_str()) == 0;
    }

    // Presses or releases a key alone (xdotool's key names), for keys held across other input.
    void setKey(const std::string& key, bool down) const
    {
        const std::string command = "DISPLAY=" + name + " xdotool " + (down ? "keydown " : "keyup ") + key;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string name;
    Display* display = nullptr;
    pid_t server = -1;
    int numberPipe = -1; // the read end of the server's display-number pipe, open while it runs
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
        fs::copy(fs::path(testPath(GAME_SOURCE_DIR)) / "XML", root / "XML", fs::copy_options::recursive);
        fs::copy(fs::path(testPath(GAME_SOURCE_DIR)) / "Configuration", root / "Configuration", fs::copy_options::recursive);
        fs::create_directory_symlink(testPath(GAME_RUNTIME_MEDIA), root / "Media");
        for (const char* settings : {"Graphics.xml", "Sound.xml", "EngineLanguage.xml", "GameLanguage.xml"})
            fs::remove(root / "Configuration" / "Options" / settings);
        fs::remove(root / "XML" / "Profile" / "currentinput.xml");
        if (prepare)
            prepare(root);

        const char* game = testPath(GAME_EXECUTABLE);
        Watchdog::watchLog((root / "Bin" / "Log.txt").string());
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
            std::vector<char*> argv = {const_cast<char*>(game)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(game, argv.data());
            _exit(127);
        }
    }

    ~GameProcess()
    {
        Watchdog::forgetLog((root / "Bin" / "Log.txt").string());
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

    // Whether the process has ended (it is reaped then, and its status kept).
    bool hasEnded()
    {
        if (exited || process <= 0)
            return true;
        int raw = 0;
        if (waitpid(process, &raw, WNOHANG) != process)
            return false;
        exited = true;
        exitStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
    }

    // Waits for the process to end (see waitFor); true with its exit status when it did.
    ::testing::AssertionResult waitForExit(std::chrono::milliseconds limit, int& status,
                                           const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        ::testing::AssertionResult ended = waitFor(*this, [&] { return hasEnded(); }, limit, file, line);
        if (ended)
            status = exitStatus;
        return ended;
    }

    fs::path root;
    pid_t process = -1;
    bool exited = false;
    int exitStatus = -1;
    static inline int counter = 0;
};

inline bool gameHasEnded(GameProcess& game)
{
    return game.hasEnded();
}

// The loop reports with drawn frames in the game's log (a report without frames says "0 render
// steps" and nothing of frames).
inline size_t drawingReports(GameProcess& game)
{
    const std::string log = game.log();
    size_t total = 0;
    for (size_t at = log.find("; frames: "); at != std::string::npos; at = log.find("; frames: ", at + 1))
        ++total;
    return total;
}

// A wait that ended without its condition: how long it waited and where, how the game stands
// and what it logged last.
inline ::testing::AssertionResult waitFailure(GameProcess& game, std::chrono::milliseconds waited,
                                              const char* file, int line)
{
    std::ostringstream text;
    text << "the wait at " << file << ":" << line << " ended after " << waited.count() / 1000.0 << " s without "
         << "what it waited for; the game ";
    if (game.hasEnded())
        text << "had ended with status " << game.exitStatus;
    else
        text << "was still running";
    text << "; the last lines of its log:\n"
         << Watchdog::lastLines((game.root / "Bin" / "Log.txt").string(), Watchdog::logLines);
    return ::testing::AssertionFailure() << text.str();
}

// How long a wait for the game's start may last before the test fails rather than hangs. A
// start under ThreadSanitizer on a busy machine has taken over a minute; every wait ends as soon
// as its line is in the log, so a generous limit costs nothing when the game is well.
constexpr auto startLimit = std::chrono::seconds(180 * buildSlowness);

// What the game's log gives in brackets after each place of the opening text (which ends with
// the opening bracket), oldest first.
inline std::vector<std::string> bracketedLogValues(const GameProcess& game, const std::string& opening)
{
    std::vector<std::string> found;
    const std::string log = game.log();
    for (size_t at = log.find(opening); at != std::string::npos; at = log.find(opening, at + 1))
    {
        const size_t from = at + opening.size();
        found.push_back(log.substr(from, log.find(')', from) - from));
    }
    return found;
}

// How many times the text stands in the game's log.
inline size_t countInLog(const GameProcess& game, const std::string& text)
{
    const std::string log = game.log();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

inline const std::string windowTitle = "Module of Space";

// Gives the default ship of the game's folder no life: a run flown in it ends at once. True when
// the ship file held its life to change.
inline bool makeShipLifeless(const fs::path& root)
{
    const fs::path path = root / "XML" / "Units" / "Ship.xml";
    const std::string text = readFile(path);
    const std::string lifeless = std::regex_replace(text, std::regex("ObjectMaximumLife=\"[0-9.]+\""),
                                                    "ObjectMaximumLife=\"0\"", std::regex_constants::format_first_only);
    if (lifeless == text)
        return false;
    std::ofstream(path) << lifeless;
    return true;
}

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
        EXPECT_TRUE(waitFor(game, [&] { return game.logContains(reading); }, startLimit));
        EXPECT_TRUE(waitFor(game, [&] { return (window = display.findWindow(windowTitle)) != 0; }, stepLimit));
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

    // Holds a key (xdotool's name) down until done() holds, then lets it go: whichever input
    // capture sees the key down takes the press, however slowly the game steps under load, and
    // menus and actions take a held key as one press. The game only sees a new press after a
    // capture has seen the key up, and under a sanitizer its captures can come half a second
    // apart: a press not taken within a hold is let go, left up long enough to be seen so, and
    // made again. True when done() held. The pointer goes to the window's middle instead where
    // play starts next, since the mouse aims from there and a pointer taken back reads as a sweep.
    // With mostHeldSeconds the key is let go after that time at the latest, and done() is then
    // waited for as long as a hold: see pressUntilLogged.
    bool pressUntil(GameProcess& game, Window window, const std::string& key, const std::function<bool()>& done,
                    int tries = 3, bool pointerInMiddle = false, double mostHeldSeconds = 0.0)
    {
        for (int attempt = 0; attempt < tries && !done(); ++attempt)
        {
            const bool pointed = pointerInMiddle ? std::system(display.pointerInWindow(window).c_str()) == 0
                                                 : display.pointInto(window);
            if (!pointed)
            {
                // The window is gone: the game took an earlier press after the wait for it had
                // run out (at load 85, the stage select's row that ends the program) and is
                // ending. No key reaches it any more; what it logs on the way out decides.
                waitFor(game, done, std::chrono::seconds(8));
                break;
            }
            display.setKey(key, true);
            bool taken = false;
            if (mostHeldSeconds > 0.0)
            {
                const auto end = Clock::now() + std::chrono::duration<double>(mostHeldSeconds);
                while (!(taken = done()) && Clock::now() < end && !gameHasEnded(game))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            else
                taken = waitFor(game, done, std::chrono::seconds(8));
            display.setKey(key, false);
            if (taken || waitFor(game, done, std::chrono::seconds(mostHeldSeconds > 0.0 ? 8 : 2)))
                break;
        }
        // The release is seen before the same key is pressed next.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return done();
    }

    // pressUntil on the text standing in the log once more than before the press: menus log their
    // lines again on every move (and "open, entry 1 selected" holds "entry 1 selected"), so a line
    // from before does not count. A key that switches the state is not held until the switch:
    // a screen that fades out first would hand it on still down, and the next state takes a press
    // only once it has seen the key up. It is let go after 0.4 s (a capture comes far more often
    // than that even at a few frames a second) and pressed again only when the switch did not
    // come.
    bool pressUntilLogged(GameProcess& game, Window window, const std::string& key, const std::string& text,
                          int tries = 3, bool pointerInMiddle = false)
    {
        const size_t before = countInLog(game, text);
        const bool switches = text.rfind("State switch ", 0) == 0;
        return pressUntil(game, window, key, [&] { return countInLog(game, text) > before; }, tries, pointerInMiddle,
                          switches ? 0.4 : 0.0);
    }

    // A key and the line the game logs when it has taken it.
    struct KeyStep
    {
        std::string key;
        std::string logged;
    };

    // The keys one after another, each as pressUntilLogged presses it; a failure names the step
    // that did not come and gives the log.
    ::testing::AssertionResult pressSteps(GameProcess& game, Window window, const std::vector<KeyStep>& steps)
    {
        for (const KeyStep& step : steps)
            if (!pressUntilLogged(game, window, step.key, step.logged))
                return ::testing::AssertionFailure() << "\"" << step.logged << "\" did not come after " << step.key
                                                     << "; the game's log:\n" << game.log();
        return ::testing::AssertionSuccess();
    }

    // The entry the named menu's log names last as selected; -1 before it opens.
    static int selectedEntry(const std::string& log, const std::string& menu)
    {
        const size_t at = log.rfind(menu + ": ");
        if (at == std::string::npos)
            return -1;
        const size_t entry = log.find("entry ", at);
        return entry == std::string::npos ? -1 : std::atoi(log.c_str() + entry + 6);
    }

    // Moves the menu to the entry with Up or Down, each press held until the log names another
    // entry.
    void moveTo(GameProcess& game, Window window, const std::string& menu, int entry, const std::string& key)
    {
        for (int tries = 0; tries < 40 && selectedEntry(game.log(), menu) != entry; ++tries)
        {
            const int before = selectedEntry(game.log(), menu);
            pressUntil(game, window, key, [&] { return selectedEntry(game.log(), menu) != before; });
        }
        ASSERT_EQ(selectedEntry(game.log(), menu), entry) << game.log();
    }

    // Opens the menu's yes/no question with the key (the menu as its log names it; "Menu" for one
    // without a name of its own), answers yes (up first where it opened on no) and accepts until
    // the result is logged, each key held until the game has logged it.
    ::testing::AssertionResult answerYes(GameProcess& game, Window window, const std::string& key,
                                         const std::string& menu, const std::string& result)
    {
        const std::string asked = menu + ": question on entry ";
        if (!pressUntilLogged(game, window, key, asked))
            return ::testing::AssertionFailure() << "no question of " << menu << " after " << key
                                                 << "; the game's log:\n" << game.log();
        const std::string log = game.log();
        const size_t answer = log.find("answer ", log.rfind(asked));
        std::vector<KeyStep> steps;
        if (log.compare(answer, 8, "answer 0") != 0)
            steps.push_back({"Up", menu + ": answer 0 highlighted"});
        steps.push_back({"Return", result});
        return pressSteps(game, window, steps);
    }

    static ::testing::AssertionResult waitForLog(GameProcess& game, const std::string& text,
                                                 std::chrono::milliseconds limit = stepLimit,
                                                 const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return waitFor(game, [&] { return game.logContains(text); }, limit, file, line);
    }

    // Escape, held until the game switches to its end, then the end of the process: true when it
    // exited with status 0.
    bool quitWithEscape(GameProcess& game, Window window)
    {
        pressUntil(game, window, "Escape", [&] { return game.logContains(" -> -1") || gameHasEnded(game); });
        int status = -1;
        return game.waitForExit(stepLimit, status) && status == 0;
    }

    // Ends the program from the state it shows, as a player does: a home menu (6, 7, 8) through
    // its exit entry (back highlights it and asks its question, answered yes), which leads to
    // the staff roll (20); the stage select (36) through its third row; on any other screen,
    // Escape. The state the program ended from, or 0 when it did not end with status 0.
    int quitFromState(GameProcess& game, Window window, int stateId)
    {
        if (stateId == 6 || stateId == 7 || stateId == 8)
        {
            const std::string left = "State switch " + std::to_string(stateId) + " -> 20";
            if (!answerYes(game, window, "Escape", "Menu", left))
                return 0;
            if (!waitForLog(game, left) || !waitForLog(game, "State 20 reads input"))
                return 0;
            stateId = 20;
        }
        if (stateId == 36)
        {
            // The stage select takes no back key. Its third row ends the program in the test mode
            // (after the test levels, and after score attack started from the command line) and
            // after the story; after the arcade it opens the ship selection, whose Escape leads
            // to the mode's home.
            const bool testMode = game.logContains("selected, test mode") || game.logContains("selected, story mode");
            const std::string left = testMode ? "State switch 36 -> -1" : "State switch 36 -> 38";
            if (!pressSteps(game, window, {{"Down", "Stage select: entry 2 selected"}, {"Return", left}}))
                return 0;
            if (!testMode)
            {
                if (!waitForLog(game, left) || !waitForLog(game, "State 38 reads input"))
                    return 0;
                const std::string away = "State switch 38 -> ";
                if (!pressUntilLogged(game, window, "Escape", away))
                    return 0;
                const std::string log = game.log();
                const size_t at = log.find(away);
                if (at == std::string::npos)
                    return 0;
                const int next = std::atoi(log.c_str() + at + away.size());
                if (!waitForLog(game, "State " + std::to_string(next) + " reads input"))
                    return 0;
                return quitFromState(game, window, next);
            }
            int status = -1;
            return game.waitForExit(stepLimit, status) && status == 0 ? stateId : 0;
        }
        return quitWithEscape(game, window) ? stateId : 0;
    }

    // The player unit's positions as the log gives them every 2 s, oldest first ("x, y, z").
    static std::vector<std::string> playerPositions(const GameProcess& game)
    {
        return bracketedLogValues(game, "Player unit at (");
    }

    // The player unit's headings as the log gives them with its positions, oldest first.
    static std::vector<std::string> playerHeadings(const GameProcess& game)
    {
        return bracketedLogValues(game, "heading (");
    }

    // The log's error lines: those of level 1 (the time, three blanks, the text).
    static std::vector<std::string> errorLines(const std::string& log) { return logErrorLines(log); }

    VirtualDisplay display;
};
}
