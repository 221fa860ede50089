#pragma once
// One rigid part of an element's structure: a component read from one hull element of the "HULL"
// block, with its hull type and the animation of its mobile objects (eyelids, fins, gears) chosen
// by the component's mobility type.

#include "GameEngine/Physics/Component.h"

class VitalHull;

class Hull : public Component
{
public:
    static constexpr int plainType = 0;
    static constexpr int vitalType = 1;

    Hull(XmlElement* element, ComponentOwner* owner);
    ~Hull() override = default;

    void reset() override;
    // "HullType" only.
    virtual void loadHullType(XmlElement* element);
    // The component's blocks, then "HullType".
    virtual void saveHullType(XmlElement* element);
    // The mobile-object animation.
    void update() override { animateMobileObjects(); }
    Component* asHull() override { return this; }
    virtual VitalHull* asVitalHull() { return nullptr; }

    // One render step of the mobile-object animation of the mobility type (7 blink, 8 flap,
    // 9 machinery, 13 lean); any other type stops it.
    virtual void animateMobileObjects();

    int getHullType() const { return hullType; }

protected:
    // Progress 0 and the clock's time, when there is an animation.
    void restartMobility();

private:
    void blink(float dt);
    void flap(float dt);
    void runMachinery(float dt);
    void lean();

    int hullType = plainType;
};
