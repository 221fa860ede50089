// A gate of the test levels flown through as a player flies ("Bin/Game --state 33"): the ship is
// turned by the pointer towards the exit gate the log names, flies into it with the thrust key,
// and travels into the level behind it. No enemy of the first level is left there, and the ship
// starts the new level at its start, facing its goal. A game mode's
// whole-program run: left to the plain build, as the other modes' runs.

#include "GameProcessSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace GameProcessSupport;

using Vector = std::array<float, 3>;

Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector unit(const Vector& a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? Vector{a[0] / length, a[1] / length, a[2] / length} : a;
}

// The three numbers in brackets after the text's place in the log.
Vector bracketed(const std::string& log, size_t at)
{
    Vector value{0.0f, 0.0f, 0.0f};
    const size_t open = log.find('(', at);
    if (open != std::string::npos)
        std::sscanf(log.c_str() + open, "(%f, %f, %f)", &value[0], &value[1], &value[2]);
    return value;
}

class GameModeProcessGateTest : public GameProcessTest
{
protected:
    struct Sighting
    {
        size_t count = 0; // position lines so far
        Vector position{};
        Vector heading{};
        std::string line;
    };

    static Sighting lastSighting(const std::string& log)
    {
        Sighting sighting;
        const std::string mark = "Player unit at (";
        size_t last = std::string::npos;
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        {
            ++sighting.count;
            last = at;
        }
        if (last != std::string::npos)
        {
            sighting.position = bracketed(log, last);
            sighting.heading = bracketed(log, log.find("heading (", last));
            sighting.line = log.substr(last, log.find('\n', last) - last);
        }
        return sighting;
    }

    // The sum of the world's recentring shifts: a position the log gave before them, less this,
    // is where that point is now.
    static Vector recentring(const std::string& log)
    {
        Vector total{0.0f, 0.0f, 0.0f};
        const std::string mark = "World recentred on the followed point (";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        {
            const Vector shift = bracketed(log, at);
            for (size_t axis = 0; axis < 3; ++axis)
                total[axis] += shift[axis];
        }
        return total;
    }

    // Waits for the position line after the one counted; false when none came or the text came.
    bool nextSighting(GameProcess& game, Sighting& sighting, const std::string& stopAt)
    {
        const size_t before = sighting.count;
        waitFor(game,
            [&] {
                const std::string log = game.log();
                return lastSighting(log).count > before || log.find(stopAt) != std::string::npos;
            },
            stepLimit);
        const std::string log = game.log();
        sighting = lastSighting(log);
        return sighting.count > before && log.find(stopAt) == std::string::npos;
    }

    // Turns the ship by the pointer until its heading points at the target (given as the log
    // gave it before any recentring), holding the thrust key while it does once flying, until
    // the stop text is logged. The pointer's effect on the heading is measured first (a motion
    // along x, one along y) and corrected from every line after (the ship rolls as it turns),
    // and measured again when the ship turned away (knocked by an asteroid).
    bool steer(GameProcess& game, const Vector& target, bool fly, const std::string& stopAt, int lines)
    {
        Sighting sighting = lastSighting(game.log());
        if (!nextSighting(game, sighting, stopAt))
            return game.logContains(stopAt);
        std::array<Vector, 2> effect{};
        const auto measure = [&] {
            for (size_t axis = 0; axis < 2; ++axis)
            {
                const Vector before = sighting.heading;
                display.nudgePointer(axis == 0 ? 10 : 0, axis == 0 ? 0 : 10, 6);
                if (!nextSighting(game, sighting, stopAt))
                    return false;
                for (size_t i = 0; i < 3; ++i)
                    effect[axis][i] = (sighting.heading[i] - before[i]) / 60.0f;
            }
            return true;
        };
        if (!measure())
            return game.logContains(stopAt);
        bool thrust = false;
        float best = -2.0f;
        int worse = 0;
        for (int line = 0; line < lines; ++line)
        {
            const Vector offset = minus(minus(target, recentring(game.log())), sighting.position);
            const Vector way = unit(offset);
            const float alignment = dot(way, sighting.heading);
            if (!fly && alignment > 0.9995f)
                return true;
            // Within a line's flight of the gate and heading roughly into it, the ship flies on
            // without a turn: close by, a small miss from the gate's centre is a large angle, and
            // a motion sent then would still be turning the ship after it has landed in the new
            // level.
            const bool closing = fly && dot(offset, offset) < 300.0f * 300.0f && alignment > 0.9f;
            if (fly && (closing || alignment > 0.995f) != thrust)
            {
                thrust = !thrust;
                display.setKey("w", thrust);
            }
            if (closing)
            {
                if (!nextSighting(game, sighting, stopAt))
                    break;
                continue;
            }
            worse = alignment < best - 0.05f ? worse + 1 : 0;
            best = std::max(best, alignment);
            if (worse >= 2)
            {
                best = -2.0f;
                worse = 0;
                if (!measure())
                    break;
                continue;
            }
            // The motion whose effect comes nearest the turn wanted (least squares), at most 250
            // pixels along either axis, four fifths of it.
            const Vector error = minus(way, sighting.heading);
            const float a = dot(effect[0], effect[0]);
            const float b = dot(effect[0], effect[1]);
            const float c = dot(effect[1], effect[1]);
            const float r0 = dot(effect[0], error);
            const float r1 = dot(effect[1], error);
            const float determinant = a * c - b * b;
            std::array<float, 2> motion{20.0f, 20.0f};
            if (std::fabs(determinant) > 1e-12f)
                motion = {(c * r0 - b * r1) / determinant, (a * r1 - b * r0) / determinant};
            const float scale = 0.8f * std::min(1.0f, 250.0f / std::max({1e-6f, std::fabs(motion[0]), std::fabs(motion[1])}));
            const int steps = std::max(1, static_cast<int>(std::max(std::fabs(motion[0]), std::fabs(motion[1])) * scale / 10.0f));
            const int stepX = static_cast<int>(std::lround(motion[0] * scale / static_cast<float>(steps)));
            const int stepY = static_cast<int>(std::lround(motion[1] * scale / static_cast<float>(steps)));
            display.nudgePointer(stepX, stepY, steps);
            const Vector before = sighting.heading;
            if (!nextSighting(game, sighting, stopAt))
                break;
            // The measured effect corrected by what the motion did (Broyden's update).
            const float moved = static_cast<float>(stepX * stepX + stepY * stepY) * static_cast<float>(steps * steps);
            if (moved > 1.0f)
                for (size_t i = 0; i < 3; ++i)
                {
                    const float predicted = (effect[0][i] * static_cast<float>(stepX) + effect[1][i] * static_cast<float>(stepY)) *
                                            static_cast<float>(steps);
                    const float correction = (sighting.heading[i] - before[i] - predicted) / moved;
                    effect[0][i] += correction * static_cast<float>(stepX * steps);
                    effect[1][i] += correction * static_cast<float>(stepY * steps);
                }
        }
        if (thrust)
            display.setKey("w", false);
        return game.logContains(stopAt);
    }
};

TEST_F(GameModeProcessGateTest, AGateFlownThroughLeadsIntoItsLevelWithoutTheOldLevelsEnemies)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 33);
    ASSERT_NE(window, 0u);
    // The first test level's gate of type 0 leads to the second level; the last such line is
    // the level being played (the levels are read once before).
    const std::string log = game->log();
    const std::string mark = "Gate of type 0 placed at (";
    size_t at = std::string::npos;
    for (size_t found = log.find(mark); found != std::string::npos; found = log.find(mark, found + 1))
        if (log.substr(found, log.find('\n', found) - found).find("leading to another level") != std::string::npos)
            at = found;
    ASSERT_NE(at, std::string::npos) << log;
    const Vector gate = bracketed(log, at);

    // The ship waits while it turns to the gate (the first goal's enemies come only once it has
    // covered a tenth of its way to that goal: a ship that waits for them near the goal is
    // knocked round by them and dies before it reaches the gate), then flies into the gate. The
    // start lies at random around the goal; where the way to the gate passes closer to the goal
    // first, the enemies are placed on the way, and the travel must leave them behind.
    ASSERT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);
    ASSERT_TRUE(steer(*game, gate, false, "Gate travel", 30)) << game->log();
    const std::string travelled = "Gate travel: into area 0, level 1";
    // The guns and the turret fire on the way: the turret aims at the nearest enemy itself, so
    // an enemy that reaches the ship before the gate does (a ship knocked off its way loses time)
    // is shot down instead of holding it until the run is over.
    display.setKey("r", true);
    display.setButton(1, true);
    const bool arrived = steer(*game, gate, true, travelled, 90);
    display.setButton(1, false);
    display.setKey("r", false);
    ASSERT_TRUE(arrived) << game->log();
    const size_t travel = game->log().find(travelled);

    // The first position line in the new level, logged as the ship lands, names no enemy, and
    // the ship faces its goal.
    ASSERT_TRUE(waitFor(*game, [&] { return game->log().find("Player unit at (", travel) != std::string::npos; }, stepLimit));
    const std::string after = game->log();
    const size_t line = after.find("Player unit at (", travel);
    const std::string arrival = after.substr(line, after.find('\n', line) - line);
    EXPECT_EQ(arrival.find("nearest enemy"), std::string::npos) << after;
    const size_t goal = arrival.find("goal offset (");
    ASSERT_NE(goal, std::string::npos) << arrival;
    EXPECT_GT(dot(unit(bracketed(arrival, goal)), unit(bracketed(arrival, arrival.find("heading (")))), 0.98f) << after;
    EXPECT_EQ(errorLines(after), std::vector<std::string>()) << after;
}
}
