// The pause menu's behaviour without a window: opening and closing on the real clock with the
// requests that wait for them, the selection that wraps, and a confirmation that lasts one input
// step.

#include "Game/Presentation/MenuSelector.h"
#include "GameEngine/Foundation/GameClock.h"

#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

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
