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
    // The game-language texts of a kind's title and data; any other kind gives 328 and 303.
    static int getTitleText(int kind)
    {
        static const int titles[kindCount] = {355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 368, 369, 370, 371,
                                              372, 373, 374, 377, 378, 379, 380, 376, 375, 426, 365, 366, 367};
        return kind >= 0 && kind < kindCount ? titles[kind] : 328;
    }
    static int getDataText(int kind)
    {
        static const int data[kindCount] = {381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 394, 395, 396, 397,
                                            398, 399, 400, 403, 404, 405, 406, 402, 401, 427, 391, 392, 393};
        return kind >= 0 && kind < kindCount ? data[kind] : 303;
    }
    // Marks the kind's entry shown with its own texts (other kinds are ignored).
    void show(int kind)
    {
        if (kind >= 0 && kind < kindCount)
            showEntry(kind, getTitleText(kind), getDataText(kind));
    }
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
