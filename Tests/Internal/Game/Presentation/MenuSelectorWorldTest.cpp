// The menu selector's texts in a scene under Xvfb: a row whose value was just set (a rebound
// control) is lit white and settles back to the colour the other rows' texts rest in; a row
// waiting for an input shows its prompt in the value's place, and a question its words above the
// answers; the captions typed together show one cursor.

#include "Game/Presentation/MenuSelector.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/TextPair.h"

#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
class MenuSelectorWorldTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
    }
    void TearDown() override
    {
        menu.reset();
        *clock = saved;
        ModelObjectFixture::TearDown();
    }
    GameClock saved;
    std::unique_ptr<MenuSelector> menu;
};
}

TEST_F(MenuSelectorWorldTest, ARowSetAnewSettlesToTheTintOfTheOtherRows)
{
    const Ogre::UTFString a("A"), b("B");
    const std::vector<Ogre::UTFString> captions(3, Ogre::UTFString("ROW"));
    menu = std::make_unique<MenuSelector>(0.4f, "Latin", "Glow", nullptr, Ogre::Vector3(0, 0, 5),
                                          Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f), Ogre::ColourValue(0, 0, 0, 0),
                                          captions, std::vector<Ogre::UTFString>(3), std::vector<std::string>(3),
                                          std::vector<bool>(3, false), 0.6f,
                                          std::vector<std::vector<Ogre::UTFString>>{{a, b}, {a, b}},
                                          std::vector<std::string>(), Ogre::UTFString(), true, false, false, "");
    const Ogre::ColourValue resting = menu->getRowValueColour(1);
    menu->setSelectedIndex(0);
    menu->setSelectedRowValueText(b);
    clock->renderStep = true;
    clock->renderStepSeconds = 0.1f;
    menu->update();
    const Ogre::ColourValue lit = menu->getRowValueColour(0);
    EXPECT_GT(std::abs(lit.r - resting.r) + std::abs(lit.g - resting.g) + std::abs(lit.b - resting.b), 0.1f)
        << "lit when set";
    for (int step = 0; step < 15; ++step)
        menu->update();
    const Ogre::ColourValue settled = menu->getRowValueColour(0);
    EXPECT_NEAR(settled.r, resting.r, 1e-4f);
    EXPECT_NEAR(settled.g, resting.g, 1e-4f);
    EXPECT_NEAR(settled.b, resting.b, 1e-4f);
}

namespace
{
struct PressedAction : InputAction
{
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

float alphaOf(const TextPair* text)
{
    return text ? text->main->getColour().a : -1.0f;
}
}

TEST_F(MenuSelectorWorldTest, ThePromptStandsInTheWaitingRowAndTheQuestionAsksInWords)
{
    InputManager* kept = Singleton<InputManager>::instance;
    InputManager input;
    for (int index = 0; index < InputManager::generalActionCount; ++index)
        input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
    Singleton<InputManager>::instance = &input;
    const auto press = [&](int action) {
        input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        menu->handleInput();
        input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    };
    clock->renderStep = true;
    clock->renderStepSeconds = 0.1f;
    const auto tick = [&](int count) {
        for (int index = 0; index < count; ++index)
        {
            clock->realMs += 100;
            menu->update();
        }
    };

    // Two capture rows with side texts and an exit entry that asks its question.
    const std::vector<Ogre::UTFString> sideTexts{Ogre::UTFString("Forward:"), Ogre::UTFString("Back:"),
                                                 Ogre::UTFString("Back")};
    menu = std::make_unique<MenuSelector>(
        0.4f, "Latin", "Glow", nullptr, Ogre::Vector3(0, 0, 5), Ogre::ColourValue(0.2f, 0.4f, 1.0f, 1.0f),
        Ogre::ColourValue(0, 0, 0, 0), std::vector<Ogre::UTFString>(3, Ogre::UTFString(" ")), sideTexts,
        std::vector<std::string>{"", "", "modeexit.mesh"}, std::vector<bool>{false, false, true}, 0.4f,
        std::vector<std::vector<Ogre::UTFString>>{{Ogre::UTFString("W")}, {Ogre::UTFString("S")}, {}},
        std::vector<std::string>(), Ogre::UTFString(), false, false, false, "");
    menu->setCaptureEntry(0);
    menu->setCaptureEntry(1);
    menu->setCapturePrompt(Ogre::UTFString("Press the new input now"));
    menu->setQuestionText(2, Ogre::UTFString("Leave without saving your changes?"));
    menu->open();
    tick(6);
    ASSERT_EQ(menu->getMode(), MenuSelector::Active);
    ASSERT_NE(menu->getCapturePromptText(), nullptr);
    ASSERT_NE(menu->getQuestionWordsText(), nullptr);
    EXPECT_EQ(alphaOf(menu->getCapturePromptText()), 0.0f);
    EXPECT_EQ(alphaOf(menu->getQuestionWordsText()), 0.0f);

    // Waiting: the prompt, steady, where the value stood; the value hidden.
    press(MenuSelector::acceptAction);
    ASSERT_TRUE(menu->isCapturing());
    for (int pass = 0; pass < 4; ++pass)
    {
        tick(1);
        EXPECT_EQ(menu->getCapturePromptText()->main->getCaption(), Ogre::UTFString("Press the new input now"));
        EXPECT_FLOAT_EQ(alphaOf(menu->getCapturePromptText()), 1.0f);
        EXPECT_EQ(menu->getRowValueColour(0).a, 0.0f);
    }
    // The input taken: its name again, the prompt gone.
    menu->setSelectedRowValueText(Ogre::UTFString("T"));
    tick(1);
    EXPECT_EQ(alphaOf(menu->getCapturePromptText()), 0.0f);
    EXPECT_FLOAT_EQ(menu->getRowValueColour(0).a, 1.0f);
    EXPECT_EQ(menu->getRowValueText(0), Ogre::UTFString("T"));

    // The exit's side text is its caption, replaced with it.
    menu->setSideText(2, Ogre::UTFString("Back without saving"));
    ASSERT_NE(menu->getSideText(2), nullptr);
    EXPECT_EQ(menu->getSideText(2)->main->getCaption(), Ogre::UTFString("Back without saving"));

    // The question: its words shown with the answers, "No" highlighted; gone when answered.
    menu->setSelectedIndex(2);
    press(MenuSelector::acceptAction);
    tick(5);
    ASSERT_EQ(menu->getMode(), MenuSelector::Question);
    EXPECT_EQ(menu->getQuestionWordsText()->main->getCaption(),
              Ogre::UTFString("Leave without saving your changes?"));
    EXPECT_FLOAT_EQ(alphaOf(menu->getQuestionWordsText()), 1.0f);
    EXPECT_EQ(menu->getAnswerIndex(), 1);
    press(MenuSelector::acceptAction);
    tick(5);
    EXPECT_EQ(menu->getMode(), MenuSelector::Active);
    EXPECT_FALSE(menu->isConfirmed());
    EXPECT_EQ(alphaOf(menu->getQuestionWordsText()), 0.0f);

    menu.reset();
    Singleton<InputManager>::instance = kept;
}

// A save slot's entry types three captions in one place, each in its own colour: the level and
// score, with the difficulty and date line and the stars above them, each ending in a line
// break so that they stand over the caption's first lines. Only the caption shows the cursor,
// after its last letter; the other two each showed theirs too, on the caption's last line in
// the middle of its words.
TEST_F(MenuSelectorWorldTest, CaptionsTypedTogetherShowOneCursorAfterTheCaption)
{
    const std::vector<Ogre::UTFString> captions{Ogre::UTFString("Slot 1\n\nLevel.3 / Score.1234"),
                                                Ogre::UTFString("Back")};
    menu = std::make_unique<MenuSelector>(0.4f, "Latin", "Glow", nullptr, Ogre::Vector3(0, 0, 5),
                                          Ogre::ColourValue(0.2f, 0.4f, 1.0f, 1.0f), Ogre::ColourValue(0, 0, 0, 0),
                                          captions, std::vector<Ogre::UTFString>(2), std::vector<std::string>(2),
                                          std::vector<bool>(2, false), 0.8f, Ogre::UTFString(), true, false, nullptr,
                                          "");
    menu->setSecondCaption("Latin", Ogre::ColourValue::White,
                           {Ogre::UTFString("Medium / 2026-12-01\n"), Ogre::UTFString()});
    menu->setThirdCaption("Latin", Ogre::ColourValue::White, {Ogre::UTFString("***\n\n\n\n"), Ogre::UTFString()});
    const auto shownCaption = [&](int index) {
        const Prompter* prompter = menu->getCaptionPrompter(index);
        return prompter ? prompter->getFront()->main->getCaption().asUTF8() : std::string("(none)");
    };
    EXPECT_FALSE(menu->getCaptionPrompter(1)->hasCursor());
    EXPECT_FALSE(menu->getCaptionPrompter(2)->hasCursor());

    clock->renderStep = true;
    clock->renderStepSeconds = 0.02f;
    menu->open();
    bool cursorShown = false;
    // Typed at 0.02 s a letter, then two seconds of blinking.
    for (int step = 0; step < 150; ++step)
    {
        clock->realMs += 20;
        menu->update();
        const std::string caption = shownCaption(0);
        SCOPED_TRACE(caption);
        const size_t mark = caption.find('_');
        ASSERT_TRUE(mark == std::string::npos || mark + 1 == caption.size()) << "the cursor only at the end";
        cursorShown = cursorShown || caption.back() == '_';
        for (int companion : {1, 2})
            ASSERT_EQ(shownCaption(companion).find('_'), std::string::npos) << shownCaption(companion);
    }
    EXPECT_TRUE(cursorShown);
    // Typed out, each ends in the cursor's place: the caption's blinks, the others' stays blank.
    EXPECT_EQ(shownCaption(0).substr(0, shownCaption(0).size() - 1), " Slot 1 \n  \n Level.3 / Score.1234");
    EXPECT_EQ(shownCaption(1), " Medium / 2026-12-01 \n  ");
    EXPECT_EQ(shownCaption(2), " *** \n  \n  \n  \n  ");
}
