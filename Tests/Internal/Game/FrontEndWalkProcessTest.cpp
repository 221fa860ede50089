// The roads a player takes through the front end, walked in the real game with real key events
// ("Bin/Game --state N" from the road's first screen): every state switch is waited for in the
// log (a key is pressed again until what it does shows, since under load a press can fall
// between two input reads), every screen reached and every yes/no question met is captured from
// the X server and must show a picture (not black, not one colour), every question is answered
// (the answer highlighted, then accepted, each seen in the log), no error line may be logged,
// and each game must end with status 0. A switch that does not come is a dead end and fails the
// walk.
//
// The first road runs from the language screen through the splashes and the opening to the
// story home menu, into the options and the controls and back, the clear-data screen and back,
// the boss-trial entry's menu with its rankings and back, then the story: story load, an empty
// slot's question, the difficulty's question, the level selection and the new story, whose pause
// menu's exit question is answered no and then yes, which leaves for the home menu, whose exit
// leads to the staff roll, which ends the program. The others: the attract run from the main
// home menu and back home with the accept key; a run's end (a score attack whose ship has no
// life) at the stage select and home; the name entry, the rankings and the stage select, whose
// third row ends a test-mode run's program; the ship selection through the prologue into the
// dream levels and back home.
//
// The time from the start to the first picture and each switch's times (the switch seen in the
// log, the new state reading input, its picture drawn) are printed, as the test saw them.

#include "GameProcessSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <unordered_map>

namespace
{
using namespace GameProcessSupport;

// What a captured picture shows: its distinct colours and the share of its commonest colour.
struct PictureFigures
{
    size_t colours = 0;
    double commonestShare = 1.0;
    size_t hash = 0; // of the pixels, to tell a new screen's picture from the last one's
};

class FrontEndWalkProcessTest : public GameProcessTest
{
protected:
    // A picture with fewer colours than this, or with more than this share of one colour, is
    // blank: the darkest screens (dark menus) show hundreds of colours, and their black is at most
    // 98% of the window.
    static constexpr size_t fewestColours = 16;
    static constexpr double largestShare = 0.995;
    static constexpr int endOfProgram = -1;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Like the modes' whole-program runs, the walk is left to the plain build: under the
        // sanitizers its games run several times slower, and the screens on its roads run in
        // the test process there.
        GTEST_SKIP() << "the front-end walk runs in the plain build";
#endif
        GameProcessTest::SetUp();
    }

    void TearDown() override
    {
        if (timings.empty())
        {
            GameProcessTest::TearDown();
            return;
        }
        std::cout << "Front-end walk timings (seconds from the start; switch: seen -> reads input, picture):\n";
        for (const std::string& line : timings)
            std::cout << "  " << line << "\n";
        GameProcessTest::TearDown();
    }

    double secondsSinceStart() const
    {
        return std::chrono::duration<double>(Clock::now() - started).count();
    }

    // Starts the game in the given state, waits for it to read input and checks its picture.
    void begin(int stateId, const std::function<void(const fs::path&)>& prepare = {})
    {
        beginWith(stateId, {"--state", std::to_string(stateId)}, prepare);
    }

    // Starts the game with the given start options, which must lead to the given state.
    void beginWith(int stateId, const std::vector<std::string>& arguments,
                   const std::function<void(const fs::path&)>& prepare = {})
    {
        started = Clock::now();
        game = std::make_unique<GameProcess>(display, "null", prepare, arguments);
        window = start(*game, stateId);
        ASSERT_NE(window, 0u) << game->log();
        timings.push_back("start in state " + std::to_string(stateId) + ": reads input at " +
                          format(secondsSinceStart()));
        checkScreen(stateId, true);
    }

    static std::string format(double seconds)
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(2) << seconds;
        return text.str();
    }

    // Captures the screen until it shows a picture other than the last screen's (a screen fades
    // in from black, and the window shows the last frame until the new state draws) or a
    // generous time has passed, saves a small copy beside the test sandbox and checks it.
    void checkScreen(int stateId, bool firstPicture = false)
    {
        PictureFigures figures;
        const auto shown = [&] { return figures.colours >= fewestColours && figures.commonestShare <= largestShare; };
        waitFor(*game,
            [&] {
                figures = capture("state-" + std::to_string(stateId));
                return shown() && figures.hash != lastPicture;
            },
            std::chrono::seconds(30));
        lastPicture = figures.hash;
        if (firstPicture)
            timings.push_back("first picture at " + format(secondsSinceStart()));
        EXPECT_TRUE(shown()) << "state " << stateId << " shows a blank picture: " << figures.colours
                             << " colours, the commonest on " << figures.commonestShare * 100.0 << "%";
    }

    // Captures the window's screen and saves a small copy under the name.
    PictureFigures capture(const std::string& name)
    {
        PictureFigures figures;
        Display* x = display.display;
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return figures;
        std::unordered_map<unsigned long, size_t> counts;
        for (int y = 0; y < height; ++y)
            for (int column = 0; column < width; ++column)
                ++counts[XGetPixel(image, column, y) & 0xFFFFFFul];
        size_t commonest = 0;
        for (const auto& entry : counts)
            commonest = std::max(commonest, entry.second);
        figures.colours = counts.size();
        figures.hash = std::hash<std::string>()(std::string(image->data, static_cast<size_t>(image->bytes_per_line) *
                                                                        static_cast<size_t>(height)));
        figures.commonestShare = static_cast<double>(commonest) / static_cast<double>(width * height);

        // A quarter-size copy for a look after the run.
        const fs::path folder = fs::path(testPath(GAME_TEST_ROOT)) / "Screenshots" / "FrontEndWalk";
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        std::ofstream picture(folder / (name + ".ppm"), std::ios::binary);
        picture << "P6\n" << width / 4 << " " << height / 4 << "\n255\n";
        for (int y = 0; y + 3 < height; y += 4)
            for (int column = 0; column + 3 < width; column += 4)
            {
                const unsigned long pixel = XGetPixel(image, column, y);
                const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xFF), static_cast<char>((pixel >> 8) & 0xFF),
                                     static_cast<char>(pixel & 0xFF)};
                picture.write(rgb, 3);
            }
        XDestroyImage(image);
        return figures;
    }

    // Holds the key until the log holds the text once more than before; false when it never
    // came.
    bool pressUntil(const std::string& key, const std::string& text, int tries = 6)
    {
        return pressUntilLogged(*game, window, key, text, tries);
    }

    // The switch from one state to the next, brought about by the key (or, with no key, by the
    // screen itself): the new state must read input and show a picture.
    // A switch that comes by itself may have come already: those of the walk come once each in
    // their game.
    void go(const std::string& key, int from, int to)
    {
        Expected expected = expect(from, to);
        bool came = false;
        if (key.empty())
        {
            expected.readsBefore = 0;
            came = waitFor(*game, [&] { return countInLog(*game, expected.switchLine) > 0; }, startLimit);
        }
        else
            came = pressUntil(key, expected.switchLine);
        ASSERT_TRUE(came) << "dead end: " << expected.switchLine << " did not come after "
                          << (key.empty() ? "waiting" : key) << "\n" << game->log();
        arrive(expected, to);
    }

    struct Expected
    {
        std::string switchLine;
        size_t readsBefore = 0;
        size_t switchesBefore = 0;
    };

    Expected expect(int from, int to) const
    {
        const std::string line = "State switch " + std::to_string(from) + " -> " + std::to_string(to);
        return {line, countInLog(*game, "State " + std::to_string(to) + " reads input"), countInLog(*game, line)};
    }

    // Opens a yes/no question with the key (pressed again until the menu shows it), captures it
    // and answers it: 0 yes, 1 no, highlighted first where the question opened on the other.
    void answerQuestion(const std::string& key, int answer, const std::string& picture)
    {
        const std::string highlighted = "answer " + std::to_string(answer) + " highlighted";
        const size_t before = countInLog(*game, highlighted);
        ASSERT_TRUE(pressUntil(key, " shown, answer ")) << "no question after " << key << "\n" << game->log();
        const PictureFigures figures = capture("question-" + picture);
        EXPECT_TRUE(figures.colours >= fewestColours && figures.commonestShare <= largestShare)
            << "the question " << picture << " shows a blank picture";
        if (countInLog(*game, highlighted) == before)
        {
            ASSERT_TRUE(pressUntil(answer == 0 ? "Up" : "Down", highlighted)) << game->log();
        }
        ASSERT_TRUE(pressUntil("Return", "answer " + std::to_string(answer) + " accepted")) << game->log();
    }

    // The switch an answer brought about: it must come, and the new state read input.
    void follow(const Expected& expected, int to)
    {
        ASSERT_TRUE(waitFor(*game, [&] { return countInLog(*game, expected.switchLine) > expected.switchesBefore; },
                            startLimit))
            << "dead end: " << expected.switchLine << " did not come after the answer\n" << game->log();
        arrive(expected, to);
    }

    // The switch has come: the new state (but for the end of the program) must read input.
    void arrive(const Expected& expected, int to)
    {
        const double seen = secondsSinceStart();
        if (to == endOfProgram)
        {
            timings.push_back(expected.switchLine + ": " + format(seen));
            return;
        }
        const std::string reading = "State " + std::to_string(to) + " reads input";
        ASSERT_TRUE(waitFor(*game, [&] { return countInLog(*game, reading) > expected.readsBefore; }, stepLimit))
            << game->log();
        const std::string reads = format(secondsSinceStart());
        checkScreen(to);
        timings.push_back(expected.switchLine + ": " + format(seen) + " -> " + reads + ", picture at " +
                          format(secondsSinceStart()));
    }

    // Leaves a home menu through its exit entry: back highlights it and asks its question,
    // which is answered yes.
    void exitHome(int home)
    {
        const Expected expected = expect(home, 20);
        answerQuestion("Escape", 0, "home-" + std::to_string(home) + "-exit");
        follow(expected, 20);
    }

    // Moves a menu's highlight with the key until the log says the entry is selected.
    void select(const std::string& key, const std::string& selectedLine)
    {
        ASSERT_TRUE(pressUntil(key, selectedLine, 8)) << selectedLine << " never came:\n" << game->log();
    }

    // Leaves a mode through its pause menu's exit (the third entry) for the given state: exit
    // asks first; a no (when asked for) returns to the paused menu, the yes leaves.
    void leaveThroughPause(int from, int to, bool noFirst = false)
    {
        ASSERT_TRUE(pressUntil("p", "Play state: paused, the pause menu opens")) << game->log();
        select("Down", "Pause menu: entry 1 selected");
        select("Down", "Pause menu: entry 2 selected");
        if (noFirst)
        {
            answerQuestion("Return", 1, "pause-exit-no");
            EXPECT_EQ(countInLog(*game, "State switch " + std::to_string(from) + " -> "), 0u) << game->log();
        }
        const Expected expected = expect(from, to);
        answerQuestion("Return", 0, "pause-exit");
        follow(expected, to);
    }

    // The program must end with status 0 and have logged no error but the allowed ones.
    void finish(const std::vector<std::string>& allowed = {})
    {
        int status = -1;
        ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
        EXPECT_EQ(status, 0) << game->output();
        std::vector<std::string> errors = errorLines(game->log());
        errors.erase(std::remove_if(errors.begin(), errors.end(),
                                    [&](const std::string& line) {
                                        for (const std::string& text : allowed)
                                            if (line.find(text) != std::string::npos)
                                                return true;
                                        return false;
                                    }),
                     errors.end());
        EXPECT_EQ(errors, std::vector<std::string>()) << game->log();
    }

    // Ends the program from the staff roll, whose accept key cuts it short.
    void endFromStaffRoll(const std::vector<std::string>& allowedErrors = {})
    {
        ASSERT_TRUE(pressUntil("Return", "Staff roll: skipped", 3)) << "the staff roll's skip key\n" << game->log();
        go("", 20, endOfProgram);
        finish(allowedErrors);
    }

    // Something the position lines point at: its distance and its direction in the ship's axes.
    struct Bearing
    {
        float distance = 0.0f;
        float side = 0.0f;
        float up = 0.0f;
        float nose = 0.0f;
    };

    // What the last position line gives after `field`, read by `format` into `values`; false when
    // that line has no such field.
    template <typename... Values>
    bool readLastPositionLine(const char* field, const char* format, Values*... values) const
    {
        const std::string log = game->log();
        const size_t line = log.rfind("Player unit at (");
        const size_t at = line == std::string::npos ? line : log.find(field, line);
        if (at == std::string::npos || log.find('\n', line) < at)
            return false;
        return std::sscanf(log.c_str() + at, format, values...) == static_cast<int>(sizeof...(values));
    }

    // The nearest enemy as the last position line naming one gives it.
    bool nearestEnemy(Bearing& bearing) const
    {
        return readLastPositionLine("nearest enemy ", "nearest enemy %f away, in the ship's axes (%f, %f, %f)",
                                    &bearing.distance, &bearing.side, &bearing.up, &bearing.nose);
    }

    // The current goal as the last position line gives it.
    bool goal(Bearing& bearing) const
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (!readLastPositionLine("goal offset (", "goal offset (%f, %f, %f), goal in the ship's axes (%f, %f, %f)", &x,
                                  &y, &z, &bearing.side, &bearing.up, &bearing.nose))
            return false;
        bearing.distance = std::sqrt(x * x + y * y + z * z);
        return true;
    }

    // At each new position line until the log holds `until` (or the bound, for a fault only):
    // the pointer is moved by a share of the angle left to what `find` reads, so the nose closes
    // in without swinging past, and the thrust key is held while `thrustAt` says so for the
    // distance and the target lies within 60 degrees of the nose. Thrusting on with the target
    // at its side, the ship can circle it for good: on a busy machine it once flew round the
    // goal for minutes, its turn no faster than its way round. Returns whether `until` came.
    bool steerFor(const std::function<bool(Bearing&)>& find, const std::string& until,
                  const std::function<bool(float)>& thrustAt, std::chrono::seconds bound)
    {
        const auto headings = [&] { return bracketedLogValues(*game, "heading ("); };
        const auto deadline = Clock::now() + bound;
        size_t lines = headings().size();
        bool thrust = false;
        while (!game->logContains(until) && Clock::now() < deadline)
        {
            if (!waitFor(*game, [&] { return headings().size() > lines || game->logContains(until); }, stepLimit))
                break;
            lines = headings().size();
            Bearing bearing;
            if (!find(bearing))
                continue;
            const bool wanted = thrustAt(bearing.distance) && bearing.nose > thrustNose;
            if (wanted != thrust)
                display.setKey("w", thrust = wanted);
            // Degrees to the side and up from the nose. The ship's side axis points to its left
            // (the nose along +Z, up along +Y): the pointer moved right turns the nose right,
            // moved down (y grows on the screen) turns it down.
            const double side = std::atan2(bearing.side, bearing.nose) * degreesPerRadian;
            const double up = std::atan2(bearing.up, bearing.nose) * degreesPerRadian;
            const int x = std::clamp(static_cast<int>(-side * pixelsPerDegree), -maxSweep, maxSweep);
            const int y = std::clamp(static_cast<int>(-up * pixelsPerDegree), -maxSweep, maxSweep);
            constexpr int steps = 10;
            if (x / steps != 0 || y / steps != 0)
            {
                display.nudgePointer(x / steps, y / steps, steps);
                pointerTravel += (std::abs(x / steps) + std::abs(y / steps)) * steps;
            }
        }
        if (thrust)
            display.setKey("w", false);
        return game->logContains(until);
    }

    // The pointer's travel per degree of turn to ask for: about half of what turns the ship at the
    // default aiming sensitivity, so the nose closes in without swinging past, and the largest
    // sweep at one line.
    static constexpr double pixelsPerDegree = 2.0;
    // The least share of the target's direction along the nose that the ship thrusts at: the
    // cosine of 60 degrees.
    static constexpr float thrustNose = 0.5f;
    static constexpr int maxSweep = 200;
    static constexpr double degreesPerRadian = 57.29577951308232;

    // How far, in pixels along both axes, steerFor has moved the pointer to turn the ship.
    int pointerTravel = 0;
    // The least pointer travel after which the heading line must show a turn: a few pixels turn
    // the nose by less than the line's three decimals, and an enemy nearly ahead may be
    // destroyed before the next line.
    static constexpr int visibleTurnTravel = 40;
    std::unique_ptr<GameProcess> game;
    Window window = 0;
    Clock::time_point started;
    std::vector<std::string> timings;
    size_t lastPicture = 0;
};
}

TEST_F(FrontEndWalkProcessTest, AWalkFromTheLanguageScreenThroughTheMenusIntoPlayAndToTheEnd)
{
    begin(1);
    // The language screen, the splashes and the opening (its texts skipped) to the story home.
    go("Return", 1, 2);
    go("", 2, 4);
    go("", 4, 5);
    ASSERT_TRUE(waitForLog(*game, "Opening: phase 2", startLimit)) << game->log();
    go("Return", 5, 6);

    // Options, controls and back twice.
    select("Down", "Home menu 6: entry 1 selected");
    select("Down", "Home menu 6: entry 2 selected");
    go("Return", 6, 10);
    go("Return", 10, 12);
    go("Escape", 12, 10);
    go("Escape", 10, 6);

    // The clear-data screen and back (the menu opens on its first entry again).
    select("Up", "Home menu 6: entry 4 selected");
    select("Up", "Home menu 6: entry 3 selected");
    go("Return", 6, 16);
    go("Escape", 16, 6);

    // The boss-trial entry's menu, its rankings and back.
    select("Down", "Home menu 6: entry 1 selected");
    go("Return", 6, 9);
    select("Down", "Survival menu: entry 1 selected");
    go("Return", 9, 22);
    go("Return", 22, 9);
    go("Escape", 9, 6);

    // The story: an empty slot asks for the difficulty, whose question's yes leads to the level
    // selection, and its accept into play.
    go("Return", 6, 15);
    Expected expected = expect(15, 14);
    answerQuestion("Return", 0, "story-load");
    follow(expected, 14);
    expected = expect(14, 37);
    answerQuestion("Return", 0, "difficulty");
    follow(expected, 37);
    go("Return", 37, 29);
    leaveThroughPause(29, 6, true);
    exitHome(6);
    endFromStaffRoll();
}

TEST_F(FrontEndWalkProcessTest, TheAttractRunStartsFromTheIdleMainMenuAndTheAcceptKeyReturnsHome)
{
    begin(8);
    // The hidden switch: the two alternate menu moves (S and A) held together for over 4 s. It
    // fires again every 2 s while they stay held, so a release the game reads late (at load 60
    // one came 3 s after the switch fired) switches it off again. Left alone with the switch on,
    // the menu starts the run through the splashes and the opening; with it off, the try is made
    // again.
    const std::string toggled = "Home menu: attract mode ";
    const std::string started = "State switch 8 -> 2";
    const auto switchedOff = [&] {
        const std::string log = game->log();
        const size_t off = log.rfind(toggled + "off");
        const size_t on = log.rfind(toggled + "on");
        return off != std::string::npos && (on == std::string::npos || on < off);
    };
    for (int attempt = 0; attempt < 3 && countInLog(*game, started) == 0; ++attempt)
    {
        const size_t before = countInLog(*game, toggled);
        display.setKey("s", true);
        display.setKey("a", true);
        waitFor(*game, [&] { return countInLog(*game, toggled) > before; }, std::chrono::seconds(12));
        display.setKey("a", false);
        display.setKey("s", false);
        if (countInLog(*game, toggled) > before)
            waitFor(*game, [&] { return countInLog(*game, started) > 0 || switchedOff(); }, startLimit);
    }
    ASSERT_GT(countInLog(*game, started), 0u) << "the attract run did not start\n" << game->log();
    go("", 8, 2);
    go("", 2, 4);
    go("", 4, 5);
    // Any accept during the run ends it at the next switch, in the home state.
    go("Return", 5, 6);
    exitHome(6);
    endFromStaffRoll();
}

// A score attack whose ship has no life ends at once: the run's end leads to the stage select,
// whose fourth row leads home (a run started from the command line is in the test mode).
TEST_F(FrontEndWalkProcessTest, ARunsEndLeadsToTheStageSelectAndHome)
{
    begin(34, [](const fs::path& root) { ASSERT_TRUE(makeShipLifeless(root)); });
    go("", 34, 36);
    select("Down", "Stage select: entry 2 selected");
    select("Down", "Stage select: entry 3 selected");
    go("Return", 36, 6);
    exitHome(6);
    // The lifeless ship made above is said, and nothing else.
    endFromStaffRoll({"gives the unit no life"});
}

// The name entry after a ranked run: a one-letter name signed, the rankings, the stage select,
// and its third row, which ends a test-mode run's program.
TEST_F(FrontEndWalkProcessTest, TheNameEntryLeadsThroughTheRankingsToTheStageSelect)
{
    begin(21);
    ASSERT_TRUE(pressUntil("Down", "Name entry: place 0 shows 'B'")) << game->log();
    ASSERT_TRUE(pressUntil("Return", "Name entry: on to place 1")) << game->log();
    ASSERT_TRUE(pressUntil("Up", "Name entry: place 1 shows '}'")) << game->log();
    ASSERT_TRUE(pressUntil("Up", "Name entry: place 1 shows '{'")) << game->log();
    // '{' and Return ask whether to sign; the question opens on "no", yes signs.
    const Expected signing = expect(21, 22);
    answerQuestion("Return", 0, "name-entry");
    follow(signing, 22);
    ASSERT_TRUE(game->logContains("Name entry: \"B\" signed")) << game->log();
    go("Return", 22, 36);
    select("Down", "Stage select: entry 2 selected");
    go("Return", 36, endOfProgram);
    finish();
}

// The ship selection starts the prologue, whose texts are skipped into the dream levels; their
// pause menu's exit leads home.
TEST_F(FrontEndWalkProcessTest, TheShipSelectionLeadsThroughThePrologueIntoTheDreamLevelsAndHome)
{
    begin(38);
    go("Return", 38, 25);
    go("Return", 25, 32);
    leaveThroughPause(32, 6);
    exitHome(6);
    endFromStaffRoll();
}

// A new player's first game, by keys and pointer alone from the first screen "./run.sh" shows
// (the language screen of a first run): the story home, the story load's empty first slot, the
// difficulty and the level selection lead into the story (29), not the test levels. There the
// ship flies on along its start heading, which faces the first goal, firing its guns and its
// turret (which aims at the nearest enemy itself), until its marker is collected and the story
// writes its first backup into the chosen slot; then it turns with the pointer towards the
// nearest enemy, as the log names it, until its guns have destroyed one. The pause menu's exit
// leads home, where the story load shows the slot used, and continuing it starts the story at the saved area and level with the saved score.
TEST_F(FrontEndWalkProcessTest, ANewPlayersFirstStoryIsSavedAndContinuedFromItsSlot)
{
    beginWith(1, {"--front-end"});
    go("Return", 1, 2);
    go("", 2, 4);
    go("", 4, 5);
    ASSERT_TRUE(waitForLog(*game, "Opening: phase 2", startLimit)) << game->log();
    go("Return", 5, 6);

    go("Return", 6, 15);
    ASSERT_TRUE(game->logContains("Story load: slot 1 empty")) << game->log();
    go("Return", 15, 14);
    go("Return", 14, 37);
    // From here the pointer rests in the window's middle, where the mouse aims from: a pointer
    // left elsewhere by the menus' keys is taken back to the middle when play starts, which the
    // aim reads as a sweep.
    const Expected story = expect(37, 29);
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", story.switchLine, 6, true))
        << "dead end: the level selection\n" << game->log();
    arrive(story, 29);
    ASSERT_TRUE(waitForLog(*game, "Goals: the story starts in area 0, level 0, score 0 (a new story)")) << game->log();

    // The start heading faces the first goal: flown on, the ship meets its marker and collects
    // it, which completes the goal and writes the backup. Knocked off its way (an asteroid, the
    // marker's own body), the ship turns back for the goal by its position lines.
    ASSERT_TRUE(waitForLog(*game, "Player unit at (")) << game->log();
    display.setKey("r", true);
    display.setButton(1, true);
    const bool saved = steerFor([&](Bearing& bearing) { return goal(bearing); }, "Backup written: slot 0",
                                [](float) { return true; }, std::chrono::seconds(180));
    ASSERT_TRUE(saved) << "the story wrote no backup in:\n" << game->log();
    // Then the ship turns for the nearest enemy, which the position line names with its
    // direction in the ship's axes, while the guns fire, until one is destroyed. The ship flies
    // on while the enemy is beyond the guns' good reach and drifts once it is near, so it does
    // not shoot past. The wait is a bound for a fault only.
    const auto headings = [&] { return bracketedLogValues(*game, "heading ("); };
    const size_t linesBefore = headings().size();
    const std::string before = headings().back();
    const std::string kill = "Kill: a unit of type";
    pointerTravel = 0;
    const bool killed = steerFor([&](Bearing& bearing) { return nearestEnemy(bearing); }, kill,
                                 [](float distance) { return distance > 250.0f; }, std::chrono::seconds(240));
    display.setButton(1, false);
    display.setKey("r", false);
    EXPECT_TRUE(waitFor(*game, [&] { return headings().size() >= linesBefore + 2; }, stepLimit)) << game->log();
    // An enemy already before the nose needs no turn: the ship turns when the pointer asked it to.
    if (pointerTravel >= visibleTurnTravel)
    {
        EXPECT_NE(headings().back(), before) << "the ship did not turn in:\n" << game->log();
    }
    ASSERT_TRUE(killed) << "no enemy was destroyed in:\n" << game->log();

    // What the last backup holds: "area A, level L, score S".
    const std::vector<std::string> backups = bracketedLogValues(*game, "Backup written: slot 0, backup ");
    ASSERT_FALSE(backups.empty());
    const std::string& last = backups.back();
    const size_t area = last.find("area ");
    ASSERT_NE(area, std::string::npos) << last;
    const std::string holds = last.substr(area, last.find('\n', area) - area);

    leaveThroughPause(29, 6);
    go("Return", 6, 15);
    EXPECT_TRUE(game->logContains("Story load: slot 1 used, " + holds)) << holds << "\n" << game->log();
    go("Return", 15, 29);
    EXPECT_TRUE(waitForLog(*game, "Goals: the story starts in " + holds + " (from the slot's latest backup)"))
        << holds << "\n" << game->log();
    leaveThroughPause(29, 6);
    exitHome(6);
    endFromStaffRoll();
}
