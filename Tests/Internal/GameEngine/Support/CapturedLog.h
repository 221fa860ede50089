#pragma once
// A test's own log: while it lives, the game's log lines go to a file in the temporary folder,
// which text() reads back. It makes the log manager when no one has and destroys it only then;
// a log manager that was there before gets its own file opened again at the end.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class CapturedLog
{
public:
    CapturedLog()
        : path((std::filesystem::temp_directory_path() / ("CapturedLog_" + std::to_string(::getpid()) + ".txt")).string()),
          owned(!Singleton<LogManager>::instance)
    {
        if (owned)
            Singleton<LogManager>::create();
        else if (const Logger* logger = Singleton<LogManager>::instance->getLogger())
            previousFile = logger->getFileName();
        Singleton<LogManager>::instance->openLog(path);
    }
    ~CapturedLog()
    {
        if (owned)
            Singleton<LogManager>::destroy();
        else if (!previousFile.empty())
            Singleton<LogManager>::instance->openLog(previousFile);
        std::filesystem::remove(path);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Everything logged so far.
    std::string text() const
    {
        std::ifstream file(path);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // How many lines hold the piece of text.
    int count(const std::string& piece) const
    {
        const std::string all = text();
        int found = 0;
        for (size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + piece.size()))
            ++found;
        return found;
    }

private:
    std::string path;
    bool owned;
    std::string previousFile;
};
