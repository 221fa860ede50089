#pragma once
// An engine of a ship. Its module sets the power it delivers each logic step; the propeller
// turns that into the visible engine: blades that fade in and spin with the input, ribbon trails
// whose colour shows the boost charge, and a boost-charge model.

#include "GameEngine/Physics/Component.h"

#include <OgreColourValue.h>

#include <memory>

class Propeller : public Component
{
public:
    Propeller(XmlElement* element, ComponentOwner* owner);
    ~Propeller() override;

    void reset() override;
    // The propeller's part of its ship's destruction (the module's destroy): its protocol cleared,
    // then the component's destruction with or without effects.
    void setActive(bool withEffects);
    void saveComponentData(XmlElement* parent) override;

    // Each logic step when the propeller has trails: alpha from the input, colour from the boost
    // charge, the head offset from the owner's velocity.
    void updateTrails();
    // Each rendered frame: the blades fade towards 1 - (1 - input)^4 and spin with their alpha.
    void updateBlades();
    // Each rendered frame: the boost-charge model swells and fades with the charge.
    void updateBoostCharge();

    // The trails' alpha for an input level: 0 at 0 or below, 0.7 above 0.2, linear between.
    static float trailAlpha(float inputLevel);
    // How far a boost charge shows the full trail colour: 0 below 0.9, 1 from 1.0.
    static float chargeBlend(float charge);

    float getPowerCoefficient() const { return powerCoefficient; }
    float getBoostMultiplier() const { return boostMultiplier; }
    float getRibbonTrailMultiplier() const { return ribbonTrailMultiplier; }
    bool hasTrails() const { return ribbonTrailMultiplier != 0.0f; }
    ModelObject* getBoostChargeModel() const { return boostChargeModel.get(); }
    Ogre::ColourValue getTrailColour() const { return trailColour; }
    // The trails' current colour (after the boost charge blend).
    Ogre::ColourValue getShownTrailColour() const { return shownTrailColour; }

    // The module's protocol: it writes these, the propeller reads them.
    float power = 0.0f;
    float inputLevel = 0.0f;
    float inputSum = 0.0f;
    float boostCharge = 1.0f;
    int startState = 0;       // 0 not started, 1 counting down, 2 running
    float startCountdown = 0.0f;
    float startDelay = 0.0f;  // every propeller runs from its first update

private:
    void readPropellerData(XmlElement* element);
    void setUpTrails();
    void createBoostChargeModel();
    void clearProtocol();

    float powerCoefficient = 0.0f;
    float boostMultiplier = 0.0f;
    float ribbonTrailMultiplier = 0.0f;
    Ogre::Vector3 smoothedVelocity = Ogre::Vector3::ZERO;
    Ogre::ColourValue trailColour = Ogre::ColourValue::White;
    Ogre::ColourValue shownTrailColour = Ogre::ColourValue::White;
    std::unique_ptr<ModelObject> boostChargeModel;
};
