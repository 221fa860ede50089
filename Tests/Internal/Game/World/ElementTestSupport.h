#pragma once
// What the element tests share under Xvfb: the shared window with a fake clock and a physics
// world, a concrete element that lets every contact count, a plain player, and spawners that
// record the effect requests. The fixture's hulls show the test square.

#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/EffectsMask.h"

#include "Internal/GameEngine/Support/ModelObjectFixture.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
inline std::string fixture(const std::string& name)
{
    return std::string(testPath(GAME_SOURCE_DIR)) + "/Tests/Internal/Game/World/" + name;
}

class TestPlayer : public Player
{
public:
    TestPlayer(int index, int team, int adversary) : Player("TestPlayer", index, team, adversary) {}
    void addUnit(Unit*, UnitAgent*) override {}
};

class TestElement : public Element
{
public:
    explicit TestElement(const std::string& path = fixture("ElementTwoHulls.xml"), Player* owner = nullptr)
        : Element(owner, path, nullptr, nullptr)
    {
    }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    void popScale() override { ++pops; }
    void reportKillFirst() override { ++killReports; }
    Projectile* asProjectile() override { return projectile ? reinterpret_cast<Projectile*>(this) : nullptr; }
    Affector* asAffector() override { return affector ? reinterpret_cast<Affector*>(this) : nullptr; }
    void onAttached() override { ++attachedCalls; }

    int pops = 0;
    int killReports = 0;
    int attachedCalls = 0;
    bool projectile = false;
    bool affector = false;
};

struct Request
{
    uint32_t mask;
    float multiplier;
    ContactElement* element;
    PhysicalObject* follow;
};

class RecordingSpawner : public MaskEffectSpawner
{
public:
    void spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source) override
    {
        requests.push_back({mask, multiplier, source.element, source.follow});
    }
    std::vector<Request> requests;
};

// Every pass a logic and render step of 10 ms with the render thread idle, a physics world,
// and recording effect spawners. The clock is given back as it was found.
class WorldTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
        clock->renderIdle = true;
        clock->renderStep = true;
        clock->logicStep = true;
        clock->logicStepSeconds = 0.01f;
        if (!Singleton<PhysicsManager>::instance)
        {
            Singleton<PhysicsManager>::create();
            ownsPhysics = true;
        }
        MaskEffectSpawners::affectors = &affectors;
        MaskEffectSpawners::debris = &debris;
    }
    void TearDown() override
    {
        MaskEffectSpawners::affectors = nullptr;
        MaskEffectSpawners::debris = nullptr;
        *clock = saved;
        ModelObjectFixture::TearDown();
        if (ownsPhysics)
            Singleton<PhysicsManager>::destroy();
        ownsPhysics = false;
    }
    // Game time moves on; the physics time follows when a physics step is taken.
    void advance(uint32_t milliseconds, bool physicsStep = true)
    {
        clock->gameMs += milliseconds;
        if (physicsStep)
            Singleton<PhysicsManager>::instance->time = clock->gameMs;
    }
    void passes(Element& element, int count, uint32_t milliseconds = 10)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            advance(milliseconds);
            element.update();
            element.updateVisuals();
        }
    }

    GameClock saved;
    bool ownsPhysics = false;
    RecordingSpawner affectors;
    RecordingSpawner debris;
};
}
