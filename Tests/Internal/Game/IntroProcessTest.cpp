// The front end's start played as a player meets it ("Bin/Game --state 1"): the language screen
// saves both language files on Return, the maker's and the partner's splashes follow, the
// opening's texts are skipped with Return, the home menu comes, and the program ends through its
// exit entry and the staff roll.

#include "GameProcessSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace GameProcessSupport;

class IntroProcessTest : public GameProcessTest
{
};
}

TEST_F(IntroProcessTest, TheLanguageChoiceLeadsThroughTheSplashesAndTheOpeningHome)
{
    std::unique_ptr<GameProcess> game;
    const Window window = startState(game, 1);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(pressUntilLogged(*game, window, "Return", "State switch 1 -> 2")) << game->log();
    ASSERT_TRUE(game->logContains("Language screen: language 0 saved")) << game->log();
    const fs::path options = game->root / "Configuration" / "Options";
    EXPECT_NE(readFile(options / "GameLanguage.xml").find("LANGUAGETYPE Value=\"0\""), std::string::npos);
    EXPECT_NE(readFile(options / "EngineLanguage.xml").find("LANGUAGETYPE Value=\"0\""), std::string::npos);

    ASSERT_TRUE(waitForLog(*game, "State switch 2 -> 4")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State switch 4 -> 5")) << game->log();
    // The texts may be skipped once they are typed.
    ASSERT_TRUE(waitForLog(*game, "Opening: phase 2")) << game->log();
    EXPECT_TRUE(pressUntilLogged(*game, window, "Return", "Opening: skipped")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State switch 5 -> 6")) << game->log();
    ASSERT_TRUE(waitForLog(*game, "State 6 reads input")) << game->log();
    EXPECT_EQ(quitFromState(*game, window, 6), 20) << game->log();
    EXPECT_EQ(errorLines(game->log()), std::vector<std::string>()) << game->log();
}
