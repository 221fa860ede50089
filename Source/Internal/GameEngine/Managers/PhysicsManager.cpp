/*
 * Builds one Bullet world and, after each of its sub-steps, turns what touched into questions to
 * game elements and into sounds. stepSimulation drives this: Bullet calls internalTickCallback
 * inside that call, and from there contacts and swept triggers both end in notifyContact, which
 * resolves the two bodies through getContactObject. processContacts has to run before
 * sweepTriggers, because it refills touchingPairs, the list by which the sweep skips pairs already
 * reported. Element answers thus run in the middle of a step and may remove bodies, so the loops
 * check again what is still there. Ray tests share the group tables and the body lookup.
 */
#include "GameEngine/Managers/PhysicsManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/PhysicsDebugDrawer.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Physics/ContactElement.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/BulletConversions.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <new>

namespace
{
// At 0.01 s each, 100 sub-steps cover at most 1 s per call. Starting with nothing carried over, a
// call of 0.035 s runs three and Bullet keeps the remaining 0.005 s for the next call; a call of
// 1.5 s runs 100 and the other 0.5 s is lost.
constexpr int maximumSubSteps = 100;
constexpr float fixedSubStep = 0.01f;
// SIMD, cache-friendly, friction directions cached; no warm starting.
constexpr int solverMode = SOLVER_SIMD | SOLVER_CACHE_FRIENDLY | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
// Fewer solver passes cost less per sub-step but leave joints and stacked contacts less exactly
// resolved.
constexpr int solverIterations = 4;

// Mask of every collision group index 1..13: the groups it admits, as group indices. The table
// is symmetric: a mask admits a group exactly when that group's mask admits it back.
const std::vector<int> admittedGroups[PhysicsManager::collisionGroupCount] = {
    {},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13},
    {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13},
    {1, 2, 3, 4, 9, 11},
    {1, 2, 3, 4, 9, 11},
    {1, 2, 3, 4, 9, 10, 11, 12, 13},
    {1, 2},
    {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13},
    {1, 2, 3, 4, 7, 9, 11, 13},
    {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13},
    {1, 2, 3, 4, 7, 9, 11, 13},
    {1, 3, 4, 7, 9, 10, 11, 12, 13},
};

// The closest hit, also remembering the child of a compound shape that the ray struck (Bullet
// reports it as the triangle index of the local shape information); -1 until a hit is kept.
struct ChildRayCallback : btCollisionWorld::ClosestRayResultCallback
{
    ChildRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Bullet reports a ray hit only when it is no farther than the closest one so far, so
        // overwriting the index on each report leaves the child of the nearest hit.
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    int childIndex = -1;
};

// Every trigger a swept sphere meets, with the child of a compound shape it met (-1 for a
// whole shape), each object once. The closest hit fraction is never lowered, so no hit farther
// along the path is cut off.
struct TriggerSweepCallback : btCollisionWorld::ConvexResultCallback
{
    explicit TriggerSweepCallback(const btCollisionObject* mover) : mover(mover) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The base test applies the group and mask filter in both directions, so a trigger has to
        // admit the mover's group as well.
        if (!ConvexResultCallback::needsCollision(proxy))
            return false;
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != mover && !object->hasContactResponse();
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        const btCollisionObject* object = result.m_hitCollisionObject;
        // A compound trigger can be reported once for each child. The first report wins, so the
        // stored child is not necessarily the nearest along the path.
        if (std::none_of(hits.begin(), hits.end(), [object](const auto& hit) { return hit.first == object; }))
            hits.emplace_back(object, result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1);
        return m_closestHitFraction;
    }

    const btCollisionObject* mover;
    std::vector<std::pair<const btCollisionObject*, int>> hits;
};

// Marks a sweeping body in Bullet's third user index, which nothing else uses.
constexpr int sweepMark = 0x5357;

// Contact sound classes: metal (kinds 1, 4 and 5), stone (2) and energy (3); -1 makes no sound.
int soundClass(int material)
{
    // The class serves as row and column of the table in contactSoundId, so a further class needs
    // a further row and column there.
    switch (material)
    {
    case 1:
    case 4:
    case 5: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return -1;
    }
}
}

// The dispatcher needs the configuration and the world needs all four parts before it. Bullet
// keeps only raw pointers to them, so they must outlive the world; reordering the members in the
// class would break both.
PhysicsManager::PhysicsManager()
    : broadphase(new btDbvtBroadphase())
    , solver(new btSequentialImpulseConstraintSolver())
    , collisionConfiguration(new btSoftBodyRigidBodyCollisionConfiguration(btDefaultCollisionConstructionInfo()))
    , dispatcher(new btCollisionDispatcher(collisionConfiguration.get()))
    , world(new btSoftRigidDynamicsWorld(dispatcher.get(), broadphase.get(), solver.get(),
                                         collisionConfiguration.get()))
    , softBodyWorldInfo(new btSoftBodyWorldInfo())
{
    time = GameClock::currentGameMs();

    world->getDispatchInfo().m_enableSPU = true;
    btContactSolverInfo& solverInfo = world->getSolverInfo();
    solverInfo.m_numIterations = solverIterations;
    solverInfo.m_solverMode = solverMode;
    // Split impulse pushes overlapping bodies apart without adding that push to their real
    // velocity. With the threshold at 0 this applies to every true overlap, not just to deep ones.
    solverInfo.m_splitImpulse = 1;
    solverInfo.m_splitImpulsePenetrationThreshold = 0.0f;
    // Registered as a post-tick callback, so it sees the contacts of the sub-step just solved. No
    // user pointer is passed; the callback finds the manager through the singleton.
    world->setInternalTickCallback(&PhysicsManager::internalTickCallback, nullptr);

    debugDrawer.reset(new PhysicsDebugDrawer());
    debugDrawer->setDebugMode(0);
    world->setDebugDrawer(debugDrawer.get());

    // Comes after the world is built, because it sets the world's gravity and borrows the
    // broadphase and the dispatcher.
    initSoftBodyWorldInfo();
}

// The world holds a raw pointer to the drawer, and the drawer, declared later, is destroyed first.
// Clearing the pointer keeps the world from reaching a dead drawer during its own teardown.
PhysicsManager::~PhysicsManager()
{
    // Bodies still in the world belong to their physical objects, which take them out themselves.
    world->setDebugDrawer(nullptr);
}

void PhysicsManager::initSoftBodyWorldInfo()
{
    softBodyWorldInfo->m_sparsesdf.Reset();
    softBodyWorldInfo->m_broadphase = broadphase.get();
    softBodyWorldInfo->m_dispatcher = dispatcher.get();
    softBodyWorldInfo->air_density = 0.0f;
    softBodyWorldInfo->water_density = 0.0f;
    softBodyWorldInfo->water_offset = 0.0f;
    softBodyWorldInfo->water_normal = btVector3(0, 0, 0);
    // Sizes the distance field's hash at 2383 buckets and caps it at 262144 cells.
    softBodyWorldInfo->m_sparsesdf.Initialize(2383, 262144);
    // The soft-body information is an object apart from the world, so gravity is zeroed in both
    // places; changing one does not change the other.
    world->setGravity(btVector3(0, 0, 0));
    softBodyWorldInfo->m_gravity = btVector3(0, 0, 0);
    // Both tables get their full size here because initCollisionGroups writes them by index.
    collisionGroups.assign(collisionGroupCount, 0);
    collisionMasks.assign(collisionGroupCount, 0);
    initCollisionGroups();
}

void PhysicsManager::initCollisionGroups()
{
    // Index 0 has no bit and an empty mask, so a body given it collides with nothing. The getters
    // return the same 0 for an index out of range.
    collisionGroups[0] = 0;
    // Index 1 becomes bit value 1, index 2 becomes 2, and index 13 becomes 4096. All 13 bits
    // together make 8191, which still fits a short.
    for (int index = 1; index < collisionGroupCount; ++index)
        collisionGroups[index] = static_cast<short>(1 << (index - 1));
    // Needs every group bit from the loop above, since a mask may name a higher index than its
    // own. Index 8 admits groups 1 and 2, so its mask is 1 | 2 = 3.
    for (int index = 1; index < collisionGroupCount; ++index)
    {
        int mask = 0;
        for (int admitted : admittedGroups[index])
            mask |= collisionGroups[admitted];
        collisionMasks[index] = static_cast<short>(mask);
    }
}

short PhysicsManager::getCollisionGroup(int index) const
{
    return index >= 0 && index < collisionGroupCount ? collisionGroups[index] : 0;
}

short PhysicsManager::getCollisionMask(int index) const
{
    return index >= 0 && index < collisionGroupCount ? collisionMasks[index] : 0;
}

void PhysicsManager::stepSimulation(float seconds)
{
    // Collected here as well as in the tick callback, because a short step, say 0.004 s, may
    // complete no sub-step and then the callback does not run.
    softBodyWorldInfo->m_sparsesdf.GarbageCollect();
    world->stepSimulation(seconds, maximumSubSteps, fixedSubStep);
}

void PhysicsManager::internalTickCallback(btDynamicsWorld* world, float timeStep)
{
    // A tick is ignored while no singleton is registered, or when it comes from a world other than
    // the singleton's own.
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    if (!physics || world != physics->world.get())
        return;
    physics->processContacts(world);
    physics->sweepTriggers(world, timeStep);
    physics->time = GameClock::currentGameMs();
    physics->softBodyWorldInfo->m_sparsesdf.GarbageCollect();
}

void PhysicsManager::processContacts(btDynamicsWorld* contactWorld)
{
    btDispatcher* contactDispatcher = contactWorld->getDispatcher();
    touchingPairs.clear();
    // The count is read again on every round: an element answering a contact may take bodies
    // out of the world, and their manifolds with them.
    for (int i = 0; i < contactDispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = contactDispatcher->getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        // Bullet keeps a manifold while two bodies are merely close, so one without points is not
        // a touch.
        if (count == 0)
            continue;
        btVector3 sum(0, 0, 0);
        for (int k = 0; k < count; ++k)
        {
            const btManifoldPoint& point = manifold->getContactPoint(k);
            // Each contact contributes the midpoint between its positions on the two bodies, and
            // the sum is later divided by the count: midpoints at x = 1 and x = 3 report x = 2.
            sum += (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
        }
        const btManifoldPoint& last = manifold->getContactPoint(count - 1);
        // Recorded before the elements are asked, so a pair whose contact is refused still counts
        // as touching for the sweep.
        touchingPairs.emplace_back(manifold->getBody0(), manifold->getBody1());
        // The child indices come from the last contact point alone, though the position is an
        // average. All arguments are worked out before the call, since the answer may destroy this
        // manifold.
        notifyContact(manifold->getBody0(), manifold->getBody1(), last.m_index0, last.m_index1,
                      toOgre(sum / static_cast<btScalar>(count)));
    }
}

void PhysicsManager::setSweeps(btCollisionObject& body, bool sweeps)
{
    body.setUserIndex3(sweeps ? sweepMark : -1);
}

bool PhysicsManager::sweeps(const btCollisionObject& body)
{
    return body.getUserIndex3() == sweepMark;
}

void PhysicsManager::sweepTriggers(btDynamicsWorld* sweepWorld, float seconds)
{
    // The movers are gathered first because answering a trigger can change the world's object
    // array, which would upset a loop running over it.
    std::vector<btRigidBody*> movers;
    const btCollisionObjectArray& objects = sweepWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        btRigidBody* body = btRigidBody::upcast(objects[i]);
        // The broadphase handle is required because the sweep takes its filter from it. Soft
        // bodies and other non-rigid objects drop out through the null upcast.
        if (body && sweeps(*body) && body->hasContactResponse() && body->getBroadphaseHandle() &&
            body->getCollisionShape())
            movers.push_back(body);
    }
    for (btRigidBody* mover : movers)
    {
        // A trigger answering an earlier mover may have taken this one out of the world.
        if (objects.findLinearSearch(mover) == objects.size())
            continue;
        const btVector3 path = mover->getLinearVelocity() * seconds;
        // Paths shorter than 0.0001 units are skipped; a body at rest meets triggers through its
        // ordinary contacts.
        if (path.length2() < 1e-8f)
            continue;
        btVector3 centre;
        btScalar radius = 0.0f;
        mover->getCollisionShape()->getBoundingSphere(centre, radius);
        // The minimum radius of 0.01 keeps the cast from running with a sphere of no size.
        const btSphereShape sphere(std::max(radius, btScalar(0.01f)));
        btTransform to = mover->getWorldTransform();
        // The sphere's centre is in the shape's own space, so it is carried into the world first.
        // With the centre at x = 10 and a velocity of 50 along x, a 0.01 s sub-step sweeps from
        // 9.5 to 10.
        to.setOrigin(to(centre));
        btTransform from = to;
        from.setOrigin(to.getOrigin() - path);
        TriggerSweepCallback callback(mover);
        // A fresh callback has Bullet's default filter, so the mover's own group and mask are
        // copied in to make the sweep meet what the body itself could touch.
        callback.m_collisionFilterGroup = mover->getBroadphaseHandle()->m_collisionFilterGroup;
        callback.m_collisionFilterMask = mover->getBroadphaseHandle()->m_collisionFilterMask;
        sweepWorld->convexSweepTest(&sphere, from, to, callback);
        for (const auto& [trigger, child] : callback.hits)
        {
            // Bullet may list the two bodies in either order, so both are compared.
            const bool touching = std::any_of(touchingPairs.begin(), touchingPairs.end(), [&](const auto& pair) {
                return (pair.first == mover && pair.second == trigger) ||
                       (pair.first == trigger && pair.second == mover);
            });
            // Answering a trigger may take others (or the mover) out of the world.
            if (touching || objects.findLinearSearch(const_cast<btCollisionObject*>(trigger)) == objects.size() ||
                objects.findLinearSearch(mover) == objects.size())
                continue;
            // An item hanging on the ship is part of it.
            ContactElement* moverElement = nullptr;
            ContactElement* triggerElement = nullptr;
            btCollisionShape* part = nullptr;
            getContactObject(mover, moverElement, part, -1);
            getContactObject(trigger, triggerElement, part, child);
            if (moverElement && moverElement == triggerElement)
                continue;
            // The reported point is the trigger's origin, not the place where the path entered it.
            // The mover is named as a whole by -1.
            notifyContact(mover, trigger, -1, child, toOgre(trigger->getWorldTransform().getOrigin()));
        }
    }
}

// Resolves a Bullet object to its physical object, root element and struck child shape. Both
// outputs are cleared first, so they stay null when the shape carries no object.
PhysicalObject* PhysicsManager::getContactObject(const btCollisionObject* collisionObject, ContactElement*& element,
                                                 btCollisionShape*& child, int index)
{
    element = nullptr;
    child = nullptr;
    btCollisionShape* shape = collisionObject ? const_cast<btCollisionShape*>(collisionObject->getCollisionShape())
                                              : nullptr;
    // Every physical object names itself in the user pointer of its shapes.
    PhysicalObject* object = shape ? static_cast<PhysicalObject*>(shape->getUserPointer()) : nullptr;
    if (!object)
        return nullptr;
    // Runs on each successful lookup, ray tests included, so a lookup does more than read.
    object->syncNodeFromBody();
    child = shape;
    if (shape->isCompound())
    {
        // A child index out of the compound's range names the compound as a whole.
        btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
        if (index >= 0 && index < compound->getNumChildShapes())
            child = compound->getChildShape(index);
    }
    // Without an owner element the object is still returned. notifyContact then skips the
    // questions but can still play a sound.
    if (ContactElement* owner = object->getOwnerElement())
        element = owner->getRootOwner();
    return object;
}

void PhysicsManager::notifyContact(const btCollisionObject* body0, const btCollisionObject* body1, int index0,
                                   int index1, const Ogre::Vector3& point)
{
    ContactElement* elementA = nullptr;
    ContactElement* elementB = nullptr;
    btCollisionShape* childA = nullptr;
    btCollisionShape* childB = nullptr;
    PhysicalObject* a = getContactObject(body0, elementA, childA, index0);
    PhysicalObject* b = getContactObject(body1, elementB, childB, index1);

    if (elementA && elementB && childA && childB)
    {
        // Only the lowest bit of an answer means acceptance: 3 accepts, 2 refuses. Refusal by
        // either element silences the contact.
        bool accepted = (elementA->onContact(childA, elementB, childB, point) & 1) != 0;
        // The second element hears of the contact even when the first refused it; an element
        // touching itself is asked once.
        if (elementB != elementA)
            accepted = (elementB->onContact(childB, elementA, childA, point) & 1) != 0 && accepted;
        if (!accepted)
            return;
    }
    if (!a || !b)
        return;

    // The faster body's velocity relative to the other's.
    const Ogre::Vector3 velocityA = a->getLinearVelocity();
    const Ogre::Vector3 velocityB = b->getLinearVelocity();
    const Ogre::Vector3 dv =
        velocityA.squaredLength() > velocityB.squaredLength() ? velocityA - velocityB : velocityB - velocityA;
    // Grows with the square of the relative speed: 10 gives 0.25, and 20 or more gives the full 1.
    const float intensity = std::min(std::max(0.0025f * dv.squaredLength(), 0.0f), 1.0f);
    playContactSound(a->getMaterial(), b->getMaterial(), point, dv, intensity);
}

int PhysicsManager::contactSoundId(int materialA, int materialB)
{
    // metal-metal, metal-stone, metal-energy / stone-stone, stone-energy / energy-energy.
    static const int table[3][3] = {{116, 118, 120}, {118, 115, 119}, {120, 119, -1}};
    const int a = soundClass(materialA);
    const int b = soundClass(materialB);
    // The sign test comes first so that -1 never indexes the table. Kinds 4 and 2 become classes 0
    // and 1 and give 118, the same as in reverse order.
    return a < 0 || b < 0 ? -1 : table[a][b];
}

// The pause has to be exceeded, not just reached: after a play at real time 1000 ms, a contact at
// 1075 stays silent and one at 1076 sounds.
void PhysicsManager::playContactSound(int materialA, int materialB, const Ogre::Vector3& point,
                                      const Ogre::Vector3& velocity, float intensity)
{
    const int id = contactSoundId(materialA, materialB);
    SoundManager* sound = Singleton<SoundManager>::instance;
    const GameClock* clock = Singleton<GameClock>::instance;
    if (id < 0 || !sound || !sound->isAudioOn() || !clock)
        return;
    // Every touching pair reports on every sub-step: one sound id plays at most once per pause.
    if (clock->realMs - sound->getLastPlayTime(id) <= contactSoundPauseMs)
        return;
    sound->playContactSound(id, point, velocity, intensity, 0.0f);
}

bool PhysicsManager::rayTest(const Ogre::Vector3& from, const Ogre::Vector3& to, Ogre::Vector3& hitPoint,
                             Ogre::Vector3& hitNormal, ContactElement*& element, btCollisionShape*& child)
{
    ChildRayCallback callback(toBullet(from), toBullet(to));
    // The filter uses the ray group's bit and mask, so bodies of groups 5 to 8 are never hit.
    // Unlike the sweep, nothing here checks contact response, so a trigger in an admitted group
    // can be the closest hit.
    callback.m_collisionFilterGroup = collisionGroups[rayTestGroup];
    callback.m_collisionFilterMask = collisionMasks[rayTestGroup];
    world->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    element = nullptr;
    child = nullptr;
    if (!callback.hasHit())
    {
        hitPoint = to;
        hitNormal = Ogre::Vector3::UNIT_Y;
        return false;
    }
    hitPoint = toOgre(callback.m_hitPointWorld);
    hitNormal = toOgre(callback.m_hitNormalWorld);
    // The result is true even when the lookup finds no game object, so callers must check element
    // and child for null.
    getContactObject(callback.m_collisionObject, element, child, callback.childIndex);
    return true;
}

int PhysicsManager::getDebugMode() const
{
    return debugDrawer->getDebugMode();
}

void PhysicsManager::setDebugMode(int mode)
{
    debugDrawer->setDebugMode(mode);
}

void PhysicsManager::drawDebugWorld()
{
    // Mode 0 returns before Bullet walks the world's objects.
    if (debugDrawer->getDebugMode() != 0)
        world->debugDrawWorld();
}

PhysicsManager* SingletonAllocation<PhysicsManager>::construct()
{
    void* memory = btAlignedAlloc(sizeof(PhysicsManager), 16);
    return new (memory) PhysicsManager();
}

// Mirrors construct: the destructor is called by hand and the memory goes back to Bullet's
// allocator. A plain delete would hand it to the wrong one.
void SingletonAllocation<PhysicsManager>::destruct(PhysicsManager* object)
{
    object->~PhysicsManager();
    btAlignedFree(object);
}
