// The screens of the front end's start and end in a game object run without a window, on a clock
// the test moves: the logo splashes, the colour scenes (demo end, opening, prologue, story end)
// with and without a skip, the staff roll, the title picture's fit, the language screen writing
// both language files, the survival menu and the options sub-menu's rows.

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"
#include "Game/States/FrontEnd/HomeOptionsStateSceneHandler.h"
#include "Game/States/FrontEnd/LanguageStateSceneHandler.h"
#include "Game/States/FrontEnd/LogoSplashStateSceneHandler.h"
#include "Game/States/FrontEnd/OpeningStateSceneHandler.h"
#include "Game/States/FrontEnd/PrologueStateSceneHandler.h"
#include "Game/States/FrontEnd/StaffStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "Game/States/FrontEnd/SurvivalLoadStateSceneHandler.h"
#include "Game/States/FrontEnd/TitleStateSceneHandler.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/ModelObject.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

// An action pressed on an earlier pass of the same frame: by now no longer "pressed", but still
// pressed since the last frame hand-off.
struct PressedEarlierInFrameAction : InputAction
{
    PressedEarlierInFrameAction() : InputAction(0, 0, 0, "PressedEarlierInFrame") {}
    bool wasPressed() const override { return false; }
    bool wasPressedSinceFrame() const override { return true; }
};

// A game started in the state the test names, with its own language files and idle input.
class IntroScreenTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void start(int stateId)
    {
        Game::setStartStateId(stateId);
        HeadlessGameFixture::SetUp();
        Singleton<InputManager>::instance = &input;
        started = true;
        pass(20);
    }

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("IntroScreenTest_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int index = 0; index < InputManager::generalActionCount; ++index)
            input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
    }

    // The game object first makes its own languages: they are replaced by ones on the test's
    // files once it stands.
    void useOwnLanguages()
    {
        delete Singleton<GameLanguage>::instance;
        Singleton<GameLanguage>::instance =
            new GameLanguage(GameLanguage::defaultTextPrefix, (folder / "GameLanguage.xml").string());
        delete Singleton<EngineLanguage>::instance;
        Singleton<EngineLanguage>::instance =
            new EngineLanguage(EngineLanguage::defaultTextPrefix, (folder / "EngineLanguage.xml").string());
    }

    void TearDown() override
    {
        Singleton<InputManager>::instance = nullptr;
        if (started)
            HeadlessGameFixture::TearDown();
        Game::setStartStateId(33);
        fs::remove_all(folder);
    }

    StateSceneHandler* top() const { return game->getHandlers().empty() ? nullptr : game->getHandlers().back(); }

    void press(int action)
    {
        Singleton<InputManager>::instance = &input;
        input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        pass(20);
        input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    }

    // Passes of the given length until the state switches away from the current one or the
    // seconds run out; the game seconds that passed.
    float runUntilSwitch(float seconds, int ms = 50)
    {
        const int from = game->currentStateId;
        float passed = 0.0f;
        while (passed < seconds && game->currentStateId == from)
        {
            pass(ms);
            passed += static_cast<float>(ms) * 0.001f;
        }
        return passed;
    }

    void runFor(float seconds, int ms = 50)
    {
        for (float passed = 0.0f; passed < seconds; passed += static_cast<float>(ms) * 0.001f)
            pass(ms);
    }

    FactoryLayer layer;
    InputManager input;
    fs::path folder;
    bool started = false;
};
}

// ---- Logo splashes.

TEST_F(IntroScreenTest, SplashesShowThreeSecondsThenFadeToTheirNextState)
{
    const struct
    {
        int stateId;
        int next;
    } cases[] = {{2, 4}, {3, 5}, {4, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stateId);
        start(c.stateId);
        auto* splash = dynamic_cast<LogoSplashStateSceneHandler*>(top());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->getNextState(), c.next);
        runFor(2.8f);
        EXPECT_EQ(splash->getPhase(), 0);
        EXPECT_EQ(game->requestedStateId, c.stateId);
        runUntilSwitch(1.0f);
        EXPECT_EQ(game->currentStateId, c.next);
        TearDown();
        started = false;
        SetUp();
    }
}

TEST_F(IntroScreenTest, ASplashIsSkippedOnlyDuringTheAttractLoop)
{
    HeldSingleton<SessionManager> session;
    start(2);
    auto* splash = dynamic_cast<LogoSplashStateSceneHandler*>(top());
    ASSERT_NE(splash, nullptr);
    press(MenuSelector::acceptAction);
    EXPECT_FALSE(splash->isSkipSet());
    session->attractLoop = true;
    press(MenuSelector::acceptAction);
    EXPECT_TRUE(splash->isSkipSet());
    pass(20);
    EXPECT_EQ(splash->getPhase(), 1);
    pass(20);
    EXPECT_EQ(game->requestedStateId, 4);
    session->attractLoop = false;
}

// ---- Colour scenes.

TEST_F(IntroScreenTest, TheDemoEndTypesItsTextsAndGoesHome)
{
    start(27);
    auto* screen = dynamic_cast<DemoEndStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getFlakes().size(), 20u);
    EXPECT_FLOAT_EQ(screen->getFadeOutSeconds(), 3.0f);
    EXPECT_EQ(screen->getTextsLeft(), 3u);
    // Nothing skips it.
    press(MenuSelector::acceptAction);
    runFor(0.3f);
    EXPECT_EQ(screen->getPhase(), 2);
    const float seconds = runUntilSwitch(5.0f);
    EXPECT_LT(seconds, 5.0f);
    EXPECT_EQ(game->currentStateId, game->homeStateId);
}

TEST_F(IntroScreenTest, TheOpeningRunsItsScriptOrIsSkippedToItsFade)
{
    HeldSingleton<SessionManager> session;
    start(5);
    auto* opening = dynamic_cast<OpeningStateSceneHandler*>(top());
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->getFlakes().size(), 20u);
    // A skip before the texts is ignored.
    press(MenuSelector::acceptAction);
    EXPECT_EQ(opening->getPhase(), 1);
    runFor(2.8f);
    EXPECT_EQ(opening->getPhase(), 1);
    runFor(0.4f);
    EXPECT_EQ(opening->getPhase(), 2);
    // The texts start after 1 s; without a window they go at once, then the flash (0.75 s),
    // the flight (6 s) and the logo (7 s).
    runFor(1.2f);
    EXPECT_EQ(opening->getPhase(), 3);
    runFor(0.9f);
    EXPECT_EQ(opening->getPhase(), 4);
    runFor(6.1f);
    EXPECT_EQ(opening->getPhase(), 5);
    // The logo's 7 s, then the 0.5 s fade and one more frame lead home.
    runUntilSwitch(8.0f);
    EXPECT_EQ(game->currentStateId, game->homeStateId);

    // During the attract loop a skip in the flight fades out at once, into the level selection.
    TearDown();
    started = false;
    SetUp();
    session->attractLoop = true;
    start(5);
    opening = dynamic_cast<OpeningStateSceneHandler*>(top());
    ASSERT_NE(opening, nullptr);
    runFor(5.5f);
    ASSERT_EQ(opening->getPhase(), 4);
    press(MenuSelector::acceptAction);
    EXPECT_GE(opening->getPhase(), 6);
    EXPECT_FLOAT_EQ(opening->getFadeOutSeconds(), 0.5f);
    pass(20);
    pass(20);
    pass(20);
    EXPECT_EQ(game->requestedStateId, 37);
    session->attractLoop = false;
}

TEST_F(IntroScreenTest, ThePrologueLeadsIntoTheArcadeOrTheDreamLevels)
{
    HeldSingleton<SessionManager> session;
    for (const bool arcade : {false, true})
    {
        SCOPED_TRACE(arcade);
        session->arcadeFlag = arcade;
        start(25);
        auto* prologue = dynamic_cast<PrologueStateSceneHandler*>(top());
        ASSERT_NE(prologue, nullptr);
        EXPECT_EQ(prologue->isArcadeRun(), arcade);
        EXPECT_FLOAT_EQ(prologue->getFadeOutSeconds(), 3.0f);
        runFor(1.9f);
        EXPECT_EQ(prologue->getPhase(), 1);
        runFor(0.2f);
        ASSERT_EQ(prologue->getPhase(), 2);
        // The figure sinks while it shows.
        const float height = prologue->getMainModel()->getNodePosition().y;
        EXPECT_FLOAT_EQ(height, 1.0f);
        const float seconds = runUntilSwitch(10.0f);
        EXPECT_LT(seconds, 10.0f);
        EXPECT_EQ(game->currentStateId, arcade ? 35 : 32);
        TearDown();
        started = false;
        SetUp();
    }
    session->arcadeFlag = false;
}

TEST_F(IntroScreenTest, TheStoryEndCannotBeSkippedAndLeadsToTheCredits)
{
    start(28);
    auto* screen = dynamic_cast<DemoEndStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTextsLeft(), 2u);
    runFor(0.2f);
    ASSERT_EQ(screen->getPhase(), 2);
    // A skip would shorten the fade to 0.5 s.
    press(MenuSelector::acceptAction);
    EXPECT_FLOAT_EQ(screen->getFadeOutSeconds(), 3.0f);
    runUntilSwitch(5.0f);
    EXPECT_EQ(game->currentStateId, 23);
}

TEST(ColourSceneDepthTest, TheMainModelsDepthFollowsTheWindowWidth)
{
    EXPECT_NEAR(DemoEndStateSceneHandler::frontDepth(1920, 0.1f), 1.0f, 1e-6f);
    EXPECT_NEAR(DemoEndStateSceneHandler::frontDepth(1280, 0.1f), 1.3333f, 1e-4f);
    // Wide windows: held at the camera's near clip distance; narrow ones at 2.
    EXPECT_FLOAT_EQ(DemoEndStateSceneHandler::frontDepth(3840, 0.1f), 0.1f);
    EXPECT_FLOAT_EQ(DemoEndStateSceneHandler::frontDepth(0, 0.1f), 2.0f);
}

// ---- Staff roll and title.

TEST_F(IntroScreenTest, TheStaffRollEndsTheProgramAfterSixteenSeconds)
{
    start(20);
    auto* staff = dynamic_cast<StaffStateSceneHandler*>(top());
    ASSERT_NE(staff, nullptr);
    runFor(15.5f);
    EXPECT_EQ(staff->getPhase(), 1);
    runFor(1.0f);
    EXPECT_TRUE(game->quitRequested || game->requestedStateId == GameState::quit);

    // The texts are kept reversed; turned around they read.
    EXPECT_EQ(StaffStateSceneHandler::titleText().asUTF8(), "Corvid Flight Crew");
    EXPECT_EQ(StaffStateSceneHandler::bodyText().asUTF8().rfind("Thank you for playing"),
              StaffStateSceneHandler::bodyText().asUTF8().size() - 21);
}

// Input is captured on logic steps and read on render steps: a skip press captured on a pass
// without a render step must still be taken by the staff roll and the title.
TEST_F(IntroScreenTest, TheStaffRollAndTheTitleTakeASkipPressedEarlierInTheFrame)
{
    for (const int stateId : {20, 18})
    {
        start(stateId);
        runFor(1.0f);
        // Both run in phase 1 until the skip.
        const auto phaseOf = [&] {
            auto* screen = dynamic_cast<FrontEndScreen*>(top());
            return screen ? screen->getPhase() : -1;
        };
        const int running = MenuPhase::Running;
        ASSERT_EQ(phaseOf(), running) << stateId;
        input.actions[MenuSelector::acceptAction].reset(new PressedEarlierInFrameAction());
        pass(20);
        input.actions[MenuSelector::acceptAction].reset(new InputAction(MenuSelector::acceptAction, 0, 0, "Idle"));
        EXPECT_NE(phaseOf(), running) << stateId;
        Singleton<InputManager>::instance = nullptr;
        HeadlessGameFixture::TearDown();
        started = false;
    }
}

TEST_F(IntroScreenTest, TheTitleFitsThePictureAndLeadsOnByWhereItCameFrom)
{
    // A picture twice as wide as high in a 1280 x 720 window: 0.8888 of the height.
    EXPECT_FLOAT_EQ(TitleStateSceneHandler::pictureHeight(1024, 512, 1280, 720), 0.8888f);
    EXPECT_FLOAT_EQ(TitleStateSceneHandler::pictureHeight(512, 512, 1280, 720), 1.7777f);
    // A picture or window without size gives no height (the screen then fills the window).
    EXPECT_FLOAT_EQ(TitleStateSceneHandler::pictureHeight(0, 512, 1280, 720), 0.0f);
    EXPECT_FLOAT_EQ(TitleStateSceneHandler::pictureHeight(1024, 0, 1280, 720), 0.0f);
    EXPECT_FLOAT_EQ(TitleStateSceneHandler::pictureHeight(1024, 512, 0, 0), 0.0f);
    EXPECT_EQ(TitleStateSceneHandler::nextStateAfter(17, 6), 19);
    EXPECT_EQ(TitleStateSceneHandler::nextStateAfter(6, 6), 31);
    EXPECT_EQ(TitleStateSceneHandler::nextStateAfter(9, 6), 6);

    start(18);
    auto* title = dynamic_cast<TitleStateSceneHandler*>(top());
    ASSERT_NE(title, nullptr);
    runFor(5.5f);
    EXPECT_EQ(title->getPhase(), MenuPhase::Running);
    runUntilSwitch(2.0f);
    EXPECT_EQ(game->currentStateId, game->homeStateId);
}

// ---- Language screen, survival menu, options sub-menu.

TEST_F(IntroScreenTest, TheLanguageScreenSavesBothFilesAndLeadsToTheSplash)
{
    start(1);
    useOwnLanguages();
    auto* screen = dynamic_cast<LanguageStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    for (int index = 0; index < 40 && screen->getMenu()->getMode() != MenuSelector::Active; ++index)
        pass(50);
    ASSERT_EQ(screen->getPhase(), MenuPhase::Running);
    press(MenuSelector::nextAction);
    press(MenuSelector::nextAction);
    EXPECT_EQ(screen->getChoice(), 2);
    press(MenuSelector::acceptAction);
    runUntilSwitch(3.0f);
    EXPECT_EQ(game->currentStateId, 2);
    EXPECT_EQ(Singleton<GameLanguage>::instance->getLanguageId(), 2);
    EXPECT_EQ(Singleton<EngineLanguage>::instance->getLanguageId(), 2);
    EXPECT_NE(readText(folder / "GameLanguage.xml").find("LANGUAGETYPE Value=\"2\""), std::string::npos);
    EXPECT_NE(readText(folder / "GameLanguage.xml").find("ISFIRSTRUN"), std::string::npos);
    EXPECT_NE(readText(folder / "EngineLanguage.xml").find("LANGUAGETYPE Value=\"2\""), std::string::npos);

    // A file that cannot be written is named in the log; the other is still written whole.
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    delete Singleton<EngineLanguage>::instance;
    Singleton<EngineLanguage>::instance =
        new EngineLanguage(EngineLanguage::defaultTextPrefix, (folder / "blocker" / "EngineLanguage.xml").string());
    CapturedLog log;
    EXPECT_FALSE(LanguageStateSceneHandler::applyLanguage(4));
    EXPECT_NE(log.text().find("blocker"), std::string::npos);
    EXPECT_NE(readText(folder / "GameLanguage.xml").find("LANGUAGETYPE Value=\"4\""), std::string::npos);
    // An index outside the eight languages changes nothing.
    EXPECT_TRUE(LanguageStateSceneHandler::applyLanguage(8));
    EXPECT_EQ(Singleton<GameLanguage>::instance->getLanguageId(), 4);
}

TEST_F(IntroScreenTest, TheSurvivalMenuLeadsToItsThreeStates)
{
    EXPECT_EQ(SurvivalLoadStateSceneHandler::nextStateOf(1, 6), 37);
    EXPECT_EQ(SurvivalLoadStateSceneHandler::nextStateOf(2, 6), 22);
    EXPECT_EQ(SurvivalLoadStateSceneHandler::nextStateOf(3, 6), 6);
    // No choice has no screen of its own: home, not an id without a screen.
    EXPECT_EQ(SurvivalLoadStateSceneHandler::nextStateOf(-1, 6), 6);

    start(9);
    auto* screen = dynamic_cast<SurvivalLoadStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getChoice(), 1);
    for (int index = 0; index < 40 && screen->getMenu()->getMode() != MenuSelector::Active; ++index)
        pass(50);
    press(MenuSelector::nextAction);
    EXPECT_EQ(screen->getChoice(), 2);
    press(MenuSelector::acceptAction);
    runUntilSwitch(3.0f);
    EXPECT_EQ(game->currentStateId, 22);
}

TEST_F(IntroScreenTest, TheOptionsSubMenuStartsOnTheLanguageInUseAndListsTheTables)
{
    EXPECT_EQ(HomeOptionsStateSceneHandler::returnStateOf(10, 6), 10);
    EXPECT_EQ(HomeOptionsStateSceneHandler::returnStateOf(-1, 6), 6);
    EXPECT_EQ(HomeOptionsStateSceneHandler::returnStateOf(24, 6), 6);
    EXPECT_EQ(HomeOptionsStateSceneHandler::returnStateOf(41, 6), 6);

    start(8);
    useOwnLanguages();
    Singleton<GameLanguage>::instance->setLanguageId(3);
    Singleton<EngineLanguage>::instance->setLanguageId(3);
    game->requestedStateId = 11;
    runUntilSwitch(1.0f);
    auto* screen = dynamic_cast<HomeOptionsStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    MenuSelector* menu = screen->getMenu();
    ASSERT_NE(menu, nullptr);
    // Entering does not switch the session's language.
    EXPECT_EQ(Singleton<GameLanguage>::instance->getLanguageId(), 3);
    EXPECT_EQ(menu->getEntryValue(HomeOptionsStateSceneHandler::LanguageRow), 3);
    EXPECT_EQ(menu->getRowValueCount(HomeOptionsStateSceneHandler::LanguageRow), 7);
    EXPECT_EQ(menu->getRowValueCount(HomeOptionsStateSceneHandler::EngineTextRow), EngineLanguage::tableSize);
    EXPECT_EQ(menu->getRowValueCount(HomeOptionsStateSceneHandler::GameTextRow), GameLanguage::tableSize);
    EXPECT_EQ(menu->getRowValueCount(HomeOptionsStateSceneHandler::ExitRow), 0);
    // A table shorter than its size lists only what it has; an empty text stays a row value.
    const std::vector<Ogre::UTFString> shortTable = {Ogre::UTFString("a"), Ogre::UTFString()};
    ASSERT_EQ(HomeOptionsStateSceneHandler::tableValues(shortTable).size(), 2u);
    EXPECT_EQ(HomeOptionsStateSceneHandler::tableValues(shortTable)[1].asUTF8(), " ");

    // A new language on row 0 switches both languages and rebuilds the menu in it.
    for (int index = 0; index < 40 && menu->getMode() != MenuSelector::Active; ++index)
        pass(50);
    press(MenuSelector::increaseAction);
    runFor(1.0f);
    EXPECT_EQ(Singleton<GameLanguage>::instance->getLanguageId(), 4);
    EXPECT_EQ(Singleton<EngineLanguage>::instance->getLanguageId(), 4);
    ASSERT_NE(screen->getMenu(), nullptr);
    EXPECT_EQ(screen->getMenu()->getEntryValue(HomeOptionsStateSceneHandler::LanguageRow), 4);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    EXPECT_FALSE(fs::exists(folder / "GameLanguage.xml"));

    // Back asks the exit row's question; yes returns to the state it came from.
    menu = screen->getMenu();
    for (int index = 0; index < 40 && menu->getMode() != MenuSelector::Active; ++index)
        pass(50);
    press(MenuSelector::backAction);
    EXPECT_EQ(screen->getChoice(), HomeOptionsStateSceneHandler::ExitRow);
    runFor(0.5f);
    press(MenuSelector::previousAction);
    press(MenuSelector::acceptAction);
    runUntilSwitch(3.0f);
    EXPECT_EQ(game->currentStateId, 8);
}

// The language row offers languages 0 to 6: entered in the last language, the sub-menu keeps it.
TEST_F(IntroScreenTest, TheOptionsSubMenuKeepsALanguageItsRowDoesNotOffer)
{
    start(8);
    useOwnLanguages();
    Singleton<GameLanguage>::instance->setLanguageId(7);
    Singleton<EngineLanguage>::instance->setLanguageId(7);
    game->requestedStateId = 11;
    runUntilSwitch(1.0f);
    ASSERT_NE(dynamic_cast<HomeOptionsStateSceneHandler*>(top()), nullptr);
    EXPECT_EQ(Singleton<GameLanguage>::instance->getLanguageId(), 7);
    EXPECT_EQ(Singleton<EngineLanguage>::instance->getLanguageId(), 7);
}

// The back key's fade locks the input: a skip pressed meanwhile is not taken, so that it cannot
// start a fade and a next state of its own that race the back's.
TEST_F(IntroScreenTest, TheOpeningTakesNoSkipDuringTheBackFade)
{
    HeldSingleton<SessionManager> session;
    start(5);
    auto* opening = dynamic_cast<OpeningStateSceneHandler*>(top());
    ASSERT_NE(opening, nullptr);
    runFor(5.5f);
    ASSERT_EQ(opening->getPhase(), 4);
    // The lock the game's back sequence sets before its fade (the switch home that ends it
    // would delete the screen under the test).
    opening->lockInput();
    press(MenuSelector::acceptAction);
    EXPECT_EQ(opening->getPhase(), 4);
}
