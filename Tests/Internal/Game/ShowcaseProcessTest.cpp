// The showcase screens played as a player plays them: from the main home menu the accept key
// leads to the level selection, whose first demonstration page starts and whose back key leads
// to the staff roll; the colour screen moves its choice with the arrow keys and leaves for the
// title screen on Return, and takes quick runs of arrow keys in Japanese beside screenshots,
// then leads on through the title to the help screen.

#include "GameProcessSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 8 -> 37")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 37 reads input")) << game->log();
    EXPECT_TRUE(waitForLog(*game, "Level selection: showing")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "Level selection: page 1 of 7", startLimit)) << game->log();
    ASSERT_TRUE(pressUntilLogged(*game, window, "Escape", "State switch 37 -> 20")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 20 reads input")) << game->log();
    EXPECT_TRUE(quitWithEscape(*game, window)) << game->log();
}

TEST_F(ShowcaseProcessTest, TheColourScreenMovesItsChoiceAndLeavesForTheTitle)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 17);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(pressSteps(*game, window,
                           {{"Down", "Colour screen: cell 2 chosen"}, {"Return", "Colour screen: cell 2 confirmed"}}));
    ASSERT_TRUE(waitForLog(*game, "State switch 17 -> 18")) << game->log();
}

// A player once lost the game on the colour screen to a quick run of arrows (Right, Down, Left,
// Up, Right) in Japanese, with run-without-display.sh's F12 screenshots beside it, on a busy
// machine. The same runs come here as one stream of short presses, screenshots among them, and
// the choice keeps moving; the game goes on to the title and the help screen and ends cleanly
// (under the sanitizers, with no report).
TEST_F(ShowcaseProcessTest, TheColourScreenTakesQuickArrowRunsInJapaneseBesideScreenshots)
{
    const auto japanese = [](const fs::path& root) {
        const fs::path options = root / "Configuration" / "Options";
        std::ofstream(options / "EngineLanguage.xml")
            << "<ENGINELANGUAGE>\n<LANGUAGETYPE Value=\"5\" />\n</ENGINELANGUAGE>\n";
        std::ofstream(options / "GameLanguage.xml")
            << "<GAMELANGUAGE>\n<ISFIRSTRUN Value=\"no\" />\n<LANGUAGETYPE Value=\"5\" />\n</GAMELANGUAGE>\n";
    };
    auto game = std::make_unique<GameProcess>(display, "null", japanese, std::vector<std::string>{"--state", "17"});
    const Window window = start(*game, 17);
    ASSERT_NE(window, 0u);
    const auto chosen = [&] { return countInLog(*game, "Colour screen: cell "); };
    // Each run is one xdotool call, so its presses follow each other as a player's fingers do
    // (50 ms held, 20 ms apart), whatever the machine's load; every other run ends in F12.
    constexpr int runs = 6;
    for (int run = 0; run < runs && !game->hasEnded(); ++run)
    {
        const size_t before = chosen();
        std::string command = display.pointerInWindow(window);
        for (const char* key : {"Right", "Down", "Left", "Up", "Right"})
            command += std::string(" keydown ") + key + " sleep 0.05 keyup " + key + " sleep 0.02";
        if (run % 2 == 1)
            command += " keydown F12 sleep 0.1 keyup F12";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The next run comes once the game has taken this one in (or has drawn meanwhile).
        (void)waitFor(*game, [&] { return chosen() > before; }, std::chrono::seconds(5));
    }
    ASSERT_FALSE(game->hasEnded()) << game->log() << game->output();
    EXPECT_GE(chosen(), 1u) << game->log();
    const fs::path screenshots = game->root / "Screenshots";
    const auto pictureTaken = [&] { return fs::exists(screenshots) && !fs::is_empty(screenshots); };
    // Under load a quick press can fall between two of the game's input captures (at load 75 a
    // frame took up to 3 s): should none of the runs' F12 have been taken, it is held until a
    // picture comes.
    if (!waitFor(*game, pictureTaken, std::chrono::seconds(10)))
        (void)pressUntil(*game, window, "F12", pictureTaken);
    EXPECT_TRUE(waitFor(*game, pictureTaken, stepLimit)) << game->log();

    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 17 -> 18")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 18 reads input")) << game->log();
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 18 -> 19")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 19 reads input")) << game->log();
    // The program ends as on a terminal's request (its own quit), from the help screen.
    kill(game->process, SIGTERM);
    int status = -1;
    ASSERT_TRUE(game->waitForExit(stepLimit, status)) << game->log();
    EXPECT_EQ(status, 0) << game->output();
    EXPECT_EQ(errorLines(game->log()), std::vector<std::string>()) << game->log();
}
