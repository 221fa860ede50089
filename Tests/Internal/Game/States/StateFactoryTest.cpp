// The handlers the state factory builds, in a game object run without a window: every state's
// own screen or mode, the way home from a state without one, the controls screen over the
// running state, the sandbox and the start state.

#include "Game/States/Play/Modes/ArcadeGameMode.h"
#include "Game/States/Play/Modes/BossTrialGameMode.h"
#include "Game/States/FrontEnd/ClearDataStateSceneHandler.h"
#include "Game/States/FrontEnd/ColourStateSceneHandler.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"
#include "Game/States/FrontEnd/CreditsStateSceneHandler.h"
#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"
#include "Game/States/FrontEnd/DifficultyStateSceneHandler.h"
#include "Game/States/Play/Modes/DreamLevelsGameMode.h"
#include "Game/States/FrontEnd/HelpStateSceneHandler.h"
#include "Game/States/FrontEnd/HomeOptionsStateSceneHandler.h"
#include "Game/States/FrontEnd/HomeStateSceneHandler.h"
#include "Game/States/FrontEnd/InfoTextStateSceneHandler.h"
#include "Game/States/FrontEnd/LanguageStateSceneHandler.h"
#include "Game/States/FrontEnd/LevelSelectionStateSceneHandler.h"
#include "Game/States/FrontEnd/LogoSplashStateSceneHandler.h"
#include "Game/States/FrontEnd/OpeningStateSceneHandler.h"
#include "Game/States/FrontEnd/PrologueStateSceneHandler.h"
#include "Game/States/FrontEnd/RankingStateSceneHandler.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "Game/States/Play/Modes/ScoreAttackGameMode.h"
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"
#include "Game/States/FrontEnd/StaffStateSceneHandler.h"
#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "Game/States/FrontEnd/StoryEndStateSceneHandler.h"
#include "Game/States/Play/Modes/StoryGameMode.h"
#include "Game/States/FrontEnd/StoryLoadStateSceneHandler.h"
#include "Game/States/FrontEnd/SurvivalLoadStateSceneHandler.h"
#include "Game/States/Play/Modes/TestLevelsGameMode.h"
#include "Game/States/FrontEnd/TitleStateSceneHandler.h"
#include "Game/States/Play/Modes/VersusGameMode.h"
#include "GameEngine/GameLayer.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The game's own factory and fallback; the ids in missing build no handler, as a mode that could
// not be built.
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override
    {
        return missing.count(stateId) ? nullptr : createStateSceneHandler(stateId);
    }
    int stateInPlaceOf(int stateId) override { return stateInPlaceOfMissingScreen(stateId); }
    std::set<int> missing;
};

class StateFactoryTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        Game::setStartStateId(startStateId);
        HeadlessGameFixture::SetUp();
    }

    void TearDown() override
    {
        HeadlessGameFixture::TearDown();
        Game::setStartStateId(33);
    }

    // Passes until the requested state is the current one (a switch waits for a render step).
    void settle()
    {
        for (int index = 0; index < 10 && game->currentStateId != game->requestedStateId; ++index)
            pass(10);
    }

    StateSceneHandler* top() const { return game->getHandlers().back(); }

    FactoryLayer layer;
    int startStateId = 11;
};

template <typename Handler>
bool is(StateSceneHandler* handler)
{
    return dynamic_cast<Handler*>(handler) != nullptr;
}

// Every state id but 24 has a screen or mode of its own; 24 and ids outside 1 to 38 have none.
TEST_F(StateFactoryTest, EveryStateBuildsItsOwnHandler)
{
    struct Case
    {
        int stateId;
        bool (*isOwn)(StateSceneHandler*);
    };
    const Case cases[] = {
        {1, is<LanguageStateSceneHandler>},          {2, is<DravikStateSceneHandler>},
        {3, is<TechStateSceneHandler>},              {4, is<PartnerStateSceneHandler>},
        {5, is<OpeningStateSceneHandler>},           {6, is<HomeStoryStateSceneHandler>},
        {7, is<HomeScoreAttackStateSceneHandler>},   {8, is<HomeStateSceneHandler>},
        {9, is<SurvivalLoadStateSceneHandler>},      {10, is<ConfigStateSceneHandler>},
        {11, is<HomeOptionsStateSceneHandler>},      {12, is<ControlsStateSceneHandler>},
        {13, is<ControlsStateSceneHandler>},         {14, is<DifficultyStateSceneHandler>},
        {15, is<StoryLoadStateSceneHandler>},        {16, is<ClearDataStateSceneHandler>},
        {17, is<ColourStateSceneHandler>},           {18, is<TitleStateSceneHandler>},
        {19, is<HelpStateSceneHandler>},             {20, is<StaffStateSceneHandler>},
        {21, is<SigningStateSceneHandler>},          {22, is<RankingStateSceneHandler>},
        {23, is<CreditsStateSceneHandler>},          {25, is<PrologueStateSceneHandler>},
        {26, is<InfoTextStateSceneHandler>},         {27, is<DemoEndStateSceneHandler>},
        {28, is<StoryEndStateSceneHandler>},         {29, is<StoryGameMode>},
        {30, is<BossTrialGameMode>},                 {31, is<VersusGameMode>},
        {32, is<DreamLevelsGameMode>},               {33, is<TestLevelsGameMode>},
        {34, is<ScoreAttackGameMode>},               {35, is<ArcadeGameMode>},
        {36, is<StageSelectStateSceneHandler>},      {37, is<LevelSelectionStateSceneHandler>},
        {38, is<SelectionStateSceneHandler>},
    };
    std::set<int> covered;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stateId);
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(c.stateId));
        ASSERT_NE(handler, nullptr);
        EXPECT_TRUE(c.isOwn(handler.get()));
        EXPECT_EQ(handler->isPlayState(), c.stateId >= 29 && c.stateId <= 35);
        covered.insert(c.stateId);
    }
    for (int stateId = 1; stateId <= 38; ++stateId)
        EXPECT_EQ(covered.count(stateId), stateId == 24 ? 0u : 1u) << stateId;
    for (const int stateId : {24, 0, -1, 39})
        EXPECT_EQ(createStateSceneHandler(stateId), nullptr) << stateId;
}

// A state whose handler cannot be built is named in the log and the home menu follows; when the
// home menu itself cannot be built, the program ends instead of looping.
TEST_F(StateFactoryTest, AStateWithoutAHandlerLeadsHomeAndAMissingHomeEndsTheProgram)
{
    CapturedLog log;
    layer.missing = {29};
    game->requestedStateId = 29;
    settle();
    EXPECT_EQ(game->currentStateId, 6);
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_NE(dynamic_cast<HomeStoryStateSceneHandler*>(top()), nullptr);
    EXPECT_EQ(log.count("State 29 has no screen; going to state 6"), 1);

    layer.missing = {29, 6};
    game->requestedStateId = 29;
    settle();
    EXPECT_EQ(game->currentStateId, -1);
    EXPECT_TRUE(game->getHandlers().empty());
    EXPECT_EQ(log.count("State 6 has no screen; going to state -1"), 1);
}

TEST_F(StateFactoryTest, TheGameStartsInTheChosenState)
{
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_EQ(game->currentStateId, 11);
    EXPECT_NE(dynamic_cast<HomeOptionsStateSceneHandler*>(top()), nullptr);
}

// Over a running state the controls screen pops back on back; as a state of its own it returns
// to the state before it, or ends the program when it came first.
TEST_F(StateFactoryTest, TheControlsScreenReturnsWhereItCameFrom)
{
    pass(10);
    game->requestedStateId = 13;
    pass(10);
    ASSERT_EQ(game->getHandlers().size(), 2u);
    auto* controls = dynamic_cast<ControlsStateSceneHandler*>(top());
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isPushedOver());
    EXPECT_EQ(game->currentStateId, 11);
    controls->onBack();
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_NE(dynamic_cast<HomeOptionsStateSceneHandler*>(top()), nullptr);
    EXPECT_EQ(game->requestedStateId, 11);

    game->requestedStateId = 12;
    settle();
    ASSERT_EQ(game->currentStateId, 12);
    auto* own = dynamic_cast<ControlsStateSceneHandler*>(top());
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isPushedOver());
    top()->onBack();
    EXPECT_EQ(game->requestedStateId, 11);

    // The first state of a run has none before it: back ends the program.
    TearDown();
    startStateId = 12;
    SetUp();
    ASSERT_NE(dynamic_cast<ControlsStateSceneHandler*>(top()), nullptr);
    top()->onBack();
    EXPECT_EQ(game->requestedStateId, -1);
}

// The sandbox start is served by the next handler of the test levels, not by another state.
TEST_F(StateFactoryTest, TheSandboxStartShowsItsScene)
{
    requestSandboxStart("Bodies");
    std::unique_ptr<StateSceneHandler> other(createStateSceneHandler(11));
    EXPECT_NE(dynamic_cast<HomeOptionsStateSceneHandler*>(other.get()), nullptr);
    std::unique_ptr<StateSceneHandler> first(createStateSceneHandler(33));
    auto* sandbox = dynamic_cast<SandboxStateSceneHandler*>(first.get());
    ASSERT_NE(sandbox, nullptr);
    EXPECT_EQ(sandbox->getShownScenes(), std::vector<std::string>{"Bodies"});
}

TEST_F(StateFactoryTest, StatesThatCannotStartFallBackToTheTestLevels)
{
    for (const int stateId : {-1, 0, 13, 24, 39})
    {
        Game::setStartStateId(stateId);
        EXPECT_EQ(Game::getStartStateId(), 33) << stateId;
    }
    Game::setStartStateId(1);
    EXPECT_EQ(Game::getStartStateId(), 1);
}
}
