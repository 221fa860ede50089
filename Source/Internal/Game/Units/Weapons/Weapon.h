#pragma once
// The base of every weapon a unit carries: a component on one of its owner's hulls that keeps
// what all weapons share. Its trigger group (WeaponPriority), the bit set that says which
// trigger entries pull it (WeaponBehaviour), the reload time with its scaling by the player's
// level or the session's progression, the lock flag with one lock target per cannon, and the
// firing effect (an affector spawned in front of the weapon each time it fires). The weaponry
// containers call the per-step operations and exactly one trigger entry per weapon and step.

#include "GameEngine/Physics/Component.h"

#include <OgreVector.h>

#include <cstdint>
#include <vector>

class Element;
class Player;
class Projectile;
class XmlElement;
class btCollisionShape;

class Weapon : public Component
{
public:
    // Pull masks of the four trigger entries.
    static constexpr int32_t primaryMask = 0x3;
    static constexpr int32_t secondaryMask = 0x2;
    static constexpr int32_t heldMask = 0xC;
    static constexpr int32_t idleMask = 0x8;
    // Firing-effect affector kinds run from 0 to this.
    static constexpr int32_t lastAffectorType = 13;
    // The affectors a weapon spawns at its own muzzle (the firing effect, the flash of type-1
    // shots) follow its owner and spare the owner's hulls: pushing them would fling the ship
    // about with every shot of a gun.
    static constexpr int32_t ownEffectExclusion = 1;
    // Affectors with it push nothing that belongs to the weapon owner's player.
    static constexpr int32_t ownPlayerExclusion = 2;

    Weapon(XmlElement* element, ComponentOwner* owner);
    ~Weapon() override;

    void reset() override;
    // The weapon goes with its unit: the reset hook, then the component's destruction (markers,
    // visuals, off its hull).
    virtual void setActive(bool withEffects);
    void destroy(bool withEffects) override { setActive(withEffects); }
    virtual void loadWeaponData(XmlElement* element);
    // Writes the component's data, "WeaponType" and the "WeaponData" child into element (the
    // "Weapon" element); derived classes append their blocks.
    virtual void saveWeaponData(XmlElement* element);

    virtual void step() {}
    virtual void frameStep() {}
    // Each class level below this one runs the reset hook once more.
    virtual void refresh() {}
    virtual void setReloadFactor(float factor) { reloadFactor = factor; }
    virtual float getReloadProgress();
    virtual float getChargeProgress(int /*kind*/) { return -1.0f; }
    virtual float getChargeLevel() { return 0.0f; }
    virtual bool isEngaged() = 0;
    virtual bool isReady();
    virtual float getRange() { return -1.0f; }
    virtual bool canRepeatCue();
    virtual void stampCue();
    virtual float getSecondsSinceFire();
    virtual void stampFire();
    // Each returns whether the pulled flag changed.
    virtual bool triggerPrimary() { return updateTrigger(primaryMask); }
    virtual bool triggerSecondary() { return updateTrigger(secondaryMask); }
    virtual bool triggerHeld() { return updateTrigger(heldMask); }
    virtual bool triggerIdle() { return updateTrigger(idleMask); }
    virtual bool triggerPress();
    virtual int getPriority() const { return weaponPriority; }
    virtual bool hasLock() const { return lockFlag != 0; }
    virtual void whilePulled() { fire(); }
    virtual void whileReleased() {}
    virtual void onPull() {}
    virtual void onRelease() {}
    virtual bool isPulled() const { return pulled; }
    virtual void setPulled(bool value) { pulled = value; }
    virtual bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool value) { enabled = value; }
    virtual bool isOutOfAmmo() { return false; }
    virtual bool isPriority(int group) const { return weaponPriority == group; }
    virtual int getCannonCount() const { return 0; }
    virtual void resizeLockTargets(int count);
    // None for an index outside the list.
    virtual Component* getLockTarget(int index) const;
    virtual void setLockTarget(int index, Component* target);
    virtual void clearLockTargets();
    virtual void swapLockTargets(int first, int second);
    virtual void assignLockTargets() {}
    virtual Ogre::Vector3 getLaunchVelocity() const { return Ogre::Vector3::ZERO; }
    virtual bool launchesMissiles() const { return false; }
    // A projectile launched by this weapon touched object at point.
    virtual void onProjectileContact(Projectile* /*projectile*/, Element* /*object*/, int /*partIndex*/,
                                     const Ogre::Vector3& /*point*/)
    {
    }
    // The hook weapon's hit: its projectile struck another player's element at the point.
    virtual void hitWithHook(Projectile* hook, btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                             const Ogre::Vector3& point);
    // Spawns the firing effect; concrete weapons call it first whenever they fire.
    virtual void fire();
    virtual void playLaunchSound(const Ogre::Vector3& position) = 0;
    virtual void playVolleySound(const Ogre::Vector3& /*position*/) {}
    // ReloadTime scaled by the factor and by the owner's level (human) or progression (AI).
    virtual float getReloadTime();
    virtual void setType(int type) { weaponType = type; }
    virtual void setPriority(int priority) { weaponPriority = priority; }
    // The reset hook every class fills in.
    virtual void resetState() {}
    // Each rendered frame for weapons with mobile objects: their animation after a shot.
    virtual void animateMobileObjects() {}

    // No parent hull, or a living parent hull that still carries this component alive.
    bool isOperational() const { return isSupported(); }
    // The element the weapon belongs to (normally a unit); null for other owners.
    Element* getOwnerElementOf() const;
    Player* getOwnerPlayer() const;
    // The owner player's colour, white without a player.
    Ogre::ColourValue getOwnerColour() const;
    bool isOwnerAI() const;
    int getOwnerTeam() const;
    // Whether the owner is the players' own kind of unit (a human unit).
    bool isOwnerHuman() const;

    int getType() const { return weaponType; }
    int32_t getBehaviour() const { return weaponBehaviour; }
    void setBehaviour(int32_t behaviour) { weaponBehaviour = behaviour; }
    float getNominalReloadTime() const { return reloadTime; }
    float getReloadFactor() const { return reloadFactor; }
    uint32_t getLastShotTime() const { return lastShotTime; }
    uint32_t getCueTime() const { return cueTime; }
    int32_t getAffectorType() const { return affectorType; }
    float getAffectorScaleFactor() const { return affectorScaleFactor; }
    float getAffectorPowerFactor() const { return affectorPowerFactor; }
    const Ogre::Vector3& getAffectorPosition() const { return affectorPosition; }
    const std::vector<Component*>& getLockTargets() const { return lockTargets; }

    // The reload multiplier of a human player at score level (0: none, else clamped to 1..100).
    static float humanReloadScale(uint32_t level);
    // The divisor of an AI player's reload time at the progression step.
    static float aiReloadDivisor(const std::vector<float>& table, int step);

protected:
    // The shared algorithm of the four trigger entries.
    bool updateTrigger(int32_t mask);
    // Writes three float attributes name + "X", "Y", "Z".
    static void writeVector(XmlElement* element, const char* name, const Ogre::Vector3& value);
    static void readVector(XmlElement* element, const char* name, Ogre::Vector3& value);
    // A "$" spacer attribute of the given number of blanks.
    static void writeSpacer(XmlElement* element, int blanks);

    // Defaults for the data a file may leave out (ReloadTime 1 s, group 0, no trigger bits, no
    // firing effect).
    float reloadTime = 1.0f;
    float reloadFactor = 1.0f;
    uint32_t lastShotTime = 0;
    uint32_t cueTime = 0;
    int32_t lockFlag = 0;
    bool enabled = true;
    bool pulled = false;
    int32_t weaponType = -1;
    int32_t weaponPriority = 0;
    int32_t weaponBehaviour = 0;
    int32_t affectorType = -1;
    Ogre::Vector3 affectorPosition = Ogre::Vector3::ZERO;
    float affectorScaleFactor = 0.0f;
    float affectorPowerFactor = 0.0f;
    std::vector<Component*> lockTargets; // hulls owned by their units
};
