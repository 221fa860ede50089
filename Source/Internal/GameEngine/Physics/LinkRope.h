#pragma once
// A rope link: a soft-body rope hangs between anchor points given in the element's frame, its ends
// on the two hulls (an end whose hull is missing hangs free). Every connect builds a new rope and
// every disconnect deletes it.

#include "GameEngine/Physics/Link.h"

class SoftObjectRope;

class LinkRope : public Link
{
public:
    // The rope's mass is the hulls' mass, never below this.
    static constexpr float minimumRopeMass = 0.000001f;

    LinkRope(ComponentOwner* owner, Structure* structure, XmlElement* element);
    ~LinkRope() override;

    // "LinkRopeData": "PositionFirst", "PositionSecond", "RopeElements", "RopeMass".
    void load(XmlElement* element) override;
    void save(XmlElement* element) override;
    void updateFrame() override;
    bool isConnected() const override { return rope != nullptr; }
    bool hasHulls() const override { return bothIndices(); }
    float getRopeMass() const override;
    void connect() override;
    void disconnect(bool withEffects) override;
    // Rebuilds the rope at the new scale.
    void setScale(const Ogre::Vector3& factor) override;
    // The midpoint of the two anchor points on their hulls.
    Ogre::Vector3 getPosition() const override;
    void translate(const Ogre::Vector3& d) override;
    void setColour(const Ogre::ColourValue& colour) override;

    SoftObjectRope* getRope() const { return rope; }
    const Ogre::Vector3& getPositionFirst() const { return positionFirst; }
    const Ogre::Vector3& getPositionSecond() const { return positionSecond; }
    int getRopeElements() const { return ropeElements; }
    float getStoredRopeMass() const { return ropeMass; }

private:
    Ogre::Vector3 positionFirst = Ogre::Vector3::ZERO;
    Ogre::Vector3 positionSecond = Ogre::Vector3::ZERO;
    int ropeElements = 0;
    float ropeMass = 0.0f;
    SoftObjectRope* rope = nullptr; // owned
};
