// The seven game modes played as a player plays them, one process each ("Bin/Game --state N"):
// the mode starts, flying on the ship meets the mode's enemies (the boss trial's boss comes for
// it; the dream's souls come to it once its guns have brought the altar down), the ship answers
// the flying keys (its logged position changes), the pointer turns it (its logged heading
// changes) and stays in the window while it aims, every weapon group fires without the ship
// crashing into its shots, the pause menu opens and its exit, once its question is answered yes,
// leaves the mode for the state after it, Escape there ends the program, and the run ends with status 0 and no error line in the log.

#include "GameProcessSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{
using namespace GameProcessSupport;

class GameModeProcessTest : public GameProcessTest
{
protected:
    // The nose direction of the last position line ("heading (x, y, z)"); zero before one came.
    static std::array<float, 3> lastHeading(const GameProcess& game)
    {
        const std::string log = game.log();
        const size_t at = log.rfind("heading (");
        std::array<float, 3> heading{0.0f, 0.0f, 0.0f};
        if (at != std::string::npos)
            std::sscanf(log.c_str() + at, "heading (%f, %f, %f)", &heading[0], &heading[1], &heading[2]);
        return heading;
    }

    // The player's position and the nearest enemy's distance on each position line naming one.
    struct EnemySighting
    {
        std::array<float, 3> position;
        float distance;
    };

    static std::vector<EnemySighting> enemySightings(const GameProcess& game)
    {
        const std::string log = game.log();
        std::vector<EnemySighting> sightings;
        const std::string mark = "Player unit at (";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        {
            EnemySighting sighting{};
            const size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const size_t enemy = line.find("nearest enemy ");
            if (enemy != std::string::npos &&
                std::sscanf(line.c_str(), "Player unit at (%f, %f, %f)", &sighting.position[0], &sighting.position[1],
                            &sighting.position[2]) == 3)
            {
                sighting.distance = std::strtof(line.c_str() + enemy + 14, nullptr);
                sightings.push_back(sighting);
            }
        }
        return sightings;
    }

    // How far the nearest enemy has come for the ship since it was first named: its distance
    // shrank by more than the ship's own way explains (the enemy moved at least that far).
    static float enemyApproach(const std::vector<EnemySighting>& sightings)
    {
        if (sightings.size() < 2)
            return 0.0f;
        const EnemySighting& first = sightings.front();
        const EnemySighting& last = sightings.back();
        return first.distance - last.distance - distance(last.position, first.position);
    }

    // The cosine of the angle between two unit directions.
    static float alignment(const std::array<float, 3>& a, const std::array<float, 3>& b)
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    static float distance(const std::array<float, 3>& a, const std::array<float, 3>& b)
    {
        float squared = 0.0f;
        for (size_t axis = 0; axis < 3; ++axis)
            squared += (a[axis] - b[axis]) * (a[axis] - b[axis]);
        return std::sqrt(squared);
    }

    // Flies on (thrust held) until the enemies are placed, then brakes (X) and waits until one
    // is within 600 units (the guns' reach), or, with bossComes, until the boss has come at
    // least 50 units for the ship. The wait is a bound for a fault only: the enemies come within
    // about 20 s of play. The ship starts with its start volume clear of blocks and asteroids,
    // along its heading towards the goal, so nothing knocks it off its way before the enemies
    // are placed (once a tenth of the way is covered); once they are, a ship flying on at full
    // speed may pass them between two position lines, and the enemies come for a ship that waits.
    void meetEnemy(GameProcess& game, bool bossComes)
    {
        constexpr float reach = 600.0f;
        constexpr float bossWay = 50.0f;
        // The boss comes for a ship that waits from the start.
        bool thrust = !bossComes;
        display.setKey("w", thrust);
        const bool met = waitFor(game,
            [&] {
                const std::vector<EnemySighting> sightings = enemySightings(game);
                if (bossComes)
                    return enemyApproach(sightings) > bossWay;
                if (thrust && !sightings.empty())
                {
                    thrust = false;
                    display.setKey("w", false);
                    display.setKey("x", true);
                }
                return !sightings.empty() && sightings.back().distance <= reach;
            },
            std::chrono::seconds(120));
        display.setKey("w", false);
        display.setKey("x", false);
        EXPECT_TRUE(met) << (bossComes ? "the boss did not come for the ship in:\n" : "no enemy came near in:\n")
                         << game.log();
    }

    // The dream holds the flight back while its altar totem stands ahead of the ship: the thrust
    // key (W) moves nothing and shows the warning. The guns are not held back: the left button,
    // held until the game logs the altar's fall, brings it down and gives the flight back. The
    // held ship stays where it was aimed while it fires: its bolts glance back off the altar, and
    // a spent bolt pushes nothing.
    void bringAltarDown(GameProcess& game)
    {
        const auto warnings = [&] { return countInLog(game, "HUD: showMessage("); };
        const auto position = [&] {
            std::array<float, 3> at{0.0f, 0.0f, 0.0f};
            std::sscanf(playerPositions(game).back().c_str(), "%f, %f, %f", &at[0], &at[1], &at[2]);
            return at;
        };
        const std::array<float, 3> before = position();
        const size_t warningsBefore = warnings();
        // The pointer is not moved: the altar holds back the aim with the flight and gives both
        // back at its fall, so a motion now (even to the window's middle) would turn the ship away
        // from the goal then. W is held until the warning shows.
        display.setKey("w", true);
        const bool warned = waitFor(game, [&] { return warnings() > warningsBefore; }, stepLimit);
        display.setKey("w", false);
        EXPECT_TRUE(warned) << game.log();
        const size_t linesBefore = playerPositions(game).size();
        EXPECT_TRUE(waitFor(game, [&] { return playerPositions(game).size() >= linesBefore + 1; }, stepLimit)) << game.log();
        EXPECT_LT(distance(position(), before), 0.5f) << "the held ship moved in:\n" << game.log();

        const std::string fell = "Dream levels: the altar fell";
        EXPECT_FALSE(game.logContains(fell)) << game.log();
        const std::array<float, 3> aim = lastHeading(game);
        display.setButton(1, true);
        const bool fallen = waitForLog(game, fell, std::chrono::seconds(60));
        display.setButton(1, false);
        const std::array<float, 3> atFall = lastHeading(game);
        ASSERT_TRUE(fallen) << game.log();
        EXPECT_GT(alignment(aim, atFall), 0.99f) << "the held ship was turned while it fired in:\n" << game.log();
        // The fall itself leaves the ship facing the goal ahead.
        const size_t linesAtFall = playerPositions(game).size();
        EXPECT_TRUE(waitFor(game, [&] { return playerPositions(game).size() >= linesAtFall + 1; }, stepLimit)) << game.log();
        const std::array<float, 3> after = lastHeading(game);
        EXPECT_GT(alignment(atFall, after), 0.95f)
            << "the ship was turned at the altar's fall in:\n" << game.log();
    }

    // The dream's adversary brings souls and no armed enemy (its goal lists souls only). Once the
    // ship has covered a tenth of its way to the goal they are placed ahead of it and make for it,
    // a little faster than it cruises. The ship flies on (thrust held) until they are placed, then
    // brakes (X) and waits for them: a ship flying on through the field may glance off asteroids
    // again and again. The waits are bounds for a fault only.
    void meetSouls(GameProcess& game)
    {
        const size_t linesBefore = playerPositions(game).size();
        display.setKey("w", true);
        const bool placed = waitForLog(game, "of type 9 placed", std::chrono::seconds(90));
        display.setKey("w", false);
        ASSERT_TRUE(placed) << "no soul was placed in:\n" << game.log();
        display.setKey("x", true);
        const bool met = waitForLog(game, "Goal: a soul collected", std::chrono::seconds(150));
        display.setKey("x", false);
        EXPECT_TRUE(met) << "no soul reached the ship in:\n" << game.log();
        // No pointer was moved: the heading changed only after a push told in the log, and the
        // goal moved only with the world's recentring or where a new target is told.
        EXPECT_EQ(unexplainedTurns(game.log(), linesBefore), std::vector<std::string>()) << game.log();
        EXPECT_EQ(unexplainedGoalMoves(game.log(), linesBefore), std::vector<std::string>()) << game.log();
    }

    // One position line: the ship's position and heading and the goal's offset from the ship.
    struct PositionLine
    {
        std::array<float, 3> position{};
        std::array<float, 3> heading{};
        std::array<float, 3> goal{};
        bool complete = false;
    };

    static PositionLine readPositionLine(const std::string& line)
    {
        PositionLine read;
        const size_t goal = line.find("goal offset (");
        read.complete = std::sscanf(line.c_str() + line.find("Player unit at ("),
                                    "Player unit at (%f, %f, %f), heading (%f, %f, %f)", &read.position[0],
                                    &read.position[1], &read.position[2], &read.heading[0], &read.heading[1],
                                    &read.heading[2]) == 6 &&
                        goal != std::string::npos &&
                        std::sscanf(line.c_str() + goal, "goal offset (%f, %f, %f)", &read.goal[0], &read.goal[1],
                                    &read.goal[2]) == 3;
        return read;
    }

    // Walks the log's lines from the given position line on, calling check (previous, current,
    // whether one of the reasons was told since the position line linesExplained before the
    // previous one) for each pair of position lines; a recentring line shifts the previous line's
    // points by what it names.
    template <typename Check>
    static void walkPositionLines(const std::string& log, size_t fromLine, const std::vector<std::string>& reasons,
                                  int linesExplained, Check check)
    {
        std::istringstream lines(log);
        size_t seen = 0;
        PositionLine previous;
        bool havePrevious = false;
        int explained = 0;  // position lines still explained by the last reason told
        for (std::string line; std::getline(lines, line);)
        {
            const size_t recentred = line.find("World recentred on the followed point (");
            if (recentred != std::string::npos && havePrevious)
            {
                std::array<float, 3> centre{};
                std::sscanf(line.c_str() + recentred, "World recentred on the followed point (%f, %f, %f)", &centre[0],
                            &centre[1], &centre[2]);
                for (size_t axis = 0; axis < 3; ++axis)
                    previous.position[axis] -= centre[axis];
            }
            for (const std::string& reason : reasons)
                if (line.find(reason) != std::string::npos)
                    explained = linesExplained + 1;
            if (line.find("Player unit at (") == std::string::npos || seen++ < fromLine)
                continue;
            const PositionLine current = readPositionLine(line);
            if (!current.complete)
                continue;
            if (havePrevious)
                check(previous, current, explained > 0, line);
            previous = current;
            havePrevious = true;
            explained = std::max(0, explained - 1);
        }
    }

    // Position lines whose heading differs from the line before without a push told between them.
    static std::vector<std::string> unexplainedTurns(const std::string& log, size_t fromLine)
    {
        std::vector<std::string> found;
        // A hard push spins the ship on for a few seconds, across the next two lines.
        walkPositionLines(log, fromLine, {"Human unit: pushed by", "Human unit: a crash"}, 2,
                          [&](const PositionLine& before, const PositionLine& after, bool explained,
                              const std::string& line) {
                              if (!explained && alignment(before.heading, after.heading) < 0.999f)
                                  found.push_back(line);
                          });
        return found;
    }

    // Position lines whose goal (the ship's position plus the goal's offset) moved since the line
    // before, beyond the recentring, without a new target told between them.
    static std::vector<std::string> unexplainedGoalMoves(const std::string& log, size_t fromLine)
    {
        std::vector<std::string> found;
        walkPositionLines(log, fromLine, {"Goal: the target moves", "Light columns:"}, 0,
                          [&](const PositionLine& before, const PositionLine& after, bool explained,
                              const std::string& line) {
                              std::array<float, 3> was{};
                              std::array<float, 3> is{};
                              for (size_t axis = 0; axis < 3; ++axis)
                              {
                                  was[axis] = before.position[axis] + before.goal[axis];
                                  is[axis] = after.position[axis] + after.goal[axis];
                              }
                              if (!explained && distance(was, is) > 5.0f)
                                  found.push_back(line);
                          });
        return found;
    }

    // Moves the pointer through the X server's test extension and fires every weapon group of
    // the ship while it flies. The game keeps the pointer in its window while the mouse aims:
    // after a motion of 900 pixels to the right, more than the window is wide, the pointer is
    // back near the window's middle, not stopped at the screen's edge. The ship never crashes
    // into its own shots.
    void playWeaponsAndAim(GameProcess& game, Window window)
    {
        // The mouse turns the ship: after the pointer's motion a later position line shows
        // another heading.
        const std::array<float, 3> before = lastHeading(game);
        const size_t linesBefore = playerPositions(game).size();
        display.movePointer(window, 6, 2, 150);
        EXPECT_TRUE(waitFor(game, [&] { return playerPositions(game).size() >= linesBefore + 2; }, stepLimit)) << game.log();
        const std::array<float, 3> after = lastHeading(game);
        EXPECT_LT(alignment(before, after), 0.99f) << "the heading stayed (" << before[0] << ", " << before[1] << ", " << before[2]
                                     << ") in:\n" << game.log();
        // The game takes the pointer back at its first input capture after the motion: on a busy
        // machine that may come a while after the motion's last step.
        XWindowAttributes size{};
        ASSERT_TRUE(XGetWindowAttributes(display.display, window, &size));
        int x = -1;
        int y = -1;
        const auto pointerInTheMiddleHalf = [&] {
            Window root = 0;
            Window child = 0;
            int rootX = 0;
            int rootY = 0;
            unsigned int buttons = 0;
            if (!XQueryPointer(display.display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
                return false;
            return x >= size.width / 4 && x <= size.width * 3 / 4 && y >= size.height / 4 && y <= size.height * 3 / 4;
        };
        EXPECT_TRUE(waitFor(game, pointerInTheMiddleHalf, stepLimit))
            << "the pointer stayed at (" << x << ", " << y << ") in a window of " << size.width << " x " << size.height
            << ":\n" << game.log();
        display.setKey("w", true);
        // Left: the twin guns; right: the lock launcher (its release launches); middle: the
        // laser; R: the turret and the chain gun; F: the shockwave gun.
        display.holdButton(window, 1, 2.0);
        display.holdButton(window, 3, 1.5);
        display.holdButton(window, 2, 2.5);
        holdKeys(window, {"r"}, 1.5);
        holdKeys(window, {"f"}, 1.0);
        display.setKey("w", false);
        EXPECT_FALSE(game.logContains("crash into a projectile")) << game.log();
    }

    // Plays one mode from its start to the pause menu's exit, which leads to leftTo; there the
    // program is ended as a player ends it.
    void playAndLeave(int stateId, int leftTo)
    {
        std::unique_ptr<GameProcess> game;
        const Window window = startState(game, stateId);
        ASSERT_NE(window, 0u);
        // The ship is placed during the start; its position line comes every 2 s. A short push
        // forward: a long flight meets the level's objects, and a crash ends some modes' runs.
        const auto positions = [&] { return playerPositions(*game); };
        std::string before;
        // The player meets the mode's enemies flying on along the start heading, towards the goal
        // (the pointer is not moved before, so the ship keeps it). The goals place the enemies
        // ahead once the ship has covered a tenth of its way, and they come within the guns'
        // reach; the boss trial's boss is there from the start and comes for the ship. The dream
        // first has its altar brought down, and brings souls.
        ASSERT_TRUE(waitFor(*game, [&] { return positions().size() >= 2; }, stepLimit)) << game->log();
        before = positions().back();
        if (stateId != 32)
            meetEnemy(*game, stateId == 30);
        else
        {
            bringAltarDown(*game);
            if (HasFatalFailure())
                return;
            before = positions().back();
            meetSouls(*game);
        }
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(pressUntil(*game, window, "w", [&] { return positions().back() != before; }))
            << "still at " << before << " in:\n"
            << game->log();

        playWeaponsAndAim(*game, window);

        // P pauses and opens the menu (resume, controls, exit); down twice and Return choose exit.
        // A crash before the pause (an asteroid streamed in beside the ship) ends the run the
        // mode's own way instead: story, arcade and score attack go to the stage select (36).
        // A pause asked while an event is presented (versus's round won by a ship shot down just
        // then) is refused, and the game says so: P is pressed again once the refusal is logged.
        const std::string paused = "Play state: paused, the pause menu opens";
        const std::string died = "Human unit of Dravik died";
        const std::string refused = "Play state: pause refused";
        const auto pausedOrDied = [&] { return game->logContains(paused) || game->logContains(died); };
        for (int press = 0; press < 20 && !pausedOrDied(); ++press)
        {
            const size_t refusals = countInLog(*game, refused);
            ASSERT_TRUE(pressUntil(*game, window, "p", [&] { return pausedOrDied() || countInLog(*game, refused) > refusals; }))
                << game->log();
        }
        ASSERT_TRUE(pausedOrDied()) << game->log();
        if (!game->logContains(paused) && (stateId == 29 || stateId == 34 || stateId == 35))
            leftTo = 36;
        else
        {
            ASSERT_TRUE(waitForLog(*game, paused)) << game->log();
            // The menu takes keys once it has faded in; exit asks first, on no.
            ASSERT_TRUE(waitForLog(*game, "Pause menu: open")) << game->log();
            moveTo(*game, window, "Pause menu", 2, "Down");
            EXPECT_TRUE(answerYes(*game, window, "Return", "Pause menu", "Pause menu: exit chosen"));
        }
        const std::string left = "State switch " + std::to_string(stateId) + " -> " + std::to_string(leftTo);
        EXPECT_TRUE(waitForLog(*game, left)) << game->log();
        EXPECT_TRUE(waitForLog(*game, "State " + std::to_string(leftTo) + " reads input")) << game->log();

        const int endedFrom = quitFromState(*game, window, leftTo);
        EXPECT_NE(endedFrom, 0) << game->log();
        const std::string log = game->log();
        EXPECT_NE(log.find("State switch " + std::to_string(endedFrom) + " -> -1"), std::string::npos) << log;
        EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
        EXPECT_EQ(game->output(), "");
    }
};

// A suite for each pair of modes (three for the levels modes), so that CTest runs them side by side.
class GameModeProcessRunTest : public GameModeProcessTest
{
};

class GameModeProcessDreamTest : public GameModeProcessTest
{
};

class GameModeProcessLevelsTest : public GameModeProcessTest
{
};

class GameModeProcessScoreTest : public GameModeProcessTest
{
};

// Story, arcade, boss trial and versus leave for the home state (6).
TEST_F(GameModeProcessTest, StoryIsPlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(29, 6);
}

TEST_F(GameModeProcessTest, ArcadeIsPlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(35, 6);
}

TEST_F(GameModeProcessRunTest, BossTrialIsPlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(30, 6);
}

TEST_F(GameModeProcessRunTest, VersusIsPlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(31, 6);
}

// The dream holds the flight actions back while its altar totem stands, until the guns bring it
// down; the pause works on the oneiric level.
TEST_F(GameModeProcessDreamTest, DreamLevelsArePlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(32, 6);
}

// The test levels leave for state 20.
TEST_F(GameModeProcessLevelsTest, TestLevelsArePlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(33, 20);
}

// The game starts with the session's story flag set: score attack leaves for the home state too
// (without it, for the second home state, 9).
TEST_F(GameModeProcessScoreTest, ScoreAttackIsPlayedAndLeftThroughThePauseMenu)
{
    playAndLeave(34, 6);
}
}
