#pragma once
// Notifications shown one after another in the overlay's log text areas. Minimal for now: the
// queue of pending notification indices; showing them comes with the in-game presentation.

#include <vector>

class NotificationLog
{
public:
    static constexpr int kindCount = 27;

    NotificationLog() { pending.reserve(kindCount); }

    bool hasPending() const { return !pending.empty(); }
    void update()
    {
        if (!pending.empty())
            pending.erase(pending.begin());
    }

    std::vector<int> pending;
};
