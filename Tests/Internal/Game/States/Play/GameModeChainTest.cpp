// The way out of a score-attack run whose score enters the ranking, with the real screens after
// the mode: the run's end shows the name entry (21), the name spelled on its wheel is stored in
// the slot's newest ranking file, the ranking (22) follows and leads on to the stage select (36).

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"
#include "Game/States/StateFactory.h"

#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/Game/States/GameModeTestSupport.h"

#include <algorithm>
#include <string>

namespace
{
// The game modes' layer, with the real screens after a run.
class ChainLayer : public GameModeLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override
    {
        if (started && (stateId == 21 || stateId == 22 || stateId == 36))
            return createStateSceneHandler(stateId);
        return GameModeLayer::createStateHandler(stateId);
    }
};

// The run's rankings in a folder of their own while it lives: the window tests of a build share the
// sandbox's rankings folder, and the run's save should depend on nothing another test leaves there.
class OwnRankings
{
public:
    OwnRankings() { Singleton<ScoreManager>::instance = &own; }
    ~OwnRankings() { Singleton<ScoreManager>::instance = previous; }
    std::string folder() const { return scratch.folder(); }

private:
    ScratchFolder scratch{"chain-rankings"};
    ScoreManager own{scratch.folder()};
    ScoreManager* previous = Singleton<ScoreManager>::instance;
};

class GameModeChainTest : public GameModeTest
{
protected:
    static void SetUpTestSuite() { startGame(new ChainLayer()); }

    template <typename Screen>
    Screen* top() const
    {
        return game->getHandlers().empty() ? nullptr : dynamic_cast<Screen*>(game->getHandlers().back());
    }
};

TEST_F(GameModeChainTest, ARankedScoreAttackRunWalksTheNameEntryAndTheRankingToTheStageSelect)
{
    const OwnRankings rankings;
    ASSERT_TRUE(enter(34));
    ScoreManager* score = Singleton<ScoreManager>::instance;
    score->currentRankingSlot = 0;
    // Above every entry the slot's table holds: the new record.
    score->loadCurrentTable();
    int64_t best = 0;
    for (const ScoreEntry& entry : score->scoreTable)
        best = std::max(best, entry.value);
    const int64_t runScore = best + 1;
    score->score = runScore;
    Singleton<GoalManager>::instance->subState = 5;
    ASSERT_TRUE(runUntil([&] { return game->currentStateId == 21; }));
    const int entry = score->newEntryIndex;
    EXPECT_EQ(entry, 0);
    ASSERT_GE(entry, 0);

    auto* signing = top<SigningStateSceneHandler>();
    ASSERT_NE(signing, nullptr);
    signing->stepLetter(25); // 'Z'
    signing->acceptOnWheel();
    signing->stepLetter(-15); // wraps to '!'
    signing->storeName();
    ASSERT_TRUE(signing->isSaved());
    const std::string name = signing->currentName();
    EXPECT_EQ(name, "Z!");

    // The newest ranking file of the slot holds the name with the run's score.
    ScoreManager reread(rankings.folder());
    reread.currentRankingSlot = 0;
    reread.loadCurrentTable();
    ASSERT_LT(entry, static_cast<int>(reread.scoreTable.size()));
    EXPECT_EQ(reread.scoreTable[static_cast<size_t>(entry)].value, runScore);
    EXPECT_EQ(reread.scoreTable[static_cast<size_t>(entry)].name, name);

    ASSERT_TRUE(enter(22));
    auto* ranking = top<RankingStateSceneHandler>();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->getNewRecordIndex(), entry);
    EXPECT_NE(ranking->getTexts().highlightName.find(name), std::string::npos);
    ranking->onBack();
    EXPECT_EQ(game->requestedStateId, 36);
    ASSERT_TRUE(runUntil([&] { return game->currentStateId == 36; }));
    EXPECT_NE(top<StageSelectStateSceneHandler>(), nullptr);
}
}
