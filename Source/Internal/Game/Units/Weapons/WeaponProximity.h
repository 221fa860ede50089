#pragma once
// A beam weapon without projectiles. While its trigger is held each cannon locks onto the best
// enemy hull within FireDistance (inside a cone of FireAngle degrees when 0 <= FireAngle < 180)
// and draws a flickering billboard-chain beam to it every rendered frame. WeaponDamageType says
// what the lock does: 0 a hit of FireDamage once the lock is older than LockTime (one per reload
// time over all cannons), 1 FireDamage per second, 2 a stun that brakes the unit while held (a
// human owner also sees a pulsing marker on the target and a pointer on the weapon); any other
// value only tracks. Releasing the trigger or losing the target gives every beam back.

#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>

#include <cstdint>
#include <memory>
#include <vector>

class ModelObject;

class WeaponProximity : public WeaponWithCannons
{
public:
    enum DamageType : int32_t
    {
        singleHits = 0,
        continuous = 1,
        stun = 2,
    };
    static constexpr int chainSet = 0;
    static constexpr int beamPoints = 20;
    static constexpr float markerPeak = 0.85f;

    WeaponProximity(XmlElement* element, ComponentOwner* owner);
    ~WeaponProximity() override;

    void reset() override;
    void setActive(bool withEffects) override;
    void saveWeaponData(XmlElement* element) override { saveProximityData(element); }
    void setAlpha(float a) override;
    void step() override;
    void frameStep() override;
    void refresh() override;
    bool isEngaged() override;
    float getRange() override { return fireDistance; }
    void fire() override;
    void playLaunchSound(const Ogre::Vector3& position) override;
    void resetState() override { releaseBeams(); }

    // The best hull in reach of the search (nearest, or nearest to the axis within the cone).
    virtual Component* findTarget();
    virtual void saveProximityData(XmlElement* element);

    // Reads "WeaponProximityData".
    void loadProximityData(XmlElement* element);

    float getFireDistance() const { return fireDistance; }
    float getFireAngle() const { return fireAngle; }
    float getFireDamage() const { return fireDamage; }
    float getLockTime() const { return lockTime; }
    float getWidth() const { return width; }
    int32_t getDamageType() const { return damageType; }
    int getBeamSound() const { return beamSound; }
    // The intensity the beam sound was last given.
    float getBeamIntensity() const { return beamIntensity; }
    Component* getTarget(int cannon) const;
    const std::vector<Component*>& getTargets() const { return targets; }
    const std::vector<uint32_t>& getLockStarts() const { return lockStarts; }
    const std::vector<int>& getChains() const { return chains; }
    const std::vector<std::vector<ChainElement>>& getPoints() const { return points; }
    const std::vector<std::unique_ptr<ModelObject>>& getStunMarkers() const { return stunMarkers; }
    const std::vector<std::unique_ptr<ModelObject>>& getFocusMarkers() const { return focusMarkers; }

private:
    // Sizes the per-cannon lists to the cannons: targets none, stamps 0.
    void sizeLists();
    void startBeams();
    void releaseBeams();
    void buildMarkers();
    void updateBeam(int cannon);
    void updateMarkers();
    // Whether the held target has to go: dead and not dying, an invulnerable unit, or out of reach.
    bool mustDrop(Component* target, const Ogre::Vector3& position) const;
    void act(Component* target);

    float fireDistance = 0.0f;
    float fireAngle = 0.0f; // degrees
    float fireDamage = 0.0f;
    float lockTime = 0.0f;
    float width = 1.0f;
    int32_t damageType = -1;
    int beamSound = -1;
    float beamIntensity = 0.0f;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::vector<std::unique_ptr<ModelObject>> stunMarkers;
    std::vector<std::unique_ptr<ModelObject>> focusMarkers;

protected:
    std::vector<Component*> targets; // hulls of enemy units, owned by the unit manager
    std::vector<uint32_t> lockStarts;

private:
    std::vector<uint32_t> beamStamps;
    std::vector<int> chains;
    std::vector<std::vector<ChainElement>> points;
};
