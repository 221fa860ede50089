#pragma once
// The weaponry of the players' ships: the five weapon actions fire the five groups (groups 2 to
// 4 only with the extended weaponry of the run; otherwise their actions show the locked-weapon
// text), and a lock weapon of group 0 or 1 fires on release, after its target lock has searched
// for at least a second.

#include "Game/Units/Modules/ModuleWeaponryWeapons.h"

#include <cstdint>

class ModuleWeaponryWeaponsHuman : public ModuleWeaponryWeapons
{
public:
    static constexpr int lockedWeaponText = 80;
    // Seconds a released lock weapon waits after its lock started.
    static constexpr float lockDelay = 1.0f;

    ModuleWeaponryWeaponsHuman(Compound* owner, XmlElement* root);

    ModuleWeaponryWeaponsHuman* asHuman() override { return this; }
    void reset() override;
    // Once per logic step: routes the weapon actions into the trigger entries.
    void control(ControllerList* controller) override;
    // Once per pass: the lock cycle.
    void controlFrame(ControllerList* controller) override;

    // Null when the group's available count is 0.
    virtual Weapon* getCurrentWeapon(int group) const;
    virtual int getAvailableCount(int group) const;
    virtual int getPrimaryAvailableCount() const { return getAvailableCount(0); }
    // Lowered to the group's size.
    virtual void setAvailableCount(int group, int count);
    virtual void setAvailableCountAll(int count);
    virtual void resetAvailableCounts();
    virtual float getReloadProgress0() { return getReloadProgress(0); }
    virtual float getReloadProgress1() { return getReloadProgress(1); }
    virtual float getReloadProgress2() { return getReloadProgress(2); }
    virtual float getReloadProgress3() { return getReloadProgress(3); }
    virtual float getReloadProgress4() { return getReloadProgress(4); }
    virtual float getChargeLevel0() { return getChargeLevel(0); }
    virtual float getChargeLevel1() { return getChargeLevel(1); }
    virtual float getChargeLevel2() { return getChargeLevel(2); }
    virtual float getChargeLevel3() { return getChargeLevel(3); }
    virtual float getChargeLevel4() { return getChargeLevel(4); }

    // The current weapon's reload progress and charge level of a group; 0 without one.
    float getReloadProgress(int group) const;
    float getChargeLevel(int group) const;
    bool isLockRequested() const { return lockRequested; }
    Weapon* getPendingLockWeapon() const { return pendingLockWeapon; }
    uint32_t getLockStartTime() const { return lockStartTime; }
    // The highest group the actions may fire: 4 with the run's extended weaponry, else 1.
    static int highestFreeGroup();

private:
    // The locked-weapon text on the HUD's message prompter.
    void showLockedMessage();

    int selected[groupCount] = {};
    int available[groupCount] = {};
    bool lockRequested = false;
    Weapon* pendingLockWeapon = nullptr;
    uint32_t lockStartTime = 0;
};
