// A gate of the test levels flown through as a player flies ("Bin/Game --state 33"): the ship is
// turned by the pointer towards the exit gate the log names, flies into it with the thrust key,
// and travels into the level behind it. No enemy of the first level is left there, and the ship
// starts the new level at its start, facing its goal. A game mode's
// whole-program run: left to the plain build, as the other modes' runs.

#include "ShipSteering.h"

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
using namespace ShipSteering;

// How near the ship's course must pass the gate's centre: well inside its opening.
constexpr float gateReach = 15.0f;

using GameModeProcessGateTest = GameProcessTest;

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

    // The ship turns to the gate before it flies: far off it flies only while the gate lies
    // within about 25 degrees of its nose (the first goal's enemies come only once it has covered
    // a tenth of its way to that goal: a ship that waits for them near the goal is knocked round
    // by them and dies before it reaches the gate). The start lies at random around the goal;
    // where the way to the gate passes closer to the goal first, the enemies are placed on the
    // way, and the travel must leave them behind. The guns and the turret fire on the way: the
    // turret aims at the nearest enemy itself, so an enemy that reaches the ship before the gate
    // does (a ship knocked off its way loses time) is shot down instead of holding it until the
    // run is over. The gate's place is the log's, less every recentring since.
    const OffsetOf toGate = [&](const Sighting& sighting, const std::string& logSoFar) {
        return minus(minus(gate, recentring(logSoFar)), sighting.position);
    };
    const std::string travelled = "Gate travel: into area 0, level 1";
    ASSERT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);
    display.setKey("r", true);
    display.setButton(1, true);
    const bool arrived = flyTowards(display, *game, gateReach, 0.0f, travelled, 120, {}, toGate);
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
    // The line's nose and up axes place the goal where the line says it lies from the ship (the
    // flight found the gate's way the same way).
    Sighting landed;
    landed.line = arrival;
    landed.heading = bracketed(arrival, arrival.find("heading ("));
    landed.up = bracketed(arrival, arrival.find(", up ("));
    EXPECT_GT(dot(landed.inShipAxes(landed.goalOffset()), landed.goalInShipAxes()), 0.999f) << arrival;
    EXPECT_EQ(errorLines(after), std::vector<std::string>()) << after;
}
}
