#pragma once
// The program's start options: "--state N" enters state N in place of the test levels (33),
// "--sandbox" runs every showcase scene of the sandbox and "--sandbox NAME" one scene with the
// scenes it needs. A bad value or an unknown option is reported in a problem line and left
// out: the game then starts as without it.

#include <string>
#include <vector>

class StartOptions
{
public:
    // arguments: the program's arguments without the program name; sceneNames: the sandbox's
    // scene names, matched without regard to case.
    static StartOptions parse(const std::vector<std::string>& arguments, const std::vector<std::string>& sceneNames);

    int stateId;
    bool sandbox = false;
    // The sandbox scene as its table names it; empty for the whole sandbox.
    std::string sandboxScene;
    // One line per option that was not taken, saying what happens instead.
    std::vector<std::string> problems;
};
