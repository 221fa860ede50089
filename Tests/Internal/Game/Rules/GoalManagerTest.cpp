// The goal manager's dispatcher (what each code does to the current record, the counters, the
// sub-state and the handlers), its queries and the guidance in the cases that need no world
// objects.

#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/NotificationLog.h"

#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The counters a goal event may change.
struct Counters
{
    int pwnages = 0;
    int weaponUpsCollected = 0;
    int itemsCollected = 0;
    int souls = 0;
    int allItemsCollected = 0;
    int itemsSummoned = 0;
    int weaponUpsSummoned = 0;
    int allSouls = 0;
    int hints = 0;
    int markers = 0;
    int roundsA = 0;
    int roundsB = 0;

    static Counters of(const GoalManager& goals)
    {
        return {goals.AllTimeAIPwnagesCounter,
                goals.CurrentWeaponUpsCollectedCounter,
                goals.CurrentItemsCollectedCounter,
                goals.CurrentSoulsCounter,
                goals.AllTimeItemsCollectedCounter,
                goals.AllTimeItemsSummonedCounter,
                goals.AllTimeWeaponUpsSummonedCounter,
                goals.AllTimeSoulsCounter,
                static_cast<int>(goals.hintCounter),
                goals.missionManager.markersCollected,
                static_cast<int>(goals.versusRoundsA),
                static_cast<int>(goals.versusRoundsB)};
    }
    bool operator==(const Counters& o) const
    {
        return pwnages == o.pwnages && weaponUpsCollected == o.weaponUpsCollected &&
               itemsCollected == o.itemsCollected && souls == o.souls && allItemsCollected == o.allItemsCollected &&
               itemsSummoned == o.itemsSummoned && weaponUpsSummoned == o.weaponUpsSummoned && allSouls == o.allSouls &&
               hints == o.hints && markers == o.markers && roundsA == o.roundsA && roundsB == o.roundsB;
    }
};

std::ostream& operator<<(std::ostream& out, const Counters& c)
{
    return out << "{pwn " << c.pwnages << ", wup " << c.weaponUpsCollected << ", items " << c.itemsCollected
               << ", souls " << c.souls << ", all items " << c.allItemsCollected << ", summoned "
               << c.itemsSummoned << ", wup summoned " << c.weaponUpsSummoned << ", all souls " << c.allSouls
               << ", hints " << c.hints << ", markers " << c.markers << ", rounds " << c.roundsA << "/" << c.roundsB
               << "}";
}

MissionRecord record(int notice, int status, const Ogre::Vector3& position = Ogre::Vector3::ZERO)
{
    MissionRecord r;
    r.goalNotice = notice;
    r.status = status;
    r.localPosition = r.worldPosition = position;
    return r;
}

class GoalManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_unique<HeldSingleton<GameClock>>();
        areas = std::make_unique<HeldSingleton<AreaCatalogue>>();
        goals = std::make_unique<HeldSingleton<GoalManager>>();
    }
    void TearDown() override
    {
        goals.reset();
        areas.reset();
        clock.reset();
    }
    GoalManager& manager() { return **goals; }
    // One area without levels (complete), limbus or not, made current.
    void setLimbus(bool limbus)
    {
        (*areas)->areas = {Area(Ogre::ColourValue::White, limbus, "1", {})};
        (*areas)->currentArea = 0;
    }

    std::unique_ptr<HeldSingleton<GameClock>> clock;
    std::unique_ptr<HeldSingleton<AreaCatalogue>> areas;
    std::unique_ptr<HeldSingleton<GoalManager>> goals;
};
}

TEST_F(GoalManagerTest, DispatcherTable)
{
    struct Case
    {
        int code;
        int waitsFor;    // the current record's goal notice (status 1)
        int status;      // its status afterwards
        Counters change; // counters after the event, from zero
        int subState;
        std::vector<int> presented; // the kinds the handler hands the event presenter
        int bossFight = -1;         // the unit type of a boss fight it starts
    };
    auto with = [](auto set) {
        Counters c;
        set(c);
        return c;
    };
    const Counters none;
    const Case cases[] = {
        // 9000 is no goal: not even a record waiting for it completes.
        {9000, 9000, 1, none, 0, {}},
        // Codes without a handler only complete a record.
        {4, 4, 3, none, 0, {}},
        {42, 5, 1, none, 0, {}},
        // 9 goes on as 8: it completes a record waiting for either, and counts once.
        {9, 9, 3, with([](Counters& c) { c.itemsSummoned = 1; }), 0, {}},
        {9, 8, 3, with([](Counters& c) { c.itemsSummoned = 1; }), 0, {}},
        // 2002 goes on as 10 (its handler), which goes on as 8.
        {2002, 10, 3, with([](Counters& c) { c.weaponUpsSummoned = c.itemsSummoned = 1; }), 0, {}},
        {10, 8, 3, with([](Counters& c) { c.weaponUpsSummoned = c.itemsSummoned = 1; }), 0, {}},
        {11, 11, 3, with([](Counters& c) { c.itemsCollected = c.allItemsCollected = 1; }), 0, {}},
        {14, 14, 3, with([](Counters& c) { c.pwnages = 1; }), 0, {}},
        {43, 2000, 1, with([](Counters& c) { c.hints = 1; }), 0, {}},
        {29, 29, 3, none, 1, {}},
        {30, 30, 3, none, 2, {}},
        {31, 31, 3, none, 3, {}},
        {32, 32, 3, none, 5, {}},
        {41, 41, 3, none, 4, {}},
        {2000, 2000, 3, with([](Counters& c) { c.itemsCollected = c.allItemsCollected = c.markers = 1; }), 0, {}},
        {2001, 2001, 3, with([](Counters& c) { c.itemsCollected = c.allItemsCollected = c.weaponUpsCollected = 1; }),
         0, {}},
        {2004, 2004, 3, with([](Counters& c) { c.souls = c.allSouls = 1; }), 0, {}},
        // Spending a soul at 0 leaves both counters at 0.
        {2005, 2005, 3, none, 0, {}},
        {2006, 3000, 1, with([](Counters& c) { c.souls = c.allSouls = 1; }), 0, {}},
        {2012, 2012, 3, with([](Counters& c) { c.itemsCollected = c.allItemsCollected = 1; }), 0, {}},
        {2015, 2015, 3, with([](Counters& c) { c.itemsCollected = c.allItemsCollected = 1; }), 0, {}},
        {23, 23, 3, none, 0, {}, 5},
        {27, 1000, 1, none, 0, {}, 16},
        // A round won: its film; a mission advanced: the unsealing film.
        {17, 17, 3, with([](Counters& c) { c.roundsA = 1; }), 0, {19}},
        {36, 36, 3, none, 0, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // No goal mode: a completed record sends no mission-started event of its own.
        manager().reset();
        EventPresenter presenter;
        Singleton<EventPresenter>::instance = &presenter;
        manager().bossFights.clear();
        manager().missionManager.markersCollected = 0;
        manager().versusRoundsA = manager().versusRoundsB = 0;
        manager().hintCounter = 0;
        // A record behind the current one, so that no completion finishes the run.
        manager().missionManager.setRecords({record(c.waitsFor, 1), record(-2, 0)});
        manager().onEvent(c.code);
        EXPECT_EQ(manager().missionManager.records[0].status, c.status);
        EXPECT_EQ(Counters::of(manager()), c.change);
        EXPECT_EQ(manager().subState, c.subState);
        std::vector<int> presented;
        for (const EventPresenter::Event& event : presenter.queue)
            presented.push_back(event.kind);
        EXPECT_EQ(presented, c.presented);
        EXPECT_EQ(manager().bossFights, c.bossFight < 0 ? std::vector<int>{} : std::vector<int>{c.bossFight});
        Singleton<EventPresenter>::instance = nullptr;
    }
}

TEST_F(GoalManagerTest, ForwardedCodesReachTheRunnerOnlyOnceEach)
{
    // A record waiting for 8 behind one waiting for 9 is not completed by the same event: the index
    // moves on only in the runner's next update.
    manager().missionManager.setRecords({record(9, 1), record(8, 1)});
    manager().onEvent(9);
    EXPECT_EQ(manager().missionManager.records[0].status, 3);
    EXPECT_EQ(manager().missionManager.records[1].status, 1);
    EXPECT_EQ(manager().AllTimeItemsSummonedCounter, 1);
    EXPECT_EQ(manager().events, std::vector<int>{9});
}

TEST_F(GoalManagerTest, VersusEndsAfterTheFourthRound)
{
    EventPresenter presenter;
    Singleton<EventPresenter>::instance = &presenter;
    for (int round = 1; round <= 3; ++round)
        manager().onEvent(17);
    EXPECT_EQ(manager().versusRoundsA, 3u);
    ASSERT_EQ(presenter.queue.size(), 3u);
    EXPECT_EQ(presenter.queue.back().kind, 19);
    // The fourth round ends the match: the winner's film instead of a round's.
    manager().onEvent(17);
    ASSERT_EQ(presenter.queue.size(), 4u);
    EXPECT_EQ(presenter.queue.back().kind, 20);
    Singleton<EventPresenter>::instance = nullptr;
}

TEST_F(GoalManagerTest, QueriesOnRecords)
{
    EXPECT_TRUE(manager().hasOpenMission());
    manager().missionManager.setRecords({record(2000, 4), record(2000, 1), record(14, 0)});
    EXPECT_EQ(manager().countMissionsWithEvent(2000), 2);
    EXPECT_EQ(manager().countMissionsWithEvent(9), 0);
    EXPECT_TRUE(manager().hasOpenMission());
    manager().missionManager.currentIndex = 2;
    manager().missionManager.records[2].status = 3;
    EXPECT_FALSE(manager().hasOpenMission());
    // The light columns have not moved: the bonus may always be collected.
    EXPECT_TRUE(manager().isColumnTimeout());
}

TEST_F(GoalManagerTest, GuidanceWithoutWorldObjects)
{
    const Ogre::Vector3 r0(0.0f, 0.0f, 1000.0f), r1(0.0f, 0.0f, 3000.0f), r2(1000.0f, 0.0f, 3000.0f);
    const Ogre::Quaternion limbusFacing(0.0f, 0.0f, 1.0f, 0.0f);
    struct Case
    {
        const char* name;
        int mode;
        bool limbus;
        std::vector<MissionRecord> records;
        int index;
        Ogre::Vector3 origin;
        Ogre::Vector3 target;
        Ogre::Vector3 direction;
    };
    const Case cases[] = {
        // One record, no object: 2000 (story) or 200 (level mode) along +Z from it.
        {"single, story", 0, false, {record(5, 1, r0)}, 0, r0 + Ogre::Vector3(0, 0, 2000), r0, -Ogre::Vector3::UNIT_Z},
        {"single, level", 1, false, {record(5, 1, r0)}, 0, r0 + Ogre::Vector3(0, 0, 200), r0, -Ogre::Vector3::UNIT_Z},
        // Every area complete (no areas) in a limbus without totems: 1500 before the first record.
        {"all complete in limbus", 0, true, {record(5, 1, r0), record(5, 0, r1)}, 0, r0 - Ogre::Vector3(0, 0, 1500),
         r0, Ogre::Vector3::UNIT_Z},
        {"first record", 0, false, {record(5, 1, r0), record(5, 0, r1), record(5, 0, r2)}, 0,
         r0 - Ogre::Vector3(0, 0, 500), r0, Ogre::Vector3::UNIT_Z},
        {"middle record", 0, false, {record(5, 4, r0), record(5, 1, r1), record(5, 0, r2)}, 1, r0, r1,
         Ogre::Vector3::UNIT_Z},
        {"last record", 0, false, {record(5, 4, r0), record(5, 4, r1), record(5, 1, r2)}, 2, r1, r2,
         Ogre::Vector3::UNIT_X},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager().reset();
        manager().mode = c.mode;
        setLimbus(c.limbus);
        manager().missionManager.setRecords(c.records);
        manager().missionManager.currentIndex = c.index;
        manager().refreshTargets();
        EXPECT_TRUE(manager().guideOrigin.positionEquals(c.origin, 1e-2f)) << manager().guideOrigin;
        EXPECT_TRUE(manager().targetPosition.positionEquals(c.target, 1e-2f)) << manager().targetPosition;
        EXPECT_TRUE(manager().startDirection.positionEquals(c.direction, 1e-4f)) << manager().startDirection;
        EXPECT_EQ(manager().playerStartPosition, manager().guideOrigin);
        if (c.limbus)
            EXPECT_EQ(manager().startOrientation, limbusFacing);
        else
        {
            // The start orientation faces from the origin towards the target.
            const Ogre::Vector3 facing = manager().startOrientation * Ogre::Vector3::UNIT_Z;
            EXPECT_TRUE(facing.positionEquals((c.target - c.origin).normalisedCopy(), 1e-3f)) << facing;
        }
    }

    // Modes 2 and 3 keep what their steps set.
    for (int mode : {2, 3, -1})
    {
        manager().reset();
        manager().mode = mode;
        manager().guideOrigin = Ogre::Vector3(1, 2, 3);
        manager().missionManager.setRecords({record(5, 1, r0)});
        manager().refreshTargets();
        EXPECT_EQ(manager().guideOrigin, Ogre::Vector3(1, 2, 3));
        EXPECT_EQ(manager().targetPosition, Ogre::Vector3::ZERO);
    }
    // No records: nothing changes.
    manager().reset();
    manager().mode = 0;
    manager().missionManager.setRecords({});
    manager().refreshTargets();
    EXPECT_EQ(manager().guideOrigin, Ogre::Vector3::ZERO);
}

TEST_F(GoalManagerTest, BossTrialStepWithoutObjectKeepsThePose)
{
    manager().mode = 2;
    manager().playerStartPosition = Ogre::Vector3(4, 5, 6);
    manager().onEvent(5);
    EXPECT_EQ(manager().playerStartPosition, Ogre::Vector3(4, 5, 6));
    manager().missionManager.setRecords({record(38, 0)});
    manager().onEvent(5);
    EXPECT_EQ(manager().playerStartPosition, Ogre::Vector3(4, 5, 6));
    // Versus without two totems keeps its start positions too.
    manager().onEvent(6);
    EXPECT_EQ(manager().playerStartPosition, Ogre::Vector3(4, 5, 6));
}

TEST_F(GoalManagerTest, WonTrialsAndDefeatedBossesMarkTheirNotifications)
{
    HeldSingleton<SessionManager> session;
    HeldSingleton<NotificationLog> log;
    struct Entry
    {
        int index;
        int title;
        int data;
    };
    // Each won trial raises the telos level and marks its entry; the fourth shows entry 20 with
    // its own texts; the fifth marks nothing new.
    const std::vector<Entry> wins[] = {{{17, 377, 403}}, {{18, 378, 404}}, {{19, 379, 405}},
                                       {{20, NotificationLog::getTitleText(20), NotificationLog::getDataText(20)}},
                                       {}};
    for (size_t w = 0; w < 5; ++w)
    {
        SCOPED_TRACE("win " + std::to_string(w + 1));
        session->zizirLevel = static_cast<uint32_t>(w);
        log->entries.assign(NotificationLog::kindCount, NotificationLog::Entry());
        log->pending.clear();
        manager().onEvent(39);
        EXPECT_EQ(session->zizirLevel, w + 1);
        std::vector<int> shown;
        for (int i = 0; i < log->getEntryCount(); ++i)
            if (log->entries[static_cast<size_t>(i)].shown)
                shown.push_back(i);
        ASSERT_EQ(shown.size(), wins[w].size());
        for (const Entry& e : wins[w])
        {
            EXPECT_EQ(log->entries[static_cast<size_t>(e.index)].titleText, e.title);
            EXPECT_EQ(log->entries[static_cast<size_t>(e.index)].dataText, e.data);
        }
    }
    // A boss of type 18 defeated without a hit taken marks the no-hit entry and its own.
    log->entries.assign(NotificationLog::kindCount, NotificationLog::Entry());
    session->bossNoHit = true;
    manager().onEvent(1003);
    EXPECT_FALSE(session->bossNoHit);
    EXPECT_TRUE(log->entries[22].shown);
    EXPECT_EQ(log->entries[22].titleText, 375);
    EXPECT_TRUE(log->entries[5].shown);
    EXPECT_EQ(log->entries[5].dataText, 386);
}

TEST(GoalManagerTraceTest, TheTraceListsStayBoundedOverALongRun)
{
    HeldSingleton<GoalManager> goals;
    for (int round = 0; round < 3000; ++round)
    {
        goals->onEvent(2001);
        goals->startBossFight(5);
    }
    EXPECT_LE(goals->events.size(), GoalManager::traceLimit);
    EXPECT_EQ(goals->events.back(), 2001);
    EXPECT_LE(goals->bossFights.size(), GoalManager::traceLimit);
    EXPECT_EQ(goals->CurrentWeaponUpsCollectedCounter, 3000);
}
