#include "GameEngine/Managers/LogManager.h"

#include "GameEngine/Foundation/Singleton.h"
#include "Platform/LocalDateTime.h"
#include "Platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

Logger::Logger(const std::string& fileName)
    : file(fileName, std::ios::out | std::ios::trunc), fileName(fileName)
{
}

std::string Logger::composeLine(int hour, int minute, int second, const std::string& text, int level)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", hour, minute, second);
    const long long spaces = std::max(1LL, 3LL * level);
    std::string line(stamp);
    line.append(static_cast<size_t>(spaces), ' ');
    line += text;
    line += '\n';
    return line;
}

void Logger::log(const std::string& text, int level)
{
    if (level > maximumLevel)
        return;
    const LocalDateTime now = LocalDateTime::now();
    const std::string line = composeLine(now.hour, now.minute, now.second, text, level);

    std::lock_guard<std::mutex> lock(lineMutex);
    if (debuggerOutput)
        Platform::outputDebugString(line);
    // A file that could not be opened leaves the stream failed and the write is dropped.
    file << line;
    file.flush();
}

namespace
{
struct HeldLine
{
    std::string text;
    int level;
};

// Lines kept while no log is open (see LogManager::holdLinesUntilOpen); the mutex guards both.
std::mutex heldMutex;
bool holding = false;
std::vector<HeldLine> heldLines;

// True when the line was kept for the log still to open.
bool holdLine(const std::string& text, int level)
{
    std::lock_guard<std::mutex> lock(heldMutex);
    if (!holding)
        return false;
    if (heldLines.size() < LogManager::heldLineLimit)
        heldLines.push_back({text, level});
    return true;
}
}

void LogManager::holdLinesUntilOpen()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    holding = true;
}

LogManager::~LogManager()
{
    if (logger)
        Platform::setMessageBoxListener(nullptr);
    logger.reset();
}

void LogManager::openLog(const std::string& fileName)
{
    logger.reset();  // the old file is closed before the new one is opened (it may be the same name)
    logger = std::make_unique<Logger>(fileName);
    std::vector<HeldLine> held;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        held.swap(heldLines);
        holding = false;
    }
    for (const HeldLine& line : held)
        logger->log(line.text, line.level);
    // Message boxes do not block on this platform; writing them to the log keeps them visible.
    Platform::setMessageBoxListener([](const std::string& caption, const std::string& text) {
        logLine(caption + ": " + text, 2);
    });
}

void logLine(const std::string& text, int level)
{
    LogManager* manager = Singleton<LogManager>::instance;
    if (manager && manager->getLogger())
        manager->getLogger()->log(text, level);
    else
        holdLine(text, level);
}

void logLineOrDebugOutput(const std::string& text, int level)
{
    LogManager* manager = Singleton<LogManager>::instance;
    if (manager && manager->getLogger())
        manager->getLogger()->log(text, level);
    else if (!holdLine(text, level))
        Platform::outputDebugString(text);
}
