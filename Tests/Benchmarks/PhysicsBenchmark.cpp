// Cost of the physics manager's contact chain per 0.01 s step: 200 and 1000 bodies (spheres,
// boxes and two-box compounds) in a loose lattice, all pushed towards the centre (each by a
// gravity of its own) so that they crowd together and stay so. Every shape carries a test object owned by a test element, so each contact
// runs the whole chain (node sync, both elements asked, sound chosen and paced) on a silent
// OpenAL device. The yardstick is the same world with the chain switched off (no tick callback).
// The render-idle flag is run set (node syncs apply at once) and clear (they are queued; the
// queued commands are counted and run as a frame would).
// Run in a Release build, from anywhere (it reads the sound files through the game's Bin/ folder): PhysicsBenchmark [steps] [pull in m/s^2: 0.5 (default) closes the lattice's gaps, 5 packs the bodies densely]

#include "BenchmarkData.h"
#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Audio/SoundTable.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/ContactElement.h"
#include "GameEngine/Physics/PhysicalObject.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
class BenchElement : public ContactElement
{
public:
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override
    {
        ++contacts;
        return 1;
    }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    long contacts = 0;
};

// A node change that waits for the render thread, as a physical object's sync queues it.
class PoseCommand : public DelayedFunction
{
public:
    PoseCommand(Ogre::Vector3* target, const Ogre::Vector3& value) : target(target), value(value) {}
    int getType() const override { return 11; }
    void execute() override { *target = value; }

private:
    Ogre::Vector3* target;
    Ogre::Vector3 value;
};

class BenchObject : public PhysicalObject
{
public:
    BenchObject(ContactElement* owner, int material)
        : PhysicalObject("", Ogre::Vector3::UNIT_SCALE, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, "", 0.0f),
          owner(owner)
    {
        this->material = material;
    }
    void syncNodeFromBody() override
    {
        const btTransform& transform = body->getWorldTransform();
        const Ogre::Vector3 p = toOgre(transform.getOrigin());
        const Ogre::Quaternion q = toOgre(transform.getRotation());
        if (Singleton<GameClock>::instance->renderIdle)
        {
            nodePosition = p;
            nodeOrientation = q;
            return;
        }
        // Position and orientation, two commands as the game queues them.
        DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance;
        queue->push(new PoseCommand(&nodePosition, p));
        queue->push(new PoseCommand(&nodeScratch, Ogre::Vector3(q.x, q.y, q.z)));
    }
    ContactElement* getOwnerElement() const override { return owner; }
    Ogre::Vector3 getLinearVelocity() const override { return toOgre(body->getLinearVelocity()); }

    btRigidBody* body = nullptr;
    ContactElement* owner;
    Ogre::Vector3 nodePosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 nodeScratch = Ogre::Vector3::ZERO;
    Ogre::Quaternion nodeOrientation = Ogre::Quaternion::IDENTITY;
};

// How hard every body is pulled towards the centre (m/s^2).
float pull = 0.5f;

struct Scene
{
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<BenchElement>> elements;
    std::vector<std::unique_ptr<BenchObject>> objects;

    Scene(int count, bool withObjects)
    {
        PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
        const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(count))));
        const float spacing = 2.6f; // bodies about 1.2 across: loosely apart at the start
        const float centre = (side - 1) * spacing * 0.5f;
        for (int i = 0; i < count; ++i)
        {
            const btVector3 place(i % side * spacing - centre, i / side % side * spacing - centre,
                                  i / (side * side) * spacing - centre);
            btCollisionShape* shape = nullptr;
            switch (i % 3)
            {
            case 0: shape = new btSphereShape(0.6f); break;
            case 1: shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)); break;
            default:
            {
                btCompoundShape* compound = new btCompoundShape();
                for (float x : {-0.3f, 0.3f})
                {
                    shapes.emplace_back(new btBoxShape(btVector3(0.3f, 0.4f, 0.4f)));
                    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(x, 0, 0)),
                                            shapes.back().get());
                }
                shape = compound;
            }
            }
            shapes.emplace_back(shape);
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(1.0f, inertia);
            bodies.emplace_back(new btRigidBody(1.0f, nullptr, shape, inertia));
            btRigidBody* body = bodies.back().get();
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), place));
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(place.fuzzyZero() ? btVector3(0, 0, 0) : -place.normalized() * pull);
            body->setActivationState(DISABLE_DEACTIVATION);
            if (withObjects)
            {
                if (i % 4 == 0)
                    elements.emplace_back(new BenchElement());
                objects.emplace_back(new BenchObject(elements.back().get(), 1 + i % 3));
                objects.back()->body = body;
                shape->setUserPointer(static_cast<PhysicalObject*>(objects.back().get()));
                if (shape->isCompound())
                    for (int k = 0; k < 2; ++k)
                        static_cast<btCompoundShape*>(shape)->getChildShape(k)->setUserPointer(
                            static_cast<PhysicalObject*>(objects.back().get()));
            }
            physics.getWorld()->addRigidBody(body, physics.getCollisionGroup(1), physics.getCollisionMask(1));
        }
    }
    ~Scene()
    {
        for (auto& body : bodies)
            Singleton<PhysicsManager>::instance->getWorld()->removeRigidBody(body.get());
    }
};

struct Result
{
    double msPerStep = 0;
    double commandsPerStep = 0;
    double manifoldsPerStep = 0;
};

Result run(int count, bool chain, bool renderIdle, int steps)
{
    Singleton<PhysicsManager>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    if (!chain)
        physics.getWorld()->setInternalTickCallback(nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    clock.renderIdle = renderIdle;
    DelayedFunctionQueue& queue = *Singleton<DelayedFunctionQueue>::instance;
    Result result;
    {
        Scene scene(count, chain);
        for (int step = 0; step < 250; ++step) // the crowd forms
            physics.stepSimulation(0.01f);
        queue.run();
        double seconds = 0;
        size_t commands = 0, manifolds = 0;
        for (int step = 0; step < steps; ++step)
        {
            clock.realMs += 10;
            const auto start = std::chrono::steady_clock::now();
            physics.stepSimulation(0.01f);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            manifolds += physics.getWorld()->getDispatcher()->getNumManifolds();
            commands += queue.size();
            // A frame: the queued node changes are applied (not timed, the same for every case).
            clock.renderIdle = true;
            queue.run();
            clock.renderIdle = renderIdle;
        }
        result.msPerStep = seconds * 1000.0 / steps;
        result.commandsPerStep = static_cast<double>(commands) / steps;
        result.manifoldsPerStep = static_cast<double>(manifolds) / steps;
    }
    Singleton<PhysicsManager>::destroy();
    return result;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    std::vector<std::string> sounds;
    for (int id = SoundTable::firstEffectId; id < SoundTable::soundCount; ++id)
        sounds.push_back(SoundTable::filePath(id));
    if (!BenchmarkData::enterGameFolder("PhysicsBenchmark", sounds))
        return 1;
    if (argc > 2)
        pull = static_cast<float>(std::atof(argv[2]));
    setenv("ALSOFT_DRIVERS", "null", 1);
    Singleton<GameClock>::create();
    Singleton<DelayedFunctionQueue>::create();
    Singleton<SoundManager>::create();
    std::printf("Physics step (0.01 s), %d timed steps, pull %.1f m/s^2; sound %s\n", steps, pull,
                Singleton<SoundManager>::instance->isAudioOn() ? "on the null device" : "off (no device)");
    std::printf("%6s %-8s %10s %10s %8s %10s %10s\n", "bodies", "idle", "bare ms", "chain ms", "ratio", "manifolds",
                "queued");
    // Each case runs three times, bare and chain alternating; the middle time counts.
    auto median = [&](int count, bool chain, bool idle, std::vector<Result>& results) {
        results.push_back(run(count, chain, idle, steps));
        if (results.size() < 3)
            return Result();
        std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.msPerStep < b.msPerStep; });
        return results[1];
    };
    for (int count : {200, 1000})
        for (bool idle : {true, false})
        {
            std::vector<Result> bareRuns, chainRuns;
            Result bare, chain;
            for (int round = 0; round < 3; ++round)
            {
                bare = median(count, false, idle, bareRuns);
                chain = median(count, true, idle, chainRuns);
            }
            std::printf("%6d %-8s %10.3f %10.3f %7.1f%% %10.0f %10.0f\n", count, idle ? "set" : "clear", bare.msPerStep,
                        chain.msPerStep, 100.0 * (chain.msPerStep / bare.msPerStep - 1.0), chain.manifoldsPerStep,
                        chain.commandsPerStep);
        }
    Singleton<SoundManager>::destroy();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GameClock>::destroy();
    return 0;
}
