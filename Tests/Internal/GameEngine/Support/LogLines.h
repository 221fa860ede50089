#pragma once
// Reading the game's log in tests.

#include <sstream>
#include <string>
#include <vector>

// The log's error lines: those of level 1, written as the time stamp, three blanks and the text
// (lower levels are indented further).
inline std::vector<std::string> logErrorLines(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 11 && line.compare(8, 3, "   ") == 0 && line[11] != ' ')
            errors.push_back(line);
    return errors;
}
