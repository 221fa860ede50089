// The options screen played as a player plays it ("Bin/Game --state 10"): the arrow keys move to
// the music row, Right switches the music off, the file on disk holds the change at once, and
// Escape leaves for the home state.

#include "GameProcessSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace GameProcessSupport;

class OptionsProcessTest : public GameProcessTest
{
protected:
    static int selectedEntry(const std::string& log)
    {
        const size_t at = log.rfind(" selected");
        const size_t entry = log.rfind("Options menu: ", at);
        if (at == std::string::npos || entry == std::string::npos)
            return -1;
        const size_t number = log.rfind("entry ", at);
        return std::atoi(log.c_str() + number + 6);
    }
};
}

TEST_F(OptionsProcessTest, TheMusicRowChangedWithTheKeysIsOnDiskAndBackGoesHome)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 10);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog(*game, "Options menu: open")) << game->log();

    // Down to the music row (entry 6); a press the game did not take is made again.
    const int musicRow = 6;
    for (int tries = 0; tries < 16 && selectedEntry(game->log()) != musicRow; ++tries)
    {
        const int before = selectedEntry(game->log());
        holdKeys(window, {selectedEntry(game->log()) < musicRow ? "Down" : "Up"}, 0.4);
        waitFor(*game, [&] { return selectedEntry(game->log()) != before; }, std::chrono::seconds(3));
    }
    ASSERT_EQ(selectedEntry(game->log()), musicRow) << game->log();

    const fs::path soundFile = game->root / "Configuration" / "Options" / "Sound.xml";
    for (int tries = 0; tries < 3 && !game->logContains("Options: music set to"); ++tries)
    {
        holdKeys(window, {"Right"}, 0.4);
        waitForLog(*game, "Options: music set to", std::chrono::seconds(5));
    }
    ASSERT_TRUE(game->logContains("Options: music set to")) << game->log();
    EXPECT_TRUE(waitFor(*game, [&] { return readFile(soundFile).find("MUSICENABLED Value=\"no\"") != std::string::npos; },
                        stepLimit))
        << readFile(soundFile);

    // Escape leaves the options for the home menu, where Escape does not leave at once: it
    // highlights the exit entry and asks its question.
    holdKeys(window, {"Escape"}, 1.0);
    ASSERT_TRUE(waitForLog(*game, "State switch 10 -> 6")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 6 reads input")) << game->log();
    for (int tries = 0; tries < 8 && !game->logContains("Home menu 6: back, entry 4 selected"); ++tries)
        holdKeys(window, {"Escape"}, 0.5);
    EXPECT_TRUE(game->logContains("Home menu 6: back, entry 4 selected")) << game->log();
    EXPECT_FALSE(game->logContains("State switch 6 ->")) << game->log();
    EXPECT_NE(readFile(soundFile).find("MUSICENABLED Value=\"no\""), std::string::npos);
}
