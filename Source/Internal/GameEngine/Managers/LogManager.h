#pragma once
// The game's plain-text log ("Log.txt"): one line per event, stamped with the local time of
// day and indented by level. LogManager is a singleton that holds the current Logger.

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

class Logger
{
public:
    explicit Logger(const std::string& fileName);

    // Writes "hh:mm:ss", max(1, 3 x level) spaces, the text and a line break; flushed at once.
    // Lines above maximumLevel are dropped.
    void log(const std::string& text, int level = 2);

    // The line as log() writes it, without the time lookup (exposed for tests).
    static std::string composeLine(int hour, int minute, int second, const std::string& text, int level);

    int maximumLevel = 4;
    bool debuggerOutput = true;
    const std::string& getFileName() const { return fileName; }

private:
    std::ofstream file;
    std::string fileName;
    // Lines may come from the logic thread and, during set-up, the render thread (message
    // boxes too); the lock keeps them from interleaving.
    std::mutex lineMutex;
};

class LogManager
{
public:
    LogManager() = default;
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Closes the current log, if any, and opens a new one on the file (truncated). Message
    // boxes are written to the log from then on.
    void openLog(const std::string& fileName);

    Logger* getLogger() const { return logger.get(); }

    // From now until a log opens, lines written without a log (logLine, logLineOrDebugOutput)
    // are kept, up to heldLineLimit of them, and openLog writes them first: the files read
    // before the log exists (the language settings and tables) still leave their line.
    static void holdLinesUntilOpen();
    static constexpr size_t heldLineLimit = 100;

private:
    std::unique_ptr<Logger> logger;
};

// Writes a line when the LogManager exists and holds a logger; otherwise does nothing.
void logLine(const std::string& text, int level = 2);
// The same, but before the log exists (or after it is gone) the line goes to the debugger output,
// so that what happens to a file early at start-up is not lost.
void logLineOrDebugOutput(const std::string& text, int level = 2);
