// Affectors from the game's own templates without a window: the class and numbers each type
// gets, reuse by type, growth and the end of contact past half growth, expiry and recycling, the
// push and the radial ray's pull and drain on a real hull, exclusion, and holders told to drop
// an affector that the manager takes back.

#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorKinds.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Internal/Game/World/WorldManagerTestSupport.h"
#include "GameEngine/Managers/SoundManager.h"
#include "Platform/Audio/SoundEngine.h"
#include "GameEngine/Physics/Component.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{
class AffectorManagerTest : public HeadlessWorldTest
{
protected:
    void SetUp() override
    {
        HeadlessWorldTest::SetUp();
        manager = std::make_unique<AffectorManager>();
    }
    void TearDown() override
    {
        manager.reset();
        HeadlessWorldTest::TearDown();
    }
    Affector* request(int type, float s, float p, bool create = true, Element* requester = nullptr, int exclusion = 0)
    {
        AffectorRequest r;
        r.requester = requester;
        r.exclusionMode = exclusion;
        r.type = type;
        r.position = &where;
        r.orientation = &Ogre::Quaternion::IDENTITY;
        r.startScale = s;
        r.power = p;
        r.colour = &colour;
        r.createWhenNoneFree = create;
        return manager->createAffector(r);
    }
    // Logic steps of 10 ms, each followed by a rendered pass.
    void run(int steps)
    {
        for (int step = 0; step < steps; ++step)
        {
            clock->gameMs += 10;
            manager->update();
            manager->updateFrame();
        }
    }

    std::unique_ptr<AffectorManager> manager;
    Ogre::Vector3 where = Ogre::Vector3(0.0f, 0.0f, 0.0f);
    Ogre::ColourValue colour = Ogre::ColourValue(0.5f, 0.8f, 1.0f, 1.0f);
};

struct Holder : AffectorHolder
{
    void dropAffector(Affector* affector) override { dropped.push_back(affector); }
    std::vector<Affector*> dropped;
};
}

TEST_F(AffectorManagerTest, EachTypeGetsItsClassAndNumbersAndIsReusedByTypeOnly)
{
    struct Case
    {
        int type;
        bool (*isClass)(Affector*);
    };
    const Case cases[] = {
        {0, [](Affector* a) { return dynamic_cast<AffectorWithModels*>(a) == nullptr; }},
        {1, [](Affector* a) { return dynamic_cast<AffectorSpark*>(a) != nullptr; }},
        {2, [](Affector* a) { return dynamic_cast<AffectorItemRing*>(a) != nullptr; }},
        {4, [](Affector* a) { return dynamic_cast<AffectorDustRing*>(a) != nullptr; }},
        {5, [](Affector* a) { return dynamic_cast<AffectorShotgunRing*>(a) != nullptr; }},
        {7, [](Affector* a) { return dynamic_cast<AffectorRadialRay*>(a) != nullptr; }},
        {12, [](Affector* a) {
             auto* spark = dynamic_cast<AffectorSphericalSpark*>(a);
             // The burst template's hull has a marker set: no models of its own.
             return spark && spark->isBurst() && spark->getModels().empty();
         }},
        {13, [](Affector* a) {
             auto* spark = dynamic_cast<AffectorSphericalSpark*>(a);
             return spark && !spark->isBurst() && spark->getModels().size() == 6u;
         }},
    };
    for (const Case& c : cases)
    {
        Affector* affector = request(c.type, 2.0f, 100.0f);
        ASSERT_NE(affector, nullptr) << c.type;
        EXPECT_TRUE(c.isClass(affector)) << c.type;
        EXPECT_FLOAT_EQ(affector->getCurrentScale(), c.type == 7 ? 1000.0f : 2.0f) << c.type;
        EXPECT_EQ(affector->getElapsed(), 0.0f);
    }
    EXPECT_EQ(request(14, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(request(-1, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(request(3, 1.0f, 1.0f, false), nullptr); // none free, may not build

    // Recycled: the next request of the type gets it back, restarted with the new numbers; a
    // type-3 request never takes a free type-4 affector.
    Affector* dust = manager->getPool().getActive()[3].object->asAffector();
    ASSERT_EQ(manager->getPool().getActive()[3].typeId, 4);
    Holder holder;
    dust->setHolder(&holder);
    manager->recycleAll();
    EXPECT_TRUE(manager->getPool().getActive().empty());
    ASSERT_EQ(holder.dropped.size(), 1u);
    EXPECT_EQ(holder.dropped[0], dust);
    EXPECT_EQ(dust->getHolder(), nullptr);
    EXPECT_NE(request(3, 1.0f, 10.0f), dust);
    Affector* again = request(4, 3.0f, 10.0f, false);
    EXPECT_EQ(again, dust);
    EXPECT_FLOAT_EQ(again->getStartScale(), 3.0f);
    EXPECT_FLOAT_EQ(again->getLifeTime(), 0.5f);
}

TEST_F(AffectorManagerTest, GrowsStopsTouchingPastHalfGrowthExpiresAndIsFreed)
{
    Affector* affector = request(0, 1.0f, 20.0f); // grows to 20 over 1 s, lives 1 s
    ASSERT_NE(affector, nullptr);
    run(3);
    EXPECT_GT(affector->getCurrentScale(), 1.0f);
    EXPECT_FALSE(affector->isSimulationDisabled());
    run(30); // g(0.33) > 0.5
    EXPECT_TRUE(affector->isSimulationDisabled());
    EXPECT_FALSE(affector->hasContactResponse());
    run(70);
    EXPECT_TRUE(affector->isDestroyed());
    run(2);
    EXPECT_TRUE(manager->getPool().getActive().empty());
    EXPECT_EQ(manager->getPool().getFree().size(), 1u);

    // A permanent affector stays until destroyed; then it finishes like any other.
    Affector* ray = request(8, 1.0f, 1.0f);
    ASSERT_NE(ray, nullptr);
    EXPECT_TRUE(ray->isPermanent());
    run(300);
    EXPECT_EQ(manager->getPool().getActive().size(), 1u);
    ray->destroy(true);
    EXPECT_FALSE(ray->isPermanent());
    run(2);
    EXPECT_TRUE(manager->getPool().getActive().empty());
}

TEST_F(AffectorManagerTest, PushPullDrainAndExclusion)
{
    Asteroid rock("..//XML//Asteroids//Asteroid0.xml", Ogre::Vector3(10.0f, 0.0f, 0.0f), 100.0f, 90.0f);
    ASSERT_TRUE(rock.isBuilt());
    rock.finishMaterialising(); // solid at once
    Component* hull = rock.getMainHull();
    btRigidBody* body = hull->getBody();
    ASSERT_NE(body, nullptr);
    const Ogre::Vector3 contact(10.0f, 0.0f, 0.0f);

    // The push acts for one logic step: a change of velocity of F x step / mass.
    const auto pushed = [&] {
        const float v = body->getLinearVelocity().x() / (clock->logicStepSeconds * body->getInvMass());
        body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        return v;
    };
    pushed(); // the rock may have been set drifting when it turned solid
    Affector* pusher = request(0, 1.0f, 20.0f);
    ASSERT_NE(pusher, nullptr);
    EXPECT_EQ(pusher->onContact(nullptr, &rock, hull->getShape(), contact), 1);
    // At birth (g = 0): 100 x strength / 10 away from the centre.
    EXPECT_NEAR(pushed(), 100.0f * 20000.0f / 10.0f, 20.0f);

    // Exclusion mode 1 spares the requester's hulls.
    Affector* sparing = request(0, 1.0f, 20.0f, true, &rock, 1);
    sparing->onContact(nullptr, &rock, hull->getShape(), contact);
    EXPECT_EQ(pushed(), 0.0f);

    // The radial ray pulls; following an element it drains 4 % a contact down to 60 %.
    Affector* ray = request(7, 1.0f, 1.0f);
    ASSERT_NE(ray, nullptr);
    Asteroid star("..//XML//Asteroids//Asteroid1.xml", Ogre::Vector3(-30.0f, 0.0f, 0.0f), 100.0f, 90.0f);
    ray->follow(&star, false);
    const float full = rock.getMaximumLife();
    ray->onContact(nullptr, &rock, hull->getShape(), contact);
    EXPECT_NEAR(pushed(), -100.0f * 5000.0f / 10.0f, 5.0f);
    EXPECT_FLOAT_EQ(rock.getLife(), 0.96f * full);
    for (int contacts = 0; contacts < 20; ++contacts)
        ray->onContact(nullptr, &rock, hull->getShape(), contact);
    EXPECT_FLOAT_EQ(rock.getLife(), 0.6f * full);
    ray->stopFollowing();
    manager->clear();
}

TEST_F(AffectorManagerTest, AnAffectorWhoseTemplateFailsStillHasItsTimeAndScale)
{
    AffectorSetup setup;
    setup.path = "..//XML//Affectors//Missing.xml";
    setup.numbers = {3.0f, 6.0f, 1.0f, 2.0f, 10.0f};
    Affector lost(setup);
    EXPECT_FALSE(lost.isBuilt());
    EXPECT_EQ(lost.getElapsed(), 0.0f);
    EXPECT_EQ(lost.getCurrentScale(), 3.0f);
    lost.update(); // harmless without hulls
    EXPECT_GT(lost.getCurrentScale(), 3.0f);
}

TEST_F(AffectorManagerTest, KindsAnimateTheirModelsOnRenderSteps)
{
    clock->renderStep = true;
    clock->renderStepSeconds = 0.05f;
    auto* spark = dynamic_cast<AffectorSpark*>(request(1, 1.0f, 100.0f));
    auto* shotgun = dynamic_cast<AffectorShotgunRing*>(request(5, 1.0f, 10.0f)); // life 0.6 s
    auto* ray = dynamic_cast<AffectorRadialRay*>(request(8, 1.0f, 1.0f));
    ASSERT_TRUE(spark && shotgun && ray);
    run(10);
    // Sparks grow by 20 a second and start again small; alpha falls with scale.
    for (size_t i = 0; i < spark->getModels().size(); ++i)
    {
        const float s = spark->getModelScale(i);
        EXPECT_GE(s, 0.02f);
        EXPECT_LE(s, 20.0f);
        EXPECT_NEAR(spark->getModelAlpha(i), 1.0f - (s - 0.02f) / 19.98f, 1e-5f);
    }
    // Shotgun ring i sets off only once the fade factor reaches 0.1 i.
    const float f = shotgun->getFadeFactor();
    ASSERT_LT(f, 0.5f);
    EXPECT_GT(shotgun->getModelScale(0), 0.1f);
    EXPECT_FLOAT_EQ(shotgun->getModelScale(5), 0.1f);
    EXPECT_NEAR(shotgun->getModelAlpha(5), AffectorTypes::shotgunAlpha(f), 1e-5f);
    // The radial ray's own alpha is never animated (only its models show) and it pulls in group 6.
    EXPECT_FALSE(ray->showsAlpha());
    EXPECT_EQ(ray->getCollisionGroup(), 6);
    EXPECT_EQ(ray->getModels().size(), 26u);
}

// A new affector shows its start scale at once (not its template's scale until its first logic
// step), and a new radial ray's body is in the radial ray's collision group 6 (not the affectors'
// 5, which a virtual call made while the affector was being built would give).
TEST_F(AffectorManagerTest, NewAffectorsStartAtTheirStartScaleInTheirOwnCollisionGroup)
{
    Affector* sphere = request(0, 3.0f, 100.0f);
    Affector* ray = request(7, 1.0f, 0.5f); // start scale 10 p
    ASSERT_TRUE(sphere && ray);
    EXPECT_NEAR(sphere->getScale().x, 3.0f, 1e-5f);
    EXPECT_NEAR(ray->getScale().x, 5.0f, 1e-5f);
    const PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    const auto filterOf = [](Affector* affector) {
        const btRigidBody* body = affector->getMainHull()->getBody();
        const btBroadphaseProxy* proxy = body && body->isInWorld() ? body->getBroadphaseHandle() : nullptr;
        return proxy ? std::make_pair(proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask) : std::make_pair(-1, -1);
    };
    EXPECT_EQ(filterOf(sphere), std::make_pair(int(physics->getCollisionGroup(5)), int(physics->getCollisionMask(5))));
    EXPECT_EQ(filterOf(ray), std::make_pair(int(physics->getCollisionGroup(6)), int(physics->getCollisionMask(6))));
}

TEST_F(AffectorManagerTest, AnAttachedAffectorFollowsWithoutTurningUntilItsElementDies)
{
    Asteroid rock("..//XML//Asteroids//Asteroid0.xml", Ogre::Vector3(10.0f, 0.0f, 0.0f), 100.0f, 90.0f);
    rock.finishMaterialising();
    where = Ogre::Vector3(12.0f, 0.0f, 0.0f);
    Affector* affector = request(0, 1.0f, 100.0f);
    ASSERT_NE(affector, nullptr);
    rock.attach(affector, false, false, false, nullptr, nullptr);
    EXPECT_EQ(affector->getFollowed(), &rock);
    const Ogre::Quaternion turned(Ogre::Radian(1.0f), Ogre::Vector3::UNIT_Y);
    rock.setPosition(Ogre::Vector3(0.0f, 5.0f, 0.0f));
    rock.setOrientation(turned);
    run(1);
    Ogre::Vector3 position;
    affector->getPosition(position);
    EXPECT_TRUE(position.positionEquals(Ogre::Vector3(2.0f, 5.0f, 0.0f), 1e-3f));
    Ogre::Quaternion orientation;
    affector->getOrientation(orientation);
    EXPECT_TRUE(orientation.equals(turned, Ogre::Radian(1e-3f)));
    // Detached, it stays where it is.
    affector->detachFromOwners();
    rock.setPosition(Ogre::Vector3(50.0f, 0.0f, 0.0f));
    run(1);
    affector->getPosition(position);
    EXPECT_TRUE(position.positionEquals(Ogre::Vector3(2.0f, 5.0f, 0.0f), 1e-3f));
    // Following an element whose main hull has no life left ends the affector.
    affector->follow(&rock, false);
    rock.setLife(0.0f);
    run(1);
    EXPECT_TRUE(affector->isDestroyed());
    EXPECT_EQ(affector->getFollowed(), nullptr);
}

TEST_F(AffectorManagerTest, TypeZeroPlaysTheExplosionWhileSoundOnCreateIsSet)
{
    SoundManager::setSettingsPath("no-such-folder//Sound.xml");
    std::vector<float> spreads;
    SoundManager::setRandomSource([&](float, float high) {
        spreads.push_back(high);
        return 0.0f;
    });
    uint32_t realMs = 5000;
    SoundManager::setRealTimeSource([&] { return realMs; });
    Audio::SoundEngine* engine = Audio::createLoopbackSoundEngine(44100);
    ASSERT_TRUE(engine);
    auto sound = std::make_unique<SoundManager>(engine);
    Singleton<SoundManager>::instance = sound.get();

    const unsigned before = sound->getLastPlayTime(65);
    realMs = 6000;
    request(1, 1.0f, 10.0f); // other types are silent
    EXPECT_EQ(sound->getLastPlayTime(65), before);
    manager->soundOnCreate = false;
    request(0, 1.0f, 10.0f); // cleared: silent
    EXPECT_EQ(sound->getLastPlayTime(65), before);
    manager->soundOnCreate = true;
    request(0, 1.0f, 10.0f);
    EXPECT_EQ(sound->getLastPlayTime(65), 6000u);
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_FLOAT_EQ(spreads[0], 0.15f);
    // Recycling sets the flag again.
    manager->soundOnCreate = false;
    manager->recycleAll();
    EXPECT_TRUE(manager->soundOnCreate);

    Singleton<SoundManager>::instance = nullptr;
    sound.reset();
    SoundManager::restoreDefaultSources();
}
