/*
 * Checks the curves that highlight effects follow over time and when their records disappear. A
 * recording element takes the place of a real target and keeps what it is told, while a controlled
 * clock sets whether an update falls on a render step and how long that step is. Most tests add an
 * effect to the animator, call updateElementEffects a known number of times and compare the
 * recorded values; the vanish pop is stepped directly. A finished effect is removed by the
 * following update, so the counts lag one step behind the last visible change.
 */
#include "GameEngine/Managers/HighlightAnimator.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An element that records what the animator does to it.
class RecordingElement : public HighlightableElement
{
public:
    float getHighlightAlpha() override { return alpha; }
    void setHighlightAlpha(float a) override { alpha = a; }
    Ogre::Vector3 getHighlightScale() override { return scale; }
    void setHighlightScale(const Ogre::Vector3& s) override { scale = s; }
    // Keeps the pointer and not a copy of the names, so a test can check by address that the
    // element's own value was handed back.
    void applyHighlightColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                              const std::vector<std::string>* value) override
    {
        lastDiffuse = diffuse;
        lastEmissive = emissive;
        lastValue = value;
        ++colourCalls;
    }
    void blendHighlight(float t, float red, float green, float blue, const std::vector<std::string>* value, bool,
                        bool) override
    {
        // Every factor is appended, so the length of the list also tells how often the element was
        // blended.
        blends.push_back(t);
        blendColour = Ogre::ColourValue(red, green, blue);
        lastValue = value;
    }
    const std::vector<std::string>* getHighlightValue() override { return &names; }

    float alpha = 1.0f;
    Ogre::Vector3 scale = Ogre::Vector3(2, 2, 2);
    std::vector<float> blends;
    Ogre::ColourValue blendColour;
    Ogre::ColourValue lastDiffuse;
    Ogre::ColourValue lastEmissive;
    const std::vector<std::string>* lastValue = nullptr;
    int colourCalls = 0;
    std::vector<std::string> names{"Hull"};
};

// The clock is declared before the animator, so it is constructed first and destroyed last.
class HighlightAnimatorTest : public ::testing::Test
{
protected:
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            animator.updateElementEffects();
    }

    // 0.125 is exact in binary floating point, so sums of steps carry no rounding of their own.
    RenderStepClock clock{0.125f};
    HighlightAnimator animator;
};
}

// Blend factor per render step of 1/8 s: up by 0.75 a step to the top, then down by
// 2 x d x rate to the floor the intensity sets.
TEST_F(HighlightAnimatorTest, GlowFlashAndFlashFollowTheirCurves)
{
    struct Case
    {
        // stepsUntilRemoved counts all updates including the one that removes the record; 0 skips
        // the removal check.
        int kind;
        float intensity;
        std::vector<float> blends;
        int stepsUntilRemoved;
    };
    // The rise goes 0.75, then 1.5, which is applied as 1.0. A glow flash at intensity 1 then
    // loses 2 x 0.125 x 1 = 0.25 a step. Its floor is 1 - intensity, so 0.5 stops at 0.5 and 0
    // never leaves 1.0. The plain flash falls more slowly, by 0.075 a step.
    const std::vector<Case> cases = {
        {HighlightEffect::GlowFlash, 1.0f, {0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, 7}, // back to the saved colours
        {HighlightEffect::GlowFlash, 0.0f, {0.75f, 1.0f, 1.0f}, 4}, // stays at the flash colour
        {HighlightEffect::GlowFlash, 0.5f, {0.75f, 1.0f, 0.75f, 0.5f}, 5},
        {HighlightEffect::Flash, 1.0f, {0.75f, 1.0f, 0.925f, 0.85f}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind * 10 + c.intensity);
        RecordingElement element;
        // The previous case's element is gone by now, so a record still pointing to it must be
        // dropped before the next update.
        animator.clear();
        if (c.kind == HighlightEffect::GlowFlash)
            animator.addElementGlowFlash(c.intensity, &element, Ogre::ColourValue(1, 0, 0));
        else
            animator.addElementFlash(&element, Ogre::ColourValue(1, 0, 0));
        for (size_t i = 0; i < c.blends.size(); ++i)
            animator.updateElementEffects();
        ASSERT_EQ(element.blends.size(), c.blends.size());
        for (size_t i = 0; i < c.blends.size(); ++i)
            EXPECT_NEAR(element.blends[i], c.blends[i], 1e-5) << "step " << i;
        EXPECT_EQ(element.blendColour, Ogre::ColourValue(1, 0, 0));
        if (c.stepsUntilRemoved > 0)
        {
            // One update remains in each of these rows: it blends nothing and only removes the
            // finished record.
            steps(c.stepsUntilRemoved - static_cast<int>(c.blends.size()));
            EXPECT_EQ(animator.elementEffectCount(), 0u);
            EXPECT_EQ(element.blends.size(), c.blends.size()); // a finished record is not stepped again
        }
    }
}

TEST_F(HighlightAnimatorTest, VanishPopSwellsWhileFadingAndSkipsInvisibleTargets)
{
    RecordingElement element;
    element.alpha = 0.8f;
    // Driven without the animator, so the step length is passed by hand and the effect's fields
    // can be read between steps.
    ElementEffect pop(&element);
    pop.setUpVanishPop(Ogre::ColourValue::White);
    // The alpha at set-up is kept as the intensity, and the fade runs from there: 0.8 loses a
    // quarter, 0.2, on each of the four steps, while the scale grows from 2 to 2.5.
    EXPECT_FLOAT_EQ(pop.intensity, 0.8f);
    // value rises by 1/16 a step: 4 steps to the top
    const float alphas[] = {0.6f, 0.4f, 0.2f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        pop.step(clock->renderStepSeconds, false);
        EXPECT_NEAR(element.alpha, alphas[i], 1e-5);
        EXPECT_NEAR(element.scale.x, 2.0f * (1.0f + 0.0625f * (i + 1)), 1e-5);
    }
    EXPECT_FALSE(pop.rising);
    pop.step(clock->renderStepSeconds, false);
    EXPECT_EQ(pop.kind, HighlightEffect::Finished);
    EXPECT_EQ(element.scale, Ogre::Vector3(2, 2, 2)); // back at the base scale

    // A target that is already invisible has nothing to fade, so set-up itself finishes the
    // effect.
    element.alpha = 0.0f;
    ElementEffect none(&element);
    none.setUpVanishPop(Ogre::ColourValue::White);
    EXPECT_EQ(none.kind, HighlightEffect::Finished);
}

TEST_F(HighlightAnimatorTest, ColourFlashGoesFromBlackToWhiteAndBackToItsColour)
{
    RecordingElement element;
    animator.appendElementEffect(HighlightEffect::ColourFlash, &element, Ogre::ColourValue(0, 0, 1, 0.5f));
    steps(1);
    // Three quarters of the way from black to white. The diffuse alpha is 1 although the flash
    // colour has 0.5; the emissive colour checked below keeps that 0.5.
    EXPECT_EQ(element.lastDiffuse, Ogre::ColourValue(0.75f, 0.75f, 0.75f, 1.0f));
    EXPECT_EQ(element.lastValue, &element.names);
    steps(1);
    EXPECT_EQ(element.lastEmissive, Ogre::ColourValue::White);
    steps(4); // falls 1/8 a step from 1.5 to 1.0: t = 0
    EXPECT_EQ(element.lastEmissive, Ogre::ColourValue(0, 0, 1, 0.5f));
    EXPECT_EQ(element.lastDiffuse, Ogre::ColourValue(0, 0, 1, 1));
    // The colour is back at t = 0 after the sixth update, and the seventh removes the record.
    steps(1);
    EXPECT_EQ(animator.elementEffectCount(), 0u);
}

TEST_F(HighlightAnimatorTest, NothingAdvancesOffRenderStepsOrInZeroLengthOnesAndFinishingRemovesOneTarget)
{
    RecordingElement first;
    RecordingElement second;
    animator.addElementColourSet(0.3f, &first, Ogre::ColourValue(0, 1, 0));
    animator.addElementGlowFlash(1.0f, &second, Ogre::ColourValue(0, 1, 0));
    struct Pause
    {
        bool renderStep;
        float seconds;
    };
    // Tries both ways of standing still: no render step at all, and a render step that lasts no
    // time. Even the colour set, which needs a single blend, has to wait.
    for (const Pause pause : {Pause{false, 0.125f}, Pause{true, 0.0f}})
    {
        SCOPED_TRACE(pause.renderStep ? "render step of length 0" : "no render step");
        clock->renderStep = pause.renderStep;
        clock->renderStepSeconds = pause.seconds;
        steps(3);
        EXPECT_TRUE(first.blends.empty());
        EXPECT_TRUE(second.blends.empty());
        EXPECT_EQ(animator.elementEffectCount(), 2u);
    }

    clock->renderStep = true;
    clock->renderStepSeconds = 0.125f;
    steps(1);
    ASSERT_EQ(first.blends.size(), 1u); // a colour set blends once, with the element's value
    EXPECT_FLOAT_EQ(first.blends[0], 0.3f);
    EXPECT_EQ(first.lastValue, &first.names);
    EXPECT_EQ(animator.elementEffectCount(), 2u); // finished records go at the next update
    // Removes the colour set's record without blending it again; the glow flash needs seven
    // updates and is still running.
    steps(1);
    EXPECT_EQ(animator.elementEffectCount(), 1u);
    EXPECT_EQ(first.blends.size(), 1u);

    animator.finishElementEffects(&first); // no records: changes nothing
    EXPECT_EQ(animator.elementEffectCount(), 1u);
    // Ends the glow flash in the middle of its curve, and its record goes at once, without waiting
    // for another update.
    animator.finishElementEffects(&second);
    EXPECT_EQ(animator.elementEffectCount(), 0u);

    // Colour flashes belong to elements: the object list never steps one.
    animator.clear();
    EXPECT_EQ(animator.objectEffectCount(), 0u);
}
