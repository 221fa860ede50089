// The controls screen in a game object run without a window, reached from the options as a player
// reaches it, with the real input manager on injected device readings: capturing a key, a mouse
// button, a mouse axis, a pad button and a hat, a captured input shown on another row swapping
// the two rows, cancel, the key held when the capture began, saving with its result checked,
// restoring the defaults, leaving without saving; what the screen says: its first row selected
// at opening, the prompt of a row waiting for an input, the questions in words with "No" first;
// the names of inputs and of every row's action in every language; and the menus moved with a
// pad; the cursors passing over the empty row above save.

#include "Game/Presentation/MenuSelector.h"
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"
#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"
#include "Game/States/FrontEnd/DescribeInputSource.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"

#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeadlessGameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;

class FactoryLayer : public GameLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override { return createStateSceneHandler(stateId); }
};

// Key codes of the device layer.
enum Key
{
    Escape = 1,
    Backspace = 14,
    T = 20,
    Return = 28,
    S = 31,
    Up = 200,
    Right = 205,
    Down = 208,
};

class ControlsScreenTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        Game::setStartStateId(startState);
        HeadlessGameFixture::SetUp();
        folder = fs::temp_directory_path() / ("ControlsScreenTest_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Profile");
        input = std::make_unique<InputManager>();
        keyboard = &input->getDevices().attachKeyboardReading();
        mouse = &input->getDevices().attachMouseReading();
        pad = &input->getDevices().attachJoystickReading();
        pad->buttons.assign(12, false);
        pad->axes.assign(6, 0);
        pad->povs.assign(1, 0);
        input->refreshInputSources();
        // No profile file yet: the defaults, as a first start has them.
        input->loadProfile(profilePath().string());
        input->setFrameNumberSource(&frameNumber);
        Singleton<InputManager>::instance = input.get();
    }

    void TearDown() override
    {
        // The game object would destroy an input manager it finds: this one is the test's.
        Singleton<InputManager>::instance = nullptr;
        HeadlessGameFixture::TearDown();
        input.reset();
        Game::setStartStateId(33);
        fs::remove_all(folder);
    }

    fs::path profilePath() const { return folder / "Profile" / "current.xml"; }

    StateSceneHandler* top() const { return game->getHandlers().back(); }

    // One pass, then a frame is handed over: a press counts in the pass that saw it.
    void step(int ms = 20)
    {
        pass(ms);
        ++frameNumber;
    }

    void pressKey(int code)
    {
        keyboard->keys[static_cast<size_t>(code)] = true;
        step();
        keyboard->keys[static_cast<size_t>(code)] = false;
        step();
    }

    void pressPadButton(int button)
    {
        pad->buttons[static_cast<size_t>(button)] = true;
        step();
        pad->buttons[static_cast<size_t>(button)] = false;
        step();
    }

    // Passes until the condition holds (at most two seconds of game passes).
    template <typename Condition>
    bool waitUntil(Condition condition)
    {
        for (int index = 0; index < 100 && !condition(); ++index)
            step(20);
        return condition();
    }

    // The options screen leads to the controls screen (its first entry), which opens on its first
    // row.
    ControlsStateSceneHandler* openControls()
    {
        auto* options = dynamic_cast<ConfigStateSceneHandler*>(top());
        EXPECT_NE(options, nullptr);
        EXPECT_TRUE(waitUntil([&] { return options->getPhase() == MenuPhase::Running &&
                                           options->getMenu()->getMode() == MenuSelector::Active; }));
        EXPECT_EQ(options->getMenu()->getSelectedIndex(), ConfigStateSceneHandler::Controls);
        pressKey(Return);
        EXPECT_TRUE(waitUntil([&] { return game->currentStateId == 12; }));
        auto* controls = dynamic_cast<ControlsStateSceneHandler*>(top());
        EXPECT_NE(controls, nullptr);
        if (controls)
        {
            EXPECT_TRUE(waitUntil([&] { return controls->getPhase() == MenuPhase::Running &&
                                               controls->getMenu()->getMode() == MenuSelector::Active; }));
        }
        return controls;
    }

    // Moves the selection with the arrow keys (the shorter way round).
    void select(ControlsStateSceneHandler& screen, int entry)
    {
        MenuSelector* menu = screen.getMenu();
        for (int index = 0; index < 30 && menu->getSelectedIndex() != entry; ++index)
        {
            const int forward = (entry - menu->getSelectedIndex() + 25) % 25;
            pressKey(forward <= 12 ? Down : Up);
        }
        ASSERT_EQ(menu->getSelectedIndex(), entry);
    }

    // Accept on a capture row, then a pass without input: the next new input is taken.
    void startCapture(ControlsStateSceneHandler& screen, int row)
    {
        select(screen, row);
        pressKey(Return);
        ASSERT_TRUE(screen.getMenu()->isCapturing());
        step();
        ASSERT_EQ(screen.getCaptureState(), ControlsStateSceneHandler::CaptureReady);
    }

    // Accepts the selected question entry and answers yes (up from the "No" highlighted first).
    void acceptWithQuestion(ControlsStateSceneHandler& screen)
    {
        pressKey(Return);
        ASSERT_TRUE(waitUntil([&] { return screen.getMenu()->getMode() == MenuSelector::Question; }));
        ASSERT_EQ(screen.getMenu()->getAnswerIndex(), 1);
        pressKey(Up);
        pressKey(Return);
    }

    // The keyboard-and-mouse input bound to block position k of controller 0.
    const InputSource* keyboardBinding(int k) const
    {
        const int index = input->controllerActionIndex(0, k);
        const InputSource* source = input->findBindingByDevice(index, InputSource::mouseDevice);
        return source ? source : input->findBindingByDevice(index, InputSource::keyboardDevice);
    }

    FactoryLayer layer;
    int startState = 10;
    fs::path folder;
    std::unique_ptr<InputManager> input;
    KeyboardReading* keyboard = nullptr;
    MouseReading* mouse = nullptr;
    JoystickReading* pad = nullptr;
    uint32_t frameNumber = 1;
};

// The controls screen as the first state ("--state 12"): no screen came before it.
class ControlsFirstStateTest : public ControlsScreenTest
{
protected:
    ControlsFirstStateTest() { startState = 12; }
};

// Row 8 stands for block position 24 (forward, W), row 9 for 25 (back, S), row 10 for 12
// (boost, left shift), row 18 for 3 (fourth weapon group, R).
constexpr int forwardRow = 8;
constexpr int backRow = 9;
constexpr int boostRow = 10;
}

TEST_F(ControlsScreenTest, CapturedKeysAxesAndPadButtonsBindSwapOrAreRefused)
{
    ControlsStateSceneHandler* screen = openControls();
    ASSERT_NE(screen, nullptr);
    MenuSelector* menu = screen->getMenu();
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("W"));
    EXPECT_EQ(menu->getRowValueText(2), Ogre::UTFString("Mouse Y (+)"));
    EXPECT_FALSE(screen->hasUnsavedChanges());

    // A new key: the key that started the capture (held on) is not taken, T is.
    select(*screen, forwardRow);
    keyboard->keys[Return] = true;
    step();
    ASSERT_TRUE(menu->isCapturing());
    step();
    step();
    EXPECT_TRUE(menu->isCapturing());
    keyboard->keys[Return] = false;
    step();
    EXPECT_TRUE(menu->isCapturing());
    pressKey(T);
    EXPECT_FALSE(menu->isCapturing());
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("T"));
    ASSERT_NE(keyboardBinding(24), nullptr);
    EXPECT_EQ(keyboardBinding(24)->index, T);
    EXPECT_TRUE(screen->hasUnsavedChanges());
    EXPECT_FALSE(input->waitingForInput);

    // A key shown on exactly one other row: the two rows swap bindings and texts.
    startCapture(*screen, backRow);
    pressKey(T);
    EXPECT_EQ(menu->getRowValueText(backRow), Ogre::UTFString("T"));
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("S"));
    EXPECT_EQ(keyboardBinding(25)->index, T);
    EXPECT_EQ(keyboardBinding(24)->index, S);

    // The key a row already shows binds it to the same key again.
    startCapture(*screen, backRow);
    pressKey(T);
    EXPECT_EQ(menu->getRowValueText(backRow), Ogre::UTFString("T"));
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("S"));

    // Cancel ends the capture; the row keeps its binding.
    startCapture(*screen, boostRow);
    pressKey(Backspace);
    EXPECT_FALSE(menu->isCapturing());
    EXPECT_FALSE(input->waitingForInput);
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Left Shift"));

    // A mouse axis gathers its motion over several passes: the wheel turned forward.
    startCapture(*screen, boostRow);
    mouse->z.rel = 300;
    EXPECT_TRUE(waitUntil([&] { return !menu->isCapturing(); }));
    mouse->z.rel = 0;
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Mouse Wheel (+)"));
    ASSERT_NE(keyboardBinding(12), nullptr);
    EXPECT_EQ(keyboardBinding(12)->kind, InputSource::axisKind);

    // A mouse button no row shows.
    startCapture(*screen, boostRow);
    mouse->buttons = 1 << 3;
    step();
    mouse->buttons = 0;
    step();
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Mouse Button 4"));
    EXPECT_EQ(keyboardBinding(12)->device, InputSource::mouseDevice);
    EXPECT_EQ(keyboardBinding(12)->kind, InputSource::buttonKind);

    // The joystick class: entry 0 changed rebuilds the menu for the pad's block.
    select(*screen, ControlsStateSceneHandler::DeviceEntry);
    pressKey(Right);
    ASSERT_TRUE(waitUntil([&] { return screen->getDeviceClass() == 1 && screen->getPhase() == MenuPhase::Running; }));
    menu = screen->getMenu();
    // The rebuilt menu stays on the row the player changed.
    EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::DeviceEntry);
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("Axis 2 (-)"));
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Button 1"));
    // A key is not the joystick's: the capture goes on until a pad button comes.
    startCapture(*screen, boostRow);
    pressKey(T);
    EXPECT_TRUE(menu->isCapturing());
    pressPadButton(8);
    EXPECT_FALSE(menu->isCapturing());
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Button 9"));
    const InputSource* padBoost = input->findBindingByDevice(input->controllerActionIndex(1, 12), 0);
    ASSERT_NE(padBoost, nullptr);
    EXPECT_EQ(padBoost->index, 8);
    // A hat direction no row shows.
    startCapture(*screen, boostRow);
    pad->povs[0] = 256;
    step();
    pad->povs[0] = 0;
    step();
    EXPECT_EQ(menu->getRowValueText(boostRow), Ogre::UTFString("Hat 1 (right)"));
    // The keyboard block kept its own binding.
    EXPECT_EQ(keyboardBinding(12)->kind, InputSource::buttonKind);
}

TEST_F(ControlsScreenTest, SavesAreCheckedRestoreAndLeavingWithoutSavingKeepTheFile)
{
    ControlsStateSceneHandler* screen = openControls();
    ASSERT_NE(screen, nullptr);
    MenuSelector* menu = screen->getMenu();
    startCapture(*screen, forwardRow);
    pressKey(T);
    ASSERT_TRUE(screen->hasUnsavedChanges());

    // A profile that cannot be written: the change stays in the table and unsaved, the player is
    // told and the log names the file.
    fs::remove_all(folder / "Profile");
    std::ofstream(folder / "Profile") << "a file where the folder should be";
    {
        CapturedLog log;
        select(*screen, ControlsStateSceneHandler::saveEntry);
        acceptWithQuestion(*screen);
        ASSERT_TRUE(waitUntil([&] { return log.text().find(profilePath().string()) != std::string::npos; }));
        EXPECT_TRUE(menu->isMessageShowing());
        EXPECT_TRUE(waitUntil([&] { return screen->getPhase() == MenuPhase::Running; }));
        EXPECT_TRUE(screen->hasUnsavedChanges());
    }
    menu = screen->getMenu();
    EXPECT_EQ(keyboardBinding(24)->index, T);

    // Written: the file holds the new key, nothing is unsaved.
    fs::remove(folder / "Profile");
    fs::create_directories(folder / "Profile");
    ASSERT_TRUE(waitUntil([&] { return !menu->isMessageShowing() && menu->getMode() == MenuSelector::Active; }));
    select(*screen, ControlsStateSceneHandler::saveEntry);
    acceptWithQuestion(*screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->hasUnsavedChanges() && screen->getPhase() == MenuPhase::Running; }));
    {
        InputManager reader;
        reader.loadProfile(profilePath().string());
        const InputSource* saved = reader.findBindingByDevice(reader.controllerActionIndex(0, 24), -2);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->index, T);
    }

    // Restore the defaults: the table holds them (W again), the file does not yet.
    menu = screen->getMenu();
    select(*screen, ControlsStateSceneHandler::restoreEntry);
    acceptWithQuestion(*screen);
    ASSERT_TRUE(waitUntil([&] { return screen->getPhase() == MenuPhase::Running && screen->hasUnsavedChanges(); }));
    menu = screen->getMenu();
    ASSERT_TRUE(waitUntil([&] { return menu->getMode() == MenuSelector::Active; }));
    EXPECT_EQ(menu->getRowValueText(forwardRow), Ogre::UTFString("W"));
    EXPECT_EQ(input->getProfilePath(), profilePath().string());

    // Back with a change not saved asks the exit question first; yes drops the change (the
    // file's T again) and leaves for the options.
    pressKey(Escape);
    EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::exitEntry);
    ASSERT_TRUE(waitUntil([&] { return menu->getMode() == MenuSelector::Question; }));
    EXPECT_EQ(game->currentStateId, 12);
    pressKey(Up);
    pressKey(Return);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 10; }));
    EXPECT_EQ(keyboardBinding(24)->index, T);
}

// Leaving without a profile file at all brings the defaults back: nothing the player refused to
// save stays in the table (the table is written at shutdown).
TEST_F(ControlsScreenTest, LeavingWithoutAFileDropsTheChangeAndBackLeavesAtOnceWhenNothingChanged)
{
    ControlsStateSceneHandler* screen = openControls();
    ASSERT_NE(screen, nullptr);
    pressKey(Escape);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 10; }));

    auto* options = dynamic_cast<ConfigStateSceneHandler*>(top());
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(waitUntil([&] { return options->getMenu()->getMode() == MenuSelector::Active; }));
    pressKey(Return);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 12; }));
    screen = dynamic_cast<ControlsStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->getMenu()->getMode() == MenuSelector::Active; }));
    startCapture(*screen, forwardRow);
    pressKey(T);
    ASSERT_EQ(keyboardBinding(24)->index, T);
    select(*screen, ControlsStateSceneHandler::exitEntry);
    acceptWithQuestion(*screen);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 10; }));
    EXPECT_FALSE(fs::exists(profilePath()));
    EXPECT_EQ(keyboardBinding(24)->index, 17); // W
}

TEST_F(ControlsScreenTest, InputsAreNamedByDeviceKindAndMode)
{
    struct Case
    {
        InputSource source;
        const char* text;
    };
    const Case cases[] = {
        {{-2, 0, 17, -1}, "W"},
        {{-2, 0, 200, -1}, "Up"},
        {{-2, 0, 84, -1}, " "}, // a key without a name
        {{-1, 0, 1, -1}, "Right Mouse Button"},
        {{-1, 2, 0, 1}, "Mouse X (-)"},
        {{-1, 2, 2, 3}, "Mouse Wheel (full, inverted)"},
        {{-1, 1, 0, 1}, " "}, // a mouse has no hats
        {{0, 0, 0, -1}, "Button 1"},
        {{1, 1, 0, 4097}, "Hat 1 (up left)"},
        {{0, 1, 1, 0}, "Hat 2 (centre)"},
        {{0, 2, 4, 0}, "Axis 5 (+)"},
        {{0, 3, 0, 6}, "Slider 1 Y (full)"},
        {{0, 0, 40, -1}, " "}, // past the named buttons
        {{0, 4, 0, 0}, " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeInputSource(&c.source).asUTF8(), c.text) << c.source.device << " " << c.source.kind;
    EXPECT_EQ(describeInputSource(nullptr), Ogre::UTFString(" "));
}

// Every row names its action and its input in every language. Each action row's caption and
// side text are lines of the language's own table (the third to fifth weapon groups' rows, bound
// to the middle mouse button, R and F, stood with no name), and every input the default profile
// binds, on the keyboard, the mouse and a pad, has a name, the same row for row as the screen
// shows it.
TEST_F(ControlsScreenTest, EveryActionRowAndEveryDefaultInputIsNamedInEveryLanguage)
{
    GameLanguage* gameLanguage = Singleton<GameLanguage>::instance;
    EngineLanguage* engineLanguage = Singleton<EngineLanguage>::instance;
    ASSERT_NE(gameLanguage, nullptr);
    ASSERT_NE(engineLanguage, nullptr);
    const int chosen = engineLanguage->getLanguageId();
    const auto isWords = [](const Ogre::UTFString& text) {
        return text.find_first_not_of(Ogre::UTFString(" ")) != Ogre::UTFString::npos && text != Ogre::UTFString("-");
    };
    for (int language = 0; language < LanguageTexts::languageCount; ++language)
    {
        SCOPED_TRACE(language);
        const std::vector<Ogre::UTFString>& table = gameLanguage->getTable(language);
        for (int row = ControlsStateSceneHandler::firstActionRow; row <= ControlsStateSceneHandler::pauseRow; ++row)
        {
            const ControlsStateSceneHandler::ActionTexts texts = ControlsStateSceneHandler::actionTextsOfRow(row);
            for (int id : {texts.caption, texts.sideText})
            {
                ASSERT_GE(id, 0) << "row " << row;
                ASSERT_LT(id, static_cast<int>(table.size())) << "row " << row;
                EXPECT_TRUE(isWords(table[static_cast<size_t>(id)])) << "row " << row << ", text " << id;
            }
        }
        engineLanguage->setLanguageId(language);
        for (const auto& action : input->actions)
            for (const auto& binding : action->bindings)
            {
                const InputSource& source = binding->getSource();
                EXPECT_TRUE(isWords(describeInputSource(&source)))
                    << action->ActionName << ": device " << source.device << ", kind " << source.kind << ", index "
                    << source.index << ", mode " << source.mode;
            }
    }
    engineLanguage->setLanguageId(chosen);
}

// The menus move with a pad: the default profile binds the pad's hat and left stick to the menu
// moves, A to accept and B to back, and the screens take them.
TEST_F(ControlsScreenTest, APadMovesChoosesAndLeavesTheMenus)
{
    auto* options = dynamic_cast<ConfigStateSceneHandler*>(top());
    ASSERT_NE(options, nullptr);
    MenuSelector* menu = options->getMenu();
    ASSERT_TRUE(waitUntil([&] { return options->getPhase() == MenuPhase::Running && menu->getMode() == MenuSelector::Active; }));
    // Hat down, hat down, left stick up: entry 1.
    for (const int direction : {16, 16})
    {
        pad->povs[0] = direction;
        step();
        pad->povs[0] = 0;
        step();
    }
    EXPECT_EQ(menu->getSelectedIndex(), 2);
    pad->axes[1] = -32000;
    step();
    pad->axes[1] = 0;
    step();
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    pad->povs[0] = 1;
    step();
    pad->povs[0] = 0;
    step();
    ASSERT_EQ(menu->getSelectedIndex(), ConfigStateSceneHandler::Controls);
    // A chooses the controls screen; B there leaves it for the options again.
    pressPadButton(0);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 12; }));
    auto* controls = dynamic_cast<ControlsStateSceneHandler*>(top());
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controls->getMenu()->getMode() == MenuSelector::Active; }));
    pressPadButton(1);
    ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 10; }));
}

// The spare row between pause and save shows nothing and chooses nothing: moving down from pause
// lands on save, up from save on pause, and a whole round of moves never stops on it.
TEST_F(ControlsScreenTest, TheCursorsPassOverTheEmptyRow)
{
    ControlsStateSceneHandler* screen = openControls();
    ASSERT_NE(screen, nullptr);
    MenuSelector* menu = screen->getMenu();
    select(*screen, ControlsStateSceneHandler::pauseRow);
    pressKey(Down);
    EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::saveEntry);
    pressKey(Up);
    EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::pauseRow);
    for (const int key : {Down, Up})
    {
        // One round: every other entry once, back where it started.
        std::set<int> visited;
        for (int move = 0; move < ControlsStateSceneHandler::entryCount - 1; ++move)
        {
            pressKey(key);
            visited.insert(menu->getSelectedIndex());
        }
        EXPECT_EQ(visited.count(ControlsStateSceneHandler::spareRow), 0u) << (key == Down ? "moving down" : "moving up");
        EXPECT_EQ(visited.size(), size_t(ControlsStateSceneHandler::entryCount - 1));
        EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::pauseRow);
    }
}

// Started in the controls screen, its exit entry leads home rather than to a state of no screen.
TEST_F(ControlsFirstStateTest, ExitLeadsHomeWhenNoScreenCameBefore)
{
    auto* screen = dynamic_cast<ControlsStateSceneHandler*>(top());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->getPhase() == MenuPhase::Running &&
                                       screen->getMenu()->getMode() == MenuSelector::Active; }));
    select(*screen, ControlsStateSceneHandler::exitEntry);
    pressKey(Return);
    EXPECT_TRUE(waitUntil([&] { return game->currentStateId == game->homeStateId; }));
}

// What the screen says, in the language's words from its table: it opens on its first row, a row
// waiting for an input says so, and each question (save, restore, leaving with changes not
// saved) asks in words with "No" highlighted, which keeps everything as it was.
TEST_F(ControlsScreenTest, OpensOnTheFirstRowAndSaysWhatItWaitsForAndWhatItAsks)
{
    struct Language
    {
        int id;
        const char* prompt;  // text 70 in English, the words a non-English table must not keep
        const char* leaving; // text 108 in English
    };
    const Language languages[] = {{0, "Press the new input now", "Leave without saving your changes?"},
                                  {5, nullptr, nullptr}};
    GameLanguage* language = Singleton<GameLanguage>::instance;
    ASSERT_NE(language, nullptr);
    for (const Language& l : languages)
    {
        SCOPED_TRACE("language " + std::to_string(l.id));
        language->setLanguageId(l.id);
        const Ogre::UTFString prompt = language->getText(70);
        const Ogre::UTFString leaving = language->getText(108);
        if (l.prompt)
        {
            EXPECT_EQ(prompt.asUTF8(), l.prompt);
            EXPECT_EQ(leaving.asUTF8(), l.leaving);
        }
        else
        {
            EXPECT_NE(prompt.asUTF8(), languages[0].prompt) << "left in English";
            EXPECT_NE(leaving.asUTF8(), languages[0].leaving) << "left in English";
        }
        ControlsStateSceneHandler* screen = l.id == 0 ? openControls() : nullptr;
        if (!screen)
        {
            // From the options screen, which the first language's pass left for.
            game->requestedStateId = 12;
            ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 12; }));
            screen = dynamic_cast<ControlsStateSceneHandler*>(top());
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(waitUntil([&] { return screen->getPhase() == MenuPhase::Running &&
                                               screen->getMenu()->getMode() == MenuSelector::Active; }));
        }
        ASSERT_NE(screen, nullptr);
        MenuSelector* menu = screen->getMenu();
        EXPECT_EQ(menu->getSelectedIndex(), ControlsStateSceneHandler::DeviceEntry);
        EXPECT_EQ(screen->getChoice(), ControlsStateSceneHandler::ChooseDevice);

        // A row waiting for an input shows the prompt in its value's place; the key taken, its name.
        select(*screen, forwardRow);
        pressKey(Return);
        ASSERT_TRUE(menu->isCapturing());
        EXPECT_EQ(menu->getShownRowText(), prompt);
        pressKey(T);
        EXPECT_FALSE(menu->isCapturing());
        EXPECT_EQ(menu->getShownRowText(), Ogre::UTFString("T"));
        ASSERT_TRUE(screen->hasUnsavedChanges());

        // The questions, each in words, "No" highlighted; "No" keeps the screen and the change.
        struct Question
        {
            int entry;
            int words;
            bool byBack;
        };
        const Question questions[] = {{ControlsStateSceneHandler::saveEntry, 106, false},
                                      {ControlsStateSceneHandler::restoreEntry, 107, false},
                                      {ControlsStateSceneHandler::exitEntry, 108, false},
                                      {ControlsStateSceneHandler::exitEntry, 108, true}};
        for (const Question& q : questions)
        {
            SCOPED_TRACE("entry " + std::to_string(q.entry) + (q.byBack ? " by back" : ""));
            if (q.byBack)
            {
                select(*screen, forwardRow);
                pressKey(Escape);
            }
            else
            {
                select(*screen, q.entry);
                pressKey(Return);
            }
            ASSERT_TRUE(waitUntil([&] { return menu->getMode() == MenuSelector::Question; }));
            EXPECT_EQ(menu->getSelectedIndex(), q.entry);
            EXPECT_EQ(menu->getQuestionWords(), language->getText(q.words));
            EXPECT_NE(menu->getQuestionWords().asUTF8(), "-");
            EXPECT_EQ(menu->getAnswerIndex(), 1);
            pressKey(Return);
            ASSERT_TRUE(waitUntil([&] { return menu->getMode() == MenuSelector::Active; }));
            EXPECT_TRUE(menu->getQuestionWords().empty());
            for (int index = 0; index < 5; ++index)
                step();
            EXPECT_EQ(game->currentStateId, 12);
            EXPECT_TRUE(screen->hasUnsavedChanges());
            EXPECT_EQ(keyboardBinding(24)->index, T);
        }
        // Leaving: yes drops the change.
        select(*screen, ControlsStateSceneHandler::exitEntry);
        acceptWithQuestion(*screen);
        ASSERT_TRUE(waitUntil([&] { return game->currentStateId == 10; }));
        EXPECT_EQ(keyboardBinding(24)->index, 17); // W
    }
    language->setLanguageId(0);
}
