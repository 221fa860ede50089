#pragma once
// What the physics layer asks of the world element that owns a body: whether a contact counts,
// which element stands at the top of its owner chain, which collision group its bodies join and
// whether its bodies must never sleep. The game's element class implements it, so the engine
// reaches elements without knowing the game's classes.

#include <OgreVector.h>

class btCollisionShape;

class ContactElement
{
public:
    ContactElement() = default;
    virtual ~ContactElement() = default;
    ContactElement(const ContactElement&) = delete;
    ContactElement& operator=(const ContactElement&) = delete;

    // A part of this element (ownPart, a child shape of one of its bodies) touches otherPart of
    // other at point. Bit 0 of the answer says whether the contact counts.
    virtual int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                          const Ogre::Vector3& point) = 0;
    // The element at the top of the owner chain (the element itself when it has no owner).
    virtual ContactElement* getRootOwner() = 0;
    // Index 0 to 13 into the physics manager's collision groups and masks.
    virtual int getCollisionGroup() const = 0;
    virtual bool isUnitOrProjectile() const = 0;
    // Whether the element belongs to a human player (structures tell their owner when such an
    // attacker destroys a vital hull).
    virtual bool isHumanPlayerElement() const { return false; }
};
