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
};
}

TEST_F(OptionsProcessTest, TheMusicRowChangedWithTheKeysIsOnDiskAndBackGoesHome)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 10);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForLog(*game, "Options menu: open")) << game->log();

    // Down to the music row (entry 6), and right turns the music off.
    moveTo(*game, window, "Options menu", 6, "Down");
    const fs::path soundFile = game->root / "Configuration" / "Options" / "Sound.xml";
    ASSERT_TRUE(pressUntilLogged(*game, window, "Right", "Options: music set to")) << game->log();
    EXPECT_TRUE(waitFor(*game, [&] { return readFile(soundFile).find("MUSICENABLED Value=\"no\"") != std::string::npos; },
                        stepLimit))
        << readFile(soundFile);

    // Escape leaves the options for the home menu, where Escape does not leave at once: it
    // highlights the exit entry and asks its question.
    ASSERT_TRUE(pressUntilLogged(*game, window, "Escape", "State switch 10 -> 6")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 6 reads input")) << game->log();
    EXPECT_TRUE(pressUntilLogged(*game, window, "Escape", "Home menu 6: back, entry 4 selected")) << game->log();
    EXPECT_FALSE(game->logContains("State switch 6 ->")) << game->log();
    EXPECT_NE(readFile(soundFile).find("MUSICENABLED Value=\"no\""), std::string::npos);
}
