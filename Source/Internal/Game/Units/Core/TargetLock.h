#pragma once
// The human unit's lock-on: while the player holds the lock trigger it charges up; at full charge
// it keeps up to N slots filled with the nearest lockable hulls ahead of the ship (the scene
// objects of query flag 4 within 20 degrees of the nose), each slot locking after a short dwell,
// and publishes the locked hulls for the lock weapons. N is the ship's largest cannon count. The
// HUD reads the charge, the charging flag and the slots. Logic thread, once per rendered frame,
// reading the scene graph only while the render thread is idle; the slots lock on every frame.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class Component;
class Compound;

class TargetLock
{
public:
    static constexpr float chargeRate = 2.6f;         // per second of frame time
    static constexpr float lockRate = 8.0f;           // slot progress per second
    static constexpr float coneAngle = 0.34906584f;   // 20 degrees
    static constexpr float lockSoundSeconds = 0.2f;   // at most one lock sound in this time
    static constexpr int lockSound = 69;
    static constexpr uint32_t lockQueryFlags = 4; // exposed cores and other lockable hulls

    // owner may be null (a lock that never scans); its largest cannon count is slotCount.
    TargetLock(Compound* owner, unsigned slotCount, float length, float width);
    ~TargetLock() = default;
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // The owner's reset: charge, slots and pose back to their start; the request keeps its value.
    void reset();
    // Once per rendered frame with the owner's pose.
    void update(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);

    // The request flag, which the human weaponry holds while the lock trigger is down.
    void startSearch() { requested = true; }
    void stopSearch() { requested = false; }
    bool isSearching() const { return requested; }

    // The weapons' view: one entry per slot, the slot's target once it has locked, else null.
    int getCount() const { return static_cast<int>(locked.size()); }
    // Null for an index outside the list.
    Component* getLocked(int index) const;

    unsigned getSlotCount() const { return slotCount; }
    float getLength() const { return length; }
    float getWidth() const { return width; }
    const Ogre::Vector3& getOwnerPosition() const { return ownerPosition; }
    // The floating-origin shift moves the remembered pose with the world.
    void shiftOrigin(const Ogre::Vector3& offset) { ownerPosition += offset; }
    uint32_t getLastLockSoundTime() const { return lastLockSound; }

    // The size a lock mark frames: the largest extent of the hull's model in the world.
    static float sizeOf(const Component* target);

    // Read directly by the weapons and the HUD.
    std::vector<Component*> locked;
    std::vector<Component*> slotTargets;
    std::vector<float> slotProgress;
    float charge = 0.0f;
    float storedCharge = 0.0f;
    bool charging = false;
    // Launchers that serve one target animate with the charge as it is, the others with its cube.
    bool singleTarget = false;

private:
    void slotStep(float frameSeconds);
    void zeroSlotStep(float frameSeconds);
    // Finds the candidates ahead and fills the free slots; only while the renderer is idle.
    void scan();
    // The slots' lock progress, the lock sound and the locked list: every update at full charge,
    // busy renderer or not.
    void advanceSlots(float frameSeconds);
    void clearSlots();
    // The reload progress of weapon group 1's current weapon, 0 without one.
    float groupOneReload() const;

    Compound* owner;
    bool requested = true;
    uint32_t lastLockSound = 0;
    Ogre::Vector3 ownerPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion ownerOrientation = Ogre::Quaternion::IDENTITY;
    float length;
    float width;
    unsigned slotCount;
};
