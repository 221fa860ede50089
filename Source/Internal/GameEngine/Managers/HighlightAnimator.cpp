/*
 * Plays short scale, alpha and colour effects on scene objects and world elements. The add methods
 * append a record to one of two lists; each update steps the records through the HighlightEffect
 * interface until their kind becomes Finished, and finished records are then erased. Time comes
 * from the game clock, and nothing advances outside a render step. Records hold plain pointers to
 * their targets, so the finish methods have to be called before a target goes away.
 */
#include "GameEngine/Managers/HighlightAnimator.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace
{
// Starting capacity of each list, not a limit: more records only make the vector grow.
constexpr std::size_t reservedEffects = 200;
// Tied to the factor 4 in stepVanishPop: (1.25 - 1) * 4 is 1, a complete fade at the top. Change
// both together.
constexpr float popScale = 1.25f;
// Tied to the factor 2 in advanceFlash: (1.5 - 1) * 2 is 1, the full blend.
constexpr float flashTop = 1.5f;

// Seconds of this pass when it is a render step; negative when nothing is to advance.
float renderStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return -1.0f;
    return clock->renderStepSeconds;
}

// The remaining records keep their order, so they go on being stepped in the order they were
// added.
template <typename Effect>
void removeFinished(std::vector<Effect>& effects)
{
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const Effect& e) { return e.kind == HighlightEffect::Finished; }),
                  effects.end());
}

template <typename Effect>
void updateEffects(std::vector<Effect>& effects, bool allowColourFlash)
{
    const float d = renderStepSeconds();
    // Only a negative value means "no step". A render step of 0 seconds still goes on, plays
    // one-shot records and clears finished ones.
    if (d < 0.0f)
        return;
    // Set only by records that were finished before this pass. One that ends in step() below
    // usually stays in the list, and in its count, until the next render step.
    bool anyFinished = false;
    for (Effect& effect : effects)
    {
        if (effect.kind == HighlightEffect::Finished)
        {
            anyFinished = true;
            continue;
        }
        effect.step(d, allowColourFlash);
    }
    if (anyFinished)
        removeFinished(effects);
}

// A null target is ignored. No earlier record for the same target is looked for, so several can
// run on it side by side.
template <typename Effect, typename Target>
void addEffect(std::vector<Effect>& effects, Target* target, int kind, float value, float intensity, bool rising,
               const Ogre::ColourValue& colour)
{
    if (!target)
        return;
    Effect effect(target);
    effect.kind = kind;
    effect.value = value;
    effect.intensity = intensity;
    effect.rising = rising;
    effect.colour = colour;
    effects.push_back(effect);
}

// Ends the records without undoing them: a vanish pop stopped halfway leaves the target's scale
// and alpha where its last step put them.
template <typename Effect, typename Target>
void finishEffects(std::vector<Effect>& effects, const Target* target)
{
    for (Effect& effect : effects)
        if (effect.target == target)
            effect.kind = HighlightEffect::Finished;
    removeFinished(effects);
}
}

bool HighlightEffect::step(float d, bool allowColourFlash)
{
    switch (kind)
    {
    case VanishPop:
        stepVanishPop(d);
        return true;
    case GlowFlash:
        stepFlash(d, 1.0f);
        return true;
    case Flash:
        stepFlash(d, 0.3f);
        return true;
    case ColourFlash:
        if (!allowColourFlash)
            return false;
        stepColourFlash(d);
        return true;
    // One shot: value is the blend amount itself here, not a position between 1 and the top, and
    // the record ends in the step that plays it.
    case ColourSet:
        blend(value, colour.r, colour.g, colour.b, extra(), false, false);
        kind = Finished;
        return true;
    default:
        return false;
    }
}

// Reads the target, so it must be valid. For this kind intensity holds the alpha at the start,
// from which the fade is reckoned.
void HighlightEffect::setUpVanishPop(const Ogre::ColourValue& flashColour)
{
    kind = VanishPop;
    value = 1.0f;
    intensity = getValue();
    rising = true;
    // Kept so that each step scales from the original size; multiplying the current scale would
    // make the growth pile up.
    baseScale = getBaseScale();
    colour = flashColour;
    if (intensity == 0.0f)
        kind = Finished;
}

void HighlightEffect::stepVanishPop(float d)
{
    if (rising)
    {
        // Half a unit per second, so the swelling from 1 to 1.25 takes half a second. With a
        // starting alpha of 0.8, a value of 1.125 takes away 0.4 and leaves 0.4; at 1.25 all 0.8
        // is gone.
        value = std::clamp(value + d * 0.5f, 1.0f, popScale);
        const float takeAway = std::min((value - 1.0f) * 4.0f * intensity, intensity);
        if (takeAway > 0.0f)
            setValue(intensity - takeAway);
        // The exact comparisons hold because clamp returns popScale itself and the amount taken
        // away at the top equals intensity. While the target reports another alpha, the record
        // stays in this phase.
        if (value == popScale && getValue() == 0.0f)
            rising = false;
    }
    else
    {
        // The step after the top puts the original scale back, once the target has reported an
        // alpha of 0, and ends the record.
        value = 1.0f;
        kind = Finished;
    }
    setScale(baseScale * value);
}

// Rise to the top in 1/6 s, then fall at fallRate per second to the floor; the record finishes
// there. Returns the blend amount, 0 at 1 and 1 at the top.
float HighlightEffect::advanceFlash(float d, float fallRate, float floor)
{
    if (rising)
    {
        value += d * 3.0f;
        // Time beyond the top is dropped, not carried into the fall: with steps of 0.1 s the value
        // goes 1, 1.3, then 1.5 instead of 1.6.
        if (value >= flashTop)
        {
            value = flashTop;
            rising = false;
        }
    }
    else
    {
        value -= d * fallRate;
        if (value <= floor)
        {
            value = floor;
            kind = Finished;
        }
    }
    return (std::clamp(value, 1.0f, flashTop) - 1.0f) * 2.0f;
}

// The floor the intensity sets: full intensity falls back to no blend.
void HighlightEffect::stepFlash(float d, float fallRate)
{
    // The flash ends at a blend of 1 - intensity: intensity 1 gives a floor of 1.0 and no blend
    // left, intensity 0.4 gives 1.3 and leaves 0.6.
    const float t = advanceFlash(d, fallRate, (1.0f - intensity) * 0.5f + 1.0f);
    blend(t, colour.r, colour.g, colour.b, nullptr, false, false);
}

// Black to white while rising, then from the colour to white while falling.
void HighlightEffect::stepColourFlash(float d)
{
    // Must run before rising is read, as it may turn the direction. At the turn t is 1 and the
    // result is white from either starting colour, so nothing jumps. The last step has t at 0 and
    // leaves the colour itself.
    const float t = advanceFlash(d, 1.0f, 1.0f);
    const Ogre::ColourValue from = rising ? Ogre::ColourValue::Black : colour;
    const Ogre::ColourValue c = from + (Ogre::ColourValue::White - from) * t;
    setColour(Ogre::ColourValue(c.r, c.g, c.b, 1.0f), c, extra());
}

// The companion is looked up once, here, and is not refreshed during the record's life.
ObjectEffect::ObjectEffect(ModelObject* target)
    : target(target), companion(target ? static_cast<ModelObject*>(target->asFourthKind()) : nullptr)
{
}

float ObjectEffect::getValue()
{
    return target->getAlpha();
}

void ObjectEffect::setValue(float alpha)
{
    target->setAlpha(alpha);
}

Ogre::Vector3 ObjectEffect::getBaseScale()
{
    return target->getNode() ? target->getNode()->getScale() : target->getLocalScale();
}

void ObjectEffect::setScale(const Ogre::Vector3& scale)
{
    target->scaleNode(scale, false);
}

void ObjectEffect::setColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                             const std::vector<std::string>* value)
{
    target->setColours(diffuse, emissive, value, false);
}

// Only blends reach the companion; scale, alpha and setColour go to the target alone.
void ObjectEffect::blend(float t, float red, float green, float blue, const std::vector<std::string>* names,
                         bool skipDiffuse, bool skipEmissive)
{
    target->blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
    if (companion)
        companion->blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
}

HighlightAnimator::HighlightAnimator()
{
    objectEffects.reserve(reservedEffects);
    elementEffects.reserve(reservedEffects);
}

// Does not use addEffect because the set-up reads alpha and scale from the target. A record for an
// invisible target is still appended, already finished, and goes with a later update.
void HighlightAnimator::addObjectScalePop(ModelObject* target, const Ogre::ColourValue& colour)
{
    if (!target)
        return;
    ObjectEffect effect(target);
    effect.setUpVanishPop(colour);
    objectEffects.push_back(effect);
}

void HighlightAnimator::addObjectGlowFlash(float intensity, ModelObject* target, const Ogre::ColourValue& colour)
{
    addEffect(objectEffects, target, HighlightEffect::GlowFlash, 1.0f, intensity, true, colour);
}

void HighlightAnimator::addElementGlowFlash(float intensity, HighlightableElement* element,
                                            const Ogre::ColourValue& colour)
{
    addEffect(elementEffects, element, HighlightEffect::GlowFlash, 1.0f, intensity, true, colour);
}

void HighlightAnimator::addElementFlash(HighlightableElement* element, const Ogre::ColourValue& colour)
{
    appendElementEffect(HighlightEffect::Flash, element, colour);
}

// Nothing changes at the call; the blend is applied on the next object update that is a render
// step.
void HighlightAnimator::addObjectColourSet(float value, ModelObject* target, const Ogre::ColourValue& colour)
{
    addEffect(objectEffects, target, HighlightEffect::ColourSet, value, 1.0f, false, colour);
}

void HighlightAnimator::addElementColourSet(float value, HighlightableElement* element,
                                            const Ogre::ColourValue& colour)
{
    addEffect(elementEffects, element, HighlightEffect::ColourSet, value, 1.0f, false, colour);
}

// Skips setUpVanishPop, so baseScale and intensity keep plain defaults of 1. The kind VanishPop
// therefore does not belong here.
void HighlightAnimator::appendElementEffect(int kind, HighlightableElement* element, const Ogre::ColourValue& colour)
{
    addEffect(elementEffects, element, kind, 1.0f, 1.0f, true, colour);
}

// The target must not be null: records without a companion hold null there and would all match.
void HighlightAnimator::finishObjectEffects(const ModelObject* target)
{
    // A record whose companion is the object would blend it too: it ends as well.
    for (ObjectEffect& effect : objectEffects)
        if (effect.companion == target)
            effect.kind = HighlightEffect::Finished;
    finishEffects(objectEffects, target);
}

void HighlightAnimator::finishElementEffects(const HighlightableElement* element)
{
    finishEffects(elementEffects, element);
}

void HighlightAnimator::updateObjectEffects()
{
    updateEffects(objectEffects, false);
}

void HighlightAnimator::updateElementEffects()
{
    updateEffects(elementEffects, true);
}

// Drops the records without touching their targets, so colours, scale and alpha stay as last set.
// The reserved capacity remains.
void HighlightAnimator::clear()
{
    objectEffects.clear();
    elementEffects.clear();
}
