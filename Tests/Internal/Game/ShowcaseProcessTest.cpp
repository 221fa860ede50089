// The showcase screens played as a player plays them: from the main home menu the accept key
// leads to the level selection, whose first demonstration page starts and whose back key leads
// to the staff roll; the colour screen moves its choice with the arrow keys and leaves for the
// title screen on Return.

#include "GameProcessSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace GameProcessSupport;

class ShowcaseProcessTest : public GameProcessTest
{
};
}

TEST_F(ShowcaseProcessTest, TheHomeMenuLeadsToTheLevelSelectionWhosePagesRunAndBackLeaves)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 8);
    ASSERT_NE(window, 0u);
    // The main home menu opens on score attack, which leads to the level selection.
    for (int tries = 0; tries < 4 && !game->logContains("State switch 8 -> 37"); ++tries)
    {
        holdKeys(window, {"Return"}, 0.4);
        waitForLog(*game, "State switch 8 -> 37", std::chrono::seconds(5));
    }
    ASSERT_TRUE(waitForLog(*game, "State 37 reads input")) << game->log();
    EXPECT_TRUE(waitForLog(*game, "Level selection: showing")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Level selection: page 1 of 7", startLimit)) << game->log();
    holdKeys(window, {"Escape"}, 0.5);
    ASSERT_TRUE(waitForLog(*game, "State switch 37 -> 20")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 20 reads input")) << game->log();
    EXPECT_TRUE(quitWithEscape(*game, window)) << game->log();
}

TEST_F(ShowcaseProcessTest, TheColourScreenMovesItsChoiceAndLeavesForTheTitle)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 17);
    ASSERT_NE(window, 0u);
    for (int tries = 0; tries < 4 && !game->logContains("Colour screen: cell 2 chosen"); ++tries)
    {
        holdKeys(window, {"Down"}, 0.4);
        waitForLog(*game, "Colour screen: cell 2 chosen", std::chrono::seconds(5));
    }
    ASSERT_TRUE(game->logContains("Colour screen: cell 2 chosen")) << game->log();
    for (int tries = 0; tries < 4 && !game->logContains("Colour screen: cell 2 confirmed"); ++tries)
    {
        holdKeys(window, {"Return"}, 0.4);
        waitForLog(*game, "Colour screen: cell 2 confirmed", std::chrono::seconds(5));
    }
    ASSERT_TRUE(waitForLog(*game, "State switch 17 -> 18")) << game->log();
}
