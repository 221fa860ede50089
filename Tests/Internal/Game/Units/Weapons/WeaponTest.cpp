// The weapon base: the four trigger entries, readiness and the reload scaling, the lock-target
// list, the firing effect and the weapon data written back.

#include "Internal/Game/Units/WeaponTestSupport.h"

#include "Game/World/Fields/Affector.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

#include <cmath>

namespace
{
using WeaponTest = WeaponWorldTest;

// Each row gets a new probe, so its counters show what a single entry call did. By the rows, 0x1
// pulls on the primary entry, 0x2 on primary and secondary, 0x4 on held, 0x8 on held and idle. An
// entry outside the mask releases a pulled weapon. The pull and release hooks count changes of
// state, while fires counts 1 whenever the call leaves the weapon pulled, changed or not.
TEST_F(WeaponTest, TriggerEntriesPullByTheirMasksAndRunTheHooksOnlyOnChanges)
{
    enum Entry { primary, secondary, held, idle };
    struct Row
    {
        int behaviour;
        Entry entry;
        bool startPulled;
        bool changed;
        bool pulled;
        int pulls;
        int releases;
        int fires;
    };
    const Row rows[] = {
        {0x8, held, false, true, true, 1, 0, 1},      // continuous fire: the held entry pulls...
        {0x8, idle, true, false, true, 0, 0, 1},      // ...and the idle entry keeps firing
        {0x4, held, false, true, true, 1, 0, 1},
        {0x4, idle, true, true, false, 0, 1, 0},      // only the held entry: idle releases once
        {0x4, idle, false, false, false, 0, 0, 0},
        {0x1, primary, false, true, true, 1, 0, 1},
        {0x1, secondary, false, false, false, 0, 0, 0},
        {0x2, primary, false, true, true, 1, 0, 1},
        {0x2, secondary, true, false, true, 0, 0, 1},
        {0x2, held, true, true, false, 0, 1, 0},
        {0x0, primary, true, true, false, 0, 1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("behaviour " + std::to_string(row.behaviour) + ", entry " + std::to_string(row.entry) +
                     (row.startPulled ? ", pulled" : ", released"));
        WeaponLayout layout;
        layout.behaviour = row.behaviour;
        auto weapon = probe(layout);
        // This sets the starting state without running the pull hook: rows that start pulled still
        // expect 0 pulls.
        weapon->setPulled(row.startPulled);
        bool changed = false;
        switch (row.entry)
        {
        case primary: changed = weapon->triggerPrimary(); break;
        case secondary: changed = weapon->triggerSecondary(); break;
        case held: changed = weapon->triggerHeld(); break;
        case idle: changed = weapon->triggerIdle(); break;
        }
        EXPECT_EQ(changed, row.changed);
        EXPECT_EQ(weapon->isPulled(), row.pulled);
        EXPECT_EQ(weapon->pulls, row.pulls);
        EXPECT_EQ(weapon->releases, row.releases);
        EXPECT_EQ(weapon->fires, row.fires);
    }
}

// The secondary entry runs when the primary one reports no change. With 0x2 both entries fire, so
// the first press adds one shot (1) and the second press adds two (3), while the pull hook stays
// at its single run.
TEST_F(WeaponTest, PressTriesThePrimaryEntryThenTheSecondary)
{
    WeaponLayout layout;
    layout.behaviour = 0x2;
    auto weapon = probe(layout);
    EXPECT_TRUE(weapon->triggerPress()); // the primary entry pulls
    EXPECT_EQ(weapon->fires, 1);
    EXPECT_FALSE(weapon->triggerPress()); // no change: the secondary entry runs too
    EXPECT_EQ(weapon->fires, 3);
    EXPECT_EQ(weapon->pulls, 1);
}

// A human's multiple falls in a line from 1 at level 1 to 0.25 at level 100 and stays there: level
// 34 is 33/99 of the way, so 1 - 0.75 / 3 = 0.75. An AI's time is divided by 1.25 for each step,
// so step 3 divides by 1.953125, and steps above 99 count as 99.
TEST_F(WeaponTest, ReloadTimeScalesWithTheHumanLevelOrTheAIProgression)
{
    struct Row
    {
        bool ai;
        uint32_t value; // score level or progression step
        float expected; // multiple of ReloadTime x factor
    };
    const Row rows[] = {
        {false, 0, 1.0f},   {false, 1, 1.0f},   {false, 100, 0.25f},
        {false, 250, 0.25f}, {false, 34, 0.75f},
        {true, 0, 1.0f},    {true, 3, 1.0f / 1.953125f},
        {true, 99, 1.0f / std::pow(1.25f, 99.0f)}, {true, 140, 1.0f / std::pow(1.25f, 99.0f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.ai ? "AI step " : "human level ") + std::to_string(row.value));
        WeaponLayout layout;
        // With the factor of 0.5 below, the base time is 2.0 x 0.5 = 1 second, so the reload time
        // equals the row's multiple.
        layout.reload = 2.0f;
        auto weapon = probe(layout, !row.ai);
        weapon->setReloadFactor(0.5f);
        // The source that must not count is set to 60, which would give a different time if the
        // weapon read the wrong one.
        score->level = row.ai ? 60 : row.value;
        session->zizirLevel = row.ai ? row.value : 60;
        // The ratio is compared, not the difference: at step 99 the time is near 2.5e-10, and an
        // absolute tolerance of 1e-3 would accept zero as well.
        EXPECT_NEAR(weapon->getReloadTime() / row.expected, 1.0f, 1e-3f);
    }
}

// Readiness needs the weapon enabled, the main hull alive and more than the reload time gone since
// the stamp. The clock runs in milliseconds and the reload time in seconds.
TEST_F(WeaponTest, ReadyOnlyStrictlyAfterTheReloadAndNeverOnADeadHull)
{
    WeaponLayout layout;
    layout.reload = 0.0f;
    auto weapon = probe(layout);
    advance(5);
    weapon->stampFire();
    // A reload time of zero counts as full progress at once, yet readiness still waits for the
    // clock to move.
    EXPECT_FLOAT_EQ(weapon->getReloadProgress(), 1.0f);
    EXPECT_FALSE(weapon->isReady()); // no time has passed since the shot
    advance(1);
    EXPECT_TRUE(weapon->isReady());
    weapon->setEnabled(false);
    EXPECT_FALSE(weapon->isReady());
    weapon->setEnabled(true);

    layout.reload = 0.5f;
    auto slow = probe(layout);
    slow->stampFire();
    advance(250);
    EXPECT_NEAR(slow->getReloadProgress(), 0.5f, 1e-4f);
    // Exactly 500 ms have now passed for a reload of 0.5 s: the boundary itself is not ready, 501
    // ms is.
    advance(250);
    EXPECT_FALSE(slow->isReady());
    advance(1);
    EXPECT_TRUE(slow->isReady());
    // The reload is over by now, so the dead hull alone takes away the readiness, and it brings
    // the progress down to 0 too.
    probeOwner->getMainHull()->setLife(0.0f);
    EXPECT_FALSE(slow->isReady());
    EXPECT_FLOAT_EQ(slow->getReloadProgress(), 0.0f);
}

TEST_F(WeaponTest, MissingWeaponDataGivesSafeDefaultsAndLockIndexesOutsideTheListAnswerNone)
{
    WeaponLayout layout;
    // The probe is built without its weapon data, so the getters below must fall back on their own
    // values; -1 stands for no affector.
    layout.weaponData = false;
    auto weapon = probe(layout);
    EXPECT_FLOAT_EQ(weapon->getNominalReloadTime(), 1.0f);
    EXPECT_EQ(weapon->getPriority(), 0);
    EXPECT_EQ(weapon->getBehaviour(), 0);
    EXPECT_EQ(weapon->getAffectorType(), -1);
    EXPECT_FALSE(weapon->hasLock());

    // A fresh layout brings the weapon data back before the lock is switched on.
    layout = WeaponLayout();
    layout.hasLock = 1;
    layout.cannons = {CannonLayout{}, CannonLayout{}};
    auto locked = probe(layout);
    // The lock list has one slot for each cannon, so 0 and 1 are the valid indexes here.
    ASSERT_EQ(locked->getLockTargets().size(), 2u);
    Component* hull = probeOwner->getMainHull();
    locked->setLockTarget(1, hull);
    // Index 5 lies past the two slots: the call is ignored and does not grow the list.
    locked->setLockTarget(5, hull);
    EXPECT_EQ(locked->getLockTarget(1), hull);
    EXPECT_EQ(locked->getLockTarget(2), nullptr);
    EXPECT_EQ(locked->getLockTarget(-1), nullptr);
    // The hull sat in slot 1 and slot 0 was empty, so finding it in slot 0 shows the exchange.
    locked->swapLockTargets(0, 1);
    EXPECT_EQ(locked->getLockTarget(0), hull);
    locked->clearLockTargets();
    EXPECT_EQ(locked->getLockTarget(0), nullptr);
}

// Stamps and flags are first moved away from their reset values, so that each check after the
// reset can fail. A full reset reaches the hook through two class levels, a refresh through one.
TEST_F(WeaponTest, ResetClearsTheStampsAndRunsTheHookOncePerClassLevel)
{
    auto weapon = probe(WeaponLayout());
    advance(100);
    weapon->stampFire();
    weapon->stampCue();
    weapon->setEnabled(false);
    weapon->setPulled(true);
    // The counter starts again here so that it holds the runs of this reset alone.
    weapon->resets = 0;
    weapon->reset();
    EXPECT_EQ(weapon->getLastShotTime(), 0u);
    EXPECT_EQ(weapon->getCueTime(), 0u);
    EXPECT_TRUE(weapon->isEnabled());
    EXPECT_FALSE(weapon->isPulled());
    EXPECT_EQ(weapon->resets, 2); // the weapon's and the turret weapon's
    weapon->resets = 0;
    weapon->refresh();
    EXPECT_EQ(weapon->resets, 1);
}

// The rows sit on the edges of the range: -1 and 14 are the nearest kinds outside it and create
// nothing, 0 is the lowest kind that does.
TEST_F(WeaponTest, TheFiringEffectNeedsAnAffectorKindFromZeroToThirteen)
{
    struct Row
    {
        int affectorType;
        size_t created;
    };
    for (const Row& row : {Row{-1, 0}, Row{14, 0}, Row{0, 1}})
    {
        SCOPED_TRACE("AffectorType " + std::to_string(row.affectorType));
        WeaponLayout layout;
        layout.affectorType = row.affectorType;
        auto weapon = probe(layout);
        // Effects of earlier rows may still be active in the pool, so the check counts from the
        // size before the shot.
        const size_t before = affectors->getPool().getActive().size();
        // The qualified name calls the base's own fire directly, past any override in a derived
        // class.
        weapon->Weapon::fire();
        ASSERT_EQ(affectors->getPool().getActive().size(), before + row.created);
        if (row.created == 0)
            continue;
        // The effect follows the ship and spares its hulls.
        const Affector* effect = affectors->getPool().getActive().back().object->asAffector();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getRequester(), probeOwner);
        EXPECT_EQ(effect->getExclusionMode(), Weapon::ownEffectExclusion);
    }
}

// A round trip: the data is saved to an element, a second probe is built from that element, and
// its getters must give the first one's values.
TEST_F(WeaponTest, WeaponDataWrittenBackReadsTheSame)
{
    WeaponLayout layout;
    layout.priority = 3;
    // Two bits together, 0x4 and 0x8, show that the mask is written whole.
    layout.behaviour = 0xC;
    layout.reload = 0.75f;
    layout.hasLock = 1;
    layout.affectorType = 6;
    auto weapon = probe(layout);
    XmlDocument written;
    XmlElement* element = new XmlElement("Weapon");
    written.linkEndChild(element);
    weapon->saveWeaponData(element);
    auto again = std::make_unique<ProbeWeapon>(element, probeOwner);
    EXPECT_EQ(again->getPriority(), 3);
    EXPECT_EQ(again->getBehaviour(), 0xC);
    EXPECT_FLOAT_EQ(again->getNominalReloadTime(), 0.75f);
    EXPECT_TRUE(again->hasLock());
    EXPECT_EQ(again->getAffectorType(), 6);
    // The position is not set in this test; it is the one the support layout gives by default.
    EXPECT_EQ(again->getAffectorPosition(), Ogre::Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(again->getType(), weapon->getType());
}
}
