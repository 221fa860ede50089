#pragma once
// A weapon of a unit's weaponry. Shell until unit parts and weapons: what projectiles ask of the
// weapon that fired them, logged.

#include <OgreVector.h>

class Element;
class Projectile;
class btCollisionShape;

class Weapon
{
public:
    virtual ~Weapon() = default;

    // The hook weapon's hit: its projectile struck another player's element at the point.
    virtual void hitWithHook(Projectile* hook, btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                             const Ogre::Vector3& point);
};
