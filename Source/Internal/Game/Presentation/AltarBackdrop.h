#pragma once
// The altar backdrop: the point the world streams around (the players' mean position), where the
// cameras look from and along, and how fast and where the players travel. Recomputed once per
// pass before the world objects' frame work. Until the in-game presentation stands this is a
// stand-in: its owner places the followed point and travel velocity (the sandbox ship's
// flight), and it reads the current scene's first camera rig; the planets and glyphs come later.

#include <OgreQuaternion.h>
#include <OgreVector.h>

class AltarBackdrop
{
public:
    AltarBackdrop() = default;

    // Reads the viewpoint and view axis from the first rig's camera; once attached to a play
    // state's scene the followed point is the mean position of the players' units and the travel
    // velocity (and with it the heading) their mean velocity.
    void update();
    // Builds the backdrop's pieces (logged until the in-game presentation stands).
    void build();
    // Hangs the backdrop in the current scene: from now on it follows the players' units.
    void attachToScene();
    bool isAttached() const { return attached; }
    // Places the followed point and travel velocity; the travel direction and heading follow
    // from the velocity.
    void place(const Ogre::Vector3& point, const Ogre::Vector3& velocity);
    // Moves every stored point by the offset (the floating origin).
    void shiftOrigin(const Ogre::Vector3& offset);

    const Ogre::Vector3& getFollowedPoint() const { return followedPoint; }
    const Ogre::Vector3& getSecondPoint() const { return secondPoint; }
    const Ogre::Vector3& getViewpoint() const { return viewpoint; }
    const Ogre::Vector3& getViewAxis() const { return viewAxis; }
    const Ogre::Vector3& getTravelDirection() const { return travelDirection; }
    const Ogre::Vector3& getTravelVelocity() const { return travelVelocity; }
    const Ogre::Vector3& getHeading() const { return travelDirection; }
    const Ogre::Vector3& getOriginOffset() const { return originOffset; }
    float getSquaredRange() const { return squaredRange; }

    Ogre::Vector3 viewpoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 viewAxis = Ogre::Vector3::UNIT_Z;

private:
    void setVelocity(const Ogre::Vector3& velocity);
    void readCamera();
    void followPlayers();

    Ogre::Vector3 followedPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 secondPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 travelDirection = Ogre::Vector3::ZERO;
    Ogre::Vector3 travelVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 originOffset = Ogre::Vector3::ZERO;
    // 1,000,000 plus the largest squared distance from the followed point to what it follows
    // (one object: the point itself).
    float squaredRange = 1000000.0f;
    bool attached = false;
};
