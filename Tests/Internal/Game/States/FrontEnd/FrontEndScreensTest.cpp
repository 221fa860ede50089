// The front-end screens built on the menu framework, in a game object run without a window: what
// every menu entry says, in two languages; the options screen applying and saving each setting (a file that cannot be written stays marked
// unsaved and is named in the log), its language row's mapping between rows and language ids,
// the menu that moves only while its screen is on top, the stage select's row beside a back press, and the difficulty and help screens'
// next states. The graphics rows run on the shared window.

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "Game/States/FrontEnd/DifficultyStateSceneHandler.h"
#include "Game/States/FrontEnd/HelpStateSceneHandler.h"
#include "Game/States/FrontEnd/MenuScreen.h"
#include "Game/States/FrontEnd/StageSelectStateSceneHandler.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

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

// A general action held down for this input step only.
struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

class FrontEndScreensTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        Game::setStartStateId(startState);
        HeadlessGameFixture::SetUp();
        folder = fs::temp_directory_path() / ("FrontEndScreensTest_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The settings files go to the test's own folder.
        SoundManager::setSettingsPath((folder / "Sound.xml").string());
        delete Singleton<GameLanguage>::instance;
        Singleton<GameLanguage>::instance =
            new GameLanguage(GameLanguage::defaultTextPrefix, (folder / "GameLanguage.xml").string());
        delete Singleton<EngineLanguage>::instance;
        Singleton<EngineLanguage>::instance =
            new EngineLanguage(EngineLanguage::defaultTextPrefix, (folder / "EngineLanguage.xml").string());
        for (int index = 0; index < InputManager::generalActionCount; ++index)
            input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
        Singleton<InputManager>::instance = &input;
    }

    void TearDown() override
    {
        Singleton<InputManager>::instance = nullptr;
        HeadlessGameFixture::TearDown();
        Game::setStartStateId(33);
        SoundManager::setSettingsPath("..//Configuration//Options//Sound.xml");
        fs::remove_all(folder);
    }

    StateSceneHandler* top() const { return game->getHandlers().back(); }

    void press(int action)
    {
        input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        pass(20);
        input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    }

    // Passes until the screen reads input (its fade-in is queued).
    void settle(const FrontEndScreen& screen)
    {
        for (int index = 0; index < 20 && screen.getPhase() != MenuPhase::Running; ++index)
            pass(20);
        ASSERT_EQ(screen.getPhase(), MenuPhase::Running);
    }

    FactoryLayer layer;
    int startState = 10;
    fs::path folder;
    InputManager input;
};
}

TEST_F(FrontEndScreensTest, OptionsSaveSoundAndLanguagesAndKeepAFailedSaveMarked)
{
    auto* screen = dynamic_cast<ConfigStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    MenuSelector* menu = screen->getMenu();
    ASSERT_NE(menu, nullptr);
    SoundManager* sound = Singleton<SoundManager>::instance;
    ASSERT_NE(sound, nullptr);
    ASSERT_GE(menu->getRowValueCount(ConfigStateSceneHandler::Music), 2);
    ASSERT_GE(menu->getRowValueCount(ConfigStateSceneHandler::MasterVolume), 2);

    // Music and master volume apply at once and are saved.
    const bool musicWasOn = sound->isMusicEnabled();
    menu->setRowValue(ConfigStateSceneHandler::Music, musicWasOn ? 1 : 0);
    EXPECT_FALSE(screen->applyEntry(ConfigStateSceneHandler::Music));
    EXPECT_NE(sound->isMusicEnabled(), musicWasOn);
    EXPECT_NE(readText(folder / "Sound.xml").find(sound->isMusicEnabled() ? "\"yes\"" : "\"no\""), std::string::npos);
    menu->setRowValue(ConfigStateSceneHandler::MasterVolume, 0);
    screen->applyEntry(ConfigStateSceneHandler::MasterVolume);
    EXPECT_NE(readText(folder / "Sound.xml").find("MASTERVOLUME Value=\"" + std::to_string(sound->getMasterVolume())),
              std::string::npos);
    EXPECT_FALSE(screen->isUnsaved(ConfigStateSceneHandler::SoundFile));

    // A file that cannot be written: the change holds, the file is marked unsaved, the player
    // is told and the log names the file; the next change writes it.
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    const std::string blocked = (folder / "blocker" / "Sound.xml").string();
    SoundManager::setSettingsPath(blocked);
    CapturedLog log;
    menu->setRowValue(ConfigStateSceneHandler::Music, musicWasOn ? 0 : 1);
    screen->applyEntry(ConfigStateSceneHandler::Music);
    EXPECT_EQ(sound->isMusicEnabled(), musicWasOn);
    EXPECT_TRUE(screen->isUnsaved(ConfigStateSceneHandler::SoundFile));
    EXPECT_TRUE(menu->isMessageShowing());
    EXPECT_NE(log.text().find(blocked), std::string::npos);
    SoundManager::setSettingsPath((folder / "Sound.xml").string());
    screen->applyEntry(ConfigStateSceneHandler::MasterVolume);
    EXPECT_FALSE(screen->isUnsaved(ConfigStateSceneHandler::SoundFile));
    EXPECT_NE(readText(folder / "Sound.xml").find(musicWasOn ? "\"yes\"" : "\"no\""), std::string::npos);

    // The language row with a disabled language before the chosen one: rows and ids differ.
    GameLanguage* language = Singleton<GameLanguage>::instance;
    language->setLanguageEnabled(1, false);
    language->setLanguageId(3);
    screen->buildMenu();
    menu = screen->getMenu();
    EXPECT_EQ(menu->getRowValueCount(ConfigStateSceneHandler::Language), LanguageTexts::languageCount - 1);
    EXPECT_EQ(menu->getEntryValue(ConfigStateSceneHandler::Language), 2);
    EXPECT_EQ(screen->rowOfLanguage(2), 1);
    EXPECT_EQ(screen->languageOfRow(1), 2);
    EXPECT_EQ(screen->languageOfRow(0), 0);
    EXPECT_EQ(screen->rowOfLanguage(1), 0); // not listed
    EXPECT_EQ(screen->languageOfRow(7), -1);
    menu->setRowValue(ConfigStateSceneHandler::Language, 1);
    EXPECT_TRUE(screen->applyEntry(ConfigStateSceneHandler::Language));
    EXPECT_EQ(language->getLanguageId(), 2);
    EXPECT_EQ(Singleton<EngineLanguage>::instance->getLanguageId(), 2);
    EXPECT_NE(readText(folder / "GameLanguage.xml").find("LANGUAGETYPE Value=\"2\""), std::string::npos);
    EXPECT_NE(readText(folder / "EngineLanguage.xml").find("LANGUAGETYPE Value=\"2\""), std::string::npos);
    // The language in use: saved again, nothing to rebuild.
    EXPECT_FALSE(screen->applyEntry(ConfigStateSceneHandler::Language));
}

TEST_F(FrontEndScreensTest, OptionsLeaveOnAChangedValueAndMoveOnlyWhileOnTop)
{
    auto* screen = dynamic_cast<ConfigStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    for (int index = 0; index < 40 && screen->getMenu()->getMode() != MenuSelector::Active; ++index)
        pass(50);
    MenuSelector* menu = screen->getMenu();
    ASSERT_EQ(menu->getMode(), MenuSelector::Active);

    // Moving records the choice and applies nothing.
    press(MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    EXPECT_EQ(screen->getChoice(), 1);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    for (int index = 0; index < 5; ++index)
        press(MenuSelector::nextAction);
    ASSERT_EQ(screen->getChoice(), ConfigStateSceneHandler::Music);
    // A changed value leaves Running, saves and comes back to Running on the same screen.
    press(MenuSelector::increaseAction);
    for (int index = 0; index < 40 && screen->getPhase() != MenuPhase::Running; ++index)
        pass(50);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    EXPECT_TRUE(fs::exists(folder / "Sound.xml"));
    EXPECT_EQ(top(), screen);

    // The controls screen pushed over the options: the options' menu stands, and a menu owned
    // by the top screen still moves (the controls screen over a running state is navigable).
    game->requestedStateId = GameState::controlsOverlay;
    for (int index = 0; index < 10 && game->getHandlers().size() < 2; ++index)
        pass(20);
    ASSERT_EQ(game->getHandlers().size(), 2u);
    const int before = menu->getSelectedIndex();
    press(MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), before);
    std::unique_ptr<MenuSelector> topMenu(new MenuSelector(
        0.4f, "Latin", "Glow", nullptr, Ogre::Vector3::ZERO, Ogre::ColourValue::White, Ogre::ColourValue(0, 0, 0, 0),
        {Ogre::UTFString("A"), Ogre::UTFString("B")}, {Ogre::UTFString(), Ogre::UTFString()}, {"", ""},
        {false, false}, 0.8f, Ogre::UTFString(), true, false, nullptr, ""));
    topMenu->setOwner(top());
    topMenu->open();
    for (int index = 0; index < 8; ++index)
    {
        clock->realMs += 100;
        topMenu->update();
    }
    ASSERT_EQ(topMenu->getMode(), MenuSelector::Active);
    input.actions[MenuSelector::nextAction].reset(new PressedAction());
    topMenu->handleInput();
    EXPECT_EQ(topMenu->getSelectedIndex(), 1);
    // Without an owner a menu stands whenever two handlers are on the stack.
    topMenu->setOwner(nullptr);
    topMenu->handleInput();
    EXPECT_EQ(topMenu->getSelectedIndex(), 1);
    input.actions[MenuSelector::nextAction].reset(new InputAction(MenuSelector::nextAction, 0, 0, "Idle"));
}

TEST_F(FrontEndScreensTest, ExitLeavesForHomeAfterTheFade)
{
    auto* screen = dynamic_cast<ConfigStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    for (int index = 0; index < 40 && screen->getMenu()->getMode() != MenuSelector::Active; ++index)
        pass(50);
    press(MenuSelector::previousAction);
    ASSERT_EQ(screen->getChoice(), ConfigStateSceneHandler::Exit);
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 40 && game->currentStateId == 10; ++index)
        pass(50);
    EXPECT_EQ(game->currentStateId, game->homeStateId);
}

class StageSelectScreenTest : public FrontEndScreensTest
{
protected:
    StageSelectScreenTest() { startState = 36; }
};

// The stage select takes no back key, but a back press in the same step as a move must not leave
// the screen's row behind the row its menu shows: the confirmation leads where the menu points.
TEST_F(StageSelectScreenTest, ABackPressBesideAMoveKeepsTheRowTheMenuShows)
{
    auto* screen = dynamic_cast<StageSelectStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    MenuSelector* menu = screen->getMenu();
    for (int index = 0; index < 40 && menu->getMode() != MenuSelector::Active; ++index)
        pass(50);
    ASSERT_EQ(screen->getCurrentRow(), 1);
    input.actions[MenuSelector::backAction].reset(new PressedAction());
    press(MenuSelector::nextAction);
    input.actions[MenuSelector::backAction].reset(new InputAction(MenuSelector::backAction, 0, 0, "Idle"));
    ASSERT_EQ(menu->getSelectedIndex(), 2);
    EXPECT_EQ(screen->getCurrentRow(), 2);
    EXPECT_EQ(game->currentStateId, 36);
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 40 && game->currentStateId == 36; ++index)
        pass(50);
    EXPECT_EQ(game->currentStateId, 38);
}

class DifficultyScreenTest : public FrontEndScreensTest
{
protected:
    DifficultyScreenTest() { startState = 14; }
};

TEST_F(DifficultyScreenTest, AYesStoresTheChoiceAndLeadsToTheLevelSelection)
{
    HeldSingleton<ScoreManager> score;
    score->difficulty = 3;
    auto* screen = dynamic_cast<DifficultyStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    MenuSelector* menu = screen->getMenu();
    for (int index = 0; index < 40 && menu->getMode() != MenuSelector::Active; ++index)
        pass(50);
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    // No: the screen stays with the same choice.
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 10 && menu->getMode() != MenuSelector::Question; ++index)
        pass(50);
    ASSERT_EQ(menu->getMode(), MenuSelector::Question);
    // Back is ignored while the question is shown.
    press(MenuSelector::backAction);
    EXPECT_FALSE(game->backPending);
    press(MenuSelector::nextAction);
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 10 && menu->getMode() != MenuSelector::Active; ++index)
        pass(50);
    EXPECT_EQ(screen->getPhase(), MenuPhase::Running);
    // Yes (the default answer).
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 10 && menu->getMode() != MenuSelector::Question; ++index)
        pass(50);
    press(MenuSelector::acceptAction);
    for (int index = 0; index < 60 && game->currentStateId == 14; ++index)
        pass(50);
    EXPECT_EQ(game->currentStateId, 37);
    EXPECT_EQ(score->difficulty, 1);
}

TEST_F(DifficultyScreenTest, BackReturnsToTheStoryLoad)
{
    auto* screen = dynamic_cast<DifficultyStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    for (int index = 0; index < 40 && screen->getMenu()->getMode() != MenuSelector::Active; ++index)
        pass(50);
    press(MenuSelector::backAction);
    EXPECT_TRUE(screen->isInputLocked());
    for (int index = 0; index < 60 && game->currentStateId == 14; ++index)
        pass(50);
    EXPECT_EQ(game->currentStateId, 15);
}

class HelpScreenTest : public FrontEndScreensTest
{
protected:
    HelpScreenTest() { startState = 19; }
};

TEST_F(HelpScreenTest, ThePendingPlayStateFollowsTheSkipAction)
{
    struct Case
    {
        int pending;
        int next;
    };
    for (const Case& c : {Case{0, 25}, Case{30, 30}, Case{31, 31}, Case{29, 25}})
    {
        SCOPED_TRACE(c.pending);
        if (game->currentStateId != 19)
        {
            game->requestedStateId = 19;
            for (int index = 0; index < 10 && game->currentStateId != 19; ++index)
                pass(20);
        }
        auto* screen = dynamic_cast<HelpStateSceneHandler*>(top());
        ASSERT_NE(screen, nullptr);
        settle(*screen);
        game->pendingPlayStateId = c.pending;
        press(HelpStateSceneHandler::skipAction);
        for (int index = 0; index < 60 && game->currentStateId == 19; ++index)
            pass(50);
        EXPECT_EQ(game->currentStateId, c.next);
    }
    // A picture twice as wide as high on a 4:3 screen is wider than the screen.
    EXPECT_FLOAT_EQ(HelpStateSceneHandler::pictureWidth(2.0f, 1.0f, 4.0f / 3.0f), 1.5f);
    EXPECT_FLOAT_EQ(HelpStateSceneHandler::pictureWidth(512.0f, 512.0f, 16.0f / 9.0f), 0.5625f);
}

// What the menus say: every entry's caption, in the default language, is the word for what the
// entry leads to; in a second language no caption is left in the default one (no text missing
// from the tables, no fallback shown).
TEST_F(FrontEndScreensTest, EveryMenuEntryIsNamedForWhereItLeads)
{
    struct Caption
    {
        int stateId; // the screen; 0 for the pause menu
        int entry;
        const char* word;
    };
    const Caption captions[] = {
        // The main home: a story (first and third mode flags), a score attack, ...
        {8, 0, "Play"}, {8, 1, "Score attack"}, {8, 2, "Rankings"}, {8, 3, "Options"}, {8, 4, "Exit"},
        {7, 0, "Play"}, {7, 1, "Rankings"}, {7, 2, "Options"}, {7, 3, "Exit"},
        // The story home: the story load, the score-attack menu, the options, the save data
        // (the clear-data screen), the end.
        {6, 0, "Story"}, {6, 1, "Score attack"}, {6, 2, "Options"}, {6, 3, "Save data"}, {6, 4, "Exit"},
        {9, 0, "Score attack"}, {9, 1, "Rankings"}, {9, 2, "Back"},
        {10, ConfigStateSceneHandler::Controls, "Controls"}, {10, ConfigStateSceneHandler::Exit, "Back"},
        {0, 0, "Resume"}, {0, 1, "Controls"}, {0, 2, "Exit"},
    };
    const auto labelsOf = [](int stateId) {
        if (stateId == 0)
            return PlayStateSceneHandler::pauseMenuCaptions();
        std::unique_ptr<StateSceneHandler> handler(createStateSceneHandler(stateId));
        auto* screen = dynamic_cast<MenuScreen*>(handler.get());
        EXPECT_NE(screen, nullptr) << stateId;
        return screen && screen->getMenu() ? screen->getMenu()->getLabels() : std::vector<Ogre::UTFString>();
    };
    GameLanguage* language = Singleton<GameLanguage>::instance;
    ASSERT_NE(language, nullptr);
    ASSERT_EQ(language->getLanguageId(), 0);
    std::map<int, std::vector<Ogre::UTFString>> english, japanese;
    for (const Caption& c : captions)
        if (!english.count(c.stateId))
            english[c.stateId] = labelsOf(c.stateId);
    language->setLanguageId(5);
    for (const Caption& c : captions)
        if (!japanese.count(c.stateId))
            japanese[c.stateId] = labelsOf(c.stateId);
    language->setLanguageId(0);
    for (const Caption& c : captions)
    {
        SCOPED_TRACE("state " + std::to_string(c.stateId) + " entry " + std::to_string(c.entry));
        const auto entry = static_cast<size_t>(c.entry);
        ASSERT_LT(entry, english[c.stateId].size());
        ASSERT_LT(entry, japanese[c.stateId].size());
        EXPECT_EQ(english[c.stateId][entry].asUTF8(), c.word);
        const std::string translated = japanese[c.stateId][entry].asUTF8();
        EXPECT_FALSE(translated.empty() || translated == "-" || translated == " ");
        EXPECT_NE(translated, c.word) << "left in the default language";
    }
}
