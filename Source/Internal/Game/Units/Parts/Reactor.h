#pragma once
// An energy source of a ship: its module adds up the reactors' ReactorEnergy; the reactor itself
// only spins its model with the ship's speed.

#include "GameEngine/Physics/Component.h"

class Reactor : public Component
{
public:
    Reactor(XmlElement* element, ComponentOwner* owner);
    ~Reactor() override;

    void reset() override;
    void saveComponentData(XmlElement* parent) override;
    virtual void setSuppressed(bool value) { suppressed = value; }
    virtual void setExtraSpeed(float value) { extraSpeed = value; }

    // Each rendered frame: turns the model about its forward axis with the owner's speed.
    void spin();
    float getReactorEnergy() const { return reactorEnergy; }
    float getSpinFactor() const { return spinFactor; }
    // The angle the model turns over seconds of game time at speed v.
    float spinAngle(float speed, float seconds) const;

private:
    void readReactorData(XmlElement* element);

    float reactorEnergy = 0.0f;
    float spinFactor = 0.0f;
    float extraSpeed = 0.0f;
    bool suppressed = false;
};
