#pragma once
// The element of the asteroid field around the player: it fades with its distance from the
// point the altar backdrop follows, may drift and tumble after it is placed, vanishes when it
// materialises inside something solid, and when a player destroys it, it scores, shows a flash
// and asks for enemy units in proportion to its size.

#include "Game/World/Elements/Element.h"

class Asteroid : public Element
{
public:
    // Built from the file at path with no owner at the position; placed with a random
    // orientation when the file's root is "ASTEROID". The asteroid is fully transparent beyond
    // fadeDistance and fully opaque within clearDistance.
    Asteroid(const std::string& path, const Ogre::Vector3& position, float fadeDistance, float clearDistance);
    ~Asteroid() override;

    // Placed again at its current position with a new random orientation.
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void reportKillFirst() override;
    void reportKillSecond() override;
    void finishMaterialising() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    int getCollisionGroup() const override { return getMass() == 0.0f ? 12 : 11; }
    Asteroid* asAsteroid() override { return this; }

    // The distance fade (only while the asteroid has contact response).
    virtual void updateFade();

    float getFadeDistanceSquared() const { return fadeDistanceSquared; }
    float getClearDistanceSquared() const { return clearDistanceSquared; }

private:
    void placeWithRandomOrientation();

    float fadeDistanceSquared = 0.0f;
    float clearDistanceSquared = 0.0f;
};
