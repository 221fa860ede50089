#pragma once
// A weapon that fires no objects: each volley creates one affector per firing cannon, a timed
// area effect placed at the muzzle and pointing along the cannon, of the weapon's own affector
// type and power, tied to the owner. While the last of them still grows (or is permanent) and
// still follows the owner, the weapon counts as engaged.

#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "Game/World/Fields/Affector.h"

class WeaponAffector : public WeaponWithCannons, public AffectorHolder
{
public:
    static constexpr int launchSound = 42;
    static constexpr float launchVolume = 0.6f;
    // Scale of every affector a volley creates, and the fade that ends a held one at a reset.
    static constexpr float volleyScale = 0.1f;
    static constexpr float endFadeSeconds = 0.1f;
    // Affectors of a volley spare the hulls of the owner's player.
    static constexpr int32_t volleyExclusionMode = 2;

    WeaponAffector(XmlElement* element, ComponentOwner* owner);
    ~WeaponAffector() override;

    void reset() override;
    void setActive(bool withEffects) override;
    void saveWeaponData(XmlElement* element) override;
    void step() override;
    void refresh() override;
    bool isEngaged() override { return currentAffector != nullptr; }
    void fire() override;
    void playLaunchSound(const Ogre::Vector3& /*position*/) override {}
    void resetState() override;

    virtual float getAffectorPower() const { return affectorPower; }

    // The affector manager took the affector back (recycled or restarted for another request).
    void dropAffector(Affector* affector) override;

    // Reads "WeaponAffectorData".
    void loadAffectorData(XmlElement* element);
    Affector* getCurrentAffector() const { return currentAffector; }
    int32_t getVolleyAffectorType() const { return volleyAffectorType; }

private:
    // Holds the affector as the current one (null forgets it), telling the manager whom to warn.
    void hold(Affector* affector);

    float affectorPower = 0.0f;
    Affector* currentAffector = nullptr; // owned by the affector manager
    // The weapon's own affector kind; the one of "WeaponData" still drives the firing effect.
    int32_t volleyAffectorType = -1;
};
