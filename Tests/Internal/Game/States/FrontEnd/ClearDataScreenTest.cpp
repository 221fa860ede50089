// The clear-data screen without a window: its entries with no backups loaded, with one used
// slot and with every slot used; deleting a used slot keeps the screen and rebuilds it; exit
// leads home; the picture names; the shown score, difficulty and stars of a backup. On the
// shared window: the question a used slot asks, answered "Delete" or "No" in the player's
// language.

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ClearDataStateSceneHandler.h"
#include "Game/States/FrontEnd/SlotBackupName.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>

namespace
{
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

BackupRecord usedRecord(int64_t score)
{
    BackupRecord record;
    record.AreaIndex = 0;
    record.Dif = 1;
    record.Lvl = 3;
    record.Scr = score;
    record.Date = "2024-04-17";
    record.dataSets.push_back({2, 3, 4, 0, "Goals_A.xml"});
    record.thisaurosNames = {"Sable"};
    record.completionMasks = {"X"};
    record.Cod = record.computeCheckCode();
    return record;
}

class ClearDataScreenTest : public HeadlessGameFixture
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

    void useSlot(int slot)
    {
        ASSERT_TRUE(usedRecord(100 + slot).write(scratch / ("Slot_" + std::to_string(slot) + "_Backup_0.xml")));
    }

    std::unique_ptr<ClearDataStateSceneHandler> open()
    {
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(16));
        auto* screen = dynamic_cast<ClearDataStateSceneHandler*>(handler.get());
        EXPECT_NE(screen, nullptr);
        handler.release();
        return std::unique_ptr<ClearDataStateSceneHandler>(screen);
    }

    // Runs the screen's steps until it is Running again or has requested a state.
    void runChoice(ClearDataStateSceneHandler& screen, int entry)
    {
        game->requestedStateId = GameState::none;
        screen.choose(entry);
        for (int step = 0; step < 20 && game->requestedStateId == GameState::none &&
                           screen.getPhase() != MenuPhase::Running;
             ++step)
            screen.update();
    }

    FactoryLayer layer;
    ScratchFolder scratch{"clear-data"};
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    std::unique_ptr<BackupManager> backups;
    BackupManager* previousBackups = nullptr;
};
}

// With the backups not loaded the one entry is exit: choosing it leaves for home and deletes
// nothing (it is not taken for slot 0).
TEST_F(ClearDataScreenTest, WithoutBackupsTheOnlyEntryIsExitAndLeadsHome)
{
    useSlot(0);
    backups->enabled = false;
    auto screen = open();
    EXPECT_EQ(screen->getSlotEntryCount(), 0);
    EXPECT_EQ(screen->getMenu()->getEntryCount(), 1);
    EXPECT_EQ(screen->getChoice(), ClearDataStateSceneHandler::Leave);
    runChoice(*screen, 0);
    EXPECT_EQ(game->requestedStateId, GameState::home);
    backups->enabled = true;
    backups->loadSlots();
    EXPECT_TRUE(backups->isSlotUsed(0));
}

TEST_F(ClearDataScreenTest, OneUsedSlotIsOpenTheEmptyOnesLockedAndDeletingItKeepsTheScreen)
{
    useSlot(1);
    auto screen = open();
    ASSERT_EQ(screen->getSlotEntryCount(), 4);
    MenuSelector* menu = screen->getMenu();
    ASSERT_EQ(menu->getEntryCount(), 5);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(menu->isEntryLocked(slot), slot != 1) << slot;
    EXPECT_FALSE(menu->isEntryLocked(4));
    EXPECT_EQ(screen->getChoice(), ClearDataStateSceneHandler::DeleteSlot);

    runChoice(*screen, 1);
    EXPECT_EQ(game->requestedStateId, GameState::none);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    EXPECT_FALSE(backups->isSlotUsed(1));
    EXPECT_TRUE(screen->getMenu()->isEntryLocked(1));
    EXPECT_EQ(screen->getMenu()->getSelectedIndex(), 0);

    // Exit leads home.
    runChoice(*screen, 4);
    EXPECT_EQ(game->requestedStateId, GameState::home);
}

TEST_F(ClearDataScreenTest, EverySlotUsedIsOpenAndAnEmptySlotIsNeverDeleted)
{
    for (int slot = 0; slot < 4; ++slot)
        useSlot(slot);
    auto screen = open();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(screen->getMenu()->isEntryLocked(slot)) << slot;
    runChoice(*screen, 3);
    EXPECT_FALSE(backups->isSlotUsed(3));
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(backups->isSlotUsed(slot)) << slot;
    // A slot emptied meanwhile is not deleted again (its files stay as they are).
    runChoice(*screen, 3);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(backups->isSlotUsed(slot)) << slot;
}

// A used slot asks before it is deleted, and the question's first answer is the game's
// "Delete" in the player's language, where other questions say "Yes"; the second still says "No".
// Each language is read from its own table (the German words would not come from a fallback).
TEST(ClearDataQuestionTest, AUsedSlotAsksDeleteOrNoInThePlayersLanguage)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    GameClock* clock = Singleton<GameClock>::instance;
    ASSERT_NE(clock, nullptr);
    const GameClock keptClock = *clock;
    ScratchFolder scratch("clear-data-question");
    ASSERT_TRUE(usedRecord(101).write(scratch / "Slot_1_Backup_0.xml"));
    BackupManager backups(scratch.folder(), scratch.folder());
    BackupManager* keptBackups = Singleton<BackupManager>::instance;
    Singleton<BackupManager>::instance = &backups;
    GameLanguage* keptLanguage = Singleton<GameLanguage>::instance;
    GameLanguage language(GameLanguage::defaultTextPrefix, scratch / "GameLanguage.xml");
    Singleton<GameLanguage>::instance = &language;
    // However the test ends, the next suite in this process finds the clock, the singletons and a
    // scene without the last screen's camera rig as they were.
    struct Restore
    {
        ~Restore()
        {
            graphics->syncWithRenderThread();
            graphics->getCurrentScene()->clear();
            *clock = keptClock;
            Singleton<GameLanguage>::instance = keptLanguage;
            Singleton<BackupManager>::instance = keptBackups;
        }
        GraphicsManager* graphics;
        GameClock* clock;
        GameClock keptClock;
        GameLanguage* keptLanguage;
        BackupManager* keptBackups;
    } restore{graphics, clock, keptClock, keptLanguage, keptBackups};
    clock->renderStep = true;
    clock->renderStepSeconds = 0.1f;

    struct Case
    {
        int languageId;
        const char* deleteWord; // game text 411
        const char* noWord;
    };
    for (const Case& c : {Case{0, "Delete", "No"}, Case{1, "L\xC3\xB6schen", "Nein"}})
    {
        SCOPED_TRACE("language " + std::to_string(c.languageId));
        language.setLanguageId(c.languageId);
        ASSERT_EQ(language.getText(411).asUTF8(), c.deleteWord);
        ASSERT_EQ(language.getText(MenuSelector::noText).asUTF8(), c.noWord);
        // Each screen sets up its camera rig on the scene, as a state switch's new scene would.
        graphics->syncWithRenderThread();
        graphics->getCurrentScene()->clear();
        {
            ClearDataStateSceneHandler screen;
            MenuSelector* menu = screen.getMenu();
            ASSERT_NE(menu, nullptr);
            const auto tickUntil = [&](int mode) {
                for (int step = 0; step < 20 && menu->getMode() != mode; ++step)
                {
                    clock->realMs += 100;
                    menu->update();
                }
                return menu->getMode() == mode;
            };
            ASSERT_TRUE(tickUntil(MenuSelector::Active));
            ASSERT_FALSE(menu->isEntryLocked(1));
            menu->setSelectedIndex(1);
            menu->accept();
            ASSERT_TRUE(tickUntil(MenuSelector::Question));
            EXPECT_FALSE(menu->isConfirmed()) << "asked before it deletes";
            const TextPair* first = menu->getAnswerText(0);
            const TextPair* second = menu->getAnswerText(1);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(first->main->getCaption().asUTF8(), c.deleteWord);
            EXPECT_EQ(second->main->getCaption().asUTF8(), c.noWord);
            EXPECT_FLOAT_EQ(first->main->getColour().a, 1.0f);
            EXPECT_FLOAT_EQ(second->main->getColour().a, 1.0f);
        }
    }
}

TEST(SlotBackupNameTest, NumbersAreZeroFilledToTheDigitsOfTheCounts)
{
    EXPECT_EQ(SlotBackupName("Slot_", 2, 1).build(), "Slot_2_Backup_1");
    EXPECT_EQ(SlotBackupName("..//Media//Textures//Backup//Slot_", 3, 0, ".png").buildWithExtension(),
              "..//Media//Textures//Backup//Slot_3_Backup_0.png");
    EXPECT_EQ(SlotBackupName("Slot_", 0, 2, ".png").build(), "Slot_0_Backup_2");
    std::ostringstream stream;
    SlotBackupName("Slot_", 1, 2).write(stream);
    EXPECT_EQ(stream.str(), "Slot_1_Backup_2");
    EXPECT_EQ(SlotBackupName::digitsOf(4), 1);
    EXPECT_EQ(SlotBackupName::digitsOf(10), 2);
    EXPECT_EQ(SlotBackupName::digitsOf(123), 3);
}

TEST(ClearDataShownValuesTest, ScoreDifficultyAndStars)
{
    BackupRecord backup;
    backup.Scr = 5;
    struct Case
    {
        int32_t dif;
        int64_t score;
        int difficulty;
    };
    for (const Case& c : {Case{0, 5, 0}, Case{1, 5, 1}, Case{2, 10, 2}, Case{3, 20, 3}, Case{7, 20, 3}, Case{-2, 5, 0}})
    {
        backup.Dif = c.dif;
        EXPECT_EQ(ClearDataStateSceneHandler::shownScore(backup), c.score) << c.dif;
        EXPECT_EQ(ClearDataStateSceneHandler::clampedDifficulty(backup), c.difficulty) << c.dif;
    }
    backup.Dif = 3;
    backup.Scr = std::numeric_limits<int64_t>::max() / 4 + 1;
    EXPECT_EQ(ClearDataStateSceneHandler::shownScore(backup), std::numeric_limits<int64_t>::max());

    EXPECT_EQ(ClearDataStateSceneHandler::starsOf(0), "");
    EXPECT_EQ(ClearDataStateSceneHandler::starsOf(3), "***\n\n\n\n");
    EXPECT_EQ(ClearDataStateSceneHandler::starsOf(7), "*.7\n\n\n\n");
    EXPECT_EQ(ClearDataStateSceneHandler::starsOf(-1), "*.-1\n\n\n\n");
}
