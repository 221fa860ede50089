#include "GameEngine/Managers/PhysicsManager.h"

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

// Debug drawing stays off until the physics subsystem routes lines to the graphics manager.
class PhysicsDebugDrawer : public btIDebugDraw
{
public:
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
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
    softBodyWorldInfo->m_gravity = world->getGravity();
    softBodyWorldInfo->air_density = 1.2f;
    softBodyWorldInfo->water_density = 0.0f;
    softBodyWorldInfo->water_offset = 0.0f;
    softBodyWorldInfo->water_normal = btVector3(0, 0, 0);
    softBodyWorldInfo->m_sparsesdf.Initialize();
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
