#pragma once
// One way of driving a rig's camera. A handler keeps a pose of its own (position, orientation,
// velocity, turn rates), computes it anew on every rendered frame and writes it to the rig's
// CameraMount. Orientations follow the objects' convention: forward +Z, up +Y.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

class CameraMount;
class Controller;

// A point of a track list: where the camera can frame or look.
struct CameraTrackPoint
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
};

class CameraHandler
{
public:
    explicit CameraHandler(CameraMount* mount);
    virtual ~CameraHandler() = default;
    CameraHandler(const CameraHandler&) = delete;
    CameraHandler& operator=(const CameraHandler&) = delete;

    virtual void activate();
    virtual void reset();
    virtual void resetKeepingView();
    virtual void update();
    virtual bool isTargetless() const { return true; }
    virtual void stepTrack(bool forward) { (void)forward; }
    virtual bool isTrackBusy() const { return false; }
    virtual void setNormalLag() {}
    virtual void setShortLag() {}
    virtual void shiftOrigin(const Ogre::Vector3& shift) { position += shift; }
    virtual Controller* getController() const { return controller; }
    virtual void setController(Controller* newController) { controller = newController; }
    virtual float getTurnAxisX() const;
    virtual float getTurnAxisY() const;
    virtual float getTurnAxisZ() const;
    virtual float getZoomAxis() const;
    virtual void initPosition() = 0;
    virtual void initOrientation() = 0;
    virtual void updatePosition() = 0;
    virtual void updateOrientation() = 0;

    // Writes the pose to the camera and the anchors.
    void applyToCamera();
    // Starts (or restarts) a shake: the player's unit does this when it is hit.
    void startShake(float amount = 1.0f, float seconds = 0.5f);

    const std::string& getModeName() const { return modeName; }
    CameraMount* getMount() const { return mount; }

    // Clock reads: whether this pass is a render step, its length in seconds, the time scale.
    static bool isRenderStep();
    static float renderStepSeconds();
    static float timeScale();
    // The value of general action k, or of block position k of a controller (0 without input).
    static float generalActionValue(int k);
    static void resetGeneralAction(int k);

    CameraMount* mount;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 angularVelocity = Ogre::Vector3::ZERO;
    std::string modeName = "Abstract";
    float shakeAmount = 0.0f;
    float shakeTimer = 0.0f;
    int viewKind = 0;
    Controller* controller = nullptr;

protected:
    // The difference of two inputs: block positions of the controller, or general actions.
    float axis(int controllerPlus, int controllerMinus, int generalPlus, int generalMinus) const;
    void updateShake();

private:
    // What both resets return to, the view kind aside.
    void resetPose();
};
