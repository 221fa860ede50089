#pragma once
// The folders and programs the build names for a test program (GAME_SOURCE_DIR and the like)
// come as paths relative to the folder the test program lies in, not as absolute paths: the
// compiled tests are then alike in every clone of the repository, and one clone's compiler cache
// serves the others. testPath() makes such a path whole at run time.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include <unistd.h>

// The path, relative to the running program's folder, made absolute. The text lives as long as
// the program (execv and the like can take it; resolve it before a fork, not in the child).
inline const char* testPath(const char* fromProgramFolder)
{
    static std::mutex guard;
    static std::set<std::string> resolved;
    static const std::filesystem::path programFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::lock_guard<std::mutex> lock(guard);
    return resolved.insert((programFolder / fromProgramFolder).lexically_normal().string()).first->c_str();
}

// A path under the system's temporary folder that no other test program running at the same time
// uses (another clone's, or another build's run beside this one): the name after this process's
// id. Give it the test's name for a folder of the test's own.
inline std::filesystem::path temporaryPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}
