// The handlers the state factory builds, in a game object run without a window: the stand-in
// screens, the controls screen over the running state, the sandbox and the start state.

#include "Game/States/ControlsStateSceneHandler.h"
#include "Game/States/HomeOptionsStateSceneHandler.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "Game/States/StandInStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/GameLayer.h"

#include "Internal/GameEngine/Support/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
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

TEST_F(StateFactoryTest, TheStandInNamesItsStateAndNoScreenServesAnUnknownId)
{
    struct Case
    {
        int stateId;
        const char* name;
        bool playState;
        const char* lastLine;
    };
    const Case cases[] = {
        {11, "STATE 11", false, "5 test levels   6 score attack   7 arcade      Esc quit"},
        {36, "STAGE SELECT", false, "5 test levels   6 score attack   7 arcade      Esc quit"},
        {38, "SELECTION", false, "5 test levels   6 score attack   7 arcade      Esc quit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stateId);
        std::unique_ptr<StandInStateSceneHandler> standIn(new StandInStateSceneHandler(c.stateId, c.playState));
        EXPECT_EQ(standIn->getStateId(), c.stateId);
        EXPECT_EQ(standIn->isPlayState(), c.playState);
        EXPECT_EQ(standIn->getLines()[0], c.name);
        EXPECT_EQ(standIn->getLines()[1], "state " + std::to_string(c.stateId) + " - stand-in screen");
        EXPECT_EQ(standIn->getLines()[3], c.lastLine);
    }
    EXPECT_EQ(createStateSceneHandler(24), nullptr);
    EXPECT_EQ(createStateSceneHandler(0), nullptr);
    EXPECT_EQ(createStateSceneHandler(39), nullptr);
    // The keys 1 to 7 start the modes in id order.
    for (int index = 0; index < StandInStateSceneHandler::modeCount; ++index)
        EXPECT_EQ(StandInStateSceneHandler::modeStateId(index), 29 + index);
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
