// Items on the shared window with a fake clock, built by the item manager from the game's own
// item files: the collection protocol as a table of contacts, the kinds' reactions as one
// table, the growing ring, the pull towards the ship, the respawn cycle, the bonus timers and
// the gauges' text and streams.

#include "Game/Rules/LightColumns.h"
#include "Game/Rules/StartVolume.h"
#include "Game/World/Items/ItemBonus.h"
#include "Game/World/Items/ItemExtraBonus.h"
#include "Game/World/Items/ItemGauge.h"
#include "Game/World/Items/ItemAddOn1Pack.h"
#include "Game/World/Items/ItemGasBottle.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Items/ItemMessage.h"
#include "Game/World/Items/ItemWeaponUp.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/World/ItemTestSupport.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <OgreEntity.h>
#include <OgreMesh.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
using ItemTest = ItemWorldTest;

// The text the prompter was last given (it starts with the blank the typing begins with).
std::string prompterText(const Item& item)
{
    const std::string text = item.getPrompter() ? item.getPrompter()->getPendingText().asUTF8() : std::string();
    return text.empty() || text[0] != ' ' ? text : text.substr(1);
}
}

TEST_F(ItemTest, ContactProtocol)
{
    struct Case
    {
        const char* name;
        std::function<int(ItemTest&, Item&)> contact;
        int answer;
        size_t events;
        bool collected;
    };
    const Case cases[] = {
        {"an element that is not a unit counts but collects nothing",
         [](ItemTest&, Item& item) {
             TestElement rock;
             rock.clearCollisionFlags();
             return item.onContact(nullptr, &rock, nullptr, Ogre::Vector3::ZERO);
         },
         1, 0, false},
        {"a body without contact response does not count",
         [](ItemTest& test, Item& item) {
             test.unit->setNoContactResponse();
             return test.touch(item, *test.unit);
         },
         0, 0, false},
        {"the unit of another player only counts",
         [](ItemTest& test, Item& item) {
             item.reset(test.otherPlayer.get(), nullptr, nullptr);
             return test.touch(item, *test.unit);
         },
         1, 0, false},
        {"the player unit collects once; the second contact only counts",
         [](ItemTest& test, Item& item) {
             test.touch(item, *test.unit);
             return test.touch(item, *test.unit);
         },
         1, 1, true},
        {"a unit of the same player that is not the session's player unit reacts to nothing",
         [](ItemTest& test, Item& item) {
             TestUnit leader(test.player.get());
             test.session->playerUnit = &leader;
             const int answer = test.touch(item, *test.unit);
             test.session->playerUnit = test.unit.get();
             return answer;
         },
         1, 0, true},
        // Last: the pooled item keeps its respawn cycle through the resets that follow.
        {"a respawning item refuses every contact",
         [](ItemTest& test, Item& item) {
             item.startRespawn();
             return test.touch(item, *test.unit);
         },
         0, 0, false},
    };
    for (const Case& c : cases)
    {
        goals->events.clear();
        unit->clearCollisionFlags();
        ItemWeaponUp* item = make<ItemWeaponUp>(2);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(c.contact(*this, *item), c.answer) << c.name;
        EXPECT_EQ(goals->events.size(), c.events) << c.name;
        EXPECT_EQ(item->isCollected(), c.collected) << c.name;
        items->clear();
    }
}

// Every kind's reaction to the player's ship: its goal event and its points.
TEST_F(ItemTest, KindReactions)
{
    struct Case
    {
        int kind;
        int event;
        int64_t points; // -1: no points
        bool expires;   // the item expires at its next update
    };
    const Case cases[] = {{0, 2000, 100, true},  {2, 2001, -1, true},  {3, 2003, 1000, true}, {4, 2004, -1, true},
                          {5, 2007, 1000, true}, {7, 2010, 1000, true}, {13, 2014, 1000, true}, {15, 2016, 1000, true},
                          {10, 2011, 30, true},  {11, 2013, 50, true},  {12, 2012, 100, true}};
    for (const Case& c : cases)
    {
        goals->events.clear();
        score->hitCount = 0;
        Item* item = make(c.kind, Ogre::Vector3(3.0f, 0.0f, 0.0f));
        ASSERT_TRUE(item) << c.kind;
        EXPECT_EQ(touch(*item, *unit), 1) << c.kind;
        ASSERT_FALSE(goals->events.empty()) << c.kind;
        EXPECT_EQ(goals->events.back(), c.event) << c.kind;
        if (c.points >= 0)
            EXPECT_EQ(score->lastPoints, c.points) << c.kind;
        else
            EXPECT_EQ(score->hitCount, 0) << c.kind;
        EXPECT_NE(item->getExpiryTime(), 0u) << c.kind;
        items->clear();
    }
    // A key with no keyed element still reports; the totem manager has nothing to open.
    EXPECT_TRUE(Singleton<TotemManager>::instance->getKeyPairs().empty());
    EXPECT_EQ(std::count(goals->events.begin(), goals->events.end(), 2015), 0);

    // Score attack with 3 light columns: the standard award is (3 + 1) x 100 / 2.
    goals->mode = 1;
    goals->lightColumns->advancedCount = 3;
    Item* armour = make(5);
    touch(*armour, *unit);
    EXPECT_EQ(score->lastPoints, 200);
}

TEST_F(ItemTest, GrowsInAndItsRingPulsesTowardsTheViewers)
{
    Item* item = make(3, Ogre::Vector3(0.0f, 0.0f, 50.0f));
    ASSERT_TRUE(item && item->getMarkerModel());
    EXPECT_EQ(item->getMarkerFileName(), "itemring.mesh");
    run(*item, 1);
    EXPECT_LT(item->getScale().x, item->getInitialScale().x * 0.2f);
    run(*item, 200);
    EXPECT_TRUE(item->getScale().positionEquals(item->getInitialScale(), 1e-4f));

    ModelObject* ring = item->getMarkerModel();
    // 30 units per second of scaled time from 10.5 up to 100, then small again.
    const float before = ring->getLocalScale().x;
    run(*item, 10);
    EXPECT_NEAR(ring->getLocalScale().x - before, 3.0f, 1e-3f);
    EXPECT_NEAR(item->getRingProgress(), (ring->getLocalScale().x - 10.5f) / 89.5f, 1e-5f);
    EXPECT_NEAR(ring->getAlpha(), 1.0f - item->getRingProgress(), 1e-5f);
    const Ogre::Vector3 toViewer = Singleton<AltarBackdrop>::instance->getViewpoint() - Ogre::Vector3(0, 0, 50);
    EXPECT_GT((ring->getNodeOrientation() * Ogre::Vector3::UNIT_Z).dotProduct(toViewer.normalisedCopy()), 0.999f);
    run(*item, 300);
    EXPECT_LT(ring->getLocalScale().x, 100.0f);
    EXPECT_GE(ring->getLocalScale().x, 10.5f);

    clock->timeScale = 0.0f;
    const float frozen = ring->getLocalScale().x;
    run(*item, 20);
    EXPECT_FLOAT_EQ(ring->getLocalScale().x, frozen);
}

TEST_F(ItemTest, AttractedItemsArePulledWithinFortyFiveUnits)
{
    ItemMarker* marker = make<ItemMarker>(0, Ogre::Vector3(0.0f, 0.0f, 30.0f));
    ASSERT_TRUE(marker);
    marker->setAttracted(true);
    marker->clearCollisionFlags();
    marker->stop();
    clock->logicStepSeconds = 0.01f;
    marker->update();
    Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
    EXPECT_LT(marker->getLinearVelocity().z, 0.0f);
    marker->stop();
    marker->setPosition(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    marker->update();
    Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
    EXPECT_FLOAT_EQ(marker->getLinearVelocity().z, 0.0f);
}

// An area marker collected once: hidden after a second, away for 10 s, back over 2 s; contacts
// are refused meanwhile, and a reset does not stop the cycle.
TEST_F(ItemTest, AreaMarkerRespawnCycle)
{
    auto* areas = Singleton<AreaCatalogue>::instance;
    areas->areas.resize(3);
    ItemMarker* marker = make<ItemMarker>(1);
    ASSERT_TRUE(marker);
    marker->setTargetArea(2, true);
    EXPECT_EQ(touch(*marker, *unit), 1);
    EXPECT_EQ(goals->events.back(), 3000);
    EXPECT_EQ(unit->areaIndex, 2);
    EXPECT_FLOAT_EQ(marker->getRespawnPhase(), 0.0f);
    run(*marker, 100); // 1 s
    EXPECT_NEAR(marker->getBodyAlpha(), 0.0f, 0.02f);
    EXPECT_EQ(touch(*marker, *unit), 0);
    marker->reset(player.get(), nullptr, nullptr);
    EXPECT_GE(marker->getRespawnPhase(), 0.0f);
    run(*marker, 900); // 10 s
    EXPECT_FLOAT_EQ(marker->getRespawnPhase(), 0.5f);
    EXPECT_EQ(touch(*marker, *unit), 0);
    run(*marker, 100); // 11 s: half way back
    EXPECT_NEAR(marker->getBodyAlpha(), 0.5f, 0.03f);
    run(*marker, 101);
    EXPECT_FLOAT_EQ(marker->getRespawnPhase(), -1.0f);
    EXPECT_EQ(marker->getExpiryTime(), 0u);
    goals->events.clear();
    EXPECT_EQ(touch(*marker, *unit), 1);
    EXPECT_EQ(goals->events.size(), 1u);
}

TEST_F(ItemTest, BonusTimersRunOnScaledRenderTime)
{
    ItemBonus* plain = make<ItemBonus>(6);
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->timer.remainingSeconds, -1.0f);
    run(*plain, 100);
    EXPECT_TRUE(plain->isAlive());

    session->arcadeFlag = true;
    items->clear();
    ItemBonus* timed = make<ItemBonus>(6);
    EXPECT_FLOAT_EQ(timed->timer.remainingSeconds, 30.0f);
    EXPECT_TRUE(timed->timer.armed);
    clock->timeScale = 0.0f;
    run(*timed, 100);
    EXPECT_FLOAT_EQ(timed->timer.remainingSeconds, 30.0f);
    clock->timeScale = 1.0f;
    goals->events.clear();
    run(*timed, 602, 50);
    EXPECT_FALSE(timed->isAlive());
    ASSERT_FALSE(goals->events.empty());
    EXPECT_EQ(goals->events.back(), 2009);

    ItemExtraBonus* extra = make<ItemExtraBonus>(10);
    EXPECT_FLOAT_EQ(extra->timer.durationSeconds, 20.0f);
    run(*extra, 399, 50);
    EXPECT_TRUE(extra->isAlive());
    run(*extra, 2, 50);
    EXPECT_FALSE(extra->isAlive());
}

TEST_F(ItemTest, BonusNearALightColumnIsUsedUpWithoutPoints)
{
    hud->createMessageArea("Latin", "Glow", HudManager::panelNode, 0.1f, Ogre::ColourValue::White);
    goals->mode = 1;
    goals->lightColumns->advancedCount = 2;
    ItemExtraBonus* extra = make<ItemExtraBonus>(10);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->timer.score, 90);
    goals->lightColumns->advancedCount += 1;
    goals->lightColumns->activationStamp = GameClock::currentGameMs();
    EXPECT_EQ(touch(*extra, *unit), 1);
    EXPECT_TRUE(extra->isCollected());
    EXPECT_EQ(score->hitCount, 0);
    EXPECT_TRUE(goals->events.empty());

    advance(2000);
    ItemExtraBonus* later = make<ItemExtraBonus>(10);
    touch(*later, *unit);
    EXPECT_EQ(score->lastPoints, 120);
    EXPECT_EQ(HudView::shownText(hud->getMessagePrompter()), "\n+120");
}

TEST_F(ItemTest, MessageItemStaysAndShowsItsText)
{
    ASSERT_TRUE(items->createMessageItem(4137, player.get(), Ogre::Vector3(10, 0, 0), Ogre::Quaternion::IDENTITY));
    ItemMessage* message = dynamic_cast<ItemMessage*>(items->getLastItem());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->textId, 137);
    EXPECT_TRUE(hud->messageFocus.on);
    EXPECT_FLOAT_EQ(hud->messageFocus.size, 70.0f);
    EXPECT_EQ(hud->messageFocus.point, Ogre::Vector3(60, 50, 0));

    touch(*message, *unit);
    EXPECT_FALSE(message->isCollected());
    EXPECT_TRUE(message->isShown());
    EXPECT_EQ(hud->countTickerTexts(), 1u);
    EXPECT_EQ(message->getExpiryTime(), 0u);
    // Still in contact: the time refreshes, the list stays as it is (only added when empty).
    advance(500);
    touch(*message, *unit);
    EXPECT_EQ(message->getShownTime(), clock->gameMs);
    EXPECT_EQ(hud->countTickerTexts(), 1u);
    run(*message, 101);
    EXPECT_FALSE(message->isShown());

    // Once a shrine's centrepiece set off the boss fight, nothing happens and it stays collected.
    ShrineManager* shrines = Singleton<ShrineManager>::instance;
    Shrine* shrine = shrines->createShrine(0, Ogre::Vector3(0.0f, 0.0f, 5000.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(shrine, nullptr);
    shrines->restartShrines();
    ASSERT_NE(shrine->getProgressWheel(), nullptr);
    shrine->getProgressWheel()->pendingValue = 1;
    ASSERT_TRUE(shrines->hasBusyCentrepiece());
    touch(*message, *unit);
    EXPECT_TRUE(message->isCollected());
}

TEST_F(ItemTest, GaugesShowTruncatedPercentAndStaggerTheirStreams)
{
    ItemGasBottle* bottle = make<ItemGasBottle>(8);
    ASSERT_TRUE(bottle);
    EXPECT_EQ(bottle->getAttachPosition(), Ogre::Vector3(-1.6f, 0.2f, -0.6f));
    EXPECT_EQ(prompterText(*bottle), "100%");
    EXPECT_EQ(bottle->getCollisionGroup(), 11);
    EXPECT_FLOAT_EQ(bottle->applyHit(unit.get(), 50.0f, nullptr, nullptr, 0), 0.0f);

    bottle->setInUse(true);
    run(*bottle, 1, 20);
    EXPECT_NEAR(bottle->counter, 0.998f, 1e-6f);
    EXPECT_EQ(prompterText(*bottle), "99%");
    for (int i = 0; i < ItemGasBottle::streamCount; ++i)
        EXPECT_TRUE(bottle->streamActive[static_cast<size_t>(i)]) << i;
    EXPECT_NEAR(bottle->level, 0.2f, 1e-5f);

    // Spending stops; each stream ends its cycle and starts the next one staggered, stopped.
    run(*bottle, 30, 20);
    bottle->setInUse(false);
    run(*bottle, 50, 20);
    for (int i = 0; i < ItemGasBottle::streamCount; ++i)
    {
        const size_t s = static_cast<size_t>(i);
        EXPECT_FALSE(bottle->streamActive[s]) << i;
        EXPECT_FLOAT_EQ(bottle->streamPhase[s], static_cast<float>(i) * -0.33f) << i;
    }
    // Overdrawn, the gauge reads 0 % (never "-1%"); empty, the streams still flow at the minimum size.
    bottle->updateCounterText(0.005f);
    bottle->updateCounterText(-0.02f);
    EXPECT_FLOAT_EQ(bottle->counter, 0.0f);
    EXPECT_EQ(prompterText(*bottle), "0%");
    bottle->updateCounterText(0.0f);
    bottle->setInUse(true);
    run(*bottle, 40, 20);
    EXPECT_FLOAT_EQ(bottle->streamSize[0], 0.1f);

    // A refill pulses the ring; touching plays nothing and removes nothing.
    bottle->updateCounterText(1.0f);
    EXPECT_EQ(prompterText(*bottle), "100%");
    bottle->ringPulse = 0.0f;
    run(*bottle, 1, 20);
    EXPECT_NEAR(bottle->getRingModel()->getLocalScale().x, 10.0f - 9.9f * 0.03f, 1e-4f);
    touch(*bottle, *unit);
    EXPECT_EQ(bottle->getExpiryTime(), 0u);
}

// Lifetimes on game time: a soul vial left alone disappears after 6 s without a goal event; a
// weapon-up has no expiry and waits.
TEST_F(ItemTest, UncollectedItemsExpireByTheirKind)
{
    Item* vial = make(4, Ogre::Vector3(5, 0, 0));
    Item* weapon = make(2, Ogre::Vector3(-5, 0, 0));
    ASSERT_TRUE(vial && weapon);
    EXPECT_EQ(weapon->getExpiryTime(), 0u);
    for (int pass = 0; pass < 590; ++pass)
    {
        advance(10);
        items->update();
        items->updateFrame();
    }
    EXPECT_TRUE(vial->isAlive());
    for (int pass = 0; pass < 20; ++pass)
    {
        advance(10);
        items->update();
        items->updateFrame();
    }
    EXPECT_FALSE(vial->isAlive());
    EXPECT_TRUE(weapon->isAlive());
    EXPECT_TRUE(goals->events.empty());
}

// The player's ship flies one physics step past a goal marker, from half a step before it to
// half a step beyond, at cruise speed, at boost speed and far faster: a path that crosses the
// marker's sphere takes it even when neither end of the step touches the marker, and a path
// that passes just beyond the reach of the ship's hull does not. Flying on, through the marker or
// away from it, takes it no second time. A ship that does not sweep (a menu's) takes a marker
// only where it stands after a step.
TEST_F(ItemTest, AShipsPathThroughAGoalMarkerTakesItOnceAtAnySpeed)
{
    auto ship = std::make_unique<UnitHuman>(player.get(), std::string(UnitManager::unitFolder) + "Ship.xml", nullptr,
                                            nullptr);
    ASSERT_TRUE(ship->isBuilt());
    ship->clearCollisionFlags();
    session->playerUnit = ship.get();
    unit->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f));
    const float markerScale = 3.0f;
    const float markerRadius = 0.5f * Item::ringRestingSize; // the sphere that takes it, as wide as its ring
    const float beyondHull = markerRadius + StartVolume::reachOf(*ship) + 0.5f;
    struct Case
    {
        float speed;
        float offset;
        bool taken;
        bool sweeps = true;
    };
    const Case cases[] = {{120.0f, 0.0f, true},        {360.0f, 0.0f, true},        {360.0f, 2.5f, true},
                          {2000.0f, 0.0f, true},       {2000.0f, 2.5f, true},       {120.0f, beyondHull, false},
                          {360.0f, beyondHull, false}, {2000.0f, beyondHull, false}, {120.0f, 0.0f, true, false},
                          {2000.0f, 0.0f, false, false}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speed << " units a second, " << c.offset << " units off"
                                        << (c.sweeps ? "" : ", not sweeping"));
        ship->setSweepsPath(c.sweeps);
        const Ogre::Vector3 at(300.0f * static_cast<float>(++index), 0.0f, 0.0f);
        ItemMarker* marker = make<ItemMarker>(0, at);
        ASSERT_TRUE(marker);
        run(*marker, 201);
        ASSERT_TRUE(marker->getScale().positionEquals(Ogre::Vector3(markerScale), 1e-3f));
        const size_t events = goals->events.size();
        const float halfStep = c.speed * 0.005f;
        ship->setPosition(at + Ogre::Vector3(c.offset, 0.0f, -halfStep));
        ship->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, c.speed));
        Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
        Ogre::Vector3 end;
        ship->getPosition(end);
        EXPECT_GT(end.z - at.z, 0.8f * halfStep);
        EXPECT_EQ(marker->isCollected(), c.taken);
        EXPECT_EQ(std::count(goals->events.begin() + static_cast<long>(events), goals->events.end(), 2000),
                  c.taken ? 1 : 0);
        for (int step = 0; step < 10; ++step)
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
        EXPECT_EQ(std::count(goals->events.begin() + static_cast<long>(events), goals->events.end(), 2000),
                  c.taken ? 1 : 0)
            << "taken again flying on";
        ship->stop();
    }
    session->playerUnit = unit.get();
}

// Passes at cruise and at boost beside a goal marker and a score-attack column's crystal, 0, 2, 5
// and 10 units from the centre, all the way past it: each is taken exactly when the ship's hull
// passes through it as drawn, the ring around its crystal at its smallest (the ring grows from
// there as it fades).
TEST_F(ItemTest, APassTakesAGoalMarkerOrAColumnCrystalWhenTheHullPassesThroughItsDrawnRing)
{
    auto ship = std::make_unique<UnitHuman>(player.get(), std::string(UnitManager::unitFolder) + "Ship.xml", nullptr,
                                            nullptr);
    ASSERT_TRUE(ship->isBuilt());
    ship->clearCollisionFlags();
    ship->setSweepsPath(true);
    session->playerUnit = ship.get();
    unit->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f));
    btVector3 hullLow;
    btVector3 hullHigh;
    ship->getMainHull()->getBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), hullLow, hullHigh);
    const float hullSide = hullHigh.x(); // how far the hull reaches sideways from the ship's centre
    struct Kind
    {
        int kind;
        int event; // what taking it reports
    };
    const Kind kinds[] = {{0, 2000}, {6, 2008}};
    const float speeds[] = {120.0f, 360.0f};
    const float offsets[] = {0.0f, 2.0f, 5.0f, 10.0f};
    int index = 0;
    for (const Kind& kind : kinds)
        for (float speed : speeds)
            for (float offset : offsets)
            {
                SCOPED_TRACE(testing::Message() << "item kind " << kind.kind << ", " << speed << " units a second, "
                                                << offset << " units off");
                const Ogre::Vector3 at(300.0f * static_cast<float>(++index), 0.0f, 0.0f);
                Item* marker = make(kind.kind, at);
                ASSERT_TRUE(marker);
                run(*marker, 201);
                const ModelObject* ring = marker->getMarkerModel();
                ASSERT_TRUE(ring && ring->getEntity());
                const Ogre::Vector3 ringHalf = ring->getEntity()->getMesh()->getBounds().getHalfSize();
                const float drawnRadius = std::max(ringHalf.x, ringHalf.y) * Item::ringRestingSize;
                btVector3 low;
                btVector3 high;
                marker->getMainHull()->getBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
                EXPECT_NEAR(high.x(), drawnRadius, 0.15f) << "the marker is taken as far out as it is drawn";
                const bool throughTheRing = offset - hullSide <= drawnRadius;
                const size_t events = goals->events.size();
                ship->setPosition(at + Ogre::Vector3(offset, 0.0f, -40.0f));
                ship->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, speed));
                Ogre::Vector3 end;
                ship->getPosition(end);
                for (int step = 0; step < 300 && end.z < at.z + 40.0f; ++step)
                {
                    Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
                    ship->getPosition(end);
                }
                EXPECT_GT(end.z, at.z + 20.0f) << "the ship flew past the marker";
                EXPECT_EQ(marker->isCollected(), throughTheRing);
                const auto reported = goals->events.begin() + static_cast<long>(events);
                EXPECT_EQ(std::count(reported, goals->events.end(), kind.event), throughTheRing ? 1 : 0);
                ship->stop();
            }
    session->playerUnit = unit.get();
}
