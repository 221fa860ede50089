// The home menus in a game object run without a window: where every entry leads with the mode
// flags it hands on, the backup forgotten for a new run, and the attract switch and idle time-out
// on a clock the test moves.

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/HomeStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/GameLayer.h"

#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

class HomeMenuTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        HeadlessGameFixture::SetUp();
        session = std::make_unique<HeldSingleton<SessionManager>>();
        backups = std::make_unique<BackupManager>(scratch.folder(), scratch.folder());
        previousBackups = Singleton<BackupManager>::instance;
        Singleton<BackupManager>::instance = backups.get();
    }

    void TearDown() override
    {
        Singleton<BackupManager>::instance = previousBackups;
        backups.reset();
        session.reset();
        HeadlessGameFixture::TearDown();
    }

    // Runs the screen's steps until it has written a requested state (or gives up).
    int runUntilRequest(HomeMenuScreen& screen)
    {
        game->requestedStateId = GameState::none;
        for (int step = 0; step < 20 && game->requestedStateId == GameState::none; ++step)
            screen.update();
        return game->requestedStateId;
    }

    FactoryLayer layer;
    ScratchFolder scratch{"home-menu"};
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    std::unique_ptr<BackupManager> backups;
    BackupManager* previousBackups = nullptr;
};

struct EntryCase
{
    int entry;
    int nextState;
    bool firstFlag;
    bool backupCleared;
};

void checkEntries(int stateId, std::initializer_list<EntryCase> cases,
                  const std::function<int(HomeMenuScreen&)>& run)
{
    for (const EntryCase& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(stateId) + " entry " + std::to_string(c.entry));
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(stateId));
        auto* screen = dynamic_cast<HomeMenuScreen*>(handler.get());
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->getEntryCount(), static_cast<int>(cases.size()));
        Singleton<BackupManager>::instance->currentSlot = 2;
        Singleton<SessionManager>::instance->storyFlag = !c.firstFlag;
        Singleton<SessionManager>::instance->arcadeFlag = true;
        screen->choose(c.entry);
        EXPECT_EQ(run(*screen), c.nextState);
        const SessionManager& session = *Singleton<SessionManager>::instance;
        EXPECT_EQ(session.storyFlag, c.firstFlag);
        EXPECT_EQ(session.thirdModeFlag, c.firstFlag);
        EXPECT_EQ(Singleton<BackupManager>::instance->currentSlot, c.backupCleared ? -1 : 2);
        if (stateId == GameState::home)
        {
            EXPECT_FALSE(session.arcadeFlag);
        }
    }
}
}

TEST_F(HomeMenuTest, EveryEntryLeadsToItsStateWithItsModeFlags)
{
    const auto run = [this](HomeMenuScreen& screen) { return runUntilRequest(screen); };
    // Main home: story, score attack, ranking, options, exit.
    checkEntries(8,
                 {{0, 37, true, true}, {1, 37, false, true}, {2, 22, false, false}, {3, 10, false, false},
                  {4, 20, false, false}},
                 run);
    // Score-attack home: score attack, ranking, options, exit.
    checkEntries(7, {{0, 37, false, false}, {1, 22, false, false}, {2, 10, false, false}, {3, 20, false, false}},
                 run);
    // Story home (the home state): story, boss, options, load, exit.
    checkEntries(6,
                 {{0, 15, true, true}, {1, 9, false, true}, {2, 10, false, false}, {3, 16, false, false},
                  {4, 20, false, false}},
                 run);
}

TEST_F(HomeMenuTest, TheMainHomeOpensOnScoreAttackAndTheOthersOnTheirFirstEntry)
{
    for (const int stateId : {6, 7, 8})
    {
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(stateId));
        auto* screen = dynamic_cast<HomeMenuScreen*>(handler.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getChoice(), stateId == 8 ? 1 : 0) << stateId;
        EXPECT_EQ(screen->getMenu()->getSelectedIndex(), screen->getChoice());
        // The exit entry asks its question; no other does.
        EXPECT_EQ(screen->nextStateOf(screen->getEntryCount() - 1), 20);
    }
}

// The switch fires once both actions have been held for more than 4 s and, while they stay
// held, again each time more than 2 s of game time have passed since it last fired.
TEST(AttractSwitchTest, FiresAfterFourSecondsHeldThenEveryTwoSeconds)
{
    AttractSwitch attract(1000);
    uint32_t now = 1000;
    int fired = 0;
    std::vector<uint32_t> firedAt;
    for (int step = 0; step < 100; ++step) // 10 s in steps of 0.1 s
    {
        now += 100;
        const float held = static_cast<float>(now - 1000) / 1000.0f;
        if (attract.update(true, held, held, now))
        {
            ++fired;
            firedAt.push_back(now);
        }
    }
    ASSERT_EQ(fired, 3);
    EXPECT_EQ(firedAt[0], 5100u); // 4.1 s held: more than 4 s
    EXPECT_EQ(firedAt[1], 7200u); // more than 2 s after
    EXPECT_EQ(firedAt[2], 9300u);

    // One action released, or one held for too short, never fires.
    AttractSwitch other(0);
    EXPECT_FALSE(other.update(false, 10.0f, 10.0f, 20000));
    EXPECT_FALSE(other.update(true, 10.0f, 3.9f, 20000));
    EXPECT_TRUE(other.update(true, 10.0f, 4.1f, 20000));
}

TEST(AttractSwitchTest, TheIdleTimeOutWaitsItsTimeAndNeverWhileAQuestionShows)
{
    EXPECT_FALSE(attractIdleTimedOut(19999, 10000, 10000, false));
    EXPECT_TRUE(attractIdleTimedOut(20000, 10000, 10000, false));
    EXPECT_FALSE(attractIdleTimedOut(90000, 10000, 10000, true));
    EXPECT_FALSE(attractIdleTimedOut(90000, 10000, 0, false)); // the score-attack home has none
    // Across the clock's wrap.
    EXPECT_TRUE(attractIdleTimedOut(5000, 0xFFFFF000u, 9000, false));
}

// With attract mode on, an idle menu leaves for the first splash and starts the run; with it
// off it waits for ever.
TEST_F(HomeMenuTest, AnIdleHomeStartsTheAttractRunOnlyWhenAttractModeIsOn)
{
    for (const int stateId : {8, 6})
    {
        SCOPED_TRACE(stateId);
        for (const bool enabled : {false, true})
        {
            Singleton<SessionManager>::instance->attractEnabled = enabled;
            Singleton<SessionManager>::instance->attractLoop = false;
            std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(stateId));
            auto* screen = dynamic_cast<HomeMenuScreen*>(handler.get());
            ASSERT_NE(screen, nullptr);
            screen->update(); // Entering -> Running
            ASSERT_EQ(screen->getPhase(), MenuPhase::Running);
            const uint32_t limit = stateId == 8 ? 10000u : 20000u;
            clock->realMs += limit - 100;
            screen->handleInput();
            EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
            clock->realMs += 100;
            screen->handleInput();
            EXPECT_EQ(screen->isAttractRequested(), enabled);
            if (!enabled)
                continue;
            EXPECT_EQ(runUntilRequest(*screen), 2);
            EXPECT_TRUE(Singleton<SessionManager>::instance->attractLoop);
        }
    }
}
