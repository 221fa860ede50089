/*
 * Shows an engine's state through blades, ribbon trails and a boost-charge model. Its update
 * methods mostly read inputLevel and boostCharge, which are written from outside, and turn them
 * into alpha, colour, scale and spin. The multipliers from the unit file decide what exists: a
 * ribbon multiplier of 0 means no trails, a boost multiplier of 0 no charge model. Construction
 * and reset both build on those values, so they are read first.
 */
#include "Game/Units/Parts/Propeller.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/Trail.h"

#include <algorithm>
#include <cmath>

namespace
{
Element* elementOf(ComponentOwner* owner)
{
    return dynamic_cast<Element*>(owner);
}
}

Propeller::Propeller(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    readPropellerData(element);
    if (ribbonTrailMultiplier != 0.0f)
        setUpTrails();
    // The blades start invisible and fade in through updateBlades.
    setAlpha(0.0f);
    createBoostChargeModel();
}

Propeller::~Propeller()
{
    destroyTrails();
}

void Propeller::readPropellerData(XmlElement* element)
{
    // Without PropellerData all three values stay 0, which leaves the engine without trails and
    // charge model.
    if (XmlElement* data = element ? element->firstChildElement("PropellerData") : nullptr)
    {
        data->queryFloatAttribute("PropellerPowerCoefficient", &powerCoefficient);
        data->queryFloatAttribute("BoostMultiplier", &boostMultiplier);
        data->queryFloatAttribute("RibbonTrailMultiplier", &ribbonTrailMultiplier);
    }
}

void Propeller::setUpTrails()
{
    const Element* element = elementOf(getOwner());
    const Player* player = element ? element->getOwner() : nullptr;
    const Ogre::ColourValue colour =
        player ? Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3])
               : Ogre::ColourValue::White;
    // Halves every channel, alpha included: white becomes 0.5 in all four, so a trail at full
    // input ends up with alpha 0.5 * 0.7 = 0.35.
    trailColour = colour * 0.5f;
    shownTrailColour = trailColour;
    // Both float arguments grow with the power coefficient: 1000 gives 2.0 and 0.12.
    addTrail(2, 128, powerCoefficient * 0.002f, powerCoefficient * 0.0004f * 0.3f, trailColour, Ogre::Vector3::ZERO,
             false);
}

void Propeller::createBoostChargeModel()
{
    // An existing model is kept, which lets clearProtocol call this on each reset without building
    // a second one.
    if (boostMultiplier == 0.0f || boostChargeModel)
        return;
    Element* element = elementOf(getOwner());
    Component* hull = element ? element->getMainHull() : nullptr;
    // On the hull the model needs the propeller's own initial placement; on the propeller itself,
    // the fallback without a hull, no offset is needed.
    if (hull)
        boostChargeModel = std::make_unique<ModelObject>("boostcharge.mesh", Ogre::Vector3::UNIT_SCALE, hull,
                                                         getInitialPosition(), getInitialOrientation());
    else
        boostChargeModel = std::make_unique<ModelObject>("boostcharge.mesh", Ogre::Vector3::UNIT_SCALE, this,
                                                         Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    boostChargeModel->setAlpha(0.0f);
}

void Propeller::clearProtocol()
{
    power = 0.0f;
    inputLevel = 0.0f;
    inputSum = 0.0f;
    smoothedVelocity = Ogre::Vector3::ZERO;
    // 1 is a full charge: the trails show their own colour and the charge model is invisible.
    boostCharge = 1.0f;
    setAlpha(0.0f);
    createBoostChargeModel();
    if (boostChargeModel)
        boostChargeModel->setAlpha(0.0f);
}

void Propeller::reset()
{
    Component::reset();
    // The old trails go before setUpTrails adds new ones; otherwise each reset would add another
    // set. Building them anew also picks up the owning player's present colour.
    destroyTrails();
    clearProtocol();
    if (ribbonTrailMultiplier != 0.0f)
        setUpTrails();
}

void Propeller::setActive(bool withEffects)
{
    clearProtocol();
    // As for every part of a dying ship: markers reset, visuals synchronised, the part taken out
    // of the world. Its trails are left to fade with the input cleared above.
    Component::destroy(withEffects);
}

void Propeller::saveComponentData(XmlElement* parent)
{
    Component::saveComponentData(parent);
    if (!parent)
        return;
    XmlElement* data = new XmlElement("PropellerData");
    data->setFloatAttribute("PropellerPowerCoefficient", powerCoefficient);
    data->setFloatAttribute("BoostMultiplier", boostMultiplier);
    data->setFloatAttribute("RibbonTrailMultiplier", ribbonTrailMultiplier);
    parent->linkEndChild(data);
}

float Propeller::trailAlpha(float inputLevel)
{
    if (inputLevel <= 0.0f)
        return 0.0f;
    if (inputLevel > 0.2f)
        return 0.7f;
    // Input 0.1 gives 0.35. The slope meets 0.7 exactly at 0.2, so the alpha does not jump there.
    return inputLevel / 0.2f * 0.7f;
}

float Propeller::chargeBlend(float charge)
{
    if (charge < 0.9f)
        return 0.0f;
    if (charge >= 1.0f)
        return 1.0f;
    // A charge of 0.95 gives 0.5.
    return (charge - 0.9f) / 0.1f;
}

void Propeller::updateTrails()
{
    const std::vector<Trail*>* list = getTrails();
    if (!hasTrails() || !list)
        return;
    const float alpha = trailAlpha(inputLevel);
    Ogre::ColourValue colour = trailColour;
    // With a boost, the trail takes the area's current colour below a charge of 0.9 and returns to
    // its own as the charge fills; at 0.95 it is halfway. Without an area catalogue the blend
    // starts from black.
    if (boostMultiplier != 0.0f)
    {
        const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
        const Ogre::ColourValue base = areas ? areas->getCurrentColour() : Ogre::ColourValue::Black;
        colour = base + (trailColour - base) * chargeBlend(boostCharge);
    }
    shownTrailColour = colour;
    const Element* element = elementOf(getOwner());
    const Ogre::Vector3 velocity = element ? element->getLinearVelocity() : Ogre::Vector3::ZERO;
    // Averages the previous value with the new velocity, so sudden changes are softened: from
    // rest, a steady speed of 10 gives 5, then 7.5, then 8.75.
    smoothedVelocity = smoothedVelocity * 0.5f + velocity * 0.5f;
    const Ogre::Vector3 forward = getWorldOrientation() * Ogre::Vector3::UNIT_Z;
    for (Trail* trail : *list)
    {
        trail->setColour(Ogre::ColourValue(colour.r, colour.g, colour.b, colour.a * alpha));
        // The drift keeps a forward part of 20 even when the owner stands still.
        trail->setDrift(smoothedVelocity + forward * 20.0f);
    }
}

void Propeller::updateBlades()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !hasEntity())
        return;
    const float d = clock->timeScale * clock->renderStepSeconds;
    // Nothing fades or turns while game time stands still.
    if (d <= 0.0f)
        return;
    // Rises steeply at low input: 0.5 already gives 1 - 0.0625 = 0.9375.
    const float target = 1.0f - std::pow(1.0f - inputLevel, 4.0f);
    float alpha = getAlpha();
    // Fading in is quick, at 10 per second or 0.1 s for the full range; fading out at 0.15 per
    // second takes almost 7 s. The min and max stop the alpha at the target instead of letting it
    // swing past.
    if (target > alpha)
        alpha = std::min(target, alpha + 10.0f * d);
    else
        alpha = std::max(target, alpha - 0.15f * d);
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    setAlpha(alpha);
    // The spin follows the blades' alpha rather than the input, so they turn on and slow down
    // gradually after the input drops. At alpha 1 a step of 0.016 s turns them by 0.224.
    const float turn = alpha * d * 14.0f;
    if (turn > 0.0f)
        roll(turn);
}

void Propeller::updateBoostCharge()
{
    if (!boostChargeModel)
        return;
    // The scale shrinks as the charge fills: 4 at 0, 2.5 at 0.5 and 1 at 1.
    boostChargeModel->setLocalScale(Ogre::Vector3(4.0f - 3.0f * boostCharge));
    // The reverse of chargeBlend: fully visible below 0.9, 0.5 at 0.95 and gone at 1, just as the
    // trails regain their own colour. The maximum keeps a charge above 1 from giving a negative
    // alpha.
    boostChargeModel->setAlpha(boostCharge < 0.9f ? 1.0f : std::max(0.0f, 1.0f - (boostCharge - 0.9f) / 0.1f));
}
