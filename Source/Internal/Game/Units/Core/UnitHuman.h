#pragma once
// The unit a human player flies. For now what the unit core needs of it: its cast, the
// selection state the player sets, its area index, the input and showcase switches, the compass
// guidance switch and the gas bottles the boost asks about; a contact answer that lets every
// contact count.

#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/Unit.h"

class UnitHuman : public Unit
{
public:
    using Unit::Unit;

    UnitHuman* asUnitHuman() override { return this; }
    void setSelected(bool value) override { selected = value; }
    bool isSelected() const { return selected; }
    void respawn(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                 const Ogre::Vector3& direction) override;
    void setShowcaseMode(bool value) override { showcase = value; }
    bool isInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool value) override { inputEnabled = value; }

    // The compass guidance (off on versus ships).
    virtual void setGuidanceShown(bool shown) { guidanceShown = shown; }
    bool isGuidanceShown() const { return guidanceShown; }
    // Gas bottles: the boost charges from them while the ship carries any.
    virtual bool hasGasBottles() const { return gasBottles > 0; }
    virtual bool areGasBottlesIdle() const { return !gasBottlesInUse; }
    virtual void startUsingGasBottles() { gasBottlesInUse = gasBottles > 0; }
    virtual void stopUsingGasBottles() { gasBottlesInUse = false; }

    // The lock that feeds the lock weapons' targets.
    virtual TargetLock* getTargetLock() { return &targetLock; }

    // The beam gauges the laser drives. For now they keep their values (shown, alpha, arrow,
    // clip; the ring's alpha is the gauges' alpha) and log when they show or hide.
    virtual void setGaugesShown(bool shown);
    virtual void setGaugesAlpha(float a) { gaugeAlpha = a; }
    virtual void setGaugeArrowValue(float value) { gaugeArrow = value; }
    virtual void setGaugeClipValue(float value) { gaugeClip = value; }
    virtual float getGaugeRingAlpha() const { return gaugeAlpha; }
    bool areGaugesShown() const { return gaugesShown; }
    float getGaugeArrowValue() const { return gaugeArrow; }
    float getGaugeClipValue() const { return gaugeClip; }

    // The area whose unit the player flies; an area marker hands the unit to its target area.
    int32_t areaIndex = 0;
    int gasBottles = 0;
    int armourMaximum = 0;
    int armourCount = 0;
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    int getCollisionGroup() const override { return 2; }
    // Black holes leave human units alone; planets swallow them all the same.
    bool isSwallowable() override { return false; }

protected:
    bool selected = false;
    bool showcase = false;
    bool inputEnabled = true;
    bool guidanceShown = true;
    bool gasBottlesInUse = false;
    TargetLock targetLock;
    bool gaugesShown = false;
    float gaugeAlpha = 0.0f;
    float gaugeArrow = 0.0f;
    float gaugeClip = 0.0f;
};
