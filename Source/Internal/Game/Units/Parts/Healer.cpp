/*
 * Restores its owner's life a little each frame and shows it with rings sweeping along the ship.
 * Heal switches state between 0 (idle) and 1 (healing), and animateRings moves the rings only
 * while state is 1, timing their fade-in from the startTime that heal set. Stop returns to idle
 * and hands the rings still visible to the highlight animator. The owner may be something other
 * than an Element, so methods test the cast before using it.
 */
#include "Game/Units/Parts/Healer.h"

#include "Game/Units/Core/Unit.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>
#include <cmath>

namespace
{
Element* elementOf(ComponentOwner* owner)
{
    // Gives null for a null owner and for one that is not an Element.
    return dynamic_cast<Element*>(owner);
}

float frameSeconds()
{
    // The rendered step scaled by game speed; without a clock it is 0 and healing adds nothing.
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}
}

Healer::Healer(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    // Must come before the ring loop, which takes its count from visualElements.
    readHealerData(element);
    Element* owning = elementOf(owner);
    targetLife = owning ? owning->getMaximumLife() : 0.0f;
    Component* hull = owning ? owning->getMainHull() : nullptr;
    // Without a main hull no ring is built, yet visualElements keeps its value and is saved
    // unchanged.
    for (int index = 0; index < visualElements && hull; ++index)
        rings.push_back(std::make_unique<ModelObject>("healring.mesh", Ogre::Vector3::UNIT_SCALE, hull,
                                                      Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY));
    resetRings();
}

Healer::~Healer() = default;

void Healer::readHealerData(XmlElement* element)
{
    if (XmlElement* data = element ? element->firstChildElement("HealerData") : nullptr)
        data->queryIntAttribute("VisualElements", &visualElements, 0, maximumRings);
    visualElements = std::max(visualElements, 0);
}

void Healer::saveComponentData(XmlElement* parent)
{
    Component::saveComponentData(parent);
    if (!parent)
        return;
    XmlElement* data = new XmlElement("HealerData");
    data->setIntAttribute("VisualElements", visualElements);
    parent->linkEndChild(data);
}

void Healer::reset()
{
    Component::reset();
    state = 0;
    startTime = 0;
    const Element* owning = elementOf(getOwner());
    // Read afresh, since the owner's maximum may differ from the one seen at construction.
    targetLife = owning ? owning->getMaximumLife() : 0.0f;
    resetRings();
}

void Healer::resetRings()
{
    const Element* owning = elementOf(getOwner());
    const float s = owning ? owning->getLargestScale() : 1.0f;
    for (const auto& ring : rings)
    {
        // At z = s the alpha formula in animateRings gives 0, so a ring starts its sweep unseen.
        ring->setNodePosition(Ogre::Vector3(0.0f, 0.0f, s));
        ring->setLocalScale(Ogre::Vector3(0.1f * s, 0.1f * s, 1.0f));
        ring->setAlpha(0.0f);
    }
}

void Healer::setAlpha(float a)
{
    Component::setAlpha(a);
    // Scales the ring's present alpha, so a hidden ring stays hidden. While healing runs,
    // animateRings writes a new alpha over it for each ring it moves.
    for (const auto& ring : rings)
        ring->setAlpha(ring->getAlpha() * a);
}

void Healer::heal()
{
    Element* owning = elementOf(getOwner());
    if (!owning)
        return;
    Unit* unit = owning->asUnit();
    const float firing = unit ? unit->getFireActivity() : 0.0f;
    const float maximum = owning->getMaximumLife();
    // An owner that is not a unit counts as not firing. Firing activity of 0.95 or more blocks a
    // start and ends a healing under way.
    const bool wanted = firing < 0.95f && maximum > owning->getLife();
    if (state == 0 && wanted)
    {
        state = 1;
        startTime = GameClock::currentGameMs();
        targetLife = maximum;
    }
    if (state == 0)
        return;
    const float before = owning->getLife();
    // A frame of 0.016 s adds 0.32 life.
    owning->setLife(before + lifePerSecond * frameSeconds());
    if (owning->getLife() >= targetLife)
    {
        // The last step can overshoot, so life is set back to the target before healing ends.
        if (owning->getLife() > targetLife)
            owning->setLife(targetLife);
        stop();
    }
    else if (!wanted)
        stop();
    // Protects the division below.
    if (maximum == 0.0f)
        return;
    // Uses the life read back after the changes, so a clamped last step counts only for what it
    // really added. The owner's colour moves towards opaque black by that share: 0.32 of 200 life
    // moves it by 0.0016.
    const float gained = (owning->getLife() - before) / maximum;
    Ogre::ColourValue colour;
    owning->getColour(colour);
    owning->setColour(colour + (Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f) - colour) * gained, true);
    owning->tintLife();
}

void Healer::stop()
{
    state = 0;
    startTime = 0;
    const Element* owning = elementOf(getOwner());
    targetLife = owning ? owning->getMaximumLife() : 0.0f;
    releaseRings();
}

void Healer::releaseRings()
{
    HighlightAnimator* animator = Singleton<HighlightAnimator>::instance;
    const Element* owning = elementOf(getOwner());
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    if (owning)
        owning->getColour(colour);
    // Hidden rings have nothing to show and are skipped. The animator gets a plain pointer; the
    // models stay owned by rings.
    for (const auto& ring : rings)
        if (ring->getAlpha() > 0.0f && animator)
            animator->addObjectScalePop(ring.get(), colour);
}

void Healer::animateRings()
{
    if (state == 0 || rings.empty())
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    const float elapsed = static_cast<float>(GameClock::currentGameMs() - startTime) * 0.001f;
    // Grows from 0 to 1 over the first second of healing and fades all the rings in together.
    const float e = std::min(elapsed, 1.0f);
    const float d = clock ? clock->timeScale * clock->renderStepSeconds : 0.0f;
    // Spaces the rings evenly over the sweep from 1 to -1: with 4 rings k is 0.5, so each starts
    // when the one before has come down to 0.5. The empty check above keeps the division valid.
    const float k = 1.0f - 2.0f / static_cast<float>(rings.size());
    const Element* owning = elementOf(getOwner());
    const float s = owning ? owning->getLargestScale() : 1.0f;
    for (size_t index = 0; index < rings.size(); ++index)
    {
        ModelObject& ring = *rings[index];
        Ogre::Vector3 position = ring.getNodePosition();
        // Exactly 1.0 marks a ring waiting at the start of the sweep; the wrap below assigns that
        // very value, so the equality test holds.
        if (index > 0 && position.z == 1.0f)
        {
            const float previous = rings[index - 1]->getNodePosition().z;
            if (!(previous <= k || previous > 1.0f))
                continue;
        }
        // At 3 units per second the way from 1 to -1 takes about 0.67 s.
        position.z -= 3.0f * d;
        if (position.z < -1.0f)
            position.z = 1.0f;
        ring.setNodePosition(position);
        // The ring follows the outline of a unit sphere: z = 0.6 gives 0.8, z = 0 gives 1. The
        // inner maximum avoids the root of a negative number when z lies outside -1 to 1, and the
        // clamp keeps the scale from reaching 0.
        const float t = std::clamp(std::sqrt(std::max(0.0f, 1.0f - position.z * position.z)), 0.1f, 1.0f);
        ring.setLocalScale(Ogre::Vector3(t, t, 1.0f));
        const float before = ring.getAlpha();
        // With s = 2, z = 0.5 and half a second elapsed this is 0.75 * 0.5 = 0.375.
        const float alpha = (1.0f - std::fabs(position.z) / s) * e;
        ring.setAlpha(alpha);
        // Sounds only in the step where a ring's alpha leaves 0, not in every frame it is visible.
        if (before == 0.0f && alpha > 0.0f)
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playEffect(64, getWorldPosition(), 0.2f, 0.0f);
    }
}
