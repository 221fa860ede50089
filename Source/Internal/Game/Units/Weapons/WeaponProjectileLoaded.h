#pragma once
// A gun that must be loaded before it fires. While the trigger is held a loaded projectile of its
// own kind waits at each firing cannon, grows from an initial to a final scale and spins faster
// and faster; releasing a full load fires the ordinary volley and the loaded projectiles vanish,
// releasing early unloads them (they shrink back and nothing is fired). A load time of 0 fires
// on the pull like a plain gun; a load time of -1 loads without end and never counts as full.

#include "Game/Units/Weapons/WeaponProjectile.h"

#include <vector>

class Projectile;

class WeaponProjectileLoaded : public WeaponProjectile
{
public:
    enum LoadState : int32_t
    {
        idle = 0,
        loading = 1,
        unloading = 2,
        loaded = 3,
    };
    // The HUD shows the charge of the melee blades only.
    static constexpr int chargeKind = 3;
    static constexpr int32_t meleeLoadedType = 17;
    // The loading mobile objects grow to this share of their full growth.
    static constexpr float growthCap = 0.9f;
    // The blink of MobilityType 7 restarts on one random draw in this many.
    static constexpr uint32_t blinkOdds = 201;

    WeaponProjectileLoaded(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectileLoaded() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveLoadedData(element); }
    void animateMobileObjects() override;
    void step() override;
    void frameStep() override;
    void refresh() override;
    float getChargeProgress(int kind) override;
    float getChargeLevel() override { return level; }
    bool isEngaged() override { return loadState != idle; }
    void whilePulled() override;
    void onPull() override;
    void onRelease() override;
    void resetState() override { clearLoad(); }
    void setUpLaunched(Element* object) override;

    // Load times below 0 all load without end.
    virtual bool isUntimedLoad() const { return projectileLoadTime < 0.0f; }
    virtual bool hasProjectileType() const { return projectileType != 0; }
    virtual Ogre::Vector3 getHeldPosition(int cannon);
    virtual Ogre::Quaternion getHeldOrientation(int cannon);
    virtual void startLoading();
    virtual void clearLoad();
    virtual void cancelLoad();
    virtual void continueLoading();
    virtual void release();
    virtual Ogre::Vector3 getLoadInitialScale() const;
    virtual Ogre::Vector3 getLoadFinalScale() const;
    virtual void saveLoadedData(XmlElement* element);

    // Reads "WeaponProjectileLoadedData".
    void loadLoadedData(XmlElement* element);

    int32_t getLoadState() const { return loadState; }
    float getLevel() const { return level; }
    float getRollAngle() const { return rollAngle; }
    bool isForcedRelease() const { return forcedRelease; }
    const Ogre::Vector3& getHeldScale() const { return heldScale; }
    int32_t getProjectileLoadedType() const { return projectileLoadedType; }
    float getProjectileLoadTime() const { return projectileLoadTime; }
    float getProjectileUnloadTime() const { return projectileUnloadTime; }
    float getProjectileMaximumTimeLoaded() const { return projectileMaximumTimeLoaded; }
    float getMaximumRollingRadiansPerSecond() const { return maximumRollingRadiansPerSecond; }
    Projectile* getHeldProjectile(int cannon) const;
    // Spin of the held projectiles at a load level: level squared times the maximum.
    float spinAt(float loadLevel) const { return loadLevel * loadLevel * maximumRollingRadiansPerSecond; }

protected:
    // Moves every held projectile whose scale is not the held scale to its cannon with that scale.
    void updateHeldProjectiles();
    // Passes the load level to every held projectile.
    void passLevel();
    // Detaches a held or swung projectile, sets its pose (and scale, unless null) and hangs it
    // on the parent hull again.
    void moveHeld(Projectile* projectile, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                  const Ogre::Vector3* scale);
    // Hangs a projectile on the weapon's parent hull, or takes it off.
    void attachToHull(Projectile* projectile);
    void detachFromHull(Projectile* projectile);
    // Takes a held or swung projectile off its hull and out of play, and forgets it. A shot that
    // is no longer ours (see ownsShot) is only forgotten: it is not vanished, and not touched at
    // all once its manager no longer keeps it.
    void dropProjectile(Projectile*& projectile);
    // Whether a kept pointer still names a shot of this weapon: one the projectile manager keeps
    // in play, launched by this weapon and not finished. The manager may take a shot back (a
    // level reset recycles them all), hand it to another weapon, or delete it when it clears.
    bool ownsShot(const Projectile* projectile) const;
    // Drops every entry of the list that is no longer ours.
    void forgetLostShots(std::vector<Projectile*>& shots);

    int32_t projectileLoadedType = 0;
    float projectileLoadTime = 0.0f;
    float projectileUnloadTime = 0.0f;
    float projectileMaximumTimeLoaded = -1.0f;
    float maximumRollingRadiansPerSecond = 0.0f;
    float levelAtLoadStart = 0.0f;
    float levelAtUnloadStart = 0.0f;
    float level = 0.0f;
    uint32_t loadStart = 0;
    uint32_t unloadStart = 0;
    Ogre::Vector3 projectileLoadInitialScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 projectileLoadFinalScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 heldScale = Ogre::Vector3::UNIT_SCALE;
    int32_t loadState = idle;
    float rollAngle = 0.0f;
    bool forcedRelease = false;
    std::vector<Projectile*> heldProjectiles; // pooled by the projectile manager
};
