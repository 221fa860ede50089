#include "GameEngine/Managers/InputManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBindingKinds.h"

#include <OgreUTFString.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct InputFixture : ::testing::Test
{
    ManualInputClock clock;
    std::unique_ptr<InputManager> input = std::make_unique<InputManager>();
    KeyboardReading& keyboard = input->getDevices().attachKeyboardReading();
    fs::path folder;

    InputFixture()
    {
        input->setClock(&clock);
        folder = fs::temp_directory_path() / ("input-test-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~InputFixture() override
    {
        input.reset();
        fs::remove_all(folder);
    }
    void pass(uint32_t ms = 10)
    {
        clock.advance(ms);
        input->capture();
    }
    std::string file(const char* name) const { return (folder / name).string(); }
    void write(const char* name, const std::string& text) const { std::ofstream(folder / name) << text; }
};
}

TEST_F(InputFixture, BuiltInDefaultIsCompleteAndRoundTrips)
{
    input->buildDefaultProfile();
    ASSERT_EQ(input->actionCount(), 42 + 3 * 35);
    EXPECT_EQ(input->actionsPerController, 35);
    ASSERT_TRUE(input->saveProfile(file("a.xml")));
    const std::string text = readText(file("a.xml"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\n<PROFILE name=\"", 0), 0u);
    EXPECT_NE(text.find("<ACTIONS number=\"147\">"), std::string::npos);
    EXPECT_NE(text.find("<GENERAL number=\"42\">"), std::string::npos);
    size_t blocks = 0;
    for (size_t at = text.find("<CONTROLLER number=\"35\">"); at != std::string::npos;
         at = text.find("<CONTROLLER number=\"35\">", at + 1))
    {
        ++blocks;
        EXPECT_NE(text.rfind(std::string(111, '*') + "-->", at), std::string::npos);
    }
    EXPECT_EQ(blocks, 3u);

    input->clearActions();
    ASSERT_TRUE(input->readProfile(file("a.xml")));
    ASSERT_TRUE(input->saveProfile(file("a.xml")));
    EXPECT_EQ(readText(file("a.xml")), text);
}

TEST_F(InputFixture, ShippedDefaultProfileMatchesBuiltIn)
{
    input->buildDefaultProfile();
    ASSERT_TRUE(input->saveProfile(file("profile.xml")));
    const std::string built = readText(file("profile.xml"));
    input->clearActions();
    ASSERT_TRUE(input->readProfile(InputManager::defaultProfilePath));
    ASSERT_TRUE(input->saveProfile(file("profile.xml")));
    EXPECT_EQ(readText(file("profile.xml")), built)
        << "XML/Profile/defaultinput.xml differs from the built-in table: build/Tools/ProfileWriter/ProfileWriter .";
}

// What the rest of the game reads from the default profile, checked on the shipped file and on
// the built-in copy: which block positions and general actions are presses and which analog
// values, which devices each block plays on, one input per action and device class, and no
// input that would both go back and accept.
TEST_F(InputFixture, DefaultProfilesKeepTheContractOfTheirReaders)
{
    // Block positions: weapon groups 0-4, the dream levels' held-back press 8, inverted aim 9 and
    // boost 12 are presses; camera zoom 6, 7 and the movement inputs 14-25 are analog values.
    const std::vector<int> digitalPositions = {0, 1, 2, 3, 4, 8, 9, 12};
    std::vector<int> analogPositions = {6, 7};
    for (int k = 14; k <= 25; ++k)
        analogPositions.push_back(k);
    // General actions read by number: menus, back, accept, cancel, pause, map, view modes and the
    // engine's keys are presses; the camera axes without a controller 12-19 are analog.
    const std::vector<int> digitalGeneral = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 21, 22, 24, 25, 26, 27, 28,
                                             32, 33, 35, 41};
    const std::vector<int> analogGeneral = {12, 13, 14, 15, 16, 17, 18, 19};
    // Block 0 is the keyboard-and-mouse column of the controls screen, block 1 joystick 0's;
    // block 2 serves joystick 1.
    const std::vector<std::vector<int>> blockDevices = {{InputSource::keyboardDevice, InputSource::mouseDevice}, {0}, {1}};

    auto isDigital = [](const InputBinding& b) { return dynamic_cast<const DigitalBinding*>(&b) != nullptr; };
    auto isAnalog = [](const InputBinding& b) { return dynamic_cast<const AnalogBinding*>(&b) != nullptr; };
    auto checkKind = [&](const InputAction& action, bool digital, const std::string& where) {
        EXPECT_EQ(action.ActionType, digital ? 0 : 1) << where;
        EXPECT_FALSE(action.bindings.empty()) << where << " has no input";
        for (const auto& binding : action.bindings)
            EXPECT_TRUE(digital ? isDigital(*binding) : isAnalog(*binding)) << where;
    };

    const struct { const char* name; bool fromFile; } tables[] = {{"shipped file", true}, {"built-in", false}};
    for (const auto& table : tables)
    {
        input->clearActions();
        if (table.fromFile)
            ASSERT_TRUE(input->readProfile(InputManager::defaultProfilePath));
        else
            input->buildDefaultProfile();
        ASSERT_EQ(input->actionsPerController, 35) << table.name;
        ASSERT_EQ(input->actionCount(), 42 + 3 * 35) << table.name;

        for (int g : digitalGeneral)
            checkKind(input->action(g), true, std::string(table.name) + ", general " + std::to_string(g));
        for (int g : analogGeneral)
            checkKind(input->action(g), false, std::string(table.name) + ", general " + std::to_string(g));
        for (int g = 0; g < InputManager::generalActionCount; ++g)
            for (const auto& binding : input->action(g).bindings)
                EXPECT_LE(binding->getSource().device, 0) << table.name << ", general " << g;
        for (const auto& back : input->action(InputManager::backAction).bindings)
            for (const auto& accept : input->action(InputManager::attractExitAction).bindings)
                EXPECT_FALSE(back->getSource().sameInput(accept->getSource()))
                    << table.name << ": one input both goes back and accepts";

        for (int c = 0; c < 3; ++c)
        {
            const std::string block = std::string(table.name) + ", block " + std::to_string(c) + ", position ";
            for (int k : digitalPositions)
                checkKind(input->controllerAction(c, k), true, block + std::to_string(k));
            for (int k : analogPositions)
                checkKind(input->controllerAction(c, k), false, block + std::to_string(k));
            std::vector<InputSource> used;
            for (int k = 0; k < input->actionsPerController; ++k)
            {
                const InputAction& action = input->controllerAction(c, k);
                EXPECT_LE(action.bindings.size(), 1u) << block << k << ": one input per action";
                for (const auto& binding : action.bindings)
                {
                    const InputSource& source = binding->getSource();
                    const auto& allowed = blockDevices[static_cast<size_t>(c)];
                    EXPECT_NE(std::find(allowed.begin(), allowed.end(), source.device), allowed.end())
                        << block << k << " reads device " << source.device;
                    EXPECT_EQ(std::find(used.begin(), used.end(), source), used.end())
                        << block << k << " shares its input with another action of the block";
                    used.push_back(source);
                }
            }
        }
    }
}

TEST_F(InputFixture, BrokenProfilesFallBackAndAreNotOverwritten)
{
    input->buildDefaultProfile();
    input->saveProfile(file("full.xml"));
    const std::string full = readText(file("full.xml"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = full;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct { const char* name; std::string text; } cases[] = {
        {"empty", ""},
        {"truncated", full.substr(0, full.size() / 2)},
        {"short general", replaced("<GENERAL number=\"42\">", "<GENERAL number=\"2\">")},
        {"zero block", replaced("<CONTROLLER number=\"35\">", "<CONTROLLER number=\"0\">")},
        {"uneven blocks", replaced("<CONTROLLER number=\"35\">", "<CONTROLLER number=\"34\">")},
        {"no actions", "<?xml version=\"1.0\" ?>\n<PROFILE />\n"},
    };
    for (const auto& c : cases)
    {
        write("current.xml", c.text);
        {
            InputManager manager;
            manager.setClock(&clock);
            manager.loadProfile(file("current.xml"));
            EXPECT_EQ(manager.actionCount(), 147) << c.name;
            EXPECT_EQ(manager.actionsPerController, 35) << c.name;
            EXPECT_FALSE(manager.action(500).wasPressed());
            EXPECT_EQ(manager.action(-1).getValue(), 0.0f);
        }
        // Shutdown leaves the broken file as it was: the player's bindings in it can be mended.
        EXPECT_EQ(readText(file("current.xml")), c.text) << c.name;
    }
}

// An unreadable current profile stays through loading the defaults on the controls screen and
// the shutdown; the player's own save replaces it, and from then on shutdown writes it again.
TEST_F(InputFixture, AnUnreadableProfileIsReplacedOnlyByAnExplicitSave)
{
    const std::string broken = "<?xml version=\"1.0\" ?>\n<PROFILE>\n  <ACTIONS number=\"147\">\n";
    write("current.xml", broken);
    {
        InputManager manager;
        manager.setClock(&clock);
        manager.loadProfile(file("current.xml"));
        manager.loadProfileKeepingPath(InputManager::defaultProfilePath);
        EXPECT_EQ(manager.getProfilePath(), file("current.xml"));
    }
    EXPECT_EQ(readText(file("current.xml")), broken);
    {
        InputManager manager;
        manager.setClock(&clock);
        manager.loadProfile(file("current.xml"));
        ASSERT_TRUE(manager.saveProfile(file("current.xml")));
        manager.setMouseSensitivity(0.3f, 0);
    }
    InputManager reread;
    reread.setClock(&clock);
    reread.loadProfile(file("current.xml"));
    EXPECT_EQ(reread.getMouseSensitivityIndex(0), 30); // the shutdown save after the explicit one
}

TEST_F(InputFixture, DefaultsLoadedKeepingPathAreSavedToCurrentProfile)
{
    input->loadProfile(file("missing.xml"));
    input->loadProfileKeepingPath(InputManager::defaultProfilePath);
    EXPECT_EQ(input->getProfilePath(), file("missing.xml"));
    input.reset();
    const std::string text = readText(file("missing.xml"));
    EXPECT_NE(text.find("name=\"" + file("missing.xml") + "\""), std::string::npos);
}

// A rebinding and a sensitivity change made on the controls screen survive the shutdown save and
// the next start's load; the save leaves no temporary file behind.
TEST_F(InputFixture, RebindingIsSavedAndReadBack)
{
    const int fire = 42 + 0;  // block 0, position 0: the first weapon group on mouse button 0
    {
        InputManager first;
        first.setClock(&clock);
        first.loadProfile(file("current.xml"));  // missing: the defaults are read
        ASSERT_EQ(first.actionCount(), 147);
        const InputSource key(-2, 0, 44, -1);  // Z, bound to nothing else
        first.rebindAction(fire, &key);
        first.setMouseSensitivity(0.6f, 0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    InputManager second;
    second.setClock(&clock);
    KeyboardReading& keys = second.getDevices().attachKeyboardReading();
    second.loadProfile(file("current.xml"));
    ASSERT_EQ(second.actionCount(), 147);
    const InputSource* bound = second.findBindingByDevice(fire, -2);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->index, 44);
    EXPECT_EQ(second.findBindingByDevice(fire, -1), nullptr);  // the first keyboard-or-mouse binding was replaced
    EXPECT_EQ(second.getMouseSensitivityIndex(0), 60);
    keys.keys[44] = true;
    clock.advance(10);
    second.capture();
    EXPECT_TRUE(second.controllerAction(0, 0).isHeld());
}

// A controller asked to swap with an action the table does not hold leaves both sides alone: the
// other action keeps its bindings and the stand-in for missing actions never starts answering.
TEST_F(InputFixture, SwapsWithMissingActionsChangeNothing)
{
    input->buildDefaultProfile();
    const size_t backBindings = input->action(InputManager::backAction).bindings.size();
    HumanController outside(3, input.get());  // block 3 is past the table
    outside.swapWithGeneralAction(InputManager::backAction, 0);
    HumanController inside(0, input.get());
    inside.swapActions(0, 200);  // position 200 is past the table
    EXPECT_EQ(input->action(InputManager::backAction).bindings.size(), backBindings);
    EXPECT_EQ(input->controllerAction(0, 0).bindings.size(), 1u);
    EXPECT_TRUE(input->action(147).bindings.empty());
    keyboard.keys[1] = true;
    pass();
    EXPECT_TRUE(input->action(InputManager::backAction).wasPressed());
    EXPECT_FALSE(input->action(147).wasPressed());
    EXPECT_FALSE(outside.isHeld(0));
}

TEST_F(InputFixture, CaptureDrivesActionsAndSinceFrame)
{
    input->buildDefaultProfile();
    keyboard.keys[1] = true;  // Escape: the back key
    pass();
    EXPECT_TRUE(input->action(InputManager::backAction).wasPressed());
    EXPECT_TRUE(input->action(InputManager::backAction).wasPressedSinceFrame());
    EXPECT_EQ(clock.captureStamp, clock.real);
    clock.handOffFrame();
    pass();
    EXPECT_FALSE(input->action(InputManager::backAction).wasPressed());
    EXPECT_FALSE(input->action(InputManager::backAction).wasPressedSinceFrame());
    EXPECT_TRUE(input->action(InputManager::backAction).isHeld());
}

// The game's own wiring: the game clock's milliseconds and the graphics manager's frame number.
// Under load a logic step often captures in the very millisecond of the frame hand-off before
// it; a press first seen there must still reach the handlers of the next render step.
TEST(InputManagerGameClock, APressCapturedInTheMillisecondOfTheHandOffCountsForTheNextFrame)
{
    Singleton<GameClock>::create();
    GameClock& clock = *Singleton<GameClock>::instance;
    uint32_t frameNumber = 0;
    {
        InputManager input;
        input.setFrameNumberSource(&frameNumber);
        KeyboardReading& keyboard = input.getDevices().attachKeyboardReading();
        input.buildDefaultProfile();
        const InputAction& back = input.action(InputManager::backAction);

        clock.realMs = 61192;
        input.capture();
        ++frameNumber;  // a render step hands its frame over at 61192 ...
        keyboard.keys[1] = true;
        input.capture();  // ... and the next logic step captures Escape at 61192
        EXPECT_TRUE(back.wasPressed());
        EXPECT_TRUE(back.wasPressedSinceFrame());
        clock.realMs = 61200;
        input.capture();
        EXPECT_TRUE(back.wasPressedSinceFrame());  // the render step's handlers see it
        ++frameNumber;
        EXPECT_FALSE(back.wasPressedSinceFrame());  // and once only
    }
    Singleton<GameClock>::destroy();
}

TEST_F(InputFixture, TrailingGroupHidesBindings)
{
    InputAction action(0, 0, 0, "A");
    action.addBinding(input->createBinding(&action, -2, 0, 5, -1));
    action.addBinding(input->createBinding(&action, -2, 0, 6, -1));
    keyboard.keys[6] = true;
    action.poll();
    EXPECT_TRUE(action.wasPressed());
    action.setTrailingCount(1);
    EXPECT_FALSE(action.wasPressed());
    EXPECT_TRUE(action.wasPressedTrailing());
    action.setTrailingCount(100);
    EXPECT_FALSE(action.isHeld());
    action.reset();
    EXPECT_EQ(action.getTrailingCount(), 0u);
}

TEST_F(InputFixture, SwapBindingsByDeviceFilter)
{
    auto make = [&](std::initializer_list<InputSource> sources) {
        auto a = std::make_unique<InputAction>(0, 0, 0, "A");
        for (const InputSource& s : sources)
            a->addBinding(input->createBinding(a.get(), s.device, s.kind, s.index, s.mode));
        return a;
    };
    auto devicesOf = [](const InputAction& a) {
        std::string s;
        for (const auto& b : a.bindings)
            s += std::to_string(b->getSource().device) + ":" + std::to_string(b->getSource().index) + " ";
        return s;
    };
    // Two keyboard bindings against one: the first pair changes places, the surplus moves over.
    auto a = make({{-2, 0, 1, -1}, {-2, 0, 2, -1}, {0, 0, 5, -1}});
    auto b = make({{-2, 0, 3, -1}});
    a->swapBindings(*b, -1, *input);
    EXPECT_EQ(devicesOf(*a), "-2:3 0:5 ");
    EXPECT_EQ(devicesOf(*b), "-2:1 -2:2 ");
    // Filter 0 moves joystick 0 only.
    auto c = make({{-1, 0, 0, -1}, {0, 0, 7, -1}});
    auto d = make({{1, 0, 9, -1}});
    c->swapBindings(*d, 0, *input);
    EXPECT_EQ(devicesOf(*c), "-1:0 ");
    EXPECT_EQ(devicesOf(*d), "1:9 0:7 ");
}

TEST_F(InputFixture, CaptureCatalogueAndRebinding)
{
    input->buildDefaultProfile();
    keyboard.keys[30] = true;  // held when capture starts
    input->beginInputCapture();
    pass();
    EXPECT_EQ(input->capturedSourceIndex, -1);
    keyboard.keys[30] = false;
    pass();
    keyboard.keys[30] = true;
    keyboard.keys[31] = true;
    pass();
    ASSERT_GE(input->capturedSourceIndex, 0);
    EXPECT_EQ(input->sources[input->capturedSourceIndex].index, 31);  // later in the catalogue wins

    // Mouse motion accumulates past 1000 units.
    MouseReading& mouse = input->getDevices().attachMouseReading();
    input->beginInputCapture();
    keyboard.keys[30] = keyboard.keys[31] = false;
    for (int rel : {600, -300, 600, 200})
    {
        mouse.x.rel = rel;
        pass();
    }
    ASSERT_GE(input->capturedSourceIndex, 0);
    const InputSource& captured = input->sources[input->capturedSourceIndex];
    EXPECT_EQ(captured.device, -1);
    EXPECT_EQ(captured.mode, 0);

    // A keyboard key on an action bound only to a joystick button is appended, then replaced.
    const int index = 42 + 9;
    input->actions[index]->bindings.clear();
    input->actions[index]->addBinding(input->createBinding(input->actions[index].get(), 0, 0, 3, -1));
    const InputSource key(-2, 0, 45, -1);
    input->rebindAction(index, &key);
    ASSERT_EQ(input->actions[index]->bindings.size(), 2u);
    const InputSource other(-2, 0, 46, -1);
    input->rebindAction(index, &other);
    ASSERT_EQ(input->actions[index]->bindings.size(), 2u);
    EXPECT_EQ(input->actions[index]->bindings[1]->getSource().index, 46);
    input->rebindAction(index, nullptr);
}

TEST_F(InputFixture, SensitivityLabelsAndFactory)
{
    input->buildDefaultProfile();
    input->setMouseSensitivity(0.37f, 0);
    EXPECT_EQ(input->getMouseSensitivityIndex(0), 37);
    input->controllerAction(0, 14).setKeyboardMouseSensitivity(0.333f);
    EXPECT_EQ(input->getMouseSensitivityIndex(0), 0);
    std::vector<Ogre::UTFString> labels(3, Ogre::UTFString("old"));
    input->getPercentLabels(labels);
    ASSERT_EQ(labels.size(), 101u);
    EXPECT_EQ(labels[0].asUTF8(), "0%");
    EXPECT_EQ(labels[100].asUTF8(), "100%");

    InputAction analog(50, 1, 2, "Analog");
    std::unique_ptr<InputBinding> built(input->createBinding(&analog, -1, 2, 0, 0));
    auto* mouseAxis = dynamic_cast<MouseAxisBinding*>(built.get());
    ASSERT_NE(mouseAxis, nullptr);
    InputAction other(50, 7, 0, "Neither");
    EXPECT_EQ(input->createBinding(&other, -2, 0, 1, -1), nullptr);
}

TEST_F(InputFixture, ControllerListCombinesHumanAndIdle)
{
    input->buildDefaultProfile();
    ControllerList list;
    list.add(new IdleController);
    list.add(new HumanController(0, input.get()));
    keyboard.keys[17] = true;  // W: block 0 position 24 (forward), analog
    keyboard.keys[42] = true;  // left shift: block 0 position 12 (boost), digital
    pass();
    pass(200);
    int index = -1;
    EXPECT_GT(list.getValue(24, &index), 0.0f);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list.isHeld(12));
    input->playerInputBlocked = true;
    EXPECT_FALSE(list.isHeld(12));
    EXPECT_EQ(list.getValue(24, &index), 0.0f);
    EXPECT_EQ(index, 0);
    list.setTrailingCount(0, 5);
    EXPECT_EQ(input->controllerAction(0, 0).getTrailingCount(), 5u);
    EXPECT_EQ(list.get(7), nullptr);
}

TEST(ScriptedControllerTest, PressFadesInAndOut)
{
    ScriptedController controller;
    ScriptedController::TimeSource time;
    controller.setTimeSource(&time);
    controller.press(24, 2.0f, false);
    controller.update();
    EXPECT_TRUE(controller.wasPressed(24));
    time.gameMs += 250;
    controller.update();
    EXPECT_TRUE(controller.isHeld(24));
    EXPECT_EQ(controller.getValue(24), 0.0f);
    controller.update();
    EXPECT_NEAR(controller.getValue(24), 0.5f, 1e-5f);
    time.gameMs += 1000;
    controller.update();
    EXPECT_EQ(controller.getValue(24), 1.0f);
    time.gameMs += 750;
    controller.update();
    EXPECT_NEAR(controller.getValue(24), 0.0f, 1e-5f);
    time.gameMs += 10;
    controller.update();
    EXPECT_TRUE(controller.wasReleased(24));
    controller.update();
    EXPECT_FALSE(controller.wasReleased(24));
    EXPECT_FALSE(controller.isHeld(24));
}

// Presses that end without a fade-out of their own fall by 10 x the step length per step and are
// released at the first step that finds them at 0; the action then takes a new press.
TEST(ScriptedControllerTest, PressesEndAtTheStepOfRelease)
{
    struct Case
    {
        float duration;
        int releaseStep;  // release() before this update; 0: never
        int releasedStep; // the update that reports the release; 0: none within 200
    };
    // Steps of 25 ms, so 10 x the step is 0.25 exactly; update 1 reports the press, update 2
    // starts the hold.
    const Case cases[] = {
        {2.0f, 0, 81},  // the first step after 2 s
        {-1.0f, 0, 0},  // endless
        {-1.0f, 10, 14}, // from 1: 0.75, 0.5, 0.25, 0, released
        {0.0f, 0, 3},   // zero length: held at 0 for one step, then released
        {-1.0f, 2, 3},  // released before the hold began: the same
        {0.5f, 5, 7},   // released early while fading in at 0.4: 0.15, 0, released
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " release " << c.releaseStep);
        ScriptedController controller;
        ScriptedController::TimeSource time;
        time.logicStepSeconds = 0.025f;
        controller.setTimeSource(&time);
        controller.press(3, c.duration, false);
        int releasedStep = 0;
        for (int step = 1; step <= 200 && releasedStep == 0; ++step)
        {
            time.gameMs += 25;
            if (step == c.releaseStep)
                controller.release(3);
            controller.update();
            if (controller.wasReleased(3))
                releasedStep = step;
        }
        EXPECT_EQ(releasedStep, c.releasedStep);
        if (c.releasedStep == 0)
        {
            EXPECT_TRUE(controller.isHeld(3));
            EXPECT_EQ(controller.getValue(3), 1.0f);
            continue;
        }
        EXPECT_EQ(controller.getValue(3), 0.0f);
        controller.update();
        controller.press(3, 1.0f, false);
        controller.update();
        EXPECT_TRUE(controller.wasPressed(3));
    }
}

// The real device layer on an X11 window: keys sent with xdotool reach the action table.
TEST(InputDeviceWindowTest, KeysSentToTheWindowReachTheBackAction)
{
    if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    // OIS on X11 drops synthetic events (xdotool --window sends those), so xdotool types real
    // key events through XTEST; they reach the window under the pointer, which OIS warps into it.
    {
        ManualInputClock clock;
        InputManager input;
        input.setClock(&clock);
        ASSERT_TRUE(input.attachWindow(window, 320, 240, true));
        EXPECT_NE(input.getDevices().getKeyboard(), nullptr);
        EXPECT_EQ(input.getDevices().getJoystick(0), nullptr);
        input.buildDefaultProfile();
        input.capture();  // the first capture settles the pointer OIS warped into the window
        const std::string command = "xdotool keydown Escape";
        ASSERT_EQ(std::system(command.c_str()), 0);
        bool pressed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!pressed && std::chrono::steady_clock::now() < deadline)
        {
            clock.advance(10);
            input.capture();
            pressed = input.action(InputManager::backAction).isHeld();
            if (!pressed)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(pressed);
        EXPECT_EQ(std::system("xdotool keyup Escape"), 0);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

TEST(InputDeviceWindowTest, NoWindowLeavesEveryDeviceAbsent)
{
    InputManager input;
    EXPECT_FALSE(input.attachWindow(0, 640, 480, false));
    input.loadProfileKeepingPath(InputManager::defaultProfilePath);
    input.capture();
    EXPECT_FALSE(input.action(0).isHeld());
    EXPECT_EQ(input.getDevices().getMouse(), nullptr);
    EXPECT_EQ(InputDeviceManager::buildParameters(7, false).count("w32_keyboard"), 2u);
    EXPECT_EQ(InputDeviceManager::buildParameters(7, true).count("w32_mouse"), 2u);
    EXPECT_EQ(InputDeviceManager::buildParameters(7, true).find("WINDOW")->second, "7");
}

// Leaving the controls screen reads the profile file again: a broken file keeps the bindings in
// force instead of leaving the table empty or falling back to the defaults; a good file replaces
// them; no file gives the defaults the game starts with when it has none.
TEST_F(InputFixture, AReloadTakesOnlyACompleteProfileAndOtherwiseKeepsTheBindingsInForce)
{
    const int fire = 42 + 0;
    const InputSource key(-2, 0, 44, -1);
    input->loadProfile(file("current.xml")); // missing: the defaults
    ASSERT_TRUE(input->saveProfile(file("current.xml")));
    const std::string saved = readText(file("current.xml"));
    for (const std::string& text : {std::string(), saved.substr(0, saved.size() / 2), std::string("<PROFILE />")})
    {
        input->rebindAction(fire, &key);
        write("current.xml", text);
        EXPECT_FALSE(input->reloadProfile());
        ASSERT_EQ(input->actionCount(), 147);
        const InputSource* bound = input->findBindingByDevice(fire, -2);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->index, 44);
    }
    // No file at all: the defaults, as the game starts without one; the change not saved is gone.
    fs::remove(file("current.xml"));
    input->rebindAction(fire, &key);
    EXPECT_TRUE(input->reloadProfile());
    EXPECT_EQ(input->actionCount(), 147);
    EXPECT_EQ(input->findBindingByDevice(fire, -2), nullptr);

    write("current.xml", saved);
    EXPECT_TRUE(input->reloadProfile());
    EXPECT_EQ(input->actionCount(), 147);
    EXPECT_EQ(input->findBindingByDevice(fire, -2), nullptr); // the file's own binding again
    EXPECT_EQ(input->getProfilePath(), file("current.xml"));
}

// The hold time of a general action: seconds of game time since its press while it is held, 0
// once it is released.
TEST_F(InputFixture, TheHoldTimeOfAGeneralActionCountsWhileItIsHeld)
{
    input->buildDefaultProfile();
    const int action = 8;
    const InputSource key(-2, 0, 45, -1);
    input->rebindAction(action, &key);
    pass();
    EXPECT_EQ(input->getHoldTime(action), 0.0f);
    keyboard.keys[45] = true;
    pass();
    for (int step = 0; step < 45; ++step)
        pass(100);
    EXPECT_NEAR(input->getHoldTime(action), 4.5f, 0.02f);
    keyboard.keys[45] = false;
    pass();
    EXPECT_EQ(input->getHoldTime(action), 0.0f);
    EXPECT_EQ(input->getHoldTime(500), 0.0f);
}
