#pragma once
// The table of the game's 27 notifications (progress and achievement messages): each kind has a
// title and a data text of the game-language table. Game code marks a kind as shown; a kind
// marked for the first time waits in the pending queue, and the display step shows the queued
// kinds one at a time in the three text areas of the overlay's log group (group 3) with sound
// 89, hiding the group again after a few seconds so that the next one can show. Lives for the
// whole run (the graphics manager makes it); logic thread only once made.

#include <cstdint>
#include <vector>

class NotificationLog
{
public:
    static constexpr int kindCount = 27;
    static constexpr int overlayGroup = 3;
    static constexpr int sound = 89;
    // The panel's icon: a star (U+2605, UTF-8), which the log group's font carries (the font
    // script lists its code point). A plain "$" read as a stray dollar sign, not as an icon.
    static constexpr const char* iconText = "\xE2\x98\x85";
    // How long one notification stays, in real milliseconds.
    static constexpr uint32_t shownMs = 4000;

    struct Entry
    {
        bool shown = false;
        int titleText = -1;
        int dataText = -1;
    };

    NotificationLog() : entries(kindCount) { pending.reserve(kindCount); }

    int getEntryCount() const { return static_cast<int>(entries.size()); }
    // The game-language texts of a kind's title and data; any other kind gives 328 and 303.
    static int getTitleText(int kind);
    static int getDataText(int kind);
    // Marks the kind's entry shown with its own texts (other kinds are ignored).
    void show(int kind);
    // Marks entry index shown with its title and data text ids; a newly marked entry is queued
    // for display. Nothing out of range; marking again only refreshes the texts.
    void showEntry(int index, int titleText, int dataText);
    // Marks the entry as showEntry does without queueing it: progress restored from the saves
    // was announced when it was made, and replaying it would hold the log overlay for minutes.
    void markEntry(int index, int titleText, int dataText);

    bool hasPending() const { return !pending.empty(); }
    // Whether the display step has work: a kind waits, or one is on show until its time is up.
    bool needsUpdate() const { return !pending.empty() || showing; }
    bool isShowing() const { return showing; }
    // The display step (render steps): hides the notification on show once its time is up, then
    // shows the first pending kind while the log overlay is free. Kinds out of range or never
    // marked are dropped from the queue unshown.
    void update();

    std::vector<Entry> entries;
    std::vector<int> pending;
    // The kinds shown so far, in order (for the log and tests).
    std::vector<int> displayed;

private:
    void hide();

    bool showing = false;
    uint32_t shownSince = 0;
};
