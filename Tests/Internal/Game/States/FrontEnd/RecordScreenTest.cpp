// The screens after a run, without a window: the ranking table's columns (no, one, ten and eleven
// entries), the name wheel and the name it stores in the ranking file, the stage select's
// captions, score notifications and next states, and the story load's slots and next states.

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/RankingRecord.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"
#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "Game/States/FrontEnd/StoryLoadStateSceneHandler.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/SoundManager.h"

#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace
{
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

std::vector<ScoreEntry> table(int count)
{
    std::vector<ScoreEntry> entries;
    for (int index = 0; index < count; ++index)
    {
        ScoreEntry entry;
        entry.value = 1000 * (count - index);
        entry.name = "N" + std::to_string(index);
        entries.push_back(entry);
    }
    return entries;
}

BackupRecord usedRecord(int64_t score, int difficulty, const std::string& date, int zizir)
{
    BackupRecord record;
    record.Dif = difficulty;
    record.Lvl = 3;
    record.Scr = score;
    record.Date = date;
    record.Zizir = zizir;
    record.dataSets.push_back({2, 3, 4, 0, "Goals_A.xml"});
    record.thisaurosNames = {"Sable"};
    record.completionMasks = {"X"};
    record.Cod = record.computeCheckCode();
    return record;
}

class RecordScreenTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        HeadlessGameFixture::SetUp();
        session = std::make_unique<HeldSingleton<SessionManager>>();
        score = std::make_unique<ScoreManager>(scratch.folder());
        previousScore = Singleton<ScoreManager>::instance;
        Singleton<ScoreManager>::instance = score.get();
        backups = std::make_unique<BackupManager>(scratch.folder(), scratch.folder());
        previousBackups = Singleton<BackupManager>::instance;
        Singleton<BackupManager>::instance = backups.get();
    }

    void TearDown() override
    {
        Singleton<BackupManager>::instance = previousBackups;
        Singleton<ScoreManager>::instance = previousScore;
        backups.reset();
        score.reset();
        session.reset();
        HeadlessGameFixture::TearDown();
    }

    template <typename Screen>
    std::unique_ptr<Screen> open(int stateId)
    {
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(stateId));
        auto* screen = dynamic_cast<Screen*>(handler.get());
        EXPECT_NE(screen, nullptr);
        handler.release();
        return std::unique_ptr<Screen>(screen);
    }

    // The screen opened in a game folder without its levels files.
    template <typename Screen>
    std::unique_ptr<Screen> openWithoutLevels(int stateId)
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::create_directories(scratch.path / "Bin");
        std::filesystem::current_path(scratch.path / "Bin");
        auto screen = open<Screen>(stateId);
        std::filesystem::current_path(previous);
        return screen;
    }

    FactoryLayer layer;
    ScratchFolder scratch{"record-screens"};
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    std::unique_ptr<ScoreManager> score;
    std::unique_ptr<BackupManager> backups;
    ScoreManager* previousScore = nullptr;
    BackupManager* previousBackups = nullptr;
};

// Every entry takes two lines in every column; the highlighted one only in the highlight texts;
// a table longer than the ten rank texts shows its first ten.
TEST(RankingTableTest, TheColumnsHoldEveryShownEntryOnTwoLines)
{
    const struct
    {
        int entries;
        int highlighted;
        int shown;
    } cases[] = {{0, -1, 0}, {1, 0, 1}, {10, 9, 10}, {11, -1, 10}, {11, 10, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, record " + std::to_string(c.highlighted));
        const auto texts = RankingStateSceneHandler::buildTableTexts(table(c.entries), c.highlighted);
        EXPECT_EQ(texts.shownEntries, c.shown);
        const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
        for (const std::string* column : {&texts.names, &texts.values, &texts.highlightName, &texts.highlightValue})
            EXPECT_EQ(lines(*column), 2 * c.shown);
        for (int rank = 0; rank < RankingStateSceneHandler::rankCount; ++rank)
        {
            const std::string& text = texts.ranks[static_cast<size_t>(rank)];
            EXPECT_EQ(lines(text), 2 * c.shown);
            if (rank < c.shown)
            {
                EXPECT_NE(text.find(std::to_string(rank + 1) + "\n"), std::string::npos) << text;
            }
        }
        if (c.highlighted >= 0 && c.highlighted < c.shown)
        {
            const std::string name = "N" + std::to_string(c.highlighted);
            EXPECT_NE(texts.highlightName.find(name), std::string::npos);
            EXPECT_EQ(texts.names.find(name + "\n"), std::string::npos);
        }
        if (c.entries == 11)
        {
            EXPECT_EQ(texts.names.find("N10"), std::string::npos);
        }
    }
    const auto one = RankingStateSceneHandler::buildTableTexts(table(1), 0);
    EXPECT_EQ(one.highlightValue, "1000\n\n");
    EXPECT_EQ(one.values, " \n\n");
}

TEST_F(RecordScreenTest, TheRankingLeadsToTheStageSelectOnlyAfterTheNameEntry)
{
    // The record at index 0 is the saved table's own.
    score->loadCurrentTable();
    score->newEntryIndex = 0;
    game->previousStateId = 21;
    auto ranking = open<RankingStateSceneHandler>(22);
    EXPECT_EQ(ranking->nextState(), 36);
    EXPECT_NEAR(ranking->getHighlightPoint().y, 1.85f + 7.0f * 0.24f, 1e-4f);
    // The default table: ten entries.
    EXPECT_EQ(ranking->getTexts().shownEntries, 10);
    game->previousStateId = 7;
    EXPECT_EQ(ranking->nextState(), game->secondHomeStateId);
    ranking->onBack();
    EXPECT_EQ(game->requestedStateId, game->secondHomeStateId);
}

// The new record pulses to white, whatever the run's colour. A saved record is highlighted; when
// its save failed, the saved table read by the screen lacks it and the row at its index is
// another player's, which is not highlighted.
TEST_F(RecordScreenTest, TheRankingHighlightsTheRunsRecordOnlyWhenItWasSaved)
{
    EXPECT_EQ(RankingStateSceneHandler::highlightColour(), Ogre::ColourValue::White);
    score->currentRankingSlot = 0;
    for (const bool saved : {true, false})
    {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        score->loadCurrentTable();
        ScoreEntry run = score->scoreTable.front();
        run.value = 90000;
        run.name = saved ? "SAVED" : "LOST";
        score->scoreTable.insert(score->scoreTable.begin(), run);
        score->scoreTable.pop_back();
        score->newEntryIndex = 0;
        if (saved)
        {
            ASSERT_TRUE(score->saveRanking());
        }
        auto ranking = open<RankingStateSceneHandler>(22);
        EXPECT_EQ(ranking->getNewRecordIndex(), saved ? 0 : -1);
        // The saved record (the first round's) is in the table both times, highlighted only
        // while it is the run's own.
        EXPECT_EQ(ranking->getTexts().highlightName.find("SAVED") != std::string::npos, saved);
        EXPECT_EQ(ranking->getTexts().names.find("SAVED") != std::string::npos, !saved);
        EXPECT_EQ(ranking->getFlakeCount(), saved ? RankingStateSceneHandler::flakeCount : 0);
    }
}

TEST_F(RecordScreenTest, TheNameWheelWrapsDeletesAdvancesAndBuildsTheName)
{
    auto signing = open<SigningStateSceneHandler>(21);
    EXPECT_EQ(signing->getLetters()[0], 0);
    signing->stepLetter(-1); // 'A' wraps to '}'
    EXPECT_EQ(signing->getLetters()[0], SigningStateSceneHandler::deleteIndex);
    EXPECT_FALSE(signing->acceptOnWheel()); // '}' at the first place does nothing
    signing->stepLetter(1); // '}' wraps to 'A'
    EXPECT_EQ(signing->getLetters()[0], 0);
    EXPECT_TRUE(signing->acceptOnWheel());
    signing->stepLetter(1);
    EXPECT_EQ(signing->currentName(), "AB");
    EXPECT_TRUE(signing->acceptOnWheel());
    EXPECT_EQ(signing->getCursor(), 2);
    signing->stepLetter(-1); // '}' deletes this place and steps back
    EXPECT_TRUE(signing->acceptOnWheel());
    EXPECT_EQ(signing->getCursor(), 1);
    EXPECT_EQ(signing->getLetters()[2], 0);
    EXPECT_EQ(signing->currentName(), "AB");
    signing->stepLetter(-3); // '{' ends the name before it
    EXPECT_EQ(signing->getLetters()[1], SigningStateSceneHandler::endIndex);
    EXPECT_EQ(signing->currentName(), "A");
    EXPECT_FALSE(signing->acceptOnWheel()); // '{' goes to the menu's question

    const struct
    {
        std::array<int, 6> letters;
        int cursor;
        const char* name;
    } names[] = {{{0, 1, 0, 0, 0, 0}, 1, "AB"},
                 {{49, 1, 0, 0, 0, 0}, 0, " "},
                 {{50, 1, 0, 0, 0, 0}, 3, " "},
                 {{25, 26, 35, 36, 48, 2}, 5, "Z09!>C"}};
    for (const auto& c : names)
        EXPECT_EQ(SigningStateSceneHandler::buildName(c.letters, c.cursor), c.name);
}

// The signed name replaces the first "Anon" and the table is saved as the slot's newest file.
TEST_F(RecordScreenTest, TheSignedNameIsStoredInTheRankingFile)
{
    score->currentRankingSlot = 0;
    score->loadCurrentTable();
    score->score = 42000;
    ASSERT_TRUE(score->tryEnterScore());
    auto signing = open<SigningStateSceneHandler>(21);
    signing->stepLetter(2); // 'C'
    signing->acceptOnWheel();
    signing->stepLetter(-16); // '9'
    signing->storeName();
    EXPECT_TRUE(signing->isSaved());

    ScoreManager reread(scratch.folder());
    reread.currentRankingSlot = 0;
    reread.loadCurrentTable();
    const auto found = std::find_if(reread.scoreTable.begin(), reread.scoreTable.end(),
                                    [](const ScoreEntry& entry) { return entry.value == 42000; });
    ASSERT_NE(found, reread.scoreTable.end());
    EXPECT_EQ(found->name, "C9");
    EXPECT_EQ(std::count_if(reread.scoreTable.begin(), reread.scoreTable.end(),
                            [](const ScoreEntry& entry) { return entry.name == "Anon"; }),
              0);
}

TEST(StageSelectCaptionTest, StarsAndWeightedScores)
{
    const struct
    {
        int progress;
        const char* stars;
    } stars[] = {{0, ""}, {1, "* "}, {5, "***** "}, {7, "*.7 "}};
    for (const auto& c : stars)
        EXPECT_EQ(ScreenParts::progressStars(c.progress), c.stars);
    const int64_t largest = std::numeric_limits<int64_t>::max();
    const int64_t smallest = std::numeric_limits<int64_t>::min();
    const struct
    {
        int64_t score;
        int difficulty;
        int64_t shown;
    } scores[] = {{60000, 3, 240000}, {1000, 2, 2000}, {1000, 5, 1000}, {1000, -1, 1000},
                  {largest / 2 + 1, 2, largest}, {largest / 4, 3, (largest / 4) * 4}, {-1000, 3, -4000},
                  {smallest / 2 - 1, 2, smallest}};
    for (const auto& c : scores)
        EXPECT_EQ(StageSelectStateSceneHandler::shownScore(c.score, c.difficulty), c.shown)
            << c.score << " at " << c.difficulty;
    EXPECT_EQ(ScreenParts::slotStars(0), " ");
    EXPECT_EQ(ScreenParts::slotStars(3), "***\n\n\n\n");
    EXPECT_EQ(ScreenParts::slotStars(7), "7*.\n\n\n\n");
}

// The rows' next states in the three modes, after a run and after the ranking; a score-attack
// run of 60000 marks the notifications of 25000 and 50000, not 100000.
TEST_F(RecordScreenTest, TheStageSelectRowsLeadWhereTheModeGoes)
{
    HeldSingleton<NotificationLog> notifications;
    game->previousStateId = 34;
    score->score = 60000;
    auto scoreAttack = open<StageSelectStateSceneHandler>(36);
    EXPECT_TRUE(notifications->entries[13].shown);
    EXPECT_TRUE(notifications->entries[14].shown);
    EXPECT_FALSE(notifications->entries[15].shown);
    EXPECT_EQ(scoreAttack->getCurrentRow(), 1);
    EXPECT_EQ(scoreAttack->nextStateOfRow(0), -2);
    EXPECT_EQ(scoreAttack->nextStateOfRow(1), 34);
    EXPECT_EQ((*session)->startArea, 0);
    EXPECT_EQ(scoreAttack->nextStateOfRow(2), 38);
    // Row 2 says where it leads: to the ship selection here, out of the program in the test mode.
    ASSERT_NE(scoreAttack->getMenu(), nullptr);
    EXPECT_EQ(scoreAttack->getMenu()->getRowValueText(2).asUTF8(), "Choose your ship");
    EXPECT_EQ(scoreAttack->nextStateOfRow(3), 22);
    game->previousStateId = 22;
    EXPECT_EQ(scoreAttack->nextStateOfRow(3), game->secondHomeStateId);
    scoreAttack.reset();

    // After a story run the second row continues the story (not the test levels), in the ship of
    // the chosen story area, however the story was started: from a home menu (the story flag), or
    // after a dream, whose arcade flag may still stand without the story's.
    for (const bool storyFlag : {true, false})
    {
        SCOPED_TRACE(storyFlag);
        (*session)->storyFlag = storyFlag;
        (*session)->arcadeFlag = !storyFlag;
        (*session)->startArea = 1;
        game->previousStateId = 29;
        auto story = open<StageSelectStateSceneHandler>(36);
        std::vector<std::string> storyAvatars;
        std::vector<Ogre::ColourValue> storyColours;
        AreaCatalogue::readAreaAvatarsAndColours("..//XML//Levels//LevelsDefault.xml", storyAvatars, storyColours);
        ASSERT_GE(storyAvatars.size(), 2u);
        EXPECT_EQ(story->getStageCount(), static_cast<int>(storyAvatars.size()));
        ASSERT_NE(story->getMenu(), nullptr);
        EXPECT_EQ(story->getMenu()->getEntryValue(0), 1);
        (*session)->startArea = 0;
        EXPECT_EQ(story->nextStateOfRow(1), 29);
        EXPECT_EQ((*session)->startArea, 1);
        EXPECT_EQ((*session)->startLevel, 0);
        EXPECT_EQ(story->nextStateOfRow(2), GameState::quit);
        EXPECT_EQ(story->getMenu()->getRowValueText(2).asUTF8(), "Exit");
        EXPECT_EQ(story->nextStateOfRow(3), game->homeStateId);
    }
    (*session)->arcadeFlag = false;
    (*session)->startArea = 0;

    // After the test levels the screen is in the test mode without the story's flag, too.
    (*session)->storyFlag = false;
    game->previousStateId = 33;
    auto afterTestLevels = open<StageSelectStateSceneHandler>(36);
    EXPECT_EQ(afterTestLevels->nextStateOfRow(1), 33);
    EXPECT_EQ(afterTestLevels->nextStateOfRow(2), GameState::quit);
    EXPECT_EQ(afterTestLevels->nextStateOfRow(3), game->homeStateId);
    afterTestLevels.reset();

    // An arcade run ends here in the arcade's mode however it was started: started from the
    // command line, the start-up's test-mode flag stays set beside the arcade's own. So after
    // the run itself and after its ranking entry, row 2 opens the ship selection and says so.
    (*session)->storyFlag = true;
    (*session)->arcadeFlag = true;
    for (const int previous : {35, 22})
    {
        SCOPED_TRACE(previous);
        game->previousStateId = previous;
        auto arcade = open<StageSelectStateSceneHandler>(36);
        EXPECT_EQ(arcade->nextStateOfRow(1), 35);
        EXPECT_EQ(arcade->nextStateOfRow(2), 38);
        ASSERT_NE(arcade->getMenu(), nullptr);
        EXPECT_EQ(arcade->getMenu()->getRowValueText(2).asUTF8(), "Choose your ship");
        EXPECT_EQ(arcade->nextStateOfRow(3), previous == 22 ? game->secondHomeStateId : 22);
    }
    // The ship selection it opens offers the arcade's ships and leads through the prologue.
    {
        auto selection = open<SelectionStateSceneHandler>(38);
        EXPECT_GT(selection->getShipCount(), 0);
        EXPECT_EQ(selection->nextState(), 25);
    }
    // A flag left from an earlier arcade does not turn the test levels' stage select.
    game->previousStateId = 33;
    auto testLevels = open<StageSelectStateSceneHandler>(36);
    EXPECT_EQ(testLevels->nextStateOfRow(2), GameState::quit);
    (*session)->arcadeFlag = false;
}

// The arcade catalogue is missing here: no stage is offered, and only row 3 leads away.
TEST_F(RecordScreenTest, AnEmptyCatalogueOffersOnlyTheWayBack)
{
    (*session)->arcadeFlag = true;
    auto arcade = openWithoutLevels<StageSelectStateSceneHandler>(36);
    EXPECT_EQ(arcade->getStageCount(), 0);
    ASSERT_NE(arcade->getMenu(), nullptr);
    EXPECT_EQ(arcade->getCurrentRow(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(arcade->getMenu()->isEntryLocked(row)) << row;
    EXPECT_EQ(arcade->nextStateOfRow(3), 22);
}

TEST_F(RecordScreenTest, TheStoryLoadShowsEverySlotAndLeadsToPlayOrANewStory)
{
    // No backups: four empty slots and exit; an empty slot asks for a difficulty first.
    auto none = open<StoryLoadStateSceneHandler>(15);
    ASSERT_EQ(none->getSlotEntryCount(), 4);
    EXPECT_EQ(none->getMenu()->getEntryCount(), 5);
    for (const auto& slot : none->getSlots())
        EXPECT_EQ(slot.mesh, "modeslotempty.mesh");
    EXPECT_EQ(none->getMenu()->getSelectedIndex(), 0);
    EXPECT_EQ(none->chooseNextState(), 14);
    EXPECT_EQ(game->pendingPlayStateId, 29);
    none.reset();

    // One used slot (2): selected first; choosing it continues the story there.
    ASSERT_TRUE(usedRecord(1000, 3, "2024-04-17", 7).write(scratch / "Slot_2_Backup_0.xml"));
    auto one = open<StoryLoadStateSceneHandler>(15);
    EXPECT_EQ(one->getMenu()->getSelectedIndex(), 2);
    const auto& slot = one->getSlots()[2];
    EXPECT_TRUE(slot.used);
    EXPECT_EQ(slot.mesh, "modeslotfull.mesh");
    EXPECT_EQ(slot.picture, "Slot_2_Backup_0");
    EXPECT_NE(slot.caption.asUTF8().find(".4000"), std::string::npos) << slot.caption.asUTF8();
    EXPECT_EQ(slot.stars.asUTF8(), "7*.\n\n\n\n");
    EXPECT_EQ(one->chooseNextState(), 29);
    EXPECT_EQ(backups->currentSlot, 2);
    one.reset();

    // Every slot used, two with the same newest date: the lower one is selected.
    ASSERT_TRUE(usedRecord(10, 5, "2024-04-18", 0).write(scratch / "Slot_0_Backup_0.xml"));
    ASSERT_TRUE(usedRecord(10, 0, "2024-04-18", 1).write(scratch / "Slot_1_Backup_0.xml"));
    ASSERT_TRUE(usedRecord(10, 0, "2024-04-01", 1).write(scratch / "Slot_3_Backup_0.xml"));
    auto all = open<StoryLoadStateSceneHandler>(15);
    EXPECT_EQ(all->getMenu()->getSelectedIndex(), 0);
    for (const auto& used : all->getSlots())
        EXPECT_TRUE(used.used);
    EXPECT_EQ(all->getSlots()[0].stars.asUTF8(), " ");
    // An unknown difficulty shows text 338 and the unweighted score.
    const BackupRecord unknown = usedRecord(10, 5, "2024-04-18", 0);
    const auto described = StoryLoadStateSceneHandler::describeSlot(0, 1, &unknown);
    EXPECT_NE(described.caption.asUTF8().find(".10"), std::string::npos) << described.caption.asUTF8();
    EXPECT_EQ(described.picture, "Slot_0_Backup_1");
}

// Each slot counts its own save numbers: the slot saved last by date and time is selected, not
// the one whose backup carries the highest number.
TEST_F(RecordScreenTest, TheStoryLoadSelectsTheSlotSavedLastByDateAndTime)
{
    struct Save
    {
        int slot;
        uint32_t sequence;
        const char* date;
        const char* time;
    };
    const Save saves[] = {{0, 9, "2024-04-18", "10:00:00"},
                          {1, 2, "2024-04-18", "11:30:00"},
                          {2, 40, "2024-04-17", "23:59:59"}};
    for (const Save& save : saves)
    {
        BackupRecord record = usedRecord(10, 0, save.date, 0);
        record.Time = save.time;
        record.sequence = save.sequence;
        record.Cod = record.computeCheckCode();
        ASSERT_TRUE(record.write(scratch / ("Slot_" + std::to_string(save.slot) + "_Backup_0.xml")));
    }
    auto screen = open<StoryLoadStateSceneHandler>(15);
    EXPECT_EQ(screen->getMenu()->getSelectedIndex(), 1);
}

// Without loaded backups the list holds only exit, which leads home.
TEST_F(RecordScreenTest, WithoutLoadedBackupsTheStoryLoadOnlyLeadsHome)
{
    backups->enabled = false;
    auto screen = open<StoryLoadStateSceneHandler>(15);
    EXPECT_EQ(screen->getSlotEntryCount(), 0);
    EXPECT_EQ(screen->getMenu()->getEntryCount(), 1);
    EXPECT_EQ(screen->getSelectionKind(), 1);
    EXPECT_EQ(screen->chooseNextState(), game->homeStateId);
}
}

namespace
{
// The ship selection without a window: the offered ships of the test mode's catalogue (all but
// its first area), stepping both ways with wrapping, the start area the confirm writes, and the
// attract loop's step every 22 s ending after the last ship.
TEST_F(RecordScreenTest, TheSelectionStepsThroughItsShipsAndWritesTheStartArea)
{
    (*session)->storyFlag = true;
    auto selection = open<SelectionStateSceneHandler>(38);
    const int count = selection->getShipCount();
    ASSERT_GT(count, 0);
    EXPECT_EQ(selection->getSelectedShip(), 0);
    selection->step(-1);
    EXPECT_EQ(selection->getSelectedShip(), count - 1);
    EXPECT_FALSE(selection->isForward());
    EXPECT_EQ(selection->getLeftPulse(), 0.0f);
    selection->step(1);
    EXPECT_EQ(selection->getSelectedShip(), 0);
    EXPECT_TRUE(selection->isForward());
    EXPECT_NE(selection->getFlightShip(0), nullptr);
    EXPECT_NE(selection->getDisplayShip(0), nullptr);
    // Positional sounds and the engines' hum are silent while the screen is up.
    const SoundManager* sound = Singleton<SoundManager>::instance;
    ASSERT_TRUE(sound && sound->getEngine());
    EXPECT_FALSE(sound->trackedUpdates);
    EXPECT_EQ(sound->volumeFactors[69], 0.0f);
    EXPECT_TRUE(selection->confirm());
    EXPECT_EQ(selection->getPhase(), MenuPhase::Leaving);
    selection->writeStartArea();
    EXPECT_EQ((*session)->startArea, 1); // the test catalogue's first area is never offered
    EXPECT_EQ((*session)->startLevel, 0);
    EXPECT_EQ(selection->nextState(), 25);
    EXPECT_EQ(SelectionStateSceneHandler::startAreaOf(0, false), 0);

    (*session)->attractLoop = true;
    EXPECT_EQ(selection->nextState(), 2);
    const uint32_t start = Singleton<GameClock>::instance->gameMs;
    EXPECT_FALSE(selection->attractStep(start + 21000)); // not 22 s yet
    bool left = false;
    uint32_t now = start;
    for (int shown = 0; shown < count && !left; ++shown)
    {
        now += 22000;
        left = selection->attractStep(now);
    }
    EXPECT_TRUE(left);
    EXPECT_EQ(selection->getSelectedShip(), count - 1);
    (*session)->attractLoop = false;
    selection.reset();
    EXPECT_TRUE(sound->trackedUpdates);
    EXPECT_EQ(sound->volumeFactors[69], 1.0f);
}

// In the attract loop with four ships the screen shows ship 0, steps on every 22 s to 1, 2 and 3
// and leaves 22 s after ship 3; a reload request leaves at once.
TEST_F(RecordScreenTest, TheAttractLoopStepsThroughFourShipsEvery22Seconds)
{
    std::filesystem::create_directories(scratch.path / "XML" / "Levels");
    std::ofstream levels(scratch.path / "XML" / "Levels" / "LevelsScoreAttack.xml");
    levels << "<AREAS Number=\"4\">";
    for (int area = 0; area < 4; ++area)
        levels << "<AREA><AreaData UnitFileName=\"Ship" << area << ".xml\" MainRGBX=\"0.5\"/></AREA>";
    levels << "</AREAS>";
    levels.close();
    (*session)->attractLoop = true;
    auto selection = openWithoutLevels<SelectionStateSceneHandler>(38);
    ASSERT_EQ(selection->getShipCount(), 4);
    EXPECT_EQ(selection->getSelectedShip(), 0);
    uint32_t now = Singleton<GameClock>::instance->gameMs;
    for (int expected = 1; expected <= 3; ++expected)
    {
        EXPECT_FALSE(selection->attractStep(now + 21900));
        now += 22000;
        EXPECT_FALSE(selection->attractStep(now));
        EXPECT_EQ(selection->getSelectedShip(), expected);
        EXPECT_TRUE(selection->isForward());
    }
    EXPECT_TRUE(selection->attractStep(now + 22000));
    EXPECT_EQ(selection->getPhase(), MenuPhase::Leaving);
    EXPECT_EQ(selection->nextState(), 2);

    auto again = openWithoutLevels<SelectionStateSceneHandler>(38);
    again->update(); // the fade-in is queued: running
    ASSERT_EQ(again->getPhase(), MenuPhase::Running);
    game->returnHomeRequested = true;
    again->handleInput();
    EXPECT_EQ(again->getPhase(), MenuPhase::Leaving);
    game->returnHomeRequested = false;
    (*session)->attractLoop = false;
}

// The offer of each mode's catalogue: the test catalogue without its first area, the arcade one
// without its first and last two, the score attack's whole; too short a catalogue offers nothing.
TEST(SelectionRulesTest, EachModeOffersItsPartOfTheCatalogue)
{
    const struct
    {
        bool test;
        bool arcade;
        int entries;
        std::vector<std::string> offered;
    } cases[] = {
        {false, false, 0, {}},          {false, false, 2, {"A0", "A1"}}, {true, false, 1, {}},
        {true, false, 3, {"A1", "A2"}}, {false, true, 3, {}},            {false, true, 5, {"A1", "A2"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> units;
        std::vector<Ogre::ColourValue> colours;
        for (int index = 0; index < c.entries; ++index)
        {
            units.push_back("A" + std::to_string(index));
            colours.emplace_back(0.1f * static_cast<float>(index), 0.0f, 0.0f, 1.0f);
        }
        colours.emplace_back(); // a longer colour list is cut to the names
        SelectionStateSceneHandler::trimOffer(units, colours, c.test, c.arcade);
        EXPECT_EQ(units, c.offered) << c.test << c.arcade << c.entries;
        ASSERT_EQ(colours.size(), units.size());
        if (!units.empty())
        {
            EXPECT_FLOAT_EQ(colours.front().r, c.test || c.arcade ? 0.1f : 0.0f);
        }
    }
    EXPECT_STREQ(SelectionStateSceneHandler::catalogueFile(true, true), "..//XML//Levels//LevelsDefault.xml");
    EXPECT_STREQ(SelectionStateSceneHandler::catalogueFile(false, true), "..//XML//Levels//LevelsArcade.xml");
    EXPECT_STREQ(SelectionStateSceneHandler::catalogueFile(false, false), "..//XML//Levels//LevelsScoreAttack.xml");
    EXPECT_EQ(SelectionStateSceneHandler::waveDistance(3), 1000.0f);
    EXPECT_EQ(SelectionStateSceneHandler::waveDistance(4), 2500.0f);
}

// The flight ship fires its second weapon when that is full, else taps its first; each waits half
// a second after the other's last pulse.
TEST(SelectionRulesTest, TheDemonstrationFireAlternatesItsTwoInputs)
{
    uint32_t pulse0 = 0;
    uint32_t pulse1 = 0;
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(0.5f, 0.5f, 1000, pulse0, pulse1), -1);
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(1.0f, 0.5f, 1000, pulse0, pulse1), 0);
    EXPECT_EQ(pulse0, 1000u);
    // The second weapon is full, but the first fired 0.3 s ago.
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(1.0f, 1.0f, 1300, pulse0, pulse1), -1);
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(1.0f, 1.0f, 1600, pulse0, pulse1), 1);
    EXPECT_EQ(pulse1, 1600u);
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(1.0f, 0.0f, 2000, pulse0, pulse1), -1);
    EXPECT_EQ(SelectionStateSceneHandler::demonstrationInput(1.0f, 0.0f, 2200, pulse0, pulse1), 0);
}

// The arcade's catalogue offers its stages: the ship selection its ships (the first entry starts
// area 1) and the stage select its stages.
TEST_F(RecordScreenTest, TheArcadeOffersItsStages)
{
    (*session)->arcadeFlag = true;
    {
        auto selection = open<SelectionStateSceneHandler>(38);
        EXPECT_GT(selection->getShipCount(), 0);
        selection->writeStartArea();
        EXPECT_EQ((*session)->startArea, 1);
        EXPECT_EQ(selection->nextState(), 25);
    }
    auto stages = open<StageSelectStateSceneHandler>(36);
    EXPECT_GT(stages->getStageCount(), 0);
    (*session)->arcadeFlag = false;
}

// A game without its levels files offers no ship: nothing is shown, a step does nothing, and a
// confirm is not taken (only back leads away).
TEST_F(RecordScreenTest, AnEmptyCatalogueOffersNoShipAndOnlyBack)
{
    auto selection = openWithoutLevels<SelectionStateSceneHandler>(38);
    EXPECT_EQ(selection->getShipCount(), 0);
    EXPECT_EQ(selection->getFlightShip(0), nullptr);
    selection->step(1);
    EXPECT_EQ(selection->getSelectedShip(), 0);
    EXPECT_FALSE(selection->confirm());
    EXPECT_EQ(selection->getPhase(), MenuPhase::Entering);
}
}
