#pragma once
// The program's start options: "--state N" enters state N in place of the test levels (33),
// "--front-end" starts the game as a player meets it (the language screen, 1, while no language
// has been chosen, else the logo splashes, 2), "--sandbox" runs every showcase scene of the
// sandbox and "--sandbox NAME" one scene with the scenes it needs. A bad value or an unknown
// option is reported in a problem line and left out: the game then starts as without it.

#include <string>
#include <vector>

class StartOptions
{
public:
    // arguments: the program's arguments without the program name; sceneNames: the sandbox's
    // scene names, matched without regard to case.
    // languageChosen: whether a language was chosen on an earlier run (see languageChosenIn).
    static StartOptions parse(const std::vector<std::string>& arguments, const std::vector<std::string>& sceneNames,
                              bool languageChosen = false);
    // The first screen of a player's start: the logo splashes once a language was chosen, else
    // the language screen.
    static int frontEndStateId(bool languageChosen);
    // A language was chosen when both language settings files exist: the language screen (and
    // the options screen's language row) writes both, and until then neither is there.
    static bool languageChosenIn(const std::string& engineLanguagePath, const std::string& gameLanguagePath);

    int stateId;
    bool sandbox = false;
    // The sandbox scene as its table names it; empty for the whole sandbox.
    std::string sandboxScene;
    // One line per option that was not taken, saying what happens instead.
    std::vector<std::string> problems;
};
