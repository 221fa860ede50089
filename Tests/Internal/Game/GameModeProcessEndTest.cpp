// The boss trial and versus played to their end by death, one process each ("Bin/Game --state
// N"): the run goes on to the title (state 18), Escape there leads to the home menu, whose exit
// and the staff roll end the program, with status 0 and no error line in the log. The players' ships are built without life, so that each
// dies on its first step and the run ends within seconds, whatever the ship meets.

#include "GameProcessSupport.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace
{
using namespace GameProcessSupport;

class GameModeProcessEndTest : public GameProcessTest
{
protected:
    // Plays the mode until the state after its run, leaves the title for the home menu with
    // Escape, ends the program from there, and checks the log for each line of the way in turn.
    void playToTheEnd(int stateId, const std::vector<std::string>& way)
    {
        GameProcess game(display, "null", [](const fs::path& root) {
            for (const char* ship : {"Ship.xml", "ShipVersus.xml"})
            {
                const fs::path path = root / "XML" / "Units" / ship;
                const std::string text = readFile(path);
                // The main hull is the first with a life of its own.
                const std::string lifeless =
                    std::regex_replace(text, std::regex("ObjectMaximumLife=\"[0-9.]+\""), "ObjectMaximumLife=\"0\"",
                                       std::regex_constants::format_first_only);
                ASSERT_NE(lifeless, text) << path;
                std::ofstream(path) << lifeless;
            }
        }, {"--state", std::to_string(stateId)});
        const Window window = start(game, stateId);
        ASSERT_NE(window, 0u);
        // The closings run on the real clock (flashes and fades of seconds each); with both
        // lifeless versus ships dying together, two round closings queue per round.
        for (const std::string& line : way)
            ASSERT_TRUE(waitForLog(game, line, std::chrono::seconds(120))) << line << " missing in:\n" << game.log();
        EXPECT_TRUE(waitForLog(game, "State 18 reads input")) << game.log();
        ASSERT_TRUE(pressUntilLogged(game, window, "Escape", "State switch 18 -> 6")) << game.log();
        ASSERT_TRUE(waitForLog(game, "State 6 reads input")) << game.log();
        EXPECT_EQ(quitFromState(game, window, 6), 20) << game.log();
        const std::string log = game.log();
        EXPECT_NE(log.find("State switch 20 -> -1"), std::string::npos) << log;
        // The lifeless ships made above are said, and nothing else.
        std::vector<std::string> errors = errorLines(log);
        errors.erase(std::remove_if(errors.begin(), errors.end(),
                                    [](const std::string& line) {
                                        return line.find("gives the unit no life") != std::string::npos;
                                    }),
                     errors.end());
        EXPECT_EQ(errors, std::vector<std::string>()) << log;
        EXPECT_EQ(game.output(), "");
    }
};

// A SIGTERM or a Ctrl+C (SIGINT) in a mode ends the game as its own exit does: the states are
// left, the input profile is written, and the program ends with status 0.
TEST_F(GameModeProcessEndTest, AStopSignalEndsTheGameAsItsOwnExitDoes)
{
    for (const int signalNumber : {SIGTERM, SIGINT})
    {
        GameProcess game(display, "null", {}, {"--state", "33"});
        ASSERT_NE(start(game, 33), 0u);
        ASSERT_EQ(kill(game.process, signalNumber), 0);
        int status = -1;
        ASSERT_TRUE(game.waitForExit(stepLimit, status)) << game.log();
        EXPECT_EQ(status, 0) << "signal " << signalNumber << ":\n" << game.log();
        const std::string log = game.log();
        EXPECT_NE(log.find("Stop signal received"), std::string::npos) << log;
        EXPECT_NE(log.find("State switch 33 -> -1"), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(game.root / "XML" / "Profile" / "currentinput.xml")) << log;
        EXPECT_EQ(errorLines(log), std::vector<std::string>()) << log;
    }
}

// The ship's death is presented and the trial ends at the title (the presentation's last step
// hands over, and the state switch ends it).
TEST_F(GameModeProcessEndTest, ABossTrialEndsAtTheTitleWhenTheShipDies)
{
    playToTheEnd(30, {"Human unit of Dravik died", "Event presenter: event of kind 7 started",
                      "State switch 30 -> 18"});
}

// Each death is a round whose closing gives control back; the fourth round won is closed by the
// match's presentation, which shows the winner screen, then the title.
TEST_F(GameModeProcessEndTest, AVersusMatchEndsInTheWinnerScreenAndTheTitle)
{
    playToTheEnd(31, {"Human unit of Corvel died", "Event presenter: event of kind 19 ended",
                      "Event presenter: event of kind 20 started", "State switch 31 -> 18"});
}
}
