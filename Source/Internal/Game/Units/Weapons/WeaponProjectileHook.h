#pragma once
// A grappling hook. It fires a hook projectile like any gun; when that projectile strikes
// something of another player, the next logic step ties a soft-body rope from the weapon's
// HookPosition to the struck point and fixes a claw there. While the trigger stays pulled the
// rope is reeled in; letting go (or a rope shorter than 10) releases it: the claw lets go, the
// rope fades out over 4 s and leaves the rope manager 5 s after the release. One rope at a time.
// Hook states: 0 idle, 1 attached, 2 claw growing, 3 claw opening, 4 holding, 5 releasing.

#include "Game/World/Projectiles/RopeManager.h"
#include "Game/Units/Weapons/WeaponProjectile.h"

#include <OgreColourValue.h>

#include <memory>
#include <vector>

class ModelObject;
class PhysicalObject;
class SoftObjectRope;
class btRigidBody;

// Fades a rope's chain linearly from one value to another over a duration, then lets it go.
class RopeFadeTask : public RopeTask
{
public:
    void start(SoftObjectRope* target, float from, float to, float seconds);
    void update() override;
    SoftObjectRope* getRope() const override { return rope; }
    void finish() override { rope = nullptr; }
    float getDuration() const { return duration; }

private:
    SoftObjectRope* rope = nullptr;
    float startValue = 0.0f;
    float endValue = 0.0f;
    float duration = 0.0f;
    uint32_t startTime = 0;
};

class WeaponProjectileHook : public WeaponProjectile
{
public:
    enum HookState : int32_t
    {
        idle = 0,
        attached = 1,
        growing = 2,
        opening = 3,
        holding = 4,
        releasing = 5,
    };
    static constexpr int reelSound = 98;
    static constexpr int releaseSound = 56;
    static constexpr int growSound = 55;
    static constexpr int openSound = 57;
    // A rope shorter than this lets go by itself.
    static constexpr float shortestRope = 10.0f;
    static constexpr float fadeSeconds = 4.0f;
    static constexpr float removalSeconds = 5.0f;

    WeaponProjectileHook(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectileHook() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveHookData(element); }
    void step() override;
    void frameStep() override;
    void whilePulled() override;
    void onPull() override;
    void onRelease() override;
    void resetState() override;
    // The hook projectile's report: a part of another player's element was struck at the point.
    void hitWithHook(Projectile* hook, btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                     const Ogre::Vector3& point) override;
    // Stores the contact for the next logic step; ignored while a rope exists or one is pending.
    void onProjectileContact(Projectile* projectile, Element* object, int partIndex,
                             const Ogre::Vector3& point) override;

    virtual void saveHookData(XmlElement* element);
    virtual bool hasPendingContact() const { return pendingObject != nullptr; }
    virtual void attachToContact();
    virtual void attachRope(btRigidBody* targetBody, const Ogre::Vector3& point);
    virtual void release(bool playSound);
    virtual void reel();

    // Reads "WeaponProjectileHookData".
    void loadHookData(XmlElement* element);

    int32_t getHookState() const { return hookState; }
    float getProgress() const { return progress; }
    float getReelIntensity() const { return reelIntensity; }
    // The sound intensity the last reel or release gave the reel sound.
    float getSoundIntensity() const { return soundIntensity; }
    int getReelSlot() const { return reelSlot; }
    SoftObjectRope* getRope() const { return rope; }
    const Ogre::Vector3& getHookPosition() const { return hookPosition; }
    int getPendingPart() const { return pendingPart; }
    PhysicalObject* getHookHead() const { return hookHead.get(); }
    ModelObject* getClaw() const { return claw.get(); }
    ModelObject* getFarRopeEnd() const { return farRopeEnd.get(); }
    ModelObject* getNearRopeEnd() const { return nearRopeEnd.get(); }

    // The session's player colour brought to a steady brightness, alpha 0.5.
    static Ogre::ColourValue normalisedColour(const Ogre::ColourValue& colour);

private:
    void buildHookObjects();
    void clearPendingContact();
    // Where the rope starts: the hook position on the weapon, in the world.
    Ogre::Vector3 ropeStart() const;
    // Whether a body other than the struck element and the wielder lies on the straight line
    // from the rope's start to the struck point.
    bool isLineBlocked(const Ogre::Vector3& from, const Ogre::Vector3& to, const Element* struck) const;
    // Whether the kept rope is still the rope manager's; a rope the manager deleted (clear,
    // resume) is forgotten, and the hook lets go of what it held.
    bool keepRope();
    void updateReelSound(float intensity);
    void playSoundAtHead(int id, float pitchSpread);
    void alignRopeEnds(float frameSeconds);
    // A fade task that the rope manager no longer lists (a new one when all are busy).
    RopeFadeTask* freeFadeTask();

    int32_t hookState = idle;
    std::unique_ptr<PhysicalObject> hookHead;
    std::unique_ptr<ModelObject> claw;
    std::unique_ptr<ModelObject> farRopeEnd;
    std::unique_ptr<ModelObject> nearRopeEnd;
    float progress = 0.0f;
    float reelIntensity = 0.0f;
    float soundIntensity = 0.0f;
    int reelSlot = -1;
    SoftObjectRope* rope = nullptr; // the rope manager's
    Element* pendingObject = nullptr; // pooled by its manager
    int pendingPart = 0;
    Ogre::Vector3 pendingPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 hookPosition = Ogre::Vector3::ZERO;
    std::vector<std::unique_ptr<RopeFadeTask>> fadeTasks;
};
