// The target lock on a real scene: the charge, the scan of the lockable hulls ahead (nearest
// first, within the cone, components only, one slot each), the dwell before a slot locks and its
// sound, the slots freed as targets leave, the charge after release and a suspended game.

#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include "Internal/Game/Units/HumanUnitTestSupport.h"

#include <cmath>

namespace
{
class TargetLockTest : public HumanUnitTest
{
protected:
    void SetUp() override
    {
        HumanUnitTest::SetUp();
        ship = makeShip();
        ASSERT_NE(ship, nullptr);
        ASSERT_TRUE(ship->hasActiveWeapon());
    }
    // A drone whose hull the lock may take, at the point.
    Component* target(const Ogre::Vector3& position)
    {
        UnitAI* drone = makeDrone(position);
        if (!drone)
            return nullptr;
        drone->getMainHull()->setQueryFlags(4);
        return drone->getMainHull();
    }
    // Rendered frames of 10 ms of the lock alone, with the ship at the origin looking along +Z.
    void frames(TargetLock& lock, int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            advance(10);
            lock.update(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        }
    }
    // Frames until the charge is full; answers their number.
    int charge(TargetLock& lock)
    {
        lock.startSearch();
        int count = 0;
        while (lock.charge < 1.0f && count < 1000)
        {
            frames(lock, 1);
            ++count;
        }
        return count;
    }

    UnitHuman* ship = nullptr;
};

TEST_F(TargetLockTest, TheTwoNearestOfThreeLockAnEighthOfASecondAfterFullChargeWithOneSound)
{
    Component* nearest = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
    Component* second = target(Ogre::Vector3(10.0f, 0.0f, 150.0f));
    Component* third = target(Ogre::Vector3(-10.0f, 5.0f, 200.0f));
    ASSERT_TRUE(nearest && second && third);
    TargetLock lock(ship, 2, 1000.0f, 500.0f);
    EXPECT_EQ(charge(lock), 39) << "2.6 a second: about 0.385 s";
    EXPECT_TRUE(lock.charging);
    EXPECT_EQ(lock.slotTargets, (std::vector<Component*>{nearest, second}));
    EXPECT_EQ(lock.locked, (std::vector<Component*>{nullptr, nullptr}));
    frames(lock, 11);
    EXPECT_EQ(lock.getLocked(0), nullptr) << "0.11 s after full charge";
    EXPECT_EQ(played(TargetLock::lockSound), 0);
    frames(lock, 1);
    EXPECT_EQ(lock.locked, (std::vector<Component*>{nearest, second}));
    EXPECT_EQ(played(TargetLock::lockSound), 1) << "both locked in one frame: one sound";
    frames(lock, 30);
    EXPECT_EQ(played(TargetLock::lockSound), 1);
    EXPECT_EQ(lock.getLocked(2), nullptr);
    EXPECT_EQ(lock.getLocked(-1), nullptr);
}

TEST_F(TargetLockTest, OnlyComponentsTakeSlotsAndEachTakesOne)
{
    makeTestMesh();
    ModelObject plain("SceneTestSquare.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3(0.0f, 0.0f, 50.0f),
                      Ogre::Quaternion::IDENTITY);
    plain.setQueryFlags(4);
    plain.setAlpha(1.0f);
    Component* hull = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
    ASSERT_NE(hull, nullptr);
    TargetLock lock(ship, 3, 1000.0f, 500.0f);
    charge(lock);
    frames(lock, 20);
    EXPECT_EQ(lock.slotTargets, (std::vector<Component*>{hull, nullptr, nullptr}));
    EXPECT_EQ(lock.getLocked(0), hull);
}

TEST_F(TargetLockTest, ATargetBehindOrOutsideTheConeLosesItsSlotWhichKeepsItsProgress)
{
    struct Row
    {
        Ogre::Vector3 movedTo;
        bool kept;
    };
    const float inside = std::tan(Ogre::Degree(19.5f).valueRadians()) * 100.0f;
    const float outside = std::tan(Ogre::Degree(20.5f).valueRadians()) * 100.0f;
    const Row rows[] = {
        {Ogre::Vector3(0.0f, 0.0f, -100.0f), false},
        {Ogre::Vector3(outside, 0.0f, 100.0f), false},
        {Ogre::Vector3(0.0f, outside, 100.0f), false},
        {Ogre::Vector3(inside, 0.0f, 100.0f), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.movedTo);
        Component* hull = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
        ASSERT_NE(hull, nullptr);
        TargetLock lock(ship, 1, 1000.0f, 500.0f);
        charge(lock);
        frames(lock, 15);
        ASSERT_EQ(lock.getLocked(0), hull);
        static_cast<Element*>(hull->getOwner())->setPosition(row.movedTo);
        frames(lock, 1);
        EXPECT_EQ(lock.slotTargets[0] == hull, row.kept);
        EXPECT_EQ(lock.getLocked(0) == hull, row.kept);
        EXPECT_FLOAT_EQ(lock.slotProgress[0], 1.0f) << "the progress stays until a new target comes";
        units->recycleUnits();
    }
}

TEST_F(TargetLockTest, ReleasingClearsTheSlotsAndTheChargeFollowsTheLauncherReload)
{
    Component* hull = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
    ASSERT_NE(hull, nullptr);
    ModuleWeaponryWeaponsHuman* weaponry = ship->getWeaponry()->asHuman();
    ASSERT_NE(weaponry, nullptr);
    Weapon* launcher = weaponry->getCurrentWeapon(1);
    ASSERT_NE(launcher, nullptr);
    launcher->setReloadFactor(1.0f);
    ASSERT_FLOAT_EQ(launcher->getReloadTime(), 1.0f) << "the launcher of Ship.xml reloads in 1 s";
    TargetLock lock(ship, 2, 1000.0f, 500.0f);
    charge(lock);
    frames(lock, 15);
    ASSERT_EQ(lock.getLocked(0), hull);

    launcher->stampFire();
    advance(250);
    lock.stopSearch();
    lock.update(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(lock.locked, (std::vector<Component*>{nullptr, nullptr}));
    EXPECT_EQ(lock.slotTargets, (std::vector<Component*>{nullptr, nullptr}));
    EXPECT_EQ(lock.slotProgress, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_NEAR(lock.charge, 0.75f, 1e-3f) << "reload 0.25: three quarters of the stored charge";
    EXPECT_FALSE(lock.charging);
    advance(750);
    lock.update(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    EXPECT_FLOAT_EQ(lock.charge, 0.0f) << "reloaded: drained";
}

TEST_F(TargetLockTest, NothingMovesWhileTheGameIsSuspendedAndALockWithoutSlotsOnlyFalls)
{
    Component* hull = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
    ASSERT_NE(hull, nullptr);
    TargetLock lock(ship, 1, 1000.0f, 500.0f);
    charge(lock);
    frames(lock, 5);
    const float progress = lock.slotProgress[0];
    ASSERT_GT(progress, 0.0f);
    ASSERT_LT(progress, 1.0f);
    clock->timeScale = 0.0f;
    frames(lock, 20);
    EXPECT_FLOAT_EQ(lock.charge, 1.0f);
    EXPECT_FLOAT_EQ(lock.slotProgress[0], progress);
    clock->timeScale = 1.0f;

    TargetLock none(ship, 0, 1000.0f, 500.0f);
    none.startSearch();
    frames(none, 10);
    EXPECT_FLOAT_EQ(none.charge, 0.0f);
    EXPECT_EQ(none.getCount(), 0);
    none.charge = 0.5f;
    none.stopSearch();
    frames(none, 10);
    EXPECT_NEAR(none.charge, 0.4f, 1e-5f);

    // A reset empties the slots and the charge but keeps the request.
    lock.reset();
    EXPECT_TRUE(lock.isSearching());
    EXPECT_FLOAT_EQ(lock.charge, 0.0f);
    EXPECT_EQ(lock.slotTargets[0], nullptr);
    EXPECT_FLOAT_EQ(lock.slotProgress[0], 0.0f);
}

// Mended: the slots' progress, the lock sound and the locked list ran only on frames on which the
// render thread was idle, so under render load a lock came late or never. Only the scan of the
// scene waits for an idle renderer; a slot already following its target locks on time.
TEST_F(TargetLockTest, ASlotLocksOnTimeWhileTheRendererIsBusy)
{
    Component* hull = target(Ogre::Vector3(0.0f, 0.0f, 100.0f));
    ASSERT_NE(hull, nullptr);
    TargetLock lock(ship, 1, 1000.0f, 500.0f);
    charge(lock);
    ASSERT_EQ(lock.slotTargets[0], hull);
    clock->renderIdle = false;
    frames(lock, 11);
    EXPECT_GT(lock.slotProgress[0], 0.8f);
    EXPECT_EQ(lock.getLocked(0), nullptr);
    frames(lock, 2);
    EXPECT_EQ(lock.getLocked(0), hull) << "locked an eighth of a second after full charge";
    EXPECT_EQ(played(TargetLock::lockSound), 1);
    // The scene is only read while the renderer is idle: no new target is taken before.
    TargetLock busy(ship, 1, 1000.0f, 500.0f);
    charge(busy);
    frames(busy, 20);
    EXPECT_EQ(busy.slotTargets[0], nullptr);
    clock->renderIdle = true;
    frames(busy, 1);
    EXPECT_EQ(busy.slotTargets[0], hull);
}
}
