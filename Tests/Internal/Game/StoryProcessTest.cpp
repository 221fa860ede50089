// The story's start flown as a player flies it ("Bin/Game --state 29"): the ship is turned by the
// pointer towards each goal the log names and flies through its marker with the thrust key, its
// guns firing. The first level's second marker takes it into the limbus, and the limbus's marker
// takes it on to the second level, where the story stands, never back to the first level's goals
// already taken. A game mode's whole-program run: left to the plain build, as the other modes'
// runs.

#include "ShipSteering.h"

#include <cstdlib>
#include <memory>
#include <string>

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
} // namespace
