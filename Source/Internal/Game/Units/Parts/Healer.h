#pragma once
// Repairs its owner after combat: while the owner is damaged and has not fired for a moment it
// adds 20 life per second up to the owner's maximum life, with rings that sweep over the ship
// and a tint of the ship.

#include "GameEngine/Physics/Component.h"

#include <memory>
#include <vector>

class Healer : public Component
{
public:
    static constexpr float lifePerSecond = 20.0f;

    Healer(XmlElement* element, ComponentOwner* owner);
    ~Healer() override;

    void reset() override;
    void saveComponentData(XmlElement* parent) override;
    void setAlpha(float a) override;
    virtual void unusedOperation() {}

    // Each rendered frame: starts, runs or stops the healing; then the rings sweep.
    void heal();
    void animateRings();

    int getState() const { return state; }
    int getVisualElements() const { return visualElements; }
    float getTargetLife() const { return targetLife; }
    const std::vector<std::unique_ptr<ModelObject>>& getRings() const { return rings; }

private:
    void readHealerData(XmlElement* element);
    void resetRings();
    void stop();
    void releaseRings();

    int visualElements = 0;
    // A ring is a model of its own: more than this many is a broken file, not a look.
    static constexpr int maximumRings = 64;
    std::vector<std::unique_ptr<ModelObject>> rings;
    int state = 0;
    uint32_t startTime = 0;
    float targetLife = 0.0f;
};
