#include "GameEngine/DebugConsole.h"
#include "GameEngine/DebugConsoleController.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderCapture.h"
#include "Platform/LocalDateTime.h"

#include <OgreRenderWindow.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreUTFString.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace
{
// Key codes of the input layer used below.
enum Key
{
    escape = 1,
    one = 2,
    two = 3,
    seven = 8,
    eight = 9,
    backspace = 14,
    returnKey = 28,
    leftCtrl = 29,
    a = 30,
    leftShift = 42,
    period = 52,
    keypadMultiply = 55,
    leftAlt = 56,
    space = 57,
    f1 = 59,
    up = 200,
    left = 203,
    right = 205,
    down = 208,
    deleteKey = 211,
};

// The console with the clock, the input manager (a keyboard reading without OIS) and the
// controller it needs; every step is a render step of 50 ms.
class DebugConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Singleton<GameClock>::instance)
        {
            Singleton<GameClock>::create();
            ownClock = true;
        }
        clock = Singleton<GameClock>::instance;
        clock->gameMs = 100000;
        clock->renderStep = true;
        clock->renderStepSeconds = 0.05f;
        Singleton<InputManager>::create();
        input = Singleton<InputManager>::instance;
        input->setClock(&inputClock);
        keyboard = &input->getDevices().attachKeyboardReading();
        LocalDateTime::setSource([] {
            LocalDateTime time;
            time.hour = 9;
            time.minute = 5;
            time.second = 3;
            return time;
        });
        Singleton<DebugConsoleController>::create();
        controller = Singleton<DebugConsoleController>::instance;
        console = controller->console;
    }
    void TearDown() override
    {
        Singleton<DebugConsoleController>::destroy();
        Singleton<InputManager>::destroy();
        LocalDateTime::setSource(nullptr);
        if (ownClock)
            Singleton<GameClock>::destroy();
    }

    // One pass: game time moves on, the devices are captured, the controller runs.
    void pass(uint32_t ms = 50)
    {
        clock->gameMs += ms;
        inputClock.advance(ms);
        input->capture();
        controller->onInputCaptured();
        controller->update();
    }
    void openConsole()
    {
        ASSERT_TRUE(controller->toggle());
        pass();
        pass();
        ASSERT_EQ(controller->state, DebugConsoleController::open);
    }
    void setText(int key, uint32_t text) { keyboard->text[static_cast<size_t>(key)] = text; }
    // A key goes down (with the text the layout gives it) and comes up again.
    void tap(int key, uint32_t text = 0)
    {
        if (text)
            setText(key, text);
        keyboard->keys[static_cast<size_t>(key)] = true;
        pass(10);
        keyboard->keys[static_cast<size_t>(key)] = false;
        pass(10);
    }
    void typeLetters(const std::string& letters)
    {
        static const std::string layout = "qwertyuiop....asdfghjkl.....zxcvbnm";
        for (char c : letters)
            tap(16 + static_cast<int>(layout.find(c)));
    }
    void enterLine(const std::string& letters)
    {
        typeLetters(letters);
        tap(returnKey);
    }

    bool ownClock = false;
    GameClock* clock = nullptr;
    ManualInputClock inputClock;
    InputManager* input = nullptr;
    KeyboardReading* keyboard = nullptr;
    DebugConsoleController* controller = nullptr;
    DebugConsole* console = nullptr;
};
}

TEST_F(DebugConsoleTest, OpensAndClosesInATenthOfASecondAndCapturesInputMeanwhile)
{
    EXPECT_EQ(controller->state, DebugConsoleController::closed);
    EXPECT_EQ(controller->stateStartMs, 100000u);
    ASSERT_TRUE(controller->toggle());
    EXPECT_EQ(controller->state, DebugConsoleController::opening);
    EXPECT_FALSE(controller->toggle());  // no toggling while fading

    clock->renderStep = false;
    controller->update();
    EXPECT_EQ(controller->fade, 0.0f);
    EXPECT_FALSE(input->waitingForInput);
    clock->renderStep = true;

    pass();
    EXPECT_TRUE(input->waitingForInput);
    EXPECT_FLOAT_EQ(controller->fade, 0.5f);
    pass();
    EXPECT_EQ(controller->state, DebugConsoleController::open);
    EXPECT_EQ(controller->fade, 0.0f);
    EXPECT_EQ(controller->stateStartMs, clock->gameMs);

    ASSERT_TRUE(controller->toggle());
    EXPECT_EQ(controller->state, DebugConsoleController::closing);
    pass();
    pass();
    EXPECT_EQ(controller->state, DebugConsoleController::closed);
    EXPECT_FALSE(input->waitingForInput);
    EXPECT_EQ(input->capturedSourceIndex, -1);

    // A closed console takes no keys.
    tap(a);
    EXPECT_EQ(console->input, "");
}

TEST_F(DebugConsoleTest, ToggleKeysAreTheCancelActionWithEscapeHeld)
{
    input->buildDefaultProfile();
    tap(backspace);
    EXPECT_EQ(controller->state, DebugConsoleController::closed);

    keyboard->keys[escape] = true;
    pass(10);
    keyboard->keys[backspace] = true;
    pass(10);
    EXPECT_TRUE(input->action(DebugConsoleController::toggleAction).wasPressed());
    EXPECT_TRUE(controller->handleToggleKeys());
    EXPECT_EQ(controller->state, DebugConsoleController::opening);
    keyboard->keys[escape] = keyboard->keys[backspace] = false;
    pass(10);
    EXPECT_FALSE(controller->handleToggleKeys());
}

TEST_F(DebugConsoleTest, KeysTranslateToCharactersWithTheLayoutTextForModifiersAndNonLetters)
{
    struct Case
    {
        int key;
        int modifier;     // key held as modifier, 0 for none
        uint32_t text;    // what the layout reported with the press
        int expected;
    };
    const Case cases[] = {
        {a, 0, 'a', 'a'},
        {a, leftShift, 'A', 'A'},
        {a, leftCtrl, 1, 'a'},             // a control character is not a table character
        {one, 0, '1', '1'},
        {one, leftShift, '!', '!'},
        {two, leftShift, '@', '2'},        // not a table character: the key's own digit
        {seven, leftShift, '/', '/'},      // a layout with "/" on shift 7
        {eight, leftAlt, '[', '['},        // a layout with "[" on AltGr 8
        {two, leftShift, 0xB7, 0xB7},      // the middle dot
        {period, 0, 0, '.'},               // no text reported: the key's own character
        {keypadMultiply, 0, 0, '*'},
        {space, 0, ' ', ' '},
        {returnKey, 0, '\r', DebugConsole::lineEndCharacter},
        {backspace, 0, 8, DebugConsole::backspaceCharacter},
        {deleteKey, 0, 0, DebugConsole::deleteCharacter},
        {f1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        keyboard->keys.fill(false);
        if (c.modifier)
            keyboard->keys[static_cast<size_t>(c.modifier)] = true;
        setText(c.key, c.text);
        EXPECT_EQ(console->translateKey(c.key), c.expected) << "key " << c.key << " modifier " << c.modifier;
    }
}

TEST_F(DebugConsoleTest, CapturedKeysEditTheLineAtTheCursor)
{
    openConsole();
    typeLetters("abc");
    EXPECT_EQ(console->input, "abc");
    tap(left);
    tap(left);
    tap(one, '1');
    EXPECT_EQ(console->input, "a1bc");
    EXPECT_EQ(console->cursorOffset, 2);
    tap(backspace);
    EXPECT_EQ(console->input, "abc");
    tap(deleteKey);
    EXPECT_EQ(console->input, "ac");
    EXPECT_EQ(console->cursorOffset, 1);
    console->cursorVisible = true;
    EXPECT_EQ(console->buildInputText(), "a_");
    tap(right);
    tap(right);  // stops at the end
    EXPECT_EQ(console->cursorOffset, 0);
    EXPECT_EQ(console->buildInputText(), "ac_");
    console->cursorVisible = false;
    EXPECT_EQ(console->buildInputText(), "ac ");
    for (int i = 0; i < 5; ++i)
        tap(left);  // stops at the start
    EXPECT_EQ(console->cursorOffset, 2);
    tap(backspace);  // nothing before the cursor
    EXPECT_EQ(console->input, "ac");

    // Typing is refused past 200 characters; the area shows the last 100 and the cursor.
    console->input.assign(199, 'x');
    console->cursorOffset = 0;
    typeLetters("yz");
    EXPECT_EQ(console->input, std::string(199, 'x') + "y");
    console->cursorVisible = true;
    EXPECT_EQ(console->buildInputText(), std::string(99, 'x') + "y_");
    console->cursorOffset = 150;  // limited to what is shown at the next redraw
    console->redraw = true;
    pass();
    EXPECT_EQ(console->cursorOffset, 100);
}

TEST_F(DebugConsoleTest, EnteredLinesArePrintedAnsweredAndKeptInTheHistory)
{
    const bool ownLanguage = !Singleton<GameLanguage>::instance;
    if (ownLanguage)
        Singleton<GameLanguage>::create();
    const std::wstring answer = Singleton<GameLanguage>::instance->getText(DebugConsole::answerTextIndex).asWStr();
    openConsole();

    tap(returnKey);  // an empty line does nothing
    EXPECT_TRUE(console->history.empty());
    EXPECT_EQ(console->canvasLines.back(), L"");

    enterLine("hello");
    ASSERT_EQ(console->canvasLines.size(), 20u);
    EXPECT_EQ(console->canvasLines[18], L"[09:05:03] hello");
    EXPECT_EQ(console->canvasLines[19], answer);
    EXPECT_EQ(console->input, "");
    EXPECT_EQ(console->buildCanvasText().substr(18), L"[09:05:03] hello\n" + answer + L"\n");
    enterLine("hello");  // the same line again: one history entry
    enterLine("two");
    ASSERT_EQ(console->history, (std::vector<std::string>{"hello", "two"}));
    EXPECT_EQ(console->canvasLines[16], L"[09:05:03] hello");

    // Up goes to older entries and stops at the oldest; down comes back.
    tap(up);
    EXPECT_EQ(console->input, "two");
    tap(up);
    tap(up);
    EXPECT_EQ(console->input, "hello");
    EXPECT_EQ(console->historyIndex, 0);
    tap(down);
    EXPECT_EQ(console->input, "two");
    typeLetters("s");
    tap(returnKey);
    EXPECT_EQ(console->history.back(), "twos");
    EXPECT_EQ(console->historyIndex, -1);

    // At most 100 entries: the oldest goes.
    for (int i = 0; i < 100; ++i)
    {
        console->input = "line" + std::to_string(i);
        console->onKey(returnKey);
    }
    ASSERT_EQ(console->history.size(), 100u);
    EXPECT_EQ(console->history.front(), "line0");
    EXPECT_EQ(console->history.back(), "line99");

    if (ownLanguage)
        Singleton<GameLanguage>::destroy();
}

TEST_F(DebugConsoleTest, PrintingRunsTheBusyAnimationAndTheCursorBlinks)
{
    openConsole();
    enterLine("x");
    EXPECT_EQ(console->busyStep, 1);
    for (int step = 2; step <= 9; ++step)
    {
        pass(51);
        EXPECT_EQ(console->busyStep, step);
    }
    pass(50);  // not more than 50 ms: no step
    EXPECT_EQ(console->busyStep, 9);
    pass(1);
    EXPECT_EQ(console->busyStep, 0);

    const bool visible = console->cursorVisible;
    console->blinkStampMs = clock->gameMs;
    pass(499);
    EXPECT_EQ(console->cursorVisible, visible);
    pass(1);
    EXPECT_NE(console->cursorVisible, visible);
    tap(left);  // moving the cursor shows it at once
    EXPECT_TRUE(console->cursorVisible);
}

TEST_F(DebugConsoleTest, AHeldKeyRepeatsAfterHalfASecondEveryFortiethOfASecond)
{
    openConsole();
    keyboard->keys[a] = true;
    pass(10);
    EXPECT_EQ(console->input, "a");
    pass(480);
    EXPECT_FALSE(console->repeating);
    pass(20);  // 500 ms since the press
    EXPECT_TRUE(console->repeating);
    EXPECT_EQ(console->input, "a");
    for (int i = 0; i < 4; ++i)
        pass(25);
    EXPECT_EQ(console->input, "aaaaa");
    keyboard->keys[a] = false;
    pass(25);
    EXPECT_FALSE(console->repeating);
    pass(25);
    EXPECT_EQ(console->input, "aaaaa");
}

TEST_F(DebugConsoleTest, ResetReturnsToTheStartingState)
{
    openConsole();
    typeLetters("ab");
    tap(left);
    enterLine("c");
    tap(up);
    console->reset();
    EXPECT_EQ(console->input, "");
    EXPECT_EQ(console->cursorOffset, 0);
    EXPECT_EQ(console->historyIndex, -1);
    EXPECT_EQ(console->busyStep, 0);
    EXPECT_EQ(console->lastKey, -1);
    EXPECT_EQ(console->prompt, "M>");
    EXPECT_EQ(console->keyPressMs, clock->gameMs);
    EXPECT_EQ(console->history.size(), 1u);
}

// The console drawn in the game window's overlays: the text areas hold what the console shows,
// and the rendered frame has text where the command line and canvas are only while it is open.
TEST_F(DebugConsoleTest, RenderedConsoleShowsItsLinesWhileOpen)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    OverlayManager* overlays = graphics->overlayManager;
    ASSERT_NE(overlays, nullptr);
    // A console made now draws into the window's overlays.
    Singleton<DebugConsoleController>::destroy();
    Singleton<DebugConsoleController>::create();
    controller = Singleton<DebugConsoleController>::instance;
    console = controller->console;
    EXPECT_FALSE(overlays->isOverlayVisible(1));
    EXPECT_FALSE(overlays->isOverlayVisible(2));

    RenderCapture capture(graphics->getCurrentScene()->getSceneManager(), "ConsoleCapture");
    const std::vector<uint8_t> closed = capture.render();
    EXPECT_EQ(RenderCapture::countBright(closed, 0.0f, 0.4f, 1.0f, 1.0f, 120), 0);

    openConsole();
    EXPECT_TRUE(overlays->isOverlayVisible(1));
    EXPECT_TRUE(overlays->isOverlayVisible(2));
    enterLine("wwwwwwwwww");
    pass(51);
    EXPECT_EQ(overlays->findTextArea(2, "Command_Prompt_TextArea")->getCaption().asUTF8(), "|>");
    typeLetters("mmmmmmmmmm");
    console->cursorVisible = true;
    console->blinkStampMs = clock->gameMs;
    console->redraw = true;
    controller->update();
    const auto caption = [&](int group, const char* name) {
        return overlays->findTextArea(group, name)->getCaption().asWStr();
    };
    EXPECT_EQ(caption(2, "Command_Input_TextArea"), L"mmmmmmmmmm_");
    EXPECT_EQ(caption(1, "Canvas_Main_TextArea"), console->buildCanvasText());

    const std::vector<uint8_t> open = capture.render();
    // The input line at the bottom, the printed line and its answer just above it.
    EXPECT_GT(RenderCapture::countBright(open, 0.02f, 0.95f, 0.5f, 1.0f, 120), 50);
    EXPECT_GT(RenderCapture::countBright(open, 0.02f, 0.88f, 0.5f, 0.93f, 120), 50);
    EXPECT_EQ(RenderCapture::countBright(open, 0.0f, 0.0f, 1.0f, 0.4f, 120), 0);

    ASSERT_TRUE(controller->toggle());
    pass();
    pass();
    EXPECT_FALSE(overlays->isOverlayVisible(1));
    EXPECT_FALSE(overlays->isOverlayVisible(2));
    const std::vector<uint8_t> closedAgain = capture.render();
    EXPECT_EQ(RenderCapture::countBright(closedAgain, 0.0f, 0.4f, 1.0f, 1.0f, 120), 0);
}

// The real keyboard on the game window: characters typed through the X server arrive with the
// layout's text and reach the console.
TEST_F(DebugConsoleTest, KeysTypedOnTheWindowReachTheConsoleWithTheirText)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    // A fresh input manager on the game window (the fixture's has a reading without OIS).
    Singleton<InputManager>::destroy();
    Singleton<InputManager>::create();
    input = Singleton<InputManager>::instance;
    input->setClock(&inputClock);
    unsigned long windowHandle = 0;
    graphics->renderWindow->getCustomAttribute("WINDOW", &windowHandle);
    ASSERT_TRUE(input->attachWindow(windowHandle, 320, 240, true));
    pass();  // the first capture settles the pointer OIS warped into the window
    openConsole();

    // OIS drops synthetic events, so xdotool sends real ones (XTEST) to the window under the
    // pointer. Each key goes down in a capture of its own: a key that goes down and up between
    // two captures is never seen. Shift+1 is "!" on the server's US layout.
    const auto passUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pass(10);
        }
        return done();
    };
    const auto keyDown = [&](int key) { return input->getDevices().isKeyDown(key); };
    ASSERT_EQ(std::system("xdotool keydown shift"), 0);
    EXPECT_TRUE(passUntil([&] { return keyDown(leftShift); }));
    ASSERT_EQ(std::system("xdotool keydown 1"), 0);
    EXPECT_TRUE(passUntil([&] { return !console->input.empty(); }));
    ASSERT_EQ(std::system("xdotool keyup 1 keyup shift"), 0);
    EXPECT_TRUE(passUntil([&] { return !keyDown(leftShift) && !keyDown(one); }));
    ASSERT_EQ(std::system("xdotool keydown a"), 0);
    EXPECT_TRUE(passUntil([&] { return console->input.size() >= 2; }));
    ASSERT_EQ(std::system("xdotool keyup a"), 0);
    EXPECT_EQ(console->input, "!a");
    EXPECT_EQ(input->getDevices().getKeyboard()->getText(one), static_cast<uint32_t>('!'));
}
