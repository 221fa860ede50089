#pragma once
// Gauge items ride on the player's ship and show a resource: a percentage on their prompter, a
// ring that pulses when the resource is refilled and, for the gas bottles, four gas streams that
// flow while the resource is spent. The human unit sets their use flag while it spends and
// refills them; they take no damage and react to no contact.

#include "Game/World/Items/Item.h"

class ItemGauge : public Item
{
public:
    ItemGauge(Player* owner, const std::string& path, const Ogre::Vector3* position,
              const Ogre::Quaternion* orientation);
    ~ItemGauge() override;
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void updateVisuals() override;
    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override { return 0.0f; }
    int getCollisionGroup() const override { return 11; }
    void setQueryFlags(uint32_t flags) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void applyAlpha(float a) override;
    void onCollected(Element*, btCollisionShape*) override {}
    void playCollectSound() override {}
    void afterCollected() override {}
    // counter = value within [0, 1]; the prompter shows the whole percent when it changes or is 100.
    void updateCounterText(float value) override;

    // The human unit spends the resource while inUse and refills with updateCounterText(1) and
    // ringPulse 0.
    void setInUse(bool flag);

    float counter = 1.0f;
    float level = 0.0f;
    bool inUse = false;
    uint32_t useStart = 0;
    float ringPulse = 1.0f;
    ModelObject* getRingModel() const { return ringModel.get(); }

protected:
    // The extra models (the ring, and the streams of a bottle) that follow the visual operations.
    virtual std::vector<ModelObject*> gaugeModels() const;
    // One render step of scaled length s after the flow level and the drain.
    virtual void stepStreams(float /*s*/) {}
    virtual void startStep();
    // A model hung on the main hull at its origin (at the scene root without a hull).
    std::unique_ptr<ModelObject> hullChild(const char* mesh);

    std::unique_ptr<ModelObject> ringModel;
};
