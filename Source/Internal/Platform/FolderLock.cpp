/*
 * Locks a folder by opening it and trying flock on the descriptor without blocking, again and
 * again with short pauses until a deadline. Each thread lists the folders it holds, so a nested
 * lock closes its own descriptor and raises a count, and the destructor that brings the count to
 * zero closes the shared one. A constructor that fails leaves the reason in why and held false,
 * which makes its destructor do nothing.
 */
#include "Platform/FolderLock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// The folders this thread holds, with how many locks of it are open: flock conflicts between
// two descriptors of one process too, so a nested lock of the same folder shares the first.
struct HeldFolder
{
    unsigned long long device;
    unsigned long long inode;
    int descriptor;
    int count;
};
// A lock must be destroyed on the thread that took it, since the destructor looks the folder up in
// this list.
thread_local std::vector<HeldFolder> heldFolders;

FolderLock::WaitHook waitHook = nullptr;

HeldFolder* findHeld(unsigned long long device, unsigned long long inode)
{
    for (HeldFolder& folder : heldFolders)
        if (folder.device == device && folder.inode == inode)
            return &folder;
    return nullptr;
}
} // namespace

void FolderLock::setWaitHook(WaitHook hook)
{
    waitHook = hook;
}

FolderLock::FolderLock(const std::string& folder, int waitMilliseconds)
{
    const int opened = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (opened < 0 || ::fstat(opened, &status) != 0)
    {
        // Read before the close below, which may overwrite errno.
        why = std::strerror(errno);
        if (opened >= 0)
            ::close(opened);
        return;
    }
    // Device and inode identify the directory itself, so "saves" and "./saves" count as one
    // folder.
    device = static_cast<unsigned long long>(status.st_dev);
    inode = static_cast<unsigned long long>(status.st_ino);
    if (HeldFolder* nested = findHeld(device, inode))
    {
        ::close(opened);
        ++nested->count;
        held = true;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    bool waitSaid = false;
    int pauseMicroseconds = 500;
    while (::flock(opened, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
        {
            why = std::strerror(errno);
            ::close(opened);
            return;
        }
        if (!waitSaid && waitHook)
            waitHook(folder);
        waitSaid = true;
        // Checked only after a failed attempt, so a wait of 0 still tries once.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", waitMilliseconds / 1000.0);
            why = std::string("the folder is held by another game for ") + seconds + " s";
            ::close(opened);
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds));
        // The pauses run 500, 1000, 2000, 4000 and then 8000 microseconds for every further try.
        pauseMicroseconds = pauseMicroseconds < 8000 ? pauseMicroseconds * 2 : pauseMicroseconds;
    }
    heldFolders.push_back({device, inode, opened, 1});
    held = true;
}

FolderLock::~FolderLock()
{
    if (!held)
        return;
    HeldFolder* folder = findHeld(device, inode);
    if (!folder || --folder->count > 0)
        return;
    // Closing the descriptor that took the lock lets it go.
    ::close(folder->descriptor);
    heldFolders.erase(heldFolders.begin() + (folder - heldFolders.data()));
}
} // namespace Platform
