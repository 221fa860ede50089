#pragma once
// An exclusive lock on a folder that every game on the machine sees (flock on the folder itself).
// The saves that write into the folder hold it from their first file step to their last, and what
// a stopped save left there is removed only while it is held: so a second game, started on the
// same folder or saving at the same time, never takes a save in progress for a leftover, and two
// saves never interleave their steps. The system drops the lock of a game that was killed.
// The thread that holds a folder's lock may take it again (a save nested in a save).

#include <string>

namespace Platform
{
class FolderLock
{
public:
    // Takes the folder's lock, waiting at most waitMilliseconds while another game holds it.
    explicit FolderLock(const std::string& folder, int waitMilliseconds = defaultWaitMilliseconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isHeld() const { return held; }
    // Why the lock is not held ("the folder is held by another game for 10 s", "No such file or
    // directory"); empty while it is.
    const std::string& failure() const { return why; }

    // A save holds the lock for milliseconds; a game that holds it for this long has stopped.
    static constexpr int defaultWaitMilliseconds = 10000;

    // Called when the lock is not free at once, before the wait (tests see a game waiting
    // through it); null removes it.
    using WaitHook = void (*)(const std::string& folder);
    static void setWaitHook(WaitHook hook);

private:
    bool held = false;
    std::string why;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
} // namespace Platform
