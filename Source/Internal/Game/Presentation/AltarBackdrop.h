#pragma once
// The altar backdrop keeps, for the whole world, the points that follow the action: the centre
// of the active units (the point the play state keeps near the origin by shifting the world), a
// point ahead of them, the camera centre and axes, the units' motion and the accumulated world
// origin. It also owns the sky shells ("ouranos0" to "ouranos2") and the globe ("tourglobe")
// that surround every camera rig, tinted by the area colours, and the versus round frame.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <vector>

class ModelObject;
class RoundFrame;

class AltarBackdrop
{
public:
    AltarBackdrop() = default;
    ~AltarBackdrop();
    AltarBackdrop(const AltarBackdrop&) = delete;
    AltarBackdrop& operator=(const AltarBackdrop&) = delete;

    // Once per pass: the points on render and logic steps, the shells and globes on render steps.
    void update();
    // The floating-origin shift: points and unparented visuals move by the offset.
    void shiftOrigin(const Ogre::Vector3& offset);
    // One shell triple per camera rig of the current scene (tinted white, hidden).
    void build();
    // One globe per camera rig of the current scene (tinted white, hidden).
    void attachToScene();
    void setGlyphColour(const Ogre::ColourValue& colour);
    void dimGlyphs();
    void hideGlyphs();
    void setLightColour(const Ogre::ColourValue& colour);
    void showPlanets();
    void hidePlanets();
    // Deletes the globes, the shells and the round frame and empties their lists, so that a
    // later build starts afresh and no walk meets a deleted visual.
    void clear();
    // Takes the round frame (owned from now on) unless one is held; false when refused.
    bool setRoundFrame(RoundFrame* frame);
    RoundFrame* getRoundFrame() const { return roundFrame; }

    // Places the followed point and the units' motion by hand (the sandbox's scripted flight):
    // from then on they stand for the units' centre and velocity.
    void place(const Ogre::Vector3& point, const Ogre::Vector3& velocity);

    // The older names the world managers read.
    const Ogre::Vector3& getFollowedPoint() const { return followPoint; }
    const Ogre::Vector3& getSecondPoint() const { return aimPoint; }
    const Ogre::Vector3& getViewpoint() const { return cameraCentre; }
    const Ogre::Vector3& getViewAxis() const { return cameraBack; }
    const Ogre::Vector3& getTravelDirection() const { return unitHeading; }
    const Ogre::Vector3& getTravelVelocity() const { return unitMotion; }
    const Ogre::Vector3& getHeading() const { return unitHeading; }
    const Ogre::Vector3& getOriginOffset() const { return worldOrigin; }
    float getSquaredRange() const { return reachSquared; }

    const std::vector<std::array<ModelObject*, 3>>& getSkyShells() const { return skyShells; }
    const std::vector<ModelObject*>& getGlobes() const { return globes; }

    Ogre::Vector3 worldOrigin = Ogre::Vector3::ZERO;
    Ogre::Vector3 followPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 aimPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 actionCentre = Ogre::Vector3::ZERO;
    Ogre::Vector3 cameraCentre = Ogre::Vector3::ZERO;
    Ogre::Vector3 cameraBack = Ogre::Vector3::UNIT_Z;
    Ogre::Vector3 cameraUp = Ogre::Vector3::UNIT_Y;
    Ogre::Vector3 unitHeading = Ogre::Vector3::ZERO;
    Ogre::Vector3 unitMotion = Ogre::Vector3::ZERO;
    float reachSquared = 1000000.0f;
    // Older names of the camera centre and its back axis.
    Ogre::Vector3& viewpoint = cameraCentre;
    Ogre::Vector3& viewAxis = cameraBack;

private:
    void updatePoints();
    void turnVisuals();

    RoundFrame* roundFrame = nullptr; // owned
    std::vector<std::array<ModelObject*, 3>> skyShells; // owned
    std::vector<ModelObject*> globes;                    // owned
    bool placed = false;
    Ogre::Vector3 placedPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 placedVelocity = Ogre::Vector3::ZERO;
};
