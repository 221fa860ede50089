// The test levels flown as a player flies through a field ("Bin/Game --state 33"): thrust (W) and
// boost (Left Shift) held for a minute of game time, no pointer moved. Every contact with a body
// the game tells in its log turns the ship's heading only a little: the heading before the
// contact, which the push line gives, against the heading of the first position line 2 s of
// game time later (or the next contact's heading before, when that comes first). A contact
// whose window also holds a weapon's push or the ship's death is not measured. A game mode's
// whole-program run: left to the plain build, as the other modes' runs.

#include "GameProcessSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameProcessSupport;

using FieldContactProcessTest = GameProcessTest;

constexpr float degrees = 57.29578f;
// The bounds 2 s after a contact: a head-on contact (one that changed the ship's speed by more
// than this) and any other, a glancing one.
constexpr float headOnSpeedChange = 150.0f;
constexpr float headOnBound = 25.0f;
constexpr float glancingBound = 10.0f;

// One line of the log that matters here, in the log's order.
struct FlightLine
{
    enum Kind
    {
        Position,
        BodyContact,
        WeaponPush,
        Death
    } kind;
    float clock = 0.0f;
    std::array<float, 3> heading{};
    std::string partner;
    float speedChange = 0.0f;
    std::string text;
};

std::vector<FlightLine> flightLines(const std::string& log)
{
    std::vector<FlightLine> lines;
    std::istringstream stream(log);
    for (std::string text; std::getline(stream, text);)
    {
        FlightLine line;
        line.text = text;
        const size_t push = text.find("Human unit: pushed by a contact with ");
        const size_t position = text.find("Player unit at (");
        const size_t clock = text.rfind("game clock ");
        if (push != std::string::npos && clock != std::string::npos)
        {
            const size_t named = push + 37;
            line.partner = text.substr(named, text.find(" (", named) - named);
            const size_t speed = text.find("(speed change ");
            const size_t heading = text.find("heading before (");
            if (speed == std::string::npos || heading == std::string::npos ||
                std::sscanf(text.c_str() + heading, "heading before (%f, %f, %f)", &line.heading[0], &line.heading[1],
                            &line.heading[2]) != 3)
                continue;
            line.speedChange = std::strtof(text.c_str() + speed + 14, nullptr);
            line.clock = std::strtof(text.c_str() + clock + 11, nullptr);
            const bool weapon = line.partner == "a projectile" || line.partner == "an affector";
            line.kind = weapon ? FlightLine::WeaponPush : FlightLine::BodyContact;
            lines.push_back(line);
        }
        else if (position != std::string::npos && clock != std::string::npos)
        {
            const size_t heading = text.find("heading (", position);
            if (heading == std::string::npos ||
                std::sscanf(text.c_str() + heading, "heading (%f, %f, %f)", &line.heading[0], &line.heading[1],
                            &line.heading[2]) != 3)
                continue;
            line.clock = std::strtof(text.c_str() + clock + 11, nullptr);
            line.kind = FlightLine::Position;
            lines.push_back(line);
        }
        else if (text.find("Human unit of ") != std::string::npos && text.find(" died") != std::string::npos)
        {
            line.kind = FlightLine::Death;
            lines.push_back(line);
        }
    }
    return lines;
}

float angleBetween(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    const float lengths = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
    if (lengths <= 0.0f)
        return 0.0f;
    const float cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / lengths;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * degrees;
}

// A contact measured: the push line, the heading's change and the bound it is held to.
struct MeasuredContact
{
    std::string line;
    float change;
    float bound;
};

std::vector<MeasuredContact> measureContacts(const std::vector<FlightLine>& lines)
{
    std::vector<MeasuredContact> measured;
    for (size_t index = 0; index < lines.size(); ++index)
    {
        const FlightLine& contact = lines[index];
        if (contact.kind != FlightLine::BodyContact)
            continue;
        const FlightLine* end = nullptr;
        bool clean = true;
        for (size_t later = index + 1; later < lines.size() && !end && clean; ++later)
        {
            const FlightLine& line = lines[later];
            if (line.kind == FlightLine::WeaponPush || line.kind == FlightLine::Death)
                clean = false;
            else if (line.kind == FlightLine::BodyContact && line.clock < contact.clock + 2.0f)
                end = &line;
            else if (line.kind == FlightLine::Position && line.clock >= contact.clock + 2.0f)
                end = &line;
        }
        if (!end || !clean)
            continue;
        const float bound = contact.speedChange > headOnSpeedChange ? headOnBound : glancingBound;
        measured.push_back({contact.text, angleBetween(contact.heading, end->heading), bound});
    }
    return measured;
}

// The game clock of the last position line, 0 before one came.
float lastPositionClock(const GameProcess& game)
{
    const std::vector<FlightLine> lines = flightLines(game.log());
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->kind == FlightLine::Position)
            return line->clock;
    return 0.0f;
}

TEST_F(FieldContactProcessTest, HoldingThrustAndBoostThroughTheFieldEachContactTurnsTheHeadingLittle)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 33);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitFor(*game, [&] { return playerPositions(*game).size() >= 2; }, stepLimit)) << game->log();
    const float start = lastPositionClock(*game);
    display.setKey("w", true);
    display.setKey("Shift_L", true);
    // A minute of game time: on a busy machine it takes longer, hence the wait's own limit.
    const bool flown = waitFor(
        *game, [&] { return lastPositionClock(*game) >= start + 62.0f || game->logContains("State switch 33 -> "); },
        stepLimit * 10);
    display.setKey("Shift_L", false);
    display.setKey("w", false);
    ASSERT_TRUE(flown) << game->log();

    const std::string log = game->log();
    const std::vector<MeasuredContact> contacts = measureContacts(flightLines(log));
    ASSERT_FALSE(contacts.empty()) << "no contact with a body was measured in:\n" << log;
    std::string figures;
    std::vector<std::string> beyond;
    for (const MeasuredContact& contact : contacts)
    {
        char figure[32];
        std::snprintf(figure, sizeof(figure), "%s%.1f", figures.empty() ? "" : ", ", contact.change);
        figures += figure;
        if (contact.change > contact.bound)
            beyond.push_back(contact.line + ": " + std::to_string(contact.change) + " degrees");
    }
    std::printf("Heading changes 2 s after each of %zu contacts (degrees): %s\n", contacts.size(), figures.c_str());
    ::testing::Test::RecordProperty("headingChanges", figures);
    EXPECT_EQ(beyond, std::vector<std::string>()) << log;
    EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
}
}
