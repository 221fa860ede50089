#include "GameEngine/Managers/HighlightAnimator.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace
{
constexpr std::size_t reservedEffects = 200;
constexpr float popScale = 1.25f;
constexpr float flashTop = 1.5f;

// Seconds of this pass when it is a render step; negative when nothing is to advance.
float renderStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return -1.0f;
    return clock->renderStepSeconds;
}

template <typename Effect>
void updateEffects(std::vector<Effect>& effects, bool allowColourFlash)
{
    const float d = renderStepSeconds();
    if (d < 0.0f)
        return;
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
        effects.erase(std::remove_if(effects.begin(), effects.end(),
                                     [](const Effect& e) { return e.kind == HighlightEffect::Finished; }),
                      effects.end());
}

template <typename Effect, typename Target>
void finishEffects(std::vector<Effect>& effects, const Target* target)
{
    for (Effect& effect : effects)
        if (effect.target == target)
            effect.kind = HighlightEffect::Finished;
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const Effect& e) { return e.kind == HighlightEffect::Finished; }),
                  effects.end());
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
    case ColourSet:
        blend(value, colour.r, colour.g, colour.b, extra(), false, false);
        kind = Finished;
        return true;
    default:
        return false;
    }
}

void HighlightEffect::setUpVanishPop(const Ogre::ColourValue& flashColour)
{
    kind = VanishPop;
    value = 1.0f;
    intensity = getValue();
    rising = true;
    baseScale = getBaseScale();
    colour = flashColour;
    if (intensity == 0.0f)
        kind = Finished;
}

void HighlightEffect::stepVanishPop(float d)
{
    if (rising)
    {
        value = std::clamp(value + d * 0.5f, 1.0f, popScale);
        const float takeAway = std::min((value - 1.0f) * 4.0f * intensity, intensity);
        if (takeAway > 0.0f)
            setValue(intensity - takeAway);
        if (value == popScale && getValue() == 0.0f)
            rising = false;
    }
    else
    {
        value = 1.0f;
        kind = Finished;
    }
    setScale(baseScale * value);
}

// Rise to the top in 1/6 s, then fall at fallRate per second to the floor the intensity sets.
void HighlightEffect::stepFlash(float d, float fallRate)
{
    if (rising)
    {
        value += d * 3.0f;
        if (value >= flashTop)
        {
            value = flashTop;
            rising = false;
        }
    }
    else
    {
        value -= d * fallRate;
        const float floor = (1.0f - intensity) * 0.5f + 1.0f;
        if (value <= floor)
        {
            value = floor;
            kind = Finished;
        }
    }
    const float t = (std::clamp(value, 1.0f, flashTop) - 1.0f) * 2.0f;
    blend(t, colour.r, colour.g, colour.b, nullptr, false, false);
}

void HighlightEffect::stepColourFlash(float d)
{
    if (rising)
    {
        value += d * 3.0f;
        if (value >= flashTop)
        {
            value = flashTop;
            rising = false;
        }
    }
    else
    {
        value -= d;
        if (value <= 1.0f)
        {
            value = 1.0f;
            kind = Finished;
        }
    }
    const float t = (std::clamp(value, 1.0f, flashTop) - 1.0f) * 2.0f;
    const Ogre::ColourValue from = rising ? Ogre::ColourValue::Black : colour;
    const Ogre::ColourValue c = from + (Ogre::ColourValue::White - from) * t;
    setColour(Ogre::ColourValue(c.r, c.g, c.b, 1.0f), c, extra());
}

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
    target->applyScale(scale, false);
}

void ObjectEffect::setColour(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                             const std::vector<std::string>* value)
{
    target->setColours(diffuse, emissive, value, false);
}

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
    if (!target)
        return;
    ObjectEffect effect(target);
    effect.kind = HighlightEffect::GlowFlash;
    effect.intensity = intensity;
    effect.rising = true;
    effect.colour = colour;
    objectEffects.push_back(effect);
}

void HighlightAnimator::addElementGlowFlash(float intensity, HighlightableElement* element,
                                            const Ogre::ColourValue& colour)
{
    if (!element)
        return;
    ElementEffect effect(element);
    effect.kind = HighlightEffect::GlowFlash;
    effect.intensity = intensity;
    effect.rising = true;
    effect.colour = colour;
    elementEffects.push_back(effect);
}

void HighlightAnimator::addElementFlash(HighlightableElement* element, const Ogre::ColourValue& colour)
{
    appendElementEffect(HighlightEffect::Flash, element, colour);
}

void HighlightAnimator::addObjectColourSet(float value, ModelObject* target, const Ogre::ColourValue& colour)
{
    if (!target)
        return;
    ObjectEffect effect(target);
    effect.kind = HighlightEffect::ColourSet;
    effect.value = value;
    effect.colour = colour;
    objectEffects.push_back(effect);
}

void HighlightAnimator::addElementColourSet(float value, HighlightableElement* element,
                                            const Ogre::ColourValue& colour)
{
    if (!element)
        return;
    ElementEffect effect(element);
    effect.kind = HighlightEffect::ColourSet;
    effect.value = value;
    effect.colour = colour;
    elementEffects.push_back(effect);
}

void HighlightAnimator::appendElementEffect(int kind, HighlightableElement* element, const Ogre::ColourValue& colour)
{
    if (!element)
        return;
    ElementEffect effect(element);
    effect.kind = kind;
    effect.value = 1.0f;
    effect.intensity = 1.0f;
    effect.rising = true;
    effect.colour = colour;
    elementEffects.push_back(effect);
}

void HighlightAnimator::finishObjectEffects(const ModelObject* target)
{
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

void HighlightAnimator::clear()
{
    objectEffects.clear();
    elementEffects.clear();
}
