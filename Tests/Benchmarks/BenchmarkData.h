#pragma once
// Where a benchmark finds the game's data. The game reads its files relative to its Bin/ folder
// ("..//XML//...", "..//Media//..."), so a benchmark first moves into a folder laid out like the
// game's: the one it was started in when that holds the data, else the Bin/ folder of the build's
// own runtime (GAME_RUNTIME_BIN). When the data is in neither, it names what is missing and where
// it looked, and the benchmark ends with a non-zero status instead of timing an empty world.

#include "Support/TestPaths.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace BenchmarkData
{
inline std::vector<std::string> missingFiles(const std::vector<std::string>& files)
{
    std::vector<std::string> missing;
    for (const std::string& file : files)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            missing.push_back(file);
    }
    return missing;
}

// files: paths as the game names them, relative to Bin/. True when the working folder now holds
// them all; otherwise the message has been printed.
inline bool enterGameFolder(const char* benchmark, const std::vector<std::string>& files)
{
    std::error_code error;
    const std::filesystem::path started = std::filesystem::current_path(error);
    if (missingFiles(files).empty())
        return true;
    if (chdir(testPath(GAME_RUNTIME_BIN)) == 0 && missingFiles(files).empty())
    {
        std::printf("%s: data read from %s\n", benchmark, testPath(GAME_RUNTIME_BIN));
        return true;
    }
    const std::vector<std::string> missing = missingFiles(files);
    std::fprintf(stderr,
                 "%s: its data is missing: %s (and %zu more of %zu files) is found neither from %s nor from %s.\n"
                 "Build the game's runtime first (scripts/build.sh --target GameRuntime), or start the benchmark "
                 "from a game's Bin/ folder.\n",
                 benchmark, missing.empty() ? files.front().c_str() : missing.front().c_str(),
                 missing.empty() ? 0 : missing.size() - 1, files.size(), started.string().c_str(), testPath(GAME_RUNTIME_BIN));
    return false;
}
}
