#include "GameEngine/Managers/PhysicsManager.h"

#include "GameEngine/Managers/GraphicsManager.h"

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btIDebugDraw.h>
#include <btBulletCollisionCommon.h>

#include <new>

namespace
{
constexpr int maximumSubSteps = 100;
constexpr float fixedSubStep = 0.01f;

Ogre::Vector3 toOgre(const btVector3& vector)
{
    return Ogre::Vector3(vector.x(), vector.y(), vector.z());
}

// Hands the world's debug lines to the graphics manager, which draws them with the next frame
// (or queues them while a frame is being drawn).
class PhysicsDebugDrawer : public btIDebugDraw
{
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override
    {
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        if (!graphics)
            return;
        const Ogre::ColourValue lineColour(colour.x(), colour.y(), colour.z());
        graphics->addDebugLine(toOgre(from), toOgre(to), lineColour, lineColour);
    }
    // A contact shows as its normal, as long as the penetration distance.
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int,
                          const btVector3& colour) override
    {
        drawLine(point, point + normal * distance, colour);
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

private:
    int debugMode = 0;
};
}

void ContactRegistry::advance()
{
    ++step;
    stepped = true;
}

PhysicsManager::PhysicsManager()
    : collisionConfiguration(new btSoftBodyRigidBodyCollisionConfiguration())
    , dispatcher(new btCollisionDispatcher(collisionConfiguration.get()))
    , broadphase(new btDbvtBroadphase())
    , solver(new btSequentialImpulseConstraintSolver())
    , debugDrawer(new PhysicsDebugDrawer())
    , softBodyWorldInfo(new btSoftBodyWorldInfo())
    , world(new btSoftRigidDynamicsWorld(dispatcher.get(), broadphase.get(), solver.get(),
                                         collisionConfiguration.get()))
{
    world->setDebugDrawer(debugDrawer.get());
}

PhysicsManager::~PhysicsManager()
{
    // Bodies still in the world belong to their game objects, which are gone by now; the world
    // only needs to be released before the pieces it was built from.
    world.reset();
}

void PhysicsManager::initSoftBodyWorldInfo()
{
    softBodyWorldInfo->m_broadphase = broadphase.get();
    softBodyWorldInfo->m_dispatcher = dispatcher.get();
    // Space: no gravity and no air; bodies move only under what the game gives them.
    world->setGravity(btVector3(0, 0, 0));
    softBodyWorldInfo->m_gravity = btVector3(0, 0, 0);
    softBodyWorldInfo->air_density = 0.0f;
    softBodyWorldInfo->water_density = 0.0f;
    softBodyWorldInfo->water_offset = 0.0f;
    softBodyWorldInfo->water_normal = btVector3(0, 0, 0);
    softBodyWorldInfo->m_sparsesdf.Initialize();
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
    if (debugDrawer->getDebugMode() != 0)
        world->debugDrawWorld();
}

void PhysicsManager::stepSimulation(float seconds)
{
    world->stepSimulation(seconds, maximumSubSteps, fixedSubStep);
}

PhysicsManager* SingletonAllocation<PhysicsManager>::construct()
{
    void* memory = btAlignedAlloc(sizeof(PhysicsManager), 16);
    return new (memory) PhysicsManager();
}

void SingletonAllocation<PhysicsManager>::destruct(PhysicsManager* object)
{
    object->~PhysicsManager();
    btAlignedFree(object);
}
