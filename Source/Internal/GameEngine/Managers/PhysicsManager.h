#pragma once
// The physics singleton: a Bullet soft-and-rigid dynamics world stepped by the main loop on
// logic steps. This is the start-up shell: the world, its debug drawer and the contact registry
// stand; shapes, physical objects and contact sounds come with the physics subsystem.

#include "GameEngine/Foundation/Singleton.h"

#include <cstdint>
#include <memory>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btIDebugDraw;
class btSoftRigidDynamicsWorld;
struct btSoftBodyWorldInfo;

// Remembers which pairs touched recently; the main loop advances it once before every physics step.
class ContactRegistry
{
public:
    // Advances the step counter and marks the registry as stepped.
    void advance();

    uint32_t step = 0;
    bool stepped = false;
};

class PhysicsManager
{
public:
    PhysicsManager();
    ~PhysicsManager();

    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;

    // Sets up the soft-body parameters of the world; called once right after creation.
    void initSoftBodyWorldInfo();

    // One physics step of the given game seconds, in fixed sub-steps of 0.01 s, at most 100.
    void stepSimulation(float seconds);

    // Game milliseconds; set to the clock's game time at every state reset and when control
    // returns to the players.
    uint32_t time = 0;

    // The debug drawer's mode (Bullet's btIDebugDraw flags); 0 draws nothing.
    int getDebugMode() const;
    void setDebugMode(int mode);
    // Lets the world draw its debug lines into the graphics manager's debug-line lists.
    void drawDebugWorld();

    btSoftRigidDynamicsWorld* getWorld() const { return world.get(); }
    ContactRegistry& getContactRegistry() { return contactRegistry; }
    btSoftBodyWorldInfo* getSoftBodyWorldInfo() const { return softBodyWorldInfo.get(); }

private:
    // Declared in construction order; destroyed in reverse, the world first.
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btIDebugDraw> debugDrawer;
    std::unique_ptr<btSoftBodyWorldInfo> softBodyWorldInfo;
    std::unique_ptr<btSoftRigidDynamicsWorld> world;
    ContactRegistry contactRegistry;
};

// The physics manager holds Bullet objects that want 16-byte alignment, so it is allocated
// through Bullet's aligned allocator.
template <>
struct SingletonAllocation<PhysicsManager>
{
    static PhysicsManager* construct();
    static void destruct(PhysicsManager* object);
};
