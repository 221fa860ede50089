// The folder lock the saves hold: another process waits for it and gives up after its wait with
// a reason, the lock of a killed process is free at once, and one thread takes it again inside
// its own (one descriptor, so it does not wait for itself).

#include "Platform/FolderLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string scratchFolder()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("folder-lock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
}
} // namespace

TEST(FolderLock, AnotherGameWaitsGivesUpWithAReasonAndHasTheLockOnceTheHolderIsKilled)
{
    const std::string folder = scratchFolder();
    int taken[2];
    ASSERT_EQ(::pipe(taken), 0);
    const pid_t holder = ::fork();
    if (holder == 0)
    {
        const Platform::FolderLock lock(folder + "//");
        char word = lock.isHeld() ? 'h' : 'n';
        if (::write(taken[1], &word, 1) != 1)
            _exit(1);
        ::pause(); // until killed, as a game stopped in the middle of a save
        _exit(0);
    }
    char word = 0;
    ASSERT_EQ(::read(taken[0], &word, 1), 1);
    ASSERT_EQ(word, 'h');

    {
        const Platform::FolderLock waiting(folder, 50);
        EXPECT_FALSE(waiting.isHeld());
        EXPECT_EQ(waiting.failure(), "the folder is held by another game for 0.05 s");
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    {
        const Platform::FolderLock lock(folder, 0);
        EXPECT_TRUE(lock.isHeld()) << lock.failure();
        // Nested, by another name of the same folder.
        const Platform::FolderLock nested(folder + "/.", 0);
        EXPECT_TRUE(nested.isHeld()) << nested.failure();
    }
    const Platform::FolderLock missing(folder + "/missing");
    EXPECT_FALSE(missing.isHeld());
    EXPECT_EQ(missing.failure(), "No such file or directory");
    std::filesystem::remove_all(folder);
    ::close(taken[0]);
    ::close(taken[1]);
}
