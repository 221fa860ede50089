#pragma once
// A gun that points itself every logic step at the predicted intercept point of the nearest
// enemy, at most 90 degrees away from where its owner faces and without a turning-speed limit.
// It never runs the turret aiming.

#include "Game/Units/Weapons/WeaponProjectile.h"

class Unit;

class WeaponProjectileAutoAim : public WeaponProjectile
{
public:
    WeaponProjectileAutoAim(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectileAutoAim() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveAutoAimData(element); }
    void step() override;
    void refresh() override;
    void resetState() override { currentTarget = nullptr; }

    virtual void saveAutoAimData(XmlElement* element);

    Unit* getCurrentTarget() const { return currentTarget; }
    const Ogre::Vector3& getLastAimPoint() const { return aimPoint; }

private:
    Unit* currentTarget = nullptr; // owned by the unit manager
    Ogre::Vector3 aimPoint = Ogre::Vector3::ZERO;
};
