// The hook weapon on the fake clock: one shot per pull, the pending contact tied on the next
// logic step (a second one ignored, a part index that is gone ignored), the claw's states, reeling
// by 1 % a step down to a rope that lets go by itself, the reel sound silent while paused, the
// release that fades the rope over 4 s and leaves it in the rope manager for 5 s, and a rope
// the manager deleted under the hook.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponProjectileHook.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

namespace
{
class WeaponProjectileHookTest : public BeamWeaponTest
{
protected:
    void SetUp() override
    {
        BeamWeaponTest::SetUp();
        softBodies = std::make_unique<SoftBodyPhysics>();
        createShell<RopeManager>();
        ropes = Singleton<RopeManager>::instance;
        // The weapon is ready from the start.
        advance(1000);
    }
    void TearDown() override
    {
        weapons.clear();
        ropes->clear();
        BeamWeaponTest::TearDown();
        softBodies.reset();
    }
    WeaponProjectileHook* makeHook(float reload = 0.2f)
    {
        const std::string blocks =
            "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileInitialLinearVelocityX=\"0\" "
            "ProjectileInitialLinearVelocityY=\"0\" ProjectileInitialLinearVelocityZ=\"200\" />"
            "<WeaponProjectileData ProjectilePower=\"100\" ProjectileType=\"23\" />"
            "<WeaponProjectileHookData HookPositionX=\"0\" HookPositionY=\"0.5\" HookPositionZ=\"1\" />";
        return makeWeapon<WeaponProjectileHook>(beamWeaponXml(9, {BeamCannon{}}, blocks, 3, reload));
    }
    // One logic step: the rope tasks, the trigger entry, the weapon's step; then a rendered frame.
    void stepWith(WeaponProjectileHook& hook, bool (WeaponProjectileHook::*entry)())
    {
        advance(10);
        ropes->update();
        (hook.*entry)();
        hook.step();
        hook.frameStep();
    }
    void hold(WeaponProjectileHook& hook, int count = 1)
    {
        for (int n = 0; n < count; ++n)
            stepWith(hook, &WeaponProjectileHook::triggerSecondary);
    }
    void idle(WeaponProjectileHook& hook, int count = 1)
    {
        for (int n = 0; n < count; ++n)
            stepWith(hook, &WeaponProjectileHook::triggerHeld);
    }
    // The hook tied to a target 60 units ahead, with the trigger held.
    Unit* tie(WeaponProjectileHook& hook)
    {
        Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 60.0f));
        hold(hook);
        hook.onProjectileContact(nullptr, target, 0, Ogre::Vector3(0.0f, 0.0f, 59.0f));
        hold(hook);
        return target;
    }

    std::unique_ptr<SoftBodyPhysics> softBodies;
    RopeManager* ropes = nullptr;
};

TEST_F(WeaponProjectileHookTest, HoldingTheTriggerFiresOncePerPull)
{
    WeaponProjectileHook* hook = makeHook();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->getType(), 9);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle);
    const size_t before = projectiles->getPool().getActive().size();
    hold(*hook, 60);
    EXPECT_EQ(projectiles->getPool().getActive().size(), before + 1);
    idle(*hook);
    hold(*hook);
    EXPECT_EQ(projectiles->getPool().getActive().size(), before + 2);
}

TEST_F(WeaponProjectileHookTest, ThePendingContactIsTiedOnTheNextStepAndASecondOneIgnored)
{
    WeaponProjectileHook* hook = makeHook();
    Unit* first = placeTarget(Ogre::Vector3(0.0f, 0.0f, 60.0f));
    Unit* second = placeTarget(Ogre::Vector3(30.0f, 0.0f, 60.0f));
    hold(*hook);
    hook->onProjectileContact(nullptr, first, 0, Ogre::Vector3(0.0f, 0.0f, 59.0f));
    hook->onProjectileContact(nullptr, second, 0, Ogre::Vector3(30.0f, 0.0f, 59.0f));
    EXPECT_TRUE(hook->hasPendingContact());
    EXPECT_EQ(hook->getRope(), nullptr);
    hold(*hook);
    EXPECT_FALSE(hook->hasPendingContact());
    SoftObjectRope* rope = hook->getRope();
    ASSERT_NE(rope, nullptr);
    EXPECT_TRUE(ropes->holdsRope(rope));
    EXPECT_EQ(ropes->getRopeCount(), 1u);
    // The head sits on the first target's hull, where the hook struck.
    EXPECT_EQ(hook->getHookHead()->getParent(), first->getHull(0));
    EXPECT_LT(hook->getHookHead()->getWorldPosition().distance(Ogre::Vector3(0.0f, 0.0f, 59.0f)), 0.5f);
    // The frame after the tie the claw grows: state 2, then 3 after 1/6 s, then 4 after 0.1 s.
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::growing);
    // A contact while the rope exists is ignored.
    hook->onProjectileContact(nullptr, second, 0, Ogre::Vector3::ZERO);
    EXPECT_FALSE(hook->hasPendingContact());
    hold(*hook, 17);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::opening);
    hold(*hook, 10);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::holding);
    EXPECT_FLOAT_EQ(hook->getClaw()->getAlpha(), 1.0f);
}

TEST_F(WeaponProjectileHookTest, APartIndexTheElementDoesNotHaveTiesNothing)
{
    WeaponProjectileHook* hook = makeHook();
    Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 60.0f));
    for (const int part : {-1, 1, 7})
    {
        hook->onProjectileContact(nullptr, target, part, Ogre::Vector3(0.0f, 0.0f, 59.0f));
        hold(*hook);
        EXPECT_FALSE(hook->hasPendingContact()) << part;
        EXPECT_EQ(hook->getRope(), nullptr) << part;
        EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle) << part;
    }
    EXPECT_EQ(ropes->getRopeCount(), 0u);
}

// The homing hook may curve round a body and strike another behind it. A rope tied straight
// through the body in between starts with nodes inside it, and pushing them out flung the ship
// hundreds of units: such a throw ties nothing, while a free line still ties.
TEST_F(WeaponProjectileHookTest, AThrowWhoseLineRunsThroughAnotherBodyTiesNothing)
{
    WeaponProjectileHook* hook = makeHook();
    Unit* struck = placeTarget(Ogre::Vector3(0.0f, 0.0f, 60.0f));
    Unit* between = placeTarget(Ogre::Vector3(0.0f, 0.5f, 30.0f));
    hold(*hook);
    hook->onProjectileContact(nullptr, struck, 0, Ogre::Vector3(0.0f, 0.0f, 59.0f));
    hold(*hook);
    EXPECT_FALSE(hook->hasPendingContact());
    EXPECT_EQ(hook->getRope(), nullptr);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle);
    EXPECT_EQ(ropes->getRopeCount(), 0u);

    // The body in between moves aside: the same throw ties.
    between->setPosition(Ogre::Vector3(40.0f, 0.0f, 30.0f));
    hook->onProjectileContact(nullptr, struck, 0, Ogre::Vector3(0.0f, 0.0f, 59.0f));
    hold(*hook);
    EXPECT_NE(hook->getRope(), nullptr);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::growing);
}

TEST_F(WeaponProjectileHookTest, ReleasingWhileTheClawGrowsFadesFromWhereItStands)
{
    WeaponProjectileHook* hook = makeHook();
    tie(*hook);
    ASSERT_EQ(hook->getHookState(), WeaponProjectileHook::growing);
    hold(*hook, 9); // progress 6 x 0.09 = 0.54 after the frame that started the growth
    const float grown = hook->getProgress();
    EXPECT_NEAR(grown, 0.54f, 1e-3f);
    SoftObjectRope* rope = hook->getRope();
    idle(*hook);
    EXPECT_EQ(hook->getRope(), nullptr);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::releasing);
    EXPECT_EQ(hook->getHookHead()->getParent(), nullptr) << "the head lets go of the part";
    EXPECT_EQ(rope->getSoftBody()->m_anchors.size(), 0) << "the rope lets go of both bodies";
    // The release frame already faded by 3 x 0.01; the rest goes at 3 per second.
    EXPECT_NEAR(hook->getProgress(), grown - 0.03f, 1e-3f);
    EXPECT_NEAR(hook->getHookHead()->getAlpha(), hook->getProgress(), 1e-4f);
    idle(*hook, 16);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::releasing);
    idle(*hook, 2);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle);
    EXPECT_TRUE(hook->getHookHead()->isSimulationDisabled());
    EXPECT_FALSE(hook->getHookHead()->hasContactResponse());
}

TEST_F(WeaponProjectileHookTest, ReelingShortensTheRopeByOnePercentAStepUntilItLetsGo)
{
    WeaponProjectileHook* hook = makeHook();
    tie(*hook);
    SoftObjectRope* rope = hook->getRope();
    ASSERT_NE(rope, nullptr);
    const float start = rope->getLength();
    ASSERT_GT(start, 50.0f);
    hold(*hook);
    EXPECT_NEAR(rope->getLength(), start * 0.99f, start * 1e-4f);
    hold(*hook);
    EXPECT_NEAR(rope->getLength(), start * 0.99f * 0.99f, start * 1e-4f);
    // The reel intensity grows by 20 a second; the sound gets 10 more while it is above 0.
    EXPECT_NEAR(hook->getReelIntensity(), 0.4f, 1e-4f);
    EXPECT_NEAR(hook->getSoundIntensity(), 10.4f, 1e-4f);
    // While the game is paused the sound is silent, though the reel goes on.
    clock->timeScale = 0.0f;
    hold(*hook);
    EXPECT_FLOAT_EQ(hook->getSoundIntensity(), 0.0f);
    EXPECT_NEAR(hook->getReelIntensity(), 0.6f, 1e-4f);
    clock->timeScale = 1.0f;

    // Down to below 10: the next reel releases the rope, which stays with the manager.
    int reels = 0;
    while (hook->getRope() && reels < 1000)
    {
        hold(*hook);
        ++reels;
    }
    ASSERT_EQ(hook->getRope(), nullptr);
    EXPECT_LT(rope->getLength(), WeaponProjectileHook::shortestRope);
    EXPECT_GE(rope->getLength(), WeaponProjectileHook::shortestRope * 0.99f);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::releasing);
    EXPECT_FLOAT_EQ(hook->getReelIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(hook->getSoundIntensity(), 0.0f);
    EXPECT_TRUE(ropes->holdsRope(rope));
    // Still held, the trigger fires no new hook until it is pulled again.
    const size_t flying = projectiles->getPool().getActive().size();
    hold(*hook, 3);
    EXPECT_EQ(projectiles->getPool().getActive().size(), flying);
}

TEST_F(WeaponProjectileHookTest, AReleasedRopeFadesOverFourSecondsAndGoesAfterFive)
{
    WeaponProjectileHook* hook = makeHook();
    tie(*hook);
    SoftObjectRope* rope = hook->getRope();
    idle(*hook); // released at this step's game time
    ASSERT_TRUE(ropes->holdsRope(rope));
    EXPECT_FLOAT_EQ(rope->getFade(), 1.0f);
    idle(*hook, 200);
    EXPECT_NEAR(rope->getFade(), 0.5f, 0.01f);
    idle(*hook, 200);
    EXPECT_FLOAT_EQ(rope->getFade(), 0.0f);
    idle(*hook, 99);
    EXPECT_TRUE(ropes->holdsRope(rope)) << "kept for 5 s";
    idle(*hook, 2);
    EXPECT_FALSE(ropes->holdsRope(rope));
    EXPECT_TRUE(ropes->getTasks().empty());
    // A second tie and release reuse the weapon's fade task.
    tie(*hook);
    idle(*hook);
    EXPECT_EQ(ropes->getTasks().size(), 2u); // the fade and the delayed release
}

// The rope manager's clear deletes every rope while the hook keeps its pointer: the hook finds
// out before it reels or releases and drops it, and the next pull fires again.
TEST_F(WeaponProjectileHookTest, ARopeTheManagerDeletedIsDroppedNotUsed)
{
    WeaponProjectileHook* hook = makeHook();
    tie(*hook);
    ASSERT_NE(hook->getRope(), nullptr);
    ropes->clear();
    hold(*hook);
    EXPECT_EQ(hook->getRope(), nullptr);
    // The claw had not grown yet: its fade ends in the same frame.
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle);
    EXPECT_EQ(hook->getHookHead()->getParent(), nullptr);
    idle(*hook, 30); // the reload time passes
    const size_t flying = projectiles->getPool().getActive().size();
    hold(*hook);
    EXPECT_EQ(projectiles->getPool().getActive().size(), flying + 1);

    // Likewise a clear between a tie and a release, and a weapon reset.
    tie(*hook);
    ropes->clear();
    idle(*hook);
    EXPECT_EQ(ropes->getRopeCount(), 0u);
    EXPECT_TRUE(ropes->getTasks().empty());
    tie(*hook);
    ropes->clear();
    hook->reset();
    EXPECT_EQ(hook->getRope(), nullptr);
    EXPECT_EQ(hook->getHookState(), WeaponProjectileHook::idle);
}

// A hook that goes (its ship is deleted) takes its rope with it, anchors and all, and leaves no
// task of its own in the manager's list.
TEST_F(WeaponProjectileHookTest, AHookThatGoesTakesItsRopeAlong)
{
    WeaponProjectileHook* hook = makeHook();
    tie(*hook);
    idle(*hook); // a fading rope and its task
    tie(*hook);
    ASSERT_EQ(ropes->getRopeCount(), 2u);
    weapons.clear();
    EXPECT_EQ(ropes->getRopeCount(), 1u) << "the released rope stays for its removal";
    EXPECT_EQ(ropes->getTasks().size(), 1u) << "only the manager's own delayed removal";
    for (int n = 0; n < 600; ++n)
    {
        advance(10);
        ropes->update();
    }
    EXPECT_EQ(ropes->getRopeCount(), 0u);
}

TEST_F(WeaponProjectileHookTest, TheHookPositionIsReadAndWrittenBack)
{
    WeaponProjectileHook* hook = makeHook();
    EXPECT_EQ(hook->getHookPosition(), Ogre::Vector3(0.0f, 0.5f, 1.0f));
    XmlElement written("Weapon");
    hook->saveWeaponData(&written);
    XmlElement* data = written.firstChildElement("WeaponProjectileHookData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->previousSibling(), written.firstChildElement("WeaponProjectileData"));
    Ogre::Vector3 read = Ogre::Vector3::ZERO;
    data->queryVector3Attribute("HookPosition", &read);
    EXPECT_EQ(read, hook->getHookPosition());
    // Colours are brought to one brightness; black stays black.
    EXPECT_EQ(WeaponProjectileHook::normalisedColour(Ogre::ColourValue::Black), Ogre::ColourValue(0, 0, 0, 0.5f));
    EXPECT_NEAR(WeaponProjectileHook::normalisedColour(Ogre::ColourValue(2.0f, 0.0f, 0.0f)).r, 0.8f, 1e-6f);
}
}
