// The controls screen played as a player plays it, over a running story ("Bin/Game --state 29"):
// the pause menu's controls entry opens it over the run on its first row, the arrow keys move to
// the forward row, Return and then T bind T to flying forward, the save entry (its question
// answered "Yes", up from the "No" highlighted first) writes the profile, the exit entry returns to the paused run, and after the pause T flies the ship. The
// profile file holds T, also after the program has ended.

#include "GameProcessSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace GameProcessSupport;

class ControlsProcessTest : public GameProcessTest
{
protected:
    // Whether the profile's first forward action (the keyboard's block) is bound to T (key 20).
    static bool bindsT(const std::string& profile)
    {
        const size_t forward = profile.find("ActionName=\"Forward\"");
        return forward != std::string::npos &&
               profile.substr(forward, 400).find("Device=\"-2\" Button=\"20\"") != std::string::npos;
    }

    // P, held until the play state logs the text; a refusal (the pause menu still busy, an event
    // being presented) is logged, and P is then pressed again.
    void pressP(GameProcess& game, Window window, const std::string& text)
    {
        const std::string refused = "Play state: pause refused";
        for (int tries = 0; tries < 5 && !game.logContains(text); ++tries)
        {
            const size_t refusals = countInLog(game, refused);
            pressUntil(game, window, "p", [&] { return game.logContains(text) || countInLog(game, refused) > refusals; });
        }
        ASSERT_TRUE(game.logContains(text)) << game.log();
    }

    // Return, held until the text is in the log.
    void acceptUntil(GameProcess& game, Window window, const std::string& text)
    {
        pressUntil(game, window, "Return", [&] { return game.logContains(text); });
        ASSERT_TRUE(game.logContains(text)) << game.log();
    }
};
}

TEST_F(ControlsProcessTest, AKeyReboundOverTheRunningStoryFliesTheShip)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 29);
    ASSERT_NE(window, 0u);
    const auto positions = [&] { return playerPositions(*game); };
    ASSERT_TRUE(waitFor(*game, [&] { return positions().size() >= 2; }, stepLimit)) << game->log();

    // P pauses; the pause menu's second entry opens the controls screen over the run.
    pressP(*game, window, "Play state: paused, the pause menu opens");
    ASSERT_TRUE(waitForLog(*game, "Pause menu: open")) << game->log();
    moveTo(*game, window, "Pause menu", 1, "Down");
    acceptUntil(*game, window, "Controls screen: open over the running states");
    ASSERT_TRUE(waitForLog(*game, "Controls menu: open, entry 0 selected")) << game->log();

    // Down from the first row to row 8, which flies forward (W).
    moveTo(*game, window, "Controls menu", 8, "Down");
    acceptUntil(*game, window, "Controls: row 8 waits for a new input");
    // The key alone, held until it is taken: the pointer stays where it is, since a row waiting
    // for its input takes a motion of the mouse as well.
    // A key seen down in the capture's first pass was held before it and is dropped: T is then
    // let go and pressed again.
    for (int tries = 0; tries < 3 && !game->logContains("Controls: row 8 bound to T"); ++tries)
    {
        display.setKey("t", true);
        waitForLog(*game, "Controls: row 8 bound to T", std::chrono::seconds(8));
        display.setKey("t", false);
        waitForLog(*game, "Controls: row 8 bound to T", std::chrono::seconds(2));
    }
    ASSERT_TRUE(game->logContains("Controls: row 8 bound to T")) << game->log();

    // Save (entry 22) asks its question with "No" highlighted: Up to "Yes", then Return.
    moveTo(*game, window, "Controls menu", 22, "Down");
    acceptUntil(*game, window, "Controls menu: question on entry 22 shown, answer 1 highlighted");
    pressUntil(*game, window, "Up", [&] { return game->logContains("Controls menu: answer 0 highlighted"); });
    acceptUntil(*game, window, "Controls: the input profile is saved to");
    const fs::path profile = game->root / "XML" / "Profile" / "currentinput.xml";
    EXPECT_TRUE(bindsT(readFile(profile)));

    // Exit returns to the paused run; P resumes it and T flies the ship.
    moveTo(*game, window, "Controls menu", 24, "Down");
    acceptUntil(*game, window, "Controls screen: back to state 29");
    // While the pause menu still closes behind the controls screen it refuses P (seen under load).
    pressP(*game, window, "Play state: play resumed");
    ASSERT_TRUE(waitFor(*game, [&] { return positions().size() >= 4; }, stepLimit)) << game->log();
    const std::string before = positions().back();
    EXPECT_TRUE(pressUntil(*game, window, "t", [&] { return positions().back() != before; }))
        << "still at " << before << " in:\n"
        << game->log();

    // The program ends as on a window manager's or a terminal's request (SIGTERM: its own quit);
    // the profile written at the end still binds T.
    kill(game->process, SIGTERM);
    int status = -1;
    ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
    EXPECT_EQ(status, 0) << game->output();
    EXPECT_TRUE(bindsT(readFile(profile)));
    EXPECT_EQ(errorLines(game->log()), std::vector<std::string>()) << game->log();
}
