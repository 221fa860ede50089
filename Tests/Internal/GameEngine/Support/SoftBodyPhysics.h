#pragma once
// A test's hold on the physics manager for soft bodies: creates it when no test has, makes sure
// its soft-body information is filled in (the game does so at start-up), and destroys what it
// created.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

class SoftBodyPhysics
{
public:
    SoftBodyPhysics() : ownsPhysics(!Singleton<PhysicsManager>::instance)
    {
        if (ownsPhysics)
            Singleton<PhysicsManager>::create();
        physics = Singleton<PhysicsManager>::instance;
        btSoftBodyWorldInfo* info = physics->getSoftBodyWorldInfo();
        if (!info->m_dispatcher)
        {
            info->m_broadphase = physics->getWorld()->getBroadphase();
            info->m_dispatcher = physics->getWorld()->getDispatcher();
            info->m_gravity.setZero();
            info->air_density = 0.0f;
            info->m_sparsesdf.Initialize();
        }
    }
    ~SoftBodyPhysics()
    {
        if (ownsPhysics)
            Singleton<PhysicsManager>::destroy();
    }
    SoftBodyPhysics(const SoftBodyPhysics&) = delete;
    SoftBodyPhysics& operator=(const SoftBodyPhysics&) = delete;

    PhysicsManager* operator->() const { return physics; }
    btSoftRigidDynamicsWorld* world() const { return physics->getWorld(); }

private:
    bool ownsPhysics;
    PhysicsManager* physics = nullptr;
};
