#pragma once
// Notifications shown one after another in the overlay's log text areas. Minimal for now: the
// queue of pending notification indices and one entry per kind (shown flag, title and data text
// ids); showing them comes with the in-game presentation.

#include <vector>

class NotificationLog
{
public:
    static constexpr int kindCount = 27;

    struct Entry
    {
        bool shown = false;
        int titleText = -1;
        int dataText = -1;
    };

    NotificationLog() : entries(kindCount) { pending.reserve(kindCount); }

    int getEntryCount() const { return static_cast<int>(entries.size()); }
    // Marks entry index shown with its title and data text ids and queues it (nothing out of range).
    void showEntry(int index, int titleText, int dataText)
    {
        if (index < 0 || index >= getEntryCount())
            return;
        entries[static_cast<size_t>(index)] = {true, titleText, dataText};
        pending.push_back(index);
    }

    bool hasPending() const { return !pending.empty(); }
    void update()
    {
        if (!pending.empty())
            pending.erase(pending.begin());
    }

    std::vector<Entry> entries;
    std::vector<int> pending;
};
