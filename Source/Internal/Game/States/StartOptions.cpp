/*
 * Turns the program's arguments into a start state, an optional sandbox scene and a list of
 * problem lines. One pass over the arguments records what was asked for; the conflicts are settled
 * only after it, so the order of different options does not matter. The sandbox wins over --state,
 * and --state wins over --front-end. For example, "--state 5 --sandbox --front-end" ends in the
 * test levels with the whole sandbox and two problem lines.
 */
#include "Game/States/StartOptions.h"

#include "Game/States/FrontEnd/NameList.h"
#include "GameEngine/Game.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
// A whole decimal number and nothing else; false for anything else, also for overflow.
bool readInteger(const std::string& text, int& value)
{
    // Nine characters at most keep the number far inside the range of int, 999999999 being the
    // largest. Longer texts are refused even if their value would fit.
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading white space and stops at the first character it cannot use. The test of
    // the first character refuses " 5", and the test of the end refuses "5x" and a lone "-".
    if (*end != '\0' || std::isspace(static_cast<unsigned char>(text[0])) || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool isOption(const std::string& argument)
{
    // Only a double dash marks an option, so "-5" counts as a value and is then refused as a state
    // id.
    return argument.rfind("--", 0) == 0;
}
}

int StartOptions::frontEndStateId(bool languageChosen)
{
    return languageChosen ? 2 : 1;
}

bool StartOptions::languageChosenIn(const std::string& engineLanguagePath, const std::string& gameLanguagePath)
{
    // With the error code the file checks do not throw for a missing or unreadable path; they
    // answer false, which counts as no language chosen.
    std::error_code error;
    return std::filesystem::is_regular_file(engineLanguagePath, error) &&
           std::filesystem::is_regular_file(gameLanguagePath, error);
}

StartOptions StartOptions::parse(const std::vector<std::string>& arguments, const std::vector<std::string>& sceneNames,
                                 bool languageChosen)
{
    StartOptions options;
    options.stateId = GameState::testLevels;
    const std::string fallback = "; starting state " + std::to_string(GameState::testLevels);
    bool stateGiven = false;
    bool frontEnd = false;
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const std::string& argument = arguments[index];
        // The next argument is a value only if it is no option itself, so "--sandbox --front-end"
        // reads as two options.
        const bool valueFollows = index + 1 < arguments.size() && !isOption(arguments[index + 1]);
        if (argument == "--state")
        {
            if (!valueFollows)
            {
                options.problems.push_back("Start option --state needs a state id" + fallback);
                continue;
            }
            // The value is consumed even if it turns out bad; otherwise the next round would
            // report it again as an unknown option.
            const std::string& value = arguments[++index];
            int id = 0;
            if (readInteger(value, id) && Game::isStartableState(id))
            {
                options.stateId = id;
                stateGiven = true;
            }
            else
                options.problems.push_back("Start option --state: \"" + value +
                                           "\" is not a state to start (1 to 38, not 13 or 24)" + fallback);
        }
        else if (argument == "--front-end")
            frontEnd = true;
        else if (argument == "--sandbox")
        {
            // Set before the name is looked at: an unknown scene name still starts the sandbox,
            // with sandboxScene left empty.
            options.sandbox = true;
            if (!valueFollows)
                continue;
            const std::string& value = arguments[++index];
            const std::string name = findName(sceneNames, value);
            if (!name.empty())
                options.sandboxScene = name;
            else
                options.problems.push_back("Start option --sandbox: no scene \"" + value + "\" (the scenes: " +
                                           joinNames(sceneNames) + "); running the whole sandbox");
        }
        else
            options.problems.push_back("Unknown start option \"" + argument +
                                       "\" ignored (the options: --state N, --front-end, --sandbox [NAME])");
    }
    if (frontEnd)
    {
        // An explicit start state or the sandbox is the more particular wish.
        if (stateGiven || options.sandbox)
            options.problems.push_back(std::string("Start option --front-end ignored: ") +
                                       (options.sandbox ? "the sandbox starts" : "--state " + std::to_string(options.stateId) + " starts"));
        else
            options.stateId = frontEndStateId(languageChosen);
    }
    if (options.sandbox)
    {
        if (stateGiven && options.stateId != GameState::testLevels)
            options.problems.push_back("Start option --state " + std::to_string(options.stateId) +
                                       " ignored: the sandbox starts");
        // The sandbox is entered through the test levels' id, so the start state must be that one.
        // A --state naming the same id is no conflict and gives no problem line.
        options.stateId = GameState::testLevels;
    }
    return options;
}
