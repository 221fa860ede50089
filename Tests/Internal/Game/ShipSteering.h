#pragma once
// A ship flown as a player flies it, from outside the game: the log's position lines say where
// the ship is and where its nose and its top point, the pointer (through the X server's test
// extension) turns it and the thrust key drives it. Shared by the process tests that fly somewhere.

#include "GameProcessSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace ShipSteering
{
using namespace GameProcessSupport;

using Vector = std::array<float, 3>;

inline Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline float dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vector unit(const Vector& a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? Vector{a[0] / length, a[1] / length, a[2] / length} : a;
}

// The three numbers in brackets after the text's place in the log.
inline Vector bracketed(const std::string& log, size_t at)
{
    Vector value{0.0f, 0.0f, 0.0f};
    if (at == std::string::npos)
        return value;
    const size_t open = log.find('(', at);
    if (open != std::string::npos)
        std::sscanf(log.c_str() + open, "(%f, %f, %f)", &value[0], &value[1], &value[2]);
    return value;
}

// The last position line of the log.
struct Sighting
{
    size_t count = 0; // position lines so far
    Vector position{};
    Vector heading{};
    Vector up{};
    float gameSeconds = 0.0f; // the game clock the line closes with
    std::string line;

    // A way from the ship as a direction in the ship's own axes (side, up, nose), from its up and
    // nose axes (the side axis is up x nose).
    Vector inShipAxes(const Vector& offset) const
    {
        const Vector side{up[1] * heading[2] - up[2] * heading[1], up[2] * heading[0] - up[0] * heading[2],
                          up[0] * heading[1] - up[1] * heading[0]};
        return unit({dot(offset, side), dot(offset, up), dot(offset, heading)});
    }

    // Where the compass points, from the ship; zero when the line names no goal.
    Vector goalOffset() const { return bracketed(line, line.find("goal offset (")); }
    // The goal's and the nearest enemy's directions in the ship's own axes (side, up, nose);
    // zero when the line names none.
    Vector goalInShipAxes() const { return bracketed(line, line.find("goal in the ship's axes (")); }
    Vector enemyInShipAxes() const
    {
        const size_t at = line.find("nearest enemy ");
        return at == std::string::npos ? Vector{0.0f, 0.0f, 0.0f} : bracketed(line, at);
    }
    // How far the nearest enemy is; a negative number when the line names none.
    float nearestEnemy() const
    {
        float distance = -1.0f;
        const size_t at = line.find("nearest enemy ");
        if (at != std::string::npos)
            std::sscanf(line.c_str() + at, "nearest enemy %f", &distance);
        return distance;
    }
};

inline Sighting lastSighting(const std::string& log)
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
        sighting.line = log.substr(last, log.find('\n', last) - last);
        sighting.position = bracketed(sighting.line, 0);
        sighting.heading = bracketed(sighting.line, sighting.line.find("heading ("));
        sighting.up = bracketed(sighting.line, sighting.line.find(", up ("));
        const size_t clock = sighting.line.find("game clock ");
        if (clock != std::string::npos)
            std::sscanf(sighting.line.c_str() + clock, "game clock %f", &sighting.gameSeconds);
    }
    return sighting;
}

// The sum of the world's recentring shifts: a position the log gave before them, less this,
// is where that point is now.
inline Vector recentring(const std::string& log)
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
inline bool nextSighting(GameProcess& game, Sighting& sighting, const std::string& stopAt)
{
    const size_t before = sighting.count;
    (void)waitFor(game,
        [&] {
            const std::string log = game.log();
            return lastSighting(log).count > before || log.find(stopAt) != std::string::npos;
        },
        stepLimit);
    const std::string log = game.log();
    sighting = lastSighting(log);
    return sighting.count > before && log.find(stopAt) == std::string::npos;
}

// Where the ship should go, from its last position line and the log so far: the way from the
// ship to the target.
using OffsetOf = std::function<Vector(const Sighting&, const std::string& log)>;

// Flies the ship to a small target as a player flies there (the goal the log names, or the point
// targetOf gives, such as a gate; a score-attack crystal is taken only by a pass within reach of
// its centre), thrust key held while the ship's course passes near enough for the distance still to
// go, and turning on the way to shoot an enemy nearer than chaseDistance that shows ahead while the
// target is still twice that far (for a few lines at most, so that one that keeps its distance does
// not hold the ship). Steers in the ship's own axes, where a pointer motion along x turns the
// target's side angle and one along y its up angle however the ship has rolled. The turn a motion
// gives climbs with how long the pointer keeps moving rather than with how far (the binding's value
// ramps up while it moves and down after), and a motion along one axis turns by it however few
// pixels it has: each axis gets a motion of its own, of 10-pixel steps, six times the square root
// of the turn wanted over a measured six-step turn, and the measure follows what each motion did.
// For at most the given number of position lines, until the stop text is logged or enough says the
// flight is over; true when one of them came.
// With a stand-off distance the target is a foe to shoot rather than a place to reach: the ship keeps
// its nose on it and closes in only while it is farther than that, so that its guns work on it
// instead of the ship flying through it and turning round.
inline bool flyTowards(const VirtualDisplay& display, GameProcess& game, float reach, float chaseDistance,
                       const std::string& stopAt, int lines, const std::function<bool(const Sighting&)>& enough,
                       const OffsetOf& targetOf = {}, float standOff = 0.0f)
{
    const auto finished = [&](const Sighting& sighting) {
        return game.logContains(stopAt) || (enough && enough(sighting));
    };
    // The target's way from the ship and its direction in the ship's axes: the goal's as the line
    // names them, or the way targetOf gives.
    const auto targetOffset = [&](const Sighting& sighting) {
        return targetOf ? targetOf(sighting, game.log()) : sighting.goalOffset();
    };
    // (The way, when the caller gives it already, is not read from the log again.)
    const auto directionOf = [&](const Sighting& sighting, const Vector& offset) {
        return targetOf ? sighting.inShipAxes(offset) : sighting.goalInShipAxes();
    };
    const auto targetDirection = [&](const Sighting& sighting) {
        return targetOf ? sighting.inShipAxes(targetOffset(sighting)) : sighting.goalInShipAxes();
    };
    // The side and up angles of a direction in the ship's axes.
    const auto angles = [](const Vector& direction) {
        return std::array<float, 2>{std::atan2(direction[0], direction[2]), std::atan2(direction[1], direction[2])};
    };
    // The turn wanted towards a direction: both angles while it lies within 60 degrees of the nose;
    // further off only the larger one, the other left for when the ship has turned it ahead. (Off
    // to the side or behind, the up angle of a direction only a little above the ship is large,
    // and a turn along both axes at once threw the ship about without bringing the goal nearer.)
    const auto wantedAngles = [&](const Vector& direction) {
        std::array<float, 2> result = angles(direction);
        if (direction[2] < 0.5f)
            result[std::fabs(direction[0]) >= std::fabs(direction[1]) ? 1 : 0] = 0.0f;
        return result;
    };
    // How far an angle moved, the shorter way round.
    const auto moved = [](float after, float before) { return std::remainder(after - before, 6.2831853f); };
    constexpr int measureSteps = 6;
    Sighting sighting = lastSighting(game.log());
    if (!nextSighting(game, sighting, stopAt))
        return finished(sighting);
    // The signed turn of the goal's angles from six 10-pixel steps along either axis.
    std::array<float, 2> turn{};
    std::array<float, 2> measured{};
    const auto measure = [&] {
        for (size_t axis = 0; axis < 2; ++axis)
        {
            const float before = angles(targetDirection(sighting))[axis];
            display.nudgePointer(axis == 0 ? 10 : 0, axis == 0 ? 0 : 10, measureSteps);
            if (!nextSighting(game, sighting, stopAt))
                return false;
            const float previous = turn[axis];
            turn[axis] = moved(angles(targetDirection(sighting))[axis], before);
            // A knock while measuring can leave next to no effect, whose sign says nothing: a guess
            // of the usual size, the way the last measure turned, corrected by the motions after.
            if (std::fabs(turn[axis]) < 0.05f)
                turn[axis] = std::copysign(0.4f, previous != 0.0f ? previous : turn[axis]);
            measured[axis] = turn[axis];
        }
        return true;
    };
    if (!measure())
        return finished(sighting);
    bool thrust = false;
    int chased = 0;
    int growing = 0;
    float lastError = 10.0f;
    for (int line = 0; line < lines && !finished(sighting); ++line)
    {
        const Vector offset = targetOffset(sighting);
        const Vector goal = directionOf(sighting, offset);
        const float distance = std::sqrt(dot(offset, offset));
        const float sine = std::sqrt(std::max(0.0f, 1.0f - goal[2] * goal[2]));
        const float miss = goal[2] > 0.0f ? distance * sine : distance;
        // Far off the ship flies on while the target lies within about 25 degrees of its nose
        // (the turns on the way correct it, and a ship that stops to turn is a still target);
        // within 400 units (it coasts 150 or so once the thrust key is up) its course must go
        // nearer and nearer the target, and through it at the last.
        const bool onCourse =
            standOff > 0.0f ? distance > standOff && goal[2] > 0.9f
                            : (distance > 400.0f && goal[2] > 0.9f) ||
                                  miss < reach + 0.25f * std::max(0.0f, distance - 400.0f);
        const bool closing = standOff <= 0.0f && distance < 300.0f && miss < reach;

        // An enemy near and ahead while the goal lies ahead too is worth a turn of the guns, but
        // not on the last approach: within a few lines' flight of the target a turn away and back
        // costs the aim that took lines to make (and a ship that passes its target turns round).
        const Vector enemy = sighting.enemyInShipAxes();
        const float enemyDistance = sighting.nearestEnemy();
        const bool chase = chased < 3 && enemyDistance >= 0.0f && enemyDistance < chaseDistance && enemy[2] > 0.87f &&
                           goal[2] > 0.5f && distance > 2.0f * chaseDistance;
        chased = chase ? chased + 1 : (chased >= 3 && chased < 6 ? chased + 1 : 0);

        if ((onCourse || closing) != thrust)
        {
            thrust = !thrust;
            display.setKey("w", thrust);
        }
        const std::array<float, 2> error = wantedAngles(chase ? enemy : goal);
        const float size = std::hypot(error[0], error[1]);
        // Turning away for lines on end is a measure gone wrong (a knock in it): measured again.
        growing = size > lastError + 0.05f ? growing + 1 : 0;
        lastError = size;
        if (growing >= 3)
        {
            growing = 0;
            lastError = 10.0f;
            if (!measure())
                break;
            continue;
        }
        if (closing && !chase)
        {
            if (!nextSighting(game, sighting, stopAt))
                break;
            continue;
        }
        // Seven tenths of the turn wanted along each axis, as many 10-pixel steps as six times
        // the square root of it over the measured six-step turn; the smallest motion is one
        // step, of fewer pixels where even a step would turn too far. An axis whose angle is
        // within the target's reach (or a hundredth of a radian of an enemy) is left alone.
        const float within = chase || standOff > 0.0f ? 0.01f : 0.5f * reach / std::max(distance, 1.0f);
        std::array<int, 2> steps{};
        std::array<float, 2> wanted{};
        for (size_t axis = 0; axis < 2; ++axis)
        {
            if (std::fabs(error[axis]) <= within)
                continue;
            wanted[axis] = -0.7f * error[axis];
            const float ratio = wanted[axis] / turn[axis]; // negative: the motion goes the other way
            const float count = static_cast<float>(measureSteps) * std::sqrt(std::fabs(ratio));
            steps[axis] = std::min(25, static_cast<int>(std::lround(count)));
            int pixels = 10;
            if (steps[axis] == 0)
            {
                steps[axis] = 1;
                pixels = std::max(1, static_cast<int>(std::lround(10.0f * count)));
            }
            const int step = ratio < 0.0f ? -pixels : pixels;
            display.nudgePointer(axis == 0 ? step : 0, axis == 0 ? 0 : step, steps[axis]);
        }
        const std::array<float, 2> before = error;
        if (!nextSighting(game, sighting, stopAt))
            break;
        // What each motion did brings the measured turn part of the way towards it (what a
        // motion turns varies with how the game's frames fall, several times over on a busy
        // machine), within a sixth and six times the first measure: a turn the wrong way as large
        // as the one wanted is a knock, not the motion's.
        const std::array<float, 2> after = angles(chase ? sighting.enemyInShipAxes() : targetDirection(sighting));
        for (size_t axis = 0; axis < 2; ++axis)
        {
            if (steps[axis] == 0)
                continue;
            const float ratio = moved(after[axis], before[axis]) / wanted[axis];
            float factor = 1.0f;
            if (ratio > 0.0f)
                factor = std::sqrt(std::max(0.25f, std::min(4.0f, ratio)));
            else if (ratio > -1.0f)
                factor = 0.7f;
            const float next = std::fabs(turn[axis]) * factor;
            const float bounded =
                std::max(std::fabs(measured[axis]) / 6.0f, std::min(std::fabs(measured[axis]) * 6.0f, next));
            turn[axis] = std::copysign(bounded, turn[axis]);
        }
    }
    if (thrust)
        display.setKey("w", false);
    return finished(sighting);
}
}
