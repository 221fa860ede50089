#pragma once
// The movements of a movable link and what they do to its second hull in one logic step: turns
// about, slides along and stretches along their axes, starting from the pose read before the
// step. The link reads the hull's pose, detaches it, applies the motion and attaches it again;
// this part needs no bodies.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <vector>

class LinkMovement;
class XmlElement;

// The second hull's pose for one step: read once before the movements, and what they set.
struct LinkMotionPose
{
    Ogre::Quaternion worldOrientation = Ogre::Quaternion::IDENTITY; // W
    Ogre::Vector3 worldPosition = Ogre::Vector3::ZERO;              // P
    Ogre::Vector3 scaleRatio = Ogre::Vector3::UNIT_SCALE;           // S: world scale / initial scale
    Ogre::Vector3 initialScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 localScale = Ogre::Vector3::UNIT_SCALE; // current; scale movements add to it

    // Results; the flags say which the movements set.
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    bool turned = false;
    bool moved = false;
    bool scaled = false;
};

class LinkMotion
{
public:
    LinkMotion();
    ~LinkMotion();

    LinkMotion(const LinkMotion&) = delete;
    LinkMotion& operator=(const LinkMotion&) = delete;

    // Offsets back to none and every movement back to its start.
    void reset();
    // One movement per "LinkMovableData" child of the link element, in file order.
    void load(XmlElement* linkElement);
    // Appends one "LinkMovableData" per movement to the link element.
    void save(XmlElement* linkElement) const;
    // Reads one movement from its element, or builds one from values (file units).
    LinkMovement* addMovement(XmlElement* element);
    LinkMovement* addMovementWith(int type, int function, int controlState, float distancePositive,
                                  float distanceNegative, float speed, float initialOffset, const Ogre::Vector3& axis);

    // Every movement's update of the given seconds, each applied in order to the pose. All start
    // from the W, P and S read before the step; with two turning movements the later one decides
    // the orientation.
    void apply(LinkMotionPose& pose, float seconds);

    // Iterations of movement i (false or nothing for an index naming no movement) and of all.
    bool hasIterationsLeft(int i) const;
    bool anyIterationsLeft() const;
    bool hasPositiveIterations(int i) const;
    bool anyPositiveIterations() const;
    void setIterations(int i, int n);
    void setAllIterations(int n);

    const std::vector<LinkMovement*>& getMovements() const { return movements; }
    const Ogre::Vector3& getScaleOffset() const { return scaleOffset; }
    const Ogre::Quaternion& getRotationOffset() const { return rotationOffset; }

private:
    const LinkMovement* movementAt(int i) const;

    Ogre::Vector3 scaleOffset = Ogre::Vector3::ZERO;
    Ogre::Quaternion rotationOffset = Ogre::Quaternion::IDENTITY;
    std::vector<LinkMovement*> movements; // owned
};
