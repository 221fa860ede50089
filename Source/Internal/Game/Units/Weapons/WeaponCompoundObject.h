#pragma once
// A launcher: a weapon with cannons whose volleys put one world object per firing cannon into
// play. It counts its ammunition on the weapon's marker lights, spreads the launch direction,
// gives every launched object its growth, velocities and life time, and its turret aims at the
// predicted intercept point of its target.

#include "Game/Units/Weapons/WeaponWithCannons.h"

class Element;

class WeaponCompoundObject : public WeaponWithCannons
{
public:
    WeaponCompoundObject(XmlElement* element, ComponentOwner* owner);
    ~WeaponCompoundObject() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveCompoundObjectData(element); }
    void refresh() override;
    bool isEngaged() override { return false; }
    bool isOutOfAmmo() override { return !hasAmmo(); }
    Ogre::Vector3 getLaunchVelocity() const override { return projectileInitialLinearVelocity; }
    void fire() override;
    Ogre::Quaternion getMuzzleOrientation(int cannon) override;
    Ogre::Vector3 getAimPoint(Component* target) override;

    virtual bool hasAmmo() { return ammunition > 0 || ammunition == -1; }
    virtual void fireTurn();
    // The launched object; null when the cannon launched nothing.
    virtual Element* launchFromCannon(int cannon) = 0;
    virtual void prepareVolley() {}
    virtual void setUpLaunched(Element* object);
    virtual void consumeAmmo();
    virtual Ogre::Vector3 getInitialScale() const;
    virtual Ogre::Vector3 getFinalScale() const;
    virtual Ogre::Vector3 getInitialAngularVelocity() const { return projectileInitialAngularVelocity; }
    virtual void saveCompoundObjectData(XmlElement* element);

    // Shows the ammunition on every marker program of the weapon.
    void showAmmoMarkers();
    // Reads "WeaponCompoundObjectData".
    void loadCompoundObjectData(XmlElement* element);
    // Turns the orientation's forward axis by Dispersion x pi about a random axis.
    Ogre::Quaternion disperse(const Ogre::Quaternion& orientation) const;

    int32_t getAmmunition() const { return ammunition; }
    void setAmmunition(int32_t value) { ammunition = value; }
    int32_t getMaximumAmmo() const { return maximumAmmo; }
    float getDispersion() const { return dispersion; }
    void setDispersion(float value) { dispersion = value; }
    float getProjectileTimeToLive() const { return projectileTimeToLive; }

protected:
    int32_t ammunition = -1;
    int32_t maximumAmmo = -1;
    float dispersion = 0.0f;
    float projectileTimeToLive = 0.0f;
    float projectileScaleTime = 0.0f;
    Ogre::Vector3 projectileInitialScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 projectileFinalScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 projectileInitialLinearVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 projectileInitialAngularVelocity = Ogre::Vector3::ZERO;
};
