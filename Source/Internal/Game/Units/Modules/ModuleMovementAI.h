#pragma once
// The AI movement of a unit file's "MOVEMENTAI" section. Shell for now, with a stand-in steering:
// move-to turns the body toward a point and pushes it there at the section's "Speed" (default
// 300), matching the given velocity; a held target is steered at on every logic step.

#include "Game/Units/Modules/ModuleMovement.h"

class ModuleMovementAI : public ModuleMovement
{
public:
    ModuleMovementAI(Compound* owner, XmlElement* root);

    void reset() override;
    void update() override;
    Element* getTarget() override { return target; }
    void setTarget(Element* newTarget, float a, float b) override;
    // Steers toward point; flags a and b are kept for the real module.
    virtual void moveTo(const Ogre::Vector3& point, const Ogre::Vector3& velocity, int a, int b);

    float getSpeed() const { return speed; }

private:
    Element* target = nullptr;  // not owned
    float speed = 300.0f;
    float turnRate = 6.0f;  // share of the velocity change made per second
    bool moveLogged = false;
};
