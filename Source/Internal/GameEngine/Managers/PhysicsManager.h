#pragma once
// The physics singleton: the one Bullet soft-and-rigid dynamics world of the game, the table of
// collision groups and masks, the contact processing that turns touching bodies into questions
// to their elements and into contact sounds, the closest-hit ray test and the world's debug
// drawer. Space has no gravity and no air: bodies move only under what game code gives them.
// The main loop steps the world on logic steps. Logic thread only.

#include "GameEngine/Foundation/Singleton.h"

#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
class btSoftRigidDynamicsWorld;
class ContactElement;
class PhysicalObject;
class PhysicsDebugDrawer;
struct btSoftBodyWorldInfo;

class PhysicsManager
{
public:
    static constexpr int collisionGroupCount = 14;
    // The group the ray test casts with; never given to a body.
    static constexpr int rayTestGroup = 7;
    // Contact sounds of one sound id play at most once per this many real milliseconds.
    static constexpr uint32_t contactSoundPauseMs = 75;

    PhysicsManager();
    ~PhysicsManager();

    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;

    // One logic step of the given game seconds: the soft bodies' distance field drops cells not
    // used for a while, then the world steps in fixed sub-steps of 0.01 s, at most 100.
    void stepSimulation(float seconds);

    // Closest hit between two points for group 7 (the weapons' ray). On a hit on a body whose
    // shape carries a game object, element and child name the root element and the child shape
    // hit; otherwise both are null. Without a hit: hit point = to, normal (0, 1, 0), false.
    bool rayTest(const Ogre::Vector3& from, const Ogre::Vector3& to, Ogre::Vector3& hitPoint, Ogre::Vector3& hitNormal,
                 ContactElement*& element, btCollisionShape*& child);

    // The world's tick callback: after every internal sub-step, contacts are processed, the
    // paths of the bodies that sweep are tested against the triggers, the physics time follows
    // the game clock and the distance field is collected.
    static void internalTickCallback(btDynamicsWorld* world, float timeStep);

    // A body that sweeps meets every trigger (a body without contact response: an item, a gate)
    // that its bounding sphere passed through during a sub-step, not only those it overlaps at
    // the sub-step's end: a fast ship would otherwise fly through a goal marker untouched when
    // its path crossed the marker between two sub-steps. The players' ships sweep.
    static void setSweeps(btCollisionObject& body, bool sweeps);
    static bool sweeps(const btCollisionObject& body);
    // The sub-step's sweeps: every sweeping body's path over the last seconds (its position back
    // along its velocity to where it is now) against the triggers it may touch; each trigger met
    // that was not already touching the body in this sub-step's contacts is notified as a contact.
    void sweepTriggers(btDynamicsWorld* world, float seconds);

    // The contact chain, public for its tests. processContacts reduces every touching pair to
    // one point and hands it to notifyContact, which asks the elements of both bodies and plays
    // the contact sound of their materials.
    void processContacts(btDynamicsWorld* world);
    PhysicalObject* getContactObject(const btCollisionObject* collisionObject, ContactElement*& element,
                                     btCollisionShape*& child, int index);
    void notifyContact(const btCollisionObject* body0, const btCollisionObject* body1, int index0, int index1,
                       const Ogre::Vector3& point);
    void playContactSound(int materialA, int materialB, const Ogre::Vector3& point, const Ogre::Vector3& velocity,
                          float intensity);
    // The sound id that two material kinds make on contact, -1 for none.
    static int contactSoundId(int materialA, int materialB);

    // The debug drawer's mode (Bullet's btIDebugDraw flags); 0 draws nothing.
    int getDebugMode() const;
    void setDebugMode(int mode);
    // Lets the world draw its debug lines into the graphics manager's debug-line lists.
    void drawDebugWorld();

    btSoftRigidDynamicsWorld* getWorld() const { return world.get(); }
    btSoftBodyWorldInfo* getSoftBodyWorldInfo() const { return softBodyWorldInfo.get(); }
    // Group bit and mask of a collision group index 0..13 (0 for any other index).
    short getCollisionGroup(int index) const;
    short getCollisionMask(int index) const;

    // Game milliseconds at the last internal tick; also set to the clock's game time at every
    // state reset and when control returns to the players.
    uint32_t time = 0;

private:
    void initSoftBodyWorldInfo();
    void initCollisionGroups();

    // Declared in construction order, so they are destroyed in reverse: the debug drawer first,
    // then the world, the dispatcher, the configuration, the solver and the broadphase.
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btSoftRigidDynamicsWorld> world;
    std::unique_ptr<PhysicsDebugDrawer> debugDrawer;
    // Handed to every soft body; kept apart so that this header stays free of the soft-body headers.
    std::unique_ptr<btSoftBodyWorldInfo> softBodyWorldInfo;
    std::vector<short> collisionGroups;
    std::vector<short> collisionMasks;
    // The pairs of bodies that touched in the last processContacts, so a sweep does not report
    // them twice.
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> touchingPairs;
};

// The physics manager holds Bullet objects that want 16-byte alignment, so it is allocated
// through Bullet's aligned allocator.
template <>
struct SingletonAllocation<PhysicsManager>
{
    static PhysicsManager* construct();
    static void destruct(PhysicsManager* object);
};
