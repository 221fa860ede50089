#pragma once
// What the weapon shows hand the player so that every group they show can fire: the run's
// extended weaponry (groups 2 to 4), kept and given back, and souls for the soul launchers.

#include <cstdint>

class ExtendedWeaponryGrant
{
public:
    ExtendedWeaponryGrant() = default;
    ~ExtendedWeaponryGrant() { restore(); }
    ExtendedWeaponryGrant(const ExtendedWeaponryGrant&) = delete;
    ExtendedWeaponryGrant& operator=(const ExtendedWeaponryGrant&) = delete;

    // Turns the run's extended weaponry on and keeps what it was; granted twice, the first kept
    // value stays.
    void grant();
    // Gives back the kept value; nothing when nothing is granted.
    void restore();
    bool isGranted() const { return granted; }

private:
    int32_t kept = 0;
    bool granted = false;
};

// The goal manager's soul count raised to at least this many; nothing without a goal manager.
void topUpSouls(int32_t count);
