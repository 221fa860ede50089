#pragma once
// An enemy nest: while the players are near it releases units of one type, one at a time at a
// fixed interval of real render time, by queueing spawn requests on the population controller,
// up to its maximum per (re)start; with a life time it expires.

#include "Game/World/Elements/Element.h"

class Spawner : public Element
{
public:
    // The most units a file may have a spawner make per (re)start.
    static constexpr int maximumUnitsPerStart = 1000;

    Spawner(Player* owner, const std::string& path, const Ogre::Vector3* position,
            const Ogre::Quaternion* orientation);
    ~Spawner() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    bool isSwallowable() override { return false; }
    int getCollisionGroup() const override { return getMass() != 0.0f ? 11 : 12; }

    // Zeroes the count and the countdown; active at once when there is no activation distance.
    void restart();
    // A dungeon's nest: its unit type, how many it releases and the squared distance at which it
    // wakes; then restarted.
    void setUnits(int32_t type, uint32_t maximum, float activationSquared)
    {
        unitType = type;
        maximumUnits = maximum;
        activationDistanceSquared = activationSquared;
        restart();
    }

    uint32_t getRestartTime() const { return restartTime; }
    bool isActive() const { return active; }
    float getCountdown() const { return countdown; }
    uint32_t getSpawned() const { return spawned; }
    uint32_t getMaximumUnits() const { return maximumUnits; }
    float getActivationDistanceSquared() const { return activationDistanceSquared; }
    float getSpawningInterval() const { return spawningInterval; }
    float getLifeTime() const { return lifeTime; }
    float getScaleDeviationFactor() const { return scaleDeviationFactor; }
    int32_t getUnitType() const { return unitType; }
    const std::string& getUnitSpawned() const { return unitSpawned; }
    const Ogre::Vector3& getSpawningPositionOffset() const { return spawningPositionOffset; }

private:
    void loadSpawnerData(XmlElement* root);

    uint32_t restartTime = 0;
    bool active = false;
    Ogre::Vector3 spawningPositionOffset = Ogre::Vector3::ZERO;
    // Attributes a template leaves out read as 0: always active, no expiry, no units.
    float spawningInterval = 0.0f;
    float lifeTime = 0.0f;
    float activationDistanceSquared = 0.0f;
    float countdown = 0.0f;
    uint32_t spawned = 0;
    uint32_t maximumUnits = 0;
    float scaleDeviationFactor = 0.0f;
    int32_t unitType = -1;
    std::string unitSpawned;
};
