// Projectiles from the game's own files under Xvfb: every kind's answer to a sequence of contacts
// with a target dummy (damage, hit flag, the affectors and debris it asks for after the burst
// cap, how it ends), the timed kinds on a fake clock, and the manager's type table, colours,
// reuse and preload.

#include "Internal/Game/World/ElementTestSupport.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/Projectiles/ProjectileCapturingKinds.h"
#include "Game/World/Projectiles/ProjectileHomingKinds.h"
#include "Game/World/Projectiles/ProjectileImpactKinds.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/ProjectileMeleeKinds.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Prompter.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
// A compound that lets every contact count: the dummies the shots strike and the AI launcher.
class Dummy : public Compound
{
public:
    Dummy(Player* owner, const Ogre::Vector3& position)
        : Compound(owner, fixture("CompoundSystems.xml"), &position, &Ogre::Quaternion::IDENTITY)
    {
        setMaximumLife(100000.0f);
        setLife(100000.0f);
        enableSimulation(true);
        clearCollisionFlags();
    }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
};

// Records every effect request; forwards affector requests to a real manager when given one.
class EffectRecorder : public ProjectileEffects
{
public:
    Affector* createAffector(const AffectorRequest& request) override
    {
        affectors.push_back({request.type, request.power});
        return forward ? forward->createAffector(request) : nullptr;
    }
    DebrisPiece* spawnPiece(const DebrisRequest& request) override
    {
        debris.push_back(request.family);
        return nullptr;
    }

    std::vector<std::pair<int, float>> affectors;
    std::vector<int> debris;
    AffectorManager* forward = nullptr;
};

class ProjectileTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        clock->renderStepSeconds = 0.01f;
        if (Projectile::partNames.empty())
            registerProjectileName("Projectile");
        if (!Singleton<MarkerRegistry>::instance)
        {
            Singleton<MarkerRegistry>::create();
            ownsMarkerRegistry = true;
        }
        Singleton<UnitManager>::create();
        Singleton<PopulationController>::create();
        Projectile::effects = &recorder;
        manager = std::make_unique<ProjectileManager>();
        launcher = std::make_unique<UnitHuman>(&human, fixture("CompoundSystems.xml"), &Ogre::Vector3::ZERO,
                                               &Ogre::Quaternion::IDENTITY);
        launcher->enableSimulation(true);
        launcher->clearCollisionFlags();
        aiLauncher = std::make_unique<Dummy>(&computer, Ogre::Vector3(0.0f, 50.0f, 0.0f));
        target = std::make_unique<Dummy>(&computer, Ogre::Vector3(0.0f, 0.0f, 30.0f));
    }
    void TearDown() override
    {
        manager.reset();
        target.reset();
        aiLauncher.reset();
        launcher.reset();
        Projectile::effects = nullptr;
        Singleton<PopulationController>::destroy();
        Singleton<UnitManager>::destroy();
        if (ownsMarkerRegistry)
            Singleton<MarkerRegistry>::destroy();
        WorldTest::TearDown();
    }
    Projectile* fire(int type, float power, Compound* from = nullptr)
    {
        return manager->createProjectile(from ? from : launcher.get(), type, Ogre::Vector3(0.0f, 0.0f, 5.0f),
                                         Ogre::Quaternion::IDENTITY, power, Ogre::ColourValue(0.5f, 0.8f, 1.0f));
    }
    // Logic and render steps of 10 ms through the manager until the projectile leaves play or
    // the time runs out; the game milliseconds it stayed active.
    uint32_t runUntilFree(Projectile* projectile, uint32_t limitMs)
    {
        const uint32_t start = clock->gameMs;
        while (clock->gameMs - start < limitMs && !manager->getPool().isFree(projectile))
        {
            advance(10);
            manager->update();
            manager->updateFrame();
        }
        return clock->gameMs - start;
    }
    void contact(Projectile* projectile, Element* other)
    {
        Ogre::Vector3 point;
        other->getPosition(point);
        projectile->onContact(nullptr, other, nullptr, point);
    }

    TestPlayer human{0, 0, 0};
    TestPlayer computer{1, 1, 1};
    EffectRecorder recorder;
    std::unique_ptr<ProjectileManager> manager;
    std::unique_ptr<UnitHuman> launcher;
    std::unique_ptr<Dummy> aiLauncher;
    std::unique_ptr<Dummy> target;
    bool ownsMarkerRegistry = false;
};

// How a shot ends after the contacts.
enum class End
{
    flying,      // nothing pending
    fading,      // own expiry set (a fade or a rest timer)
    destroyed    // gone at once
};

struct ContactCase
{
    int type;
    bool aiShot;
    float power;
    int contacts;
    float lifeAfter;                           // the target's life afterwards, of 100000
    bool hitFlag;
    std::vector<std::pair<int, float>> affectors; // type and power; power < 0: any
    std::vector<int> debris;
    End end;
    bool targetDestroyed;
};

TEST_F(ProjectileTest, EachKindAnswersItsContacts)
{
    const std::vector<ContactCase> cases = {
        // A human bolt damages once, sparks with the capped power (800 counts as 500) and fades.
        {1, false, 800.0f, 2, 99200.0f, true, {{1, 20.0f}}, {}, End::fading, false},
        // An AI bolt bursts at its own position and vanishes.
        {100, true, 800.0f, 2, 99200.0f, true, {{11, 12.5f}}, {}, End::flying, false},
        {10, false, 800.0f, 2, 99200.0f, true, {}, {7}, End::fading, false},
        {15, false, 40.0f, 1, 99960.0f, true, {}, {7}, End::fading, false},
        {2, false, 800.0f, 2, 99200.0f, true, {{0, 12.5f}}, {}, End::flying, false},
        // Swallowed and removed at once.
        {4, false, 800.0f, 1, 0.0f, true, {}, {}, End::flying, true},
        // A beam of power 100 at full fade deals 1.0 in one 10 ms step.
        {8, false, 100.0f, 1, 99999.0f, true, {}, {7}, End::flying, false},
        {11, false, 800.0f, 2, 99200.0f, true, {}, {7}, End::fading, false},
        {12, false, 800.0f, 3, 100000.0f, true, {}, {}, End::flying, false},
        // Melee pieces damage on every contact.
        {16, false, 800.0f, 2, 98400.0f, true, {{1, 20.0f}, {1, 20.0f}}, {}, End::flying, false},
        {18, false, 800.0f, 3, 97600.0f, true, {{1, 20.0f}, {1, 20.0f}, {1, 20.0f}}, {}, End::flying, false},
        {6, false, 800.0f, 2, 99200.0f, true, {{2, -1.0f}, {0, 12.5f}}, {1}, End::flying, false},
        // A hook does no damage; with no weapon it only explodes.
        {23, false, 800.0f, 2, 100000.0f, true, {{2, -1.0f}, {0, 12.5f}}, {1}, End::fading, false},
        {27, false, 800.0f, 2, 100000.0f, true, {}, {}, End::flying, false},
        // The unstoppable spends a charge on each contact and damages every time.
        {9, false, 800.0f, 2, 98400.0f, true, {{1, 20.0f}, {1, 20.0f}}, {}, End::fading, false},
        // Bound to a singularity: 0.6 of the maximum, whatever it had.
        {3, false, 800.0f, 1, 60000.0f, true, {}, {}, End::flying, false},
        {7, false, 800.0f, 1, 0.0f, true, {}, {}, End::flying, true},
    };
    for (const ContactCase& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type));
        target = std::make_unique<Dummy>(&computer, Ogre::Vector3(0.0f, 0.0f, 30.0f));
        Projectile* shot = fire(c.type, c.power, c.aiShot ? static_cast<Compound*>(aiLauncher.get()) : nullptr);
        ASSERT_NE(shot, nullptr);
        recorder.affectors.clear();
        recorder.debris.clear();
        for (int n = 0; n < c.contacts; ++n)
            contact(shot, target.get());
        EXPECT_FLOAT_EQ(target->getLife(), c.lifeAfter);
        EXPECT_EQ(shot->hasHit(), c.hitFlag);
        ASSERT_EQ(recorder.affectors.size(), c.affectors.size());
        for (size_t i = 0; i < c.affectors.size(); ++i)
        {
            EXPECT_EQ(recorder.affectors[i].first, c.affectors[i].first);
            if (c.affectors[i].second >= 0.0f)
            {
                EXPECT_FLOAT_EQ(recorder.affectors[i].second, c.affectors[i].second);
            }
        }
        EXPECT_EQ(recorder.debris, c.debris);
        if (c.end == End::destroyed)
            EXPECT_TRUE(shot->isDestroyed());
        else
            EXPECT_EQ(shot->getOwnExpiry() != 0, c.end == End::fading);
        EXPECT_EQ(target->isDestroyed(), c.targetDestroyed);
        manager->recycleAll();
    }
}

TEST_F(ProjectileTest, GuardsAndSamePlayerSpareTheLauncher)
{
    // A human bolt and an explosive never hurt the unit that fired them; the explosive still blows.
    // (A human unit that takes a hit starts its 1 s end.)
    for (int type : {1, 2, 16})
    {
        Projectile* shot = fire(type, 50.0f);
        contact(shot, launcher.get());
        EXPECT_EQ(launcher->getExpiryTime(), 0u) << type;
    }
    // A blade touching its launcher does not count the contact at all.
    Projectile* blade = fire(16, 50.0f);
    contact(blade, launcher.get());
    EXPECT_FALSE(blade->hasHit());
    // A missile ignores its own player's units; a sword has no guard.
    Dummy friendly(&human, Ogre::Vector3(10.0f, 0.0f, 0.0f));
    Projectile* missile = fire(6, 50.0f);
    contact(missile, &friendly);
    EXPECT_FALSE(missile->hasHit());
    EXPECT_FLOAT_EQ(friendly.getLife(), 100000.0f);
    Projectile* sword = fire(11, 50.0f);
    contact(sword, launcher.get());
    EXPECT_NE(launcher->getExpiryTime(), 0u);
}

// Mended: a human bolt flies on after its hit while it fades, and one that glanced back off a
// close target struck its own ship and knocked it round (the dream's altar turned the held ship by
// about fifty degrees). A bolt still flying pushes what it strikes; a spent one passes through.
TEST_F(ProjectileTest, ASpentBoltPushesNothingNotEvenItsLauncher)
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    for (const bool spent : {false, true})
    {
        SCOPED_TRACE(spent ? "spent bolt" : "bolt in flight");
        launcher->setPosition(Ogre::Vector3::ZERO);
        launcher->setOrientation(Ogre::Quaternion::IDENTITY);
        launcher->setLinearVelocity(Ogre::Vector3::ZERO);
        launcher->setAngularVelocity(Ogre::Vector3::ZERO);
        target = std::make_unique<Dummy>(&computer, Ogre::Vector3(0.0f, 0.0f, 30.0f));
        Projectile* shot = fire(1, 50.0f);
        ASSERT_NE(shot, nullptr);
        if (spent)
            contact(shot, target.get());
        ASSERT_EQ(shot->hasHit(), spent);
        // Back at the ship off its axis, as a bolt glancing off something ahead comes.
        shot->setPosition(Ogre::Vector3(0.3f, 0.2f, 6.0f));
        shot->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, -140.0f));
        for (int step = 0; step < 15; ++step)
            physics->stepSimulation(0.01f);
        const float speed = launcher->getLinearVelocity().length();
        const float turn = launcher->getAngularVelocity().length();
        if (spent)
        {
            EXPECT_EQ(speed, 0.0f);
            EXPECT_EQ(turn, 0.0f);
        }
        else
            EXPECT_GT(speed, 1.0f) << "the bolt did not reach the ship: the case shows nothing";
        manager->recycleAll();
    }
}

TEST_F(ProjectileTest, ContactWithoutResponseIsIgnored)
{
    Projectile* shot = fire(1, 50.0f);
    target->setNoContactResponse();
    EXPECT_EQ(shot->onContact(nullptr, target.get(), nullptr, Ogre::Vector3::ZERO), 0);
    EXPECT_FALSE(shot->hasHit());
    EXPECT_FLOAT_EQ(target->getLife(), 100000.0f);
}

TEST_F(ProjectileTest, IntangibleFadesOutInFiveSecondsAndFasterInContact)
{
    auto* beam = dynamic_cast<ProjectileIntangible*>(fire(8, 100.0f));
    ASSERT_NE(beam, nullptr);
    // The beam lets bodies pass.
    EXPECT_FALSE(beam->hasContactResponse());
    const uint32_t lived = runUntilFree(beam, 6000);
    EXPECT_GE(lived, 4990u);
    EXPECT_LE(lived, 5030u);

    auto* touching = dynamic_cast<ProjectileIntangible*>(fire(8, 100.0f));
    ASSERT_EQ(touching, beam); // the same beam from the pool, fade restored
    EXPECT_FLOAT_EQ(touching->getFade(), 1.0f);
    contact(touching, target.get());
    EXPECT_NEAR(touching->getFade(), 0.92f, 1e-5f);
}

TEST_F(ProjectileTest, HookLivesOneAndAHalfSeconds)
{
    Projectile* hook = fire(23, 10.0f);
    const uint32_t lived = runUntilFree(hook, 3000);
    EXPECT_GE(lived, 1500u);
    EXPECT_LE(lived, 1530u);
    // Launched again from the pool, it gets its 1.5 s from the launch.
    EXPECT_EQ(fire(23, 10.0f), hook);
    EXPECT_EQ(hook->getOwnExpiry(), clock->gameMs + 1500u);
}

TEST_F(ProjectileTest, MineUnfoldsItsLinksAndExpiresAfterTenSeconds)
{
    Projectile* mine = fire(27, 10.0f);
    const uint32_t start = clock->gameMs;
    auto until = [&](uint32_t ms) {
        while (clock->gameMs - start < ms)
        {
            advance(10);
            manager->update();
            manager->updateFrame();
        }
    };
    until(550);
    EXPECT_FALSE(mine->linkHasIterationsLeft(0));
    until(650);
    EXPECT_TRUE(mine->linkHasIterationsLeft(0));
    EXPECT_TRUE(mine->linkHasIterationsLeft(1));
    EXPECT_FALSE(mine->linkHasIterationsLeft(2));
    until(1150);
    EXPECT_TRUE(mine->linkHasIterationsLeft(5));
    EXPECT_GE(runUntilFree(mine, 12000) + 1150u, 10000u);
    EXPECT_TRUE(manager->getPool().isFree(mine));
}

TEST_F(ProjectileTest, SingularityFliesCollapsesAndGivesItsAffectorBack)
{
    Singleton<AltarBackdrop>::create();
    Singleton<AffectorManager>::create();
    AffectorManager& affectors = *Singleton<AffectorManager>::instance;
    recorder.forward = &affectors;
    auto* singularity = dynamic_cast<ProjectileSingularity*>(fire(3, 10.0f));
    ASSERT_NE(singularity, nullptr);
    auto step = [&](int count) {
        for (int n = 0; n < count; ++n)
        {
            advance(10);
            manager->update();
            affectors.update();
            manager->updateFrame();
        }
    };
    step(299);
    EXPECT_FALSE(singularity->isCollapsed());
    step(2);
    EXPECT_TRUE(singularity->isCollapsed());
    ASSERT_EQ(recorder.affectors.size(), 1u);
    EXPECT_EQ(recorder.affectors[0], std::make_pair(8, 20.0f)); // twice the power, no cap
    Affector* held = singularity->getAffector();
    ASSERT_NE(held, nullptr);
    step(301);
    EXPECT_EQ(singularity->getAffector(), nullptr);
    EXPECT_TRUE(affectors.getPool().isFree(held));
    // Collapsed and free of its affector, it is ended by the range limit.
    EXPECT_FALSE(singularity->isDestroyed());
    singularity->setPosition(Ogre::Vector3(0.0f, 0.0f, 5000.0f));
    step(1);
    EXPECT_TRUE(singularity->isDestroyed());
    manager->clear();
    recorder.forward = nullptr;
    Singleton<AffectorManager>::destroy();
    Singleton<AltarBackdrop>::destroy();
}

TEST_F(ProjectileTest, UnstoppableCallsUpItsChargesLeft)
{
    PopulationController* population = Singleton<PopulationController>::instance;
    auto* shot = dynamic_cast<ProjectileUnstoppable*>(fire(9, 1.0f));
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(shot->getPrompter(), nullptr);
    // Ten in glyph numerals (the prompter keeps a blank before what it types).
    EXPECT_EQ(shot->getPrompter()->getPendingText().asUTF8(), " 91");
    for (int n = 0; n < 6; ++n)
        contact(shot, target.get());
    EXPECT_EQ(shot->getCharges(), 4u);
    EXPECT_EQ(population->requestCount, 6);
    runUntilFree(shot, 2100);
    EXPECT_EQ(population->requestCount, 7);
    EXPECT_EQ(population->lastCount, 4);

    // Ten contacts spend every charge: it expires at once and calls up nothing more.
    Projectile* again = fire(9, 1.0f);
    ASSERT_EQ(again, shot);
    for (int n = 0; n < 10; ++n)
        contact(again, target.get());
    EXPECT_TRUE(again->isDestroyed());
    EXPECT_EQ(population->requestCount, 17);

    // Recycled by the pool with charges left, it calls up nothing.
    fire(9, 1.0f);
    manager->recycleAll();
    EXPECT_EQ(population->requestCount, 17);
}

TEST_F(ProjectileTest, UnstoppablePaysASoulToATotemThatStillTakesSouls)
{
    PopulationController* population = Singleton<PopulationController>::instance;
    const Ogre::Vector3 there(0.0f, 0.0f, 40.0f);
    auto souls = std::make_unique<Totem>(nullptr, "..//XML//Totems//Totem111.xml", &there, &Ogre::Quaternion::IDENTITY);
    auto plain = std::make_unique<Totem>(nullptr, "..//XML//Totems//Totem100.xml", &there, &Ogre::Quaternion::IDENTITY);
    souls->refresh();
    plain->refresh();
    ASSERT_EQ(souls->getSoulsRemaining(), 40);
    ASSERT_EQ(plain->getSoulsRemaining(), 0);
    auto* shot = dynamic_cast<ProjectileUnstoppable*>(fire(9, 1.0f));
    ASSERT_NE(shot, nullptr);
    // A totem that takes souls gets one per charge, and nothing is called up.
    contact(shot, souls.get());
    contact(shot, souls.get());
    EXPECT_EQ(souls->getSoulsRemaining(), 38);
    EXPECT_EQ(population->requestCount, 0);
    EXPECT_EQ(shot->getCharges(), 8u);
    // A totem without souls is like any other element: the charge calls up a soul unit.
    contact(shot, plain.get());
    EXPECT_EQ(population->requestCount, 1);
    EXPECT_EQ(souls->getSoulsRemaining(), 38);
    manager->recycleAll();
}

TEST_F(ProjectileTest, MissilesAndHooksLockOnlyInsideTheirRules)
{
    struct Case
    {
        const char* what;
        int type;
        bool aiShot;
        float degreesOffNose;
        float distance;
        bool facesShot; // the target unit turns its nose toward the shot
        bool locks;
    };
    const Case cases[] = {
        {"AI missile, 30 degrees, facing it", 102, true, 30.0f, 200.0f, true, true},
        {"AI missile, 30 degrees, back turned", 102, true, 30.0f, 200.0f, false, false},
        {"AI missile, 50 degrees", 102, true, 50.0f, 200.0f, true, false},
        {"human missile, 8 degrees", 6, false, 8.0f, 200.0f, false, true},
        {"human missile, 15 degrees", 6, false, 15.0f, 200.0f, true, false},
        {"hook, 499 units", 23, false, 0.0f, 499.0f, false, true},
        {"hook, 600 units", 23, false, 0.0f, 600.0f, false, false},
    };
    UnitManager* units = Singleton<UnitManager>::instance;
    // The shot flies along +Z from (0, 0, 5); the target stands off its nose.
    const Ogre::Vector3 from(0.0f, 0.0f, 5.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestPlayer other(2, 2, 1);
        const Ogre::Radian angle{Ogre::Degree(c.degreesOffNose)};
        const Ogre::Vector3 place =
            from + c.distance * Ogre::Vector3(Ogre::Math::Sin(angle), 0.0f, Ogre::Math::Cos(angle));
        Dummy unit(&other, place);
        const Ogre::Vector3 back = (from - place).normalisedCopy();
        unit.setDirection(c.facesShot ? back : -back);
        units->clearTargets();
        units->addTarget(&unit);
        Projectile* shot = fire(c.type, 1.0f, c.aiShot ? static_cast<Compound*>(aiLauncher.get()) : nullptr);
        ASSERT_NE(shot, nullptr);
        shot->update();
        EXPECT_EQ(shot->movementQuery() == &unit, c.locks);
        manager->clear();
        units->clearTargets();
    }
}

TEST_F(ProjectileTest, BladeAtRestAfterAHitBurstsThreeSecondsLater)
{
    Projectile* blade = fire(16, 800.0f);
    // Never struck: no rest timer.
    runUntilFree(blade, 200);
    EXPECT_EQ(blade->getOwnExpiry(), 0u);
    contact(blade, target.get());
    recorder.affectors.clear();
    const uint32_t lived = runUntilFree(blade, 4000);
    EXPECT_GE(lived, 3000u);
    EXPECT_LE(lived, 3030u);
    const std::vector<std::pair<int, float>> burst = {{0, 50.0f}, {2, 125.0f}};
    EXPECT_EQ(recorder.affectors, burst);
    EXPECT_EQ(recorder.debris, std::vector<int>{3});
}

TEST_F(ProjectileTest, ShieldFlourishesEachTimeItTurnsOpaque)
{
    auto* shield = dynamic_cast<ProjectileShield*>(fire(12, 1.0f));
    ASSERT_NE(shield, nullptr);
    for (int round = 1; round <= 2; ++round)
    {
        shield->setAlpha(0.0f);
        shield->fadeAlpha(0.0f, 1.0f, 0.3f);
        runUntilFree(shield, 500);
        EXPECT_EQ(shield->getFlourishes(), round);
    }
    // Hits never hurt it.
    EXPECT_FLOAT_EQ(shield->applyHit(target.get(), 50.0f, nullptr, nullptr, 0), 0.0f);
}

TEST_F(ProjectileTest, GlyphNumerals)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0"}, {10, "91"}, {36, ":"}, {37, ":\n1"}, {9, "9"}, {2304 + 576 + 1, "=\n<\n1"}, {-5, "-5"}};
    for (const auto& c : cases)
        EXPECT_EQ(toGlyphNumeral(c.first), c.second) << c.first;
}

TEST_F(ProjectileTest, TypeTableNamesClassAndFile)
{
    EXPECT_EQ(ProjectileManager::typePath(13), "..//XML//Projectiles//ProjectileLaser.xml");
    EXPECT_EQ(ProjectileManager::typePath(102), "..//XML//Projectiles//ProjectileMissileAI.xml");
    Projectile* laser = fire(13, 1.0f);
    EXPECT_NE(dynamic_cast<ProjectileIntangible*>(laser), nullptr);
    manager->recycleAll();
    // A type-8 request does not take the free laser.
    Projectile* intangible = fire(8, 1.0f);
    EXPECT_NE(intangible, laser);
    EXPECT_NE(dynamic_cast<ProjectileHook*>(fire(23, 1.0f)), nullptr);
    EXPECT_NE(dynamic_cast<ProjectilePendulum*>(fire(20, 1.0f)), nullptr);
    EXPECT_NE(dynamic_cast<ProjectileMissile*>(fire(14, 1.0f)), nullptr);
    // Types that name nothing give no projectile.
    for (int type : {0, 28, 99, 103, -1})
        EXPECT_EQ(fire(type, 1.0f), nullptr) << type;
}

TEST_F(ProjectileTest, RequestColours)
{
    struct Case
    {
        int type;
        Ogre::ColourValue given, diffuse, emissive;
    };
    const Case cases[] = {
        {11, Ogre::ColourValue(0.2f, 0.1f, 0.0f, 1.0f), Ogre::ColourValue(0.99f, 0.495f, 0.0f, 1.0f), Ogre::ColourValue(0.99f, 0.495f, 0.0f, 1.0f)},
        {11, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f)},
        {9, Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), Ogre::ColourValue(0.5f, 0.5f, 0.5f, 0.5f)},
        {8, Ogre::ColourValue(0.4f, 0.2f, 1.0f, 0.3f), Ogre::ColourValue(0.4f, 0.2f, 1.0f, 1.0f), Ogre::ColourValue(0.2f, 0.1f, 0.5f, 0.5f)},
        {1, Ogre::ColourValue(0.4f, 0.2f, 1.0f, 0.3f), Ogre::ColourValue(0.4f, 0.2f, 1.0f, 1.0f), Ogre::ColourValue(0.4f, 0.2f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        Ogre::ColourValue diffuse;
        Ogre::ColourValue emissive;
        ProjectileManager::requestColours(c.type, c.given, diffuse, emissive);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(diffuse[i], c.diffuse[i], 1e-5f) << c.type;
            EXPECT_NEAR(emissive[i], c.emissive[i], 1e-5f) << c.type;
        }
    }
}

TEST_F(ProjectileTest, ReusedShotRunsOnlyItsLaunchAndStartsClean)
{
    Projectile* bolt = fire(1, 50.0f);
    contact(bolt, target.get());
    EXPECT_TRUE(bolt->hasHit());
    runUntilFree(bolt, 2000);
    ASSERT_TRUE(manager->getPool().isFree(bolt));
    EXPECT_EQ(fire(1, 70.0f), bolt);
    EXPECT_FALSE(bolt->hasHit());
    EXPECT_EQ(bolt->getOwnExpiry(), 0u);
    EXPECT_FLOAT_EQ(bolt->getPower(), 70.0f);
    EXPECT_FLOAT_EQ(bolt->getAlphaValue(), 1.0f);
    EXPECT_EQ(manager->getBuiltCount(), 1);
    EXPECT_EQ(manager->getReusedCount(), 1);
}

TEST_F(ProjectileTest, PreloadLeavesEveryProjectileFree)
{
    manager->preload(launcher.get());
    EXPECT_TRUE(manager->getPool().getActive().empty());
    EXPECT_EQ(manager->getPool().getFree().size(), 34u);
    const int built = manager->getBuiltCount();
    fire(27, 1.0f);
    fire(102, 1.0f);
    EXPECT_EQ(manager->getBuiltCount(), built);
}

// Mended: a white hole whose file builds no hull started its affector in its constructor and was
// then discarded by the manager, leaving the affector following freed memory; a white hole
// deleted while its affector followed it (a cleared pool) did the same.
TEST_F(ProjectileTest, NoAffectorFollowsAWhiteHoleThatIsGone)
{
    Singleton<AltarBackdrop>::create();
    Singleton<AffectorManager>::create();
    AffectorManager& affectors = *Singleton<AffectorManager>::instance;
    recorder.forward = &affectors;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("HullLessWhiteHole" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path) << "<COMPOUND><GENERAL /></COMPOUND>";
    auto* hullLess = new ProjectileWhiteHole(launcher.get(), path.string(), Ogre::Vector3(0.0f, 0.0f, 5.0f),
                                             Ogre::Quaternion::IDENTITY, 10.0f);
    EXPECT_FALSE(hullLess->isBuilt());
    EXPECT_EQ(hullLess->getAffector(), nullptr);
    EXPECT_TRUE(recorder.affectors.empty());
    EXPECT_TRUE(Element::discardIfNotBuilt(hullLess, path.string()));
    std::filesystem::remove(path);
    advance(10);
    affectors.update(); // nothing freed is followed (the sanitizer build tells)

    auto* hole = dynamic_cast<ProjectileWhiteHole*>(fire(5, 10.0f));
    ASSERT_NE(hole, nullptr);
    Affector* held = hole->getAffector();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getFollowed(), static_cast<Element*>(hole));
    manager->clear();
    EXPECT_EQ(held->getFollowed(), nullptr);
    advance(10);
    affectors.update();
    recorder.forward = nullptr;
    Singleton<AffectorManager>::destroy();
    Singleton<AltarBackdrop>::destroy();
}
}
