// The menu selector without a window: the overlay form's opening and closing on the real clock
// with the requests that wait for them, and the mode and input machine of the 3D forms on
// injected menu actions (moves, the yes/no question, rows, locks, capture).

#include "Game/Presentation/MenuSelector.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class MenuSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock->renderStep = true;
        clock->timeScale = 0.0f; // paused: only the real clock runs
    }
    void passes(int count, uint32_t milliseconds = 100)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            clock->realMs += milliseconds;
            menu.update();
        }
    }

    HeldSingleton<GameClock> clock;
    MenuSelector menu{{Ogre::UTFString("RESUME"), Ogre::UTFString("CONTROLS"), Ogre::UTFString("EXIT")},
                      Ogre::ColourValue::White, 0.04f};
};
}

TEST_F(MenuSelectorTest, OpensAndClosesOnTheRealClockServingRequestsThatHadToWait)
{
    menu.open();
    EXPECT_EQ(menu.getMode(), MenuSelector::Opening);
    // A close asked for while opening waits for the menu to be active.
    menu.close();
    EXPECT_EQ(menu.getPendingRequest(), 2);
    passes(2);
    EXPECT_EQ(menu.getMode(), MenuSelector::Opening);
    EXPECT_NEAR(menu.getAlpha(), 0.4f, 1e-4f);
    passes(3);
    EXPECT_EQ(menu.getMode(), MenuSelector::Active);
    passes(1);
    EXPECT_EQ(menu.getMode(), MenuSelector::Closing);
    passes(6);
    EXPECT_EQ(menu.getMode(), MenuSelector::Closed);
    EXPECT_EQ(menu.getAlpha(), 0.0f);

    // Without render steps nothing moves.
    menu.open();
    clock->renderStep = false;
    passes(10);
    EXPECT_EQ(menu.getMode(), MenuSelector::Opening);
}

TEST_F(MenuSelectorTest, TheSelectionWrapsAndAConfirmationLastsOneInputStep)
{
    // Closed, the menu takes no moves.
    menu.moveSelection(1);
    menu.accept();
    EXPECT_EQ(menu.getSelectedIndex(), 0);
    EXPECT_FALSE(menu.isConfirmed());

    menu.open();
    passes(6);
    ASSERT_EQ(menu.getMode(), MenuSelector::Active);
    menu.moveSelection(-1);
    EXPECT_EQ(menu.getSelectedIndex(), 2);
    EXPECT_EQ(menu.entryText(2), Ogre::UTFString("> EXIT <"));
    EXPECT_EQ(menu.entryText(0), Ogre::UTFString("RESUME"));
    menu.moveSelection(1);
    EXPECT_EQ(menu.getSelectedIndex(), 0);
    menu.accept();
    EXPECT_TRUE(menu.isConfirmed());
    // The next input step (no action pressed) clears it.
    menu.handleInput();
    EXPECT_FALSE(menu.isConfirmed());

    // Opening again starts at the first entry; a reset closes at once.
    menu.moveSelection(1);
    menu.reset();
    EXPECT_EQ(menu.getMode(), MenuSelector::Closed);
    EXPECT_EQ(menu.getSelectedIndex(), 0);
}

namespace
{
// A general action held down for this input step only.
struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

// The 3D forms without a scene: the models and texts are left out, the machine runs the same.
class MenuMachineTest : public ::testing::Test
{
protected:
    static constexpr int none = -1;
    static constexpr int tick = -2; // no action; 100 ms of real time and one update

    MenuMachineTest() : previous(Singleton<InputManager>::instance)
    {
        for (int index = 0; index < InputManager::generalActionCount; ++index)
            input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
        Singleton<InputManager>::instance = &input;
        clock->renderStep = true;
        clock->timeScale = 0.0f;
    }
    ~MenuMachineTest() override { Singleton<InputManager>::instance = previous; }

    // An action pressed for one input step, or a tick of the clock.
    void step(MenuSelector& menu, int action)
    {
        if (action == tick)
        {
            clock->realMs += 100;
            menu.update();
            return;
        }
        if (action >= 0)
            input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        menu.handleInput();
        if (action >= 0)
            input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    }
    void openFully(MenuSelector& menu)
    {
        menu.open();
        for (int index = 0; index < 6; ++index)
            step(menu, tick);
        ASSERT_EQ(menu.getMode(), MenuSelector::Active);
    }

    static MenuSelector* listMenu(int entries, std::vector<bool> questions)
    {
        std::vector<Ogre::UTFString> captions;
        for (int index = 0; index < entries; ++index)
            captions.push_back(Ogre::UTFString("ENTRY " + std::to_string(index)));
        return new MenuSelector(0.4f, "Latin", "Glow", nullptr, Ogre::Vector3::ZERO, Ogre::ColourValue::White,
                                Ogre::ColourValue(0, 0, 0, 0), captions, std::vector<Ogre::UTFString>(entries),
                                std::vector<std::string>(static_cast<size_t>(entries), "modeexit.mesh"), questions, 0.8f,
                                Ogre::UTFString(), true, false, nullptr, "");
    }
    static MenuSelector* optionsMenu(const std::vector<std::vector<Ogre::UTFString>>& rows)
    {
        const size_t entries = rows.size() + 1; // and an exit entry without values
        std::vector<Ogre::UTFString> captions(entries, Ogre::UTFString("ROW"));
        return new MenuSelector(0.4f, "Latin", "Glow", nullptr, Ogre::Vector3::ZERO, Ogre::ColourValue::White,
                                Ogre::ColourValue(0, 0, 0, 0), captions, std::vector<Ogre::UTFString>(entries),
                                std::vector<std::string>(entries), std::vector<bool>(entries, false), 0.6f, rows,
                                std::vector<std::string>(), Ogre::UTFString(), true, false, false, "");
    }

    HeldSingleton<GameClock> clock;
    InputManager* previous;
    InputManager input;
};
}

TEST_F(MenuMachineTest, MovesWrapAndAStepOnAOneEntryMenuStaysPut)
{
    struct Case
    {
        int entries;
        int start;
        int action;
        int expected;
    };
    const Case cases[] = {
        {3, 0, MenuSelector::previousAction, 2}, {3, 2, MenuSelector::nextAction, 0},
        {3, 1, MenuSelector::previousAction, 0}, {3, 1, MenuSelector::nextAction, 2},
        {1, 0, MenuSelector::previousAction, 0}, {1, 0, MenuSelector::nextAction, 0},
        {3, 1, none, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, from " + std::to_string(c.start));
        std::unique_ptr<MenuSelector> menu(listMenu(c.entries, {}));
        openFully(*menu);
        menu->setSelectedIndex(c.start);
        step(*menu, c.action);
        EXPECT_EQ(menu->getSelectedIndex(), c.expected);
        EXPECT_FALSE(menu->isConfirmed());
    }
}

TEST_F(MenuMachineTest, TheQuestionConfirmsOnYesAndNotOnNoOrCancel)
{
    struct Case
    {
        const char* name;
        bool defaultFirst;
        std::vector<int> answerSteps; // in the question mode
        bool confirmed;
    };
    const Case cases[] = {
        {"accept the default no", false, {MenuSelector::acceptAction}, false},
        {"up to yes, accept", false, {MenuSelector::previousAction, MenuSelector::acceptAction}, true},
        {"default yes, accept", true, {MenuSelector::acceptAction}, true},
        {"default yes, down to no, accept", true, {MenuSelector::nextAction, MenuSelector::acceptAction}, false},
        {"cancel", true, {MenuSelector::cancelAction}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MenuSelector> menu(listMenu(2, {false, true}));
        if (c.defaultFirst)
            menu->setDefaultAnswerFirst();
        openFully(*menu);
        menu->setSelectedIndex(1);
        step(*menu, MenuSelector::acceptAction);
        EXPECT_FALSE(menu->isConfirmed());
        EXPECT_EQ(menu->getQuestionState(), 1);
        step(*menu, tick);
        EXPECT_EQ(menu->getMode(), MenuSelector::QuestionOpening);
        EXPECT_FALSE(menu->isQuestionHidden());
        EXPECT_EQ(menu->getAnswerIndex(), c.defaultFirst ? 0 : 1);
        for (int index = 0; index < 4; ++index)
            step(*menu, tick);
        ASSERT_EQ(menu->getMode(), MenuSelector::Question);
        // The back action is not read while the question is up.
        EXPECT_FALSE(menu->isBackRequested());
        for (int action : c.answerSteps)
            step(*menu, action);
        for (int index = 0; index < 5; ++index)
            step(*menu, tick);
        ASSERT_EQ(menu->getMode(), MenuSelector::Active);
        // An accepted yes confirms the entry on the next input step, with no key pressed.
        step(*menu, none);
        EXPECT_EQ(menu->isConfirmed(), c.confirmed);
        step(*menu, none);
        EXPECT_FALSE(menu->isConfirmed());
    }
}

TEST_F(MenuMachineTest, RowsChangeWrapSkipDuplicatesAndLockedEntriesRefuse)
{
    const Ogre::UTFString a("A"), b("B"), c("C");
    std::unique_ptr<MenuSelector> menu(optionsMenu({{a, b, c}, {a, b, c}, {a, b, c}}));
    openFully(*menu);
    menu->setRowValue(1, 1);
    menu->setRowValue(2, 2);

    // Decrease wraps to the last value, increase to the first; both set the one-step flag.
    step(*menu, MenuSelector::decreaseAction);
    EXPECT_EQ(menu->getEntryValue(0), 2);
    EXPECT_TRUE(menu->isValueChanged());
    step(*menu, MenuSelector::increaseAction);
    EXPECT_EQ(menu->getEntryValue(0), 0);
    step(*menu, none);
    EXPECT_FALSE(menu->isValueChanged());

    // Accepting a row with values confirms it and advances its value.
    step(*menu, MenuSelector::acceptAction);
    EXPECT_TRUE(menu->isConfirmed());
    EXPECT_FALSE(menu->isValueChanged());
    EXPECT_EQ(menu->getEntryValue(0), 1);
    menu->setRowValue(0, 0);

    // With duplicates forbidden the row skips the values the other rows show.
    menu->forbidDuplicateValues();
    step(*menu, MenuSelector::increaseAction);
    EXPECT_EQ(menu->getRowValueText(0), a);
    EXPECT_EQ(menu->findRowByValueText(c), 2);
    EXPECT_EQ(menu->countEntriesWithCaption(a), 1);

    // The exit entry has no row: decrease and increase change nothing there.
    menu->setSelectedIndex(3);
    step(*menu, MenuSelector::increaseAction);
    EXPECT_FALSE(menu->isValueChanged());
    EXPECT_EQ(menu->getRowValueCount(3), 0);
    EXPECT_EQ(menu->getEntryValue(3), 0);

    // A locked entry refuses with the message, and no input is read until it has faded.
    menu->setSelectedIndex(1);
    menu->setEntryLocked(1, true);
    step(*menu, MenuSelector::increaseAction);
    EXPECT_EQ(menu->getEntryValue(1), 1);
    EXPECT_TRUE(menu->isMessageShowing());
    step(*menu, MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    for (int index = 0; index < 12 && menu->isMessageShowing(); ++index)
    {
        clock->renderStepSeconds = 0.05f;
        step(*menu, tick);
    }
    EXPECT_FALSE(menu->isMessageShowing());
    step(*menu, MenuSelector::acceptAction);
    EXPECT_FALSE(menu->isConfirmed());
    EXPECT_TRUE(menu->isMessageShowing());
}

TEST_F(MenuMachineTest, ACaptureEntryWaitsForItsValueAndReadsOnlyCancel)
{
    std::unique_ptr<MenuSelector> menu(optionsMenu({{Ogre::UTFString("W")}, {Ogre::UTFString("S")}}));
    menu->setCaptureEntry(0);
    openFully(*menu);
    step(*menu, MenuSelector::acceptAction);
    EXPECT_TRUE(menu->isCapturing());
    EXPECT_FALSE(menu->isConfirmed());
    // While capturing nothing moves and the back action is not the menu's.
    step(*menu, MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), 0);
    EXPECT_FALSE(menu->isBackRequested());
    step(*menu, MenuSelector::cancelAction);
    EXPECT_FALSE(menu->isCapturing());
    // The owner writes a captured value; it ends the capture too.
    step(*menu, MenuSelector::acceptAction);
    ASSERT_TRUE(menu->isCapturing());
    menu->setSelectedRowValueText(Ogre::UTFString("Q"));
    EXPECT_FALSE(menu->isCapturing());
    EXPECT_EQ(menu->getSelectedRowValueText(), Ogre::UTFString("Q"));
    menu->swapRowValueTexts(0, 1);
    EXPECT_EQ(menu->getRowValueText(1), Ogre::UTFString("Q"));
    // Not capturing, a capture entry moves as any other.
    step(*menu, MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), 1);
    // Back is read in the active mode only.
    step(*menu, MenuSelector::backAction);
    input.actions[MenuSelector::backAction].reset(new PressedAction());
    EXPECT_TRUE(menu->isBackRequested());
    menu->close();
    EXPECT_FALSE(menu->isBackRequested());
}

TEST_F(MenuMachineTest, AnOpenDuringClosingWaitsForTheClosedMenu)
{
    std::unique_ptr<MenuSelector> menu(listMenu(2, {}));
    openFully(*menu);
    menu->close();
    EXPECT_EQ(menu->getMode(), MenuSelector::Closing);
    menu->open();
    EXPECT_EQ(menu->getPendingRequest(), 1);
    for (int index = 0; index < 6; ++index)
        step(*menu, tick);
    EXPECT_EQ(menu->getMode(), MenuSelector::Opening);
    // Input outside the active mode changes nothing.
    step(*menu, MenuSelector::nextAction);
    EXPECT_EQ(menu->getSelectedIndex(), 0);
}
