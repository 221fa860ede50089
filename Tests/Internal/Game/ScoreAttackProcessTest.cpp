// Score attack flown as a player flies it ("Bin/Game --state 34"): the ship is turned by the
// pointer towards each goal the log names (the crystal of the current light column), flies
// through it with the thrust key, its guns and turret firing and turning to an enemy that shows
// near and ahead, for three minutes of game time (up to six where it missed columns). Until the
// first column the scout leads the way and nothing is bought; from then on the score (the
// crystals' points and the kills') buys the enemies, and the run meets a new one at least every
// 30 s until the trial boss comes (or its ship is destroyed). A game mode's whole-program run:
// left to the plain build, as the other modes' runs.

#include "ShipSteering.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameProcessSupport;
using namespace ShipSteering;

constexpr float playedSeconds = 180.0f;
constexpr float longestWait = 30.0f;
// Flights that missed columns or lost their ships count when their stretches of columns taken add
// up to this long: several waits, each at most longestWait.
constexpr float measuredAtLeast = 90.0f;
constexpr int soulType = 9;
constexpr int trialBossType = 25;
// How near the ship's course must pass a column's crystal to take it (its sphere's radius is
// 5.25, and the hull reaches further).
constexpr float crystalReach = 5.0f;
// How near an enemy ahead must be for the ship to turn its guns on it.
constexpr float chaseDistance = 400.0f;

struct Placement
{
    float gameSeconds;
    int unitType;
};

// Every enemy the population controller placed, in the order of the log: its game clock and
// its type. Souls (released by the dead) and the season's companions are no enemies.
std::vector<Placement> enemyPlacements(const std::string& log)
{
    std::vector<Placement> placements;
    const std::string mark = "Population: ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        int count = 0;
        int type = -1;
        const size_t typeAt = line.find(" of type ");
        const size_t clockAt = line.find(" placed at game clock ");
        float seconds = 0.0f;
        if (typeAt == std::string::npos || clockAt == std::string::npos ||
            std::sscanf(line.c_str() + mark.size(), "%d", &count) != 1 ||
            std::sscanf(line.c_str() + typeAt, " of type %d", &type) != 1 ||
            std::sscanf(line.c_str() + clockAt, " placed at game clock %f", &seconds) != 1)
            continue;
        if (type == soulType || type == 55 || type == 58)
            continue;
        placements.push_back({seconds, type});
    }
    return placements;
}

// The game clock at which the first light column was reached (its crystal taken or run out, so
// that the second became the goal), below 0 before.
float firstColumnSeconds(const std::string& log)
{
    const size_t at = log.find("; column 2 is the goal, at (");
    const size_t clock = at == std::string::npos ? at : log.find("game clock ", at);
    float seconds = -1.0f;
    if (clock != std::string::npos && clock < log.find('\n', at))
        std::sscanf(log.c_str() + clock, "game clock %f", &seconds);
    return seconds;
}

// A column whose crystal the ship took later than this after it became the goal was held up (on a
// busy machine an enemy's shots at close range knocked the ship about near the crystal for 40 s):
// the bonus's own time once the ship comes near, far more than a column flown takes.
constexpr float heldUpSeconds = 60.0f;

// A stretch of the flight in which the ship took every column it was given: from a crystal taken
// (at the first column or after a column ran out or was held up) until a column ran out untaken
// (the ship did not reach its crystal in time) or was held up, at the last crystal taken before,
// or until the flight's end.
struct Stretch
{
    float from = -1.0f;
    float to = -1.0f;
    bool endsInAMiss = false;
};

// The flight's stretches from the first column on, in order.
std::vector<Stretch> takenStretches(const std::string& log, float firstColumn, float flightEnd)
{
    const std::string mark = "Light columns: ";
    std::vector<Stretch> stretches;
    bool open = false;
    float lastTaken = firstColumn;
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    {
        const size_t lineEnd = log.find('\n', at);
        const size_t clock = log.find("game clock ", at);
        float seconds = -1.0f;
        if (clock == std::string::npos || clock > lineEnd ||
            std::sscanf(log.c_str() + clock, "game clock %f", &seconds) != 1 || seconds < firstColumn)
            continue;
        if (log.compare(at + mark.size(), 19, "the bonus ran out; ") == 0)
        {
            if (open)
                stretches.back() = {stretches.back().from, lastTaken, true};
            open = false;
            continue;
        }
        if (open && seconds - lastTaken > heldUpSeconds)
        {
            stretches.back() = {stretches.back().from, lastTaken, true};
            open = false;
        }
        if (!open)
            stretches.push_back({seconds, seconds, false});
        open = true;
        lastTaken = seconds;
    }
    if (open)
        stretches.back().to = std::max(stretches.back().from, flightEnd);
    return stretches;
}

// What a flight shows of the flow: its first column, its stretches of columns taken and their
// game time in all. It counts when that time covers several waits, or when the whole flight from
// the first column on took every column and kept its ship.
struct Measure
{
    float firstColumn = -1.0f;
    std::vector<Stretch> stretches;
    float seconds = 0.0f;
    bool counts = false;
};

Measure measureFlow(const std::string& log, float flightEnd, bool destroyed)
{
    Measure measure;
    measure.firstColumn = firstColumnSeconds(log);
    if (measure.firstColumn < 0.0f)
        return measure;
    measure.stretches = takenStretches(log, measure.firstColumn, flightEnd);
    for (const Stretch& stretch : measure.stretches)
        measure.seconds += stretch.to - stretch.from;
    const bool wholeFlight = measure.stretches.size() == 1 && measure.stretches.front().from == measure.firstColumn &&
                             !measure.stretches.front().endsInAMiss && !destroyed;
    measure.counts = wholeFlight || measure.seconds >= measuredAtLeast;
    return measure;
}

class ScoreAttackProcessTest : public GameProcessTest
{
protected:
    // One run flown: its log, the game clock of its first position line and of its last, and
    // whether it ended with its ship destroyed.
    struct Flight
    {
        std::string log;
        float start = 0.0f;
        float end = 0.0f;
        bool destroyed = false;
    };

    // Starts score attack and flies it towards its goals, guns firing, until the trial boss comes,
    // the minutes played are flown, or the ship is destroyed (which ends the run for the stage
    // select); earlier flights measured the given seconds of columns taken. False, with a failure,
    // when the flight could not be flown.
    bool fly(Flight& flight, float measuredBefore)
    {
        std::unique_ptr<GameProcess> game;
        const Window window = startState(game, 34);
        EXPECT_NE(window, 0u);
        if (window == 0)
            return false;
        const bool sighted = waitFor(*game, [&] { return lastSighting(game->log()).count >= 2; }, stepLimit);
        EXPECT_TRUE(sighted) << game->log();
        if (!sighted)
            return false;
        flight.start = lastSighting(game->log()).gameSeconds;

        // The guns and the turret fire all the way: the turret aims at the nearest enemy itself.
        EXPECT_EQ(std::system(display.pointerInWindow(window).c_str()), 0);
        display.setKey("r", true);
        display.setButton(1, true);
        const std::string bossCame = "of type " + std::to_string(trialBossType) + " placed";
        // A position line every 2 s, or as the game manages on a busy machine: the lines are
        // bounded by far more than the minutes flown. A flight that missed columns flies on, up
        // to twice the minutes, until its stretches of columns taken and the earlier flights'
        // show enough.
        const auto enough = [&](const Sighting& sighting) {
            const float played = sighting.gameSeconds - flight.start;
            if (played >= 2.0f * playedSeconds)
                return true;
            if (played < playedSeconds)
                return false;
            const Measure measure = measureFlow(game->log(), sighting.gameSeconds, false);
            return measure.counts || measuredBefore + measure.seconds >= measuredAtLeast;
        };
        const bool flown = flyTowards(display, *game, crystalReach, chaseDistance, bossCame, 400, enough);
        display.setButton(1, false);
        display.setKey("r", false);
        flight.log = game->log();
        flight.end = lastSighting(flight.log).gameSeconds;
        flight.destroyed = flight.log.find("State switch 34 -> ") != std::string::npos;
        EXPECT_TRUE(flown || flight.destroyed) << "flew until game clock " << flight.end << " s (from " << flight.start
                                               << " s) without the trial boss:\n"
                                               << flight.log;
        return flown || flight.destroyed;
    }
};

TEST_F(ScoreAttackProcessTest, ARunFlownTowardsItsGoalsMeetsANewEnemyAtLeastEvery30Seconds)
{
    // The score buys the enemies, and the columns' crystals make most of it: the flow is measured
    // while the ship takes its columns, in the stretches from the first column on in which none
    // ran out untaken, until the trial boss comes. The steering works on position lines that come
    // seconds apart on a busy machine, where it may miss a column (after a push from an asteroid)
    // or lose its ship early: a flight whose stretches add up to less than several waits flies
    // on for a while, and while the flights' stretches together still show too little, a new run
    // is flown, up to three. Every flight's stretches are measured.
    struct Measured
    {
        Flight flight;
        Measure measure;
    };
    std::vector<Measured> flights;
    float measured = 0.0f;
    bool counts = false;
    for (int run = 0; run < 3 && !counts; ++run)
    {
        Measured next;
        ASSERT_TRUE(fly(next.flight, measured));
        next.measure = measureFlow(next.flight.log, next.flight.end, next.flight.destroyed);
        measured += next.measure.seconds;
        counts = next.measure.counts || measured >= measuredAtLeast;
        flights.push_back(std::move(next));
    }
    std::ostringstream flown;
    for (const Measured& each : flights)
        flown << " [from " << each.flight.start << " s, first column at " << each.measure.firstColumn << " s, "
              << each.measure.seconds << " s in " << each.measure.stretches.size() << " stretches, until "
              << each.flight.end << " s" << (each.flight.destroyed ? ", its ship destroyed" : "") << "]";
    ASSERT_TRUE(counts) << "three runs missed columns or lost their ships early, taking their columns for "
                        << measured << " s of game time in all:" << flown.str() << "; the last run's log:\n"
                        << flights.back().flight.log;

    // Through each stretch, until the trial boss, no wait between two new enemies longer than
    // 30 s of game time.
    for (const Measured& each : flights)
    {
        const std::string& log = each.flight.log;
        const std::vector<Placement> placements = enemyPlacements(log);
        std::ostringstream measuredWaits;
        float longest = 0.0f;
        bool bossCame = false;
        for (const Stretch& stretch : each.measure.stretches)
        {
            if (bossCame)
                break;
            float previous = stretch.from;
            float end = stretch.to;
            measuredWaits << " [" << stretch.from << " s";
            for (const Placement& placement : placements)
            {
                if (placement.gameSeconds < stretch.from)
                    continue;
                if (placement.gameSeconds > stretch.to)
                    break;
                measuredWaits << ", " << placement.gameSeconds << " (type " << placement.unitType << ")";
                longest = std::max(longest, placement.gameSeconds - previous);
                previous = placement.gameSeconds;
                if (placement.unitType == trialBossType)
                {
                    end = placement.gameSeconds;
                    bossCame = true;
                    break;
                }
            }
            longest = std::max(longest, end - previous);
            measuredWaits << ", until " << end << " s" << (stretch.endsInAMiss ? ", a column missed or held up then" : "")
                          << "]";
        }
        EXPECT_LE(longest, longestWait) << "enemies placed at game clock, in the stretches measured:"
                                        << measuredWaits.str() << "; first column at " << each.measure.firstColumn
                                        << " s, flight from " << each.flight.start << " s"
                                        << (each.flight.destroyed ? ", its ship destroyed" : "") << ":\n"
                                        << log;
        EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
    }
}
}
