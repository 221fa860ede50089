// The notification log: kinds in and out of range, marking queues a kind once, the display step
// shows one queued kind at a time, frees the log overlay after its time and drops kinds that were
// never marked, and every kind has its own title and text.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

TEST(NotificationLogTest, KindsInAndOutOfRangeAreMarkedQueuedAndShownOnce)
{
    HeldSingleton<GameClock> clock;
    NotificationLog log;
    EXPECT_EQ(NotificationLog::getTitleText(99), 328);
    EXPECT_EQ(NotificationLog::getDataText(-1), 303);
    EXPECT_EQ(NotificationLog::getTitleText(21), 376);
    EXPECT_EQ(NotificationLog::getDataText(21), 402);
    // Out of range: nothing.
    log.show(27);
    log.show(-1);
    EXPECT_FALSE(log.hasPending());
    // Marked twice: one entry, queued once.
    log.show(21);
    log.show(21);
    log.show(3);
    EXPECT_TRUE(log.entries[21].shown);
    EXPECT_EQ(log.pending, (std::vector<int>{21, 3}));
    // A kind that was never marked (or no kind at all) at the head is dropped unshown.
    log.pending.insert(log.pending.begin(), {40, 5});

    const uint32_t start = clock->realMs;
    log.update(); // 40 dropped
    log.update(); // 5 dropped
    EXPECT_FALSE(log.isShowing());
    log.update();
    EXPECT_TRUE(log.isShowing());
    EXPECT_EQ(log.displayed, (std::vector<int>{21}));
    // While it shows, the next waits.
    log.update();
    EXPECT_EQ(log.displayed.size(), 1u);
    EXPECT_TRUE(log.needsUpdate());
    clock->realMs = start + NotificationLog::shownMs;
    log.update(); // hidden, and the next one shows
    EXPECT_EQ(log.displayed, (std::vector<int>{21, 3}));
    clock->realMs += NotificationLog::shownMs;
    log.update();
    EXPECT_FALSE(log.isShowing());
    EXPECT_FALSE(log.needsUpdate());
}

// Each kind shows the title and text of what marked it, in the shipped English table; in every
// language no two kinds share a title or a text, and none borrows the play's start words.
TEST(NotificationLogTest, EveryKindShowsItsOwnTitleAndText)
{
    struct Kind
    {
        int kind;
        const char* title;
        const char* data;
    };
    const Kind kinds[] = {
        {0, "First area complete", "Every goal of the first area is reached."},
        {1, "Warden defeated", "The warden's eye is closed."},
        {2, "Second area complete", "Every goal of the second area is reached."},
        {3, "Squid defeated", "The squid sinks into the dark."},
        {4, "Third area complete", "Every goal of the third area is reached."},
        {5, "Serpent defeated", "The serpent is still."},
        {6, "Fourth area complete", "Every goal of the fourth area is reached."},
        {7, "Last boss defeated", "The last guardian has fallen."},
        {8, "Every item collected", "Nothing was left behind."},
        {9, "Score multiplier", "Two thisauros raise your score multiplier."},
        {10, "Story complete", "Every area is complete."},
        {11, "Trial champion", "You won the boss trial."},
        {12, "Every thisauros found", "Every thisauros is yours."},
        {13, "25000 points", "You scored 25000 points."},
        {14, "50000 points", "You scored 50000 points."},
        {15, "100000 points", "You scored 100000 points."},
        {16, "Swallowed by a star", "A star was too close."},
        {17, "First trial won", "You won your first trial."},
        {18, "Second trial won", "You won your second trial."},
        {19, "Third trial won", "You won your third trial."},
        {20, "Fourth trial won", "You won your fourth trial."},
        {21, "Hundred-hit chain", "A hundred hits in one chain."},
        {22, "Untouched", "You defeated a boss without a scratch."},
        {23, "Trial guardian defeated", "The trial's guardian has fallen."},
        {24, "Hidden light", "A light no map shows."},
        {25, "Hidden path", "A way no gate opens."},
        {26, "Hidden song", "A tune no one plays."},
    };
    ASSERT_EQ(sizeof(kinds) / sizeof(kinds[0]), static_cast<size_t>(NotificationLog::kindCount));
    GameLanguage language(GameLanguage::defaultTextPrefix, "/nonexistent/GameLanguage.xml");
    for (const Kind& kind : kinds)
    {
        EXPECT_EQ(language.getText(NotificationLog::getTitleText(kind.kind)).asUTF8(), kind.title) << kind.kind;
        EXPECT_EQ(language.getText(NotificationLog::getDataText(kind.kind)).asUTF8(), kind.data) << kind.kind;
    }
    for (int id = 0; id < LanguageTexts::languageCount; ++id)
    {
        language.setLanguageId(id);
        const std::set<std::string> start = {language.getText(426).asUTF8(), language.getText(427).asUTF8()};
        std::map<std::string, int> titles, texts;
        for (int kind = 0; kind < NotificationLog::kindCount; ++kind)
        {
            const std::string title = language.getText(NotificationLog::getTitleText(kind)).asUTF8();
            const std::string data = language.getText(NotificationLog::getDataText(kind)).asUTF8();
            EXPECT_TRUE(titles.emplace(title, kind).second)
                << "language " << id << ": kinds " << titles[title] << " and " << kind << " both say " << title;
            EXPECT_TRUE(texts.emplace(data, kind).second)
                << "language " << id << ": kinds " << texts[data] << " and " << kind << " both say " << data;
            EXPECT_EQ(start.count(title) + start.count(data), 0u) << "language " << id << ", kind " << kind;
        }
    }
}
