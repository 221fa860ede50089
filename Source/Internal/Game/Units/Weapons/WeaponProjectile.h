#pragma once
// The ordinary gun: a launcher whose objects are projectiles of one ProjectileType from the
// projectile manager, with a launch power, a launch sound per projectile type for the players'
// ships, a volley sound and a short animation of the weapon's mobile parts after each shot.
// Projectile type 9 has no ammunition of its own: it spends the player's souls, ten a shot.

#include "Game/Units/Weapons/WeaponCompoundObject.h"

#include <set>

class Projectile;

class WeaponProjectile : public WeaponCompoundObject
{
public:
    static constexpr int32_t soulProjectileType = 9;
    static constexpr int soulsPerShot = 10;
    static constexpr int soulSpentEvent = 2005;

    WeaponProjectile(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectile() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveProjectileData(element); }
    void syncVisuals() override;
    void refresh() override;
    float getChargeProgress(int kind) override;
    bool launchesMissiles() const override;
    void fire() override;
    void playLaunchSound(const Ogre::Vector3& position) override;
    void playVolleySound(const Ogre::Vector3& position) override;
    bool hasAmmo() override;
    Element* launchFromCannon(int cannon) override;
    void consumeAmmo() override;

    virtual Projectile* launchProjectile(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    virtual Projectile* createProjectile(int32_t type, const Ogre::Vector3& position,
                                         const Ogre::Quaternion& orientation);
    virtual void saveProjectileData(XmlElement* element);
    // Each rendered frame while the animation runs: the mobile parts' recoil, burst, spin or fold.
    void animateMobileObjects() override;

    void loadProjectileData(XmlElement* element);
    int32_t getProjectileType() const { return projectileType; }
    void setProjectileType(int32_t type) { projectileType = type; }
    float getProjectilePower() const { return projectilePower; }
    float getMobileProgress() const { return mobilityBlend; }

    // The launch sound of a projectile type for a human owner: false when the type makes none.
    struct LaunchSound
    {
        int soundId;
        float volume;
        float pitchSpread;
    };
    static bool launchSoundOf(int32_t type, LaunchSound& sound);
    // Whether projectiles of the type are missiles.
    static bool isMissileType(int32_t type);
    // A type read from the data block that names no projectile is said at once, against the file:
    // the weapon would only find out when it first fires.
    static void checkProjectileType(const XmlElement* data, const char* attribute, int32_t type);

protected:
    float projectilePower = 100.0f;
    int32_t projectileType = 0;
    // The lock progress the lock-driven animation last showed.
    float lockProgress = 0.0f;
    // Types the projectile manager answered nothing for, logged once each.
    static std::set<int32_t> reportedTypes;
};
