// The unit base: timers on the logic steps, activity, death reports and the contact rules.

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Units/Core/UnitAgent.h"
#include "GameEngine/Physics/Component.h"

#include <btBulletDynamicsCommon.h>

namespace
{
class UnitTest : public UnitWorldTest
{
protected:
    // Logic steps of 10 ms on the unit.
    void steps(Unit& unit, int count)
    {
        for (int step = 0; step < count; ++step)
        {
            advance(10);
            unit.update();
        }
    }
    float linearDamping(Unit& unit) { return unit.getMainHull()->getBody()->getLinearDamping(); }
};

TEST_F(UnitTest, InvulnerabilityCountsLogicSteps)
{
    auto unit = makeAI(17);
    ASSERT_TRUE(unit->isBuilt());
    unit->startInvulnerability(7.0f);
    steps(*unit, 699);
    EXPECT_TRUE(unit->isInvulnerable());
    steps(*unit, 1);
    EXPECT_FALSE(unit->isInvulnerable());
    // Until stopped, and the damage path ignores every hit meanwhile.
    unit->startInvulnerability(-1.0f);
    steps(*unit, 2000);
    EXPECT_TRUE(unit->isInvulnerable());
    const float life = unit->getLife();
    EXPECT_EQ(unit->applyHit(nullptr, 10.0f, nullptr, nullptr, 0), 0.0f);
    EXPECT_EQ(unit->getLife(), life);
    unit->reset(adversary, nullptr, nullptr);
    EXPECT_FALSE(unit->isInvulnerable());
}

TEST_F(UnitTest, BrakingEndsAfterItsTimeOrWhenReleased)
{
    auto unit = makeAI(17);
    const float own = unit->getLinearDamping();
    unit->dampMotion(2.5f);
    EXPECT_TRUE(unit->isBraking());
    EXPECT_FLOAT_EQ(linearDamping(*unit), 0.75f);
    steps(*unit, 250);
    EXPECT_TRUE(unit->isBraking()); // exactly at the end: not past it yet
    steps(*unit, 1);
    EXPECT_FALSE(unit->isBraking());
    EXPECT_FLOAT_EQ(linearDamping(*unit), std::min(own, 1.0f));

    unit->dampMotion(0.0f);
    steps(*unit, 5000);
    EXPECT_TRUE(unit->isBraking());
    unit->stopBraking();
    EXPECT_FALSE(unit->isBraking());
    // Hooked: brakes until released; released: one more second.
    unit->onAttached();
    EXPECT_EQ(unit->getBrakingEndTime(), 0u);
    unit->onDetached();
    EXPECT_EQ(unit->getBrakingEndTime(), clock->gameMs + 1000u);
}

TEST_F(UnitTest, ActivityIsOneForComputerUnitsAndMovesAtOnePerSecondForPlayers)
{
    auto drone = makeAI(17);
    steps(*drone, 1);
    EXPECT_EQ(drone->getActivity(), 1.0f);

    UnitHuman ship(human, unitFile("Ship.xml"), nullptr, nullptr);
    ship.setStructureEnabled(false);
    ship.reset(human, nullptr, nullptr);
    clock->gameDeltaSeconds = 0.1f;
    // The propellers have just pushed (reset stamps them): thrust activity 1, activity rises.
    ship.updateActivity();
    EXPECT_FLOAT_EQ(ship.getThrustActivity(), 1.0f);
    EXPECT_FLOAT_EQ(ship.getActivity(), 0.1f);
    for (int pass = 0; pass < 20; ++pass)
        ship.updateActivity();
    EXPECT_FLOAT_EQ(ship.getActivity(), 1.0f);
    EXPECT_EQ(ship.getFireActivity(), 0.0f); // no weaponry
}

TEST_F(UnitTest, HeldObjectStaysUntilReset)
{
    auto unit = makeAI(17);
    TestElement box;
    unit->holdObject(&box);
    EXPECT_TRUE(unit->isHolding(&box));
    unit->releaseObject(nullptr);
    EXPECT_FALSE(unit->isHoldingAny());
    EXPECT_EQ(unit->getHeldObject(), &box);
    unit->reset(adversary, nullptr, nullptr);
    EXPECT_EQ(unit->getHeldObject(), nullptr);
}

// One death per case: the unit type, the mode flags, whether the human player owns the unit and
// whether its type is the dungeon boss; what the goal manager sees, in order.
TEST_F(UnitTest, DeathReportsByUnitType)
{
    struct Case
    {
        int type;
        bool modeFlag;
        bool humanOwner;
        bool dungeonBoss;
        std::vector<int> completedNotices;
        std::vector<int> presented; // the event presenter's films, in order
        std::vector<int> events;
    };
    // The direct handlers go on as their goal events do: a boss's handler sends 37 (its
    // congratulation, while the player's unit lives) and shows the boss vanquished (film 21); the
    // last boss outside the story only marks the way on; the trial boss's handler shows the arena
    // falling quiet (3, 22) and sends 39 (the trial won).
    const Case cases[] = {
        {25, true, false, false, {1000}, {21}, {37}},
        {25, false, false, false, {21}, {}, {}},
        {15, false, false, false, {1000}, {21}, {37}},
        {15, true, false, false, {1000}, {21}, {37}},
        {5, false, false, false, {}, {21}, {1001}},
        {6, false, false, false, {}, {21}, {1002}},
        {18, false, false, false, {}, {21}, {1003}},
        {19, false, false, false, {}, {21}, {1004}},
        {16, false, false, false, {38}, {3, 22}, {39}},
        {17, false, false, false, {}, {}, {}},
        // The player's own dungeon boss: 15, then 14, then its type.
        {16, false, true, true, {15, 14, 38}, {3, 22}, {39}},
    };
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    ASSERT_NE(presenter, nullptr);
    const auto presented = [presenter] {
        std::vector<int> kinds;
        for (const EventPresenter::Event& event : presenter->queue)
            kinds.push_back(event.kind);
        return kinds;
    };
    TotemManager* totems = Singleton<TotemManager>::instance;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.modeFlag ? " with flags" : "") +
                     (c.humanOwner ? ", human owner" : ""));
        session->storyFlag = c.modeFlag;
        totems->setCurrentBossType(c.dungeonBoss ? c.type : -1);
        std::vector<MissionRecord> records;
        for (int notice : c.completedNotices)
        {
            MissionRecord record;
            record.status = 1;
            record.goalNotice = notice;
            records.push_back(record);
        }
        // A record behind them, so that no completion here finishes the run.
        records.emplace_back();
        goals->missionManager.setRecords(records);
        goals->missionManager.currentIndex = 0;
        presenter->queue.clear();
        goals->events.clear();
        const int pwnages = goals->AllTimeAIPwnagesCounter;
        auto unit = makeAI(c.type, "Drone.xml", Ogre::Vector3::ZERO, c.humanOwner ? human : adversary);
        ASSERT_GT(unit->getLife(), 0.0f);
        unit->applyHit(nullptr, 1e6f, nullptr, nullptr, 0);
        ASSERT_EQ(unit->getLife(), 0.0f);
        // The death completes the current record (the first notice); the runner moves on later.
        if (!c.completedNotices.empty())
        {
            EXPECT_EQ(goals->missionManager.records.front().status, 3);
        }
        EXPECT_EQ(presented(), c.presented);
        EXPECT_EQ(goals->events, c.events);
        EXPECT_EQ(goals->AllTimeAIPwnagesCounter, pwnages + (c.humanOwner ? 1 : 0));
        // A second hit at 0 life reports nothing more.
        presenter->queue.clear();
        goals->events.clear();
        unit->applyHit(nullptr, 10.0f, nullptr, nullptr, 0);
        EXPECT_TRUE(presented().empty());
        EXPECT_TRUE(goals->events.empty());
        EXPECT_EQ(goals->AllTimeAIPwnagesCounter, pwnages + (c.humanOwner ? 1 : 0));
    }
    presenter->queue.clear();
    session->storyFlag = false;
    totems->setCurrentBossType(-1);
}

TEST_F(UnitTest, DeathsOutsidePlayOrOfPlayerShipsReportNothing)
{
    // The trial boss's death, reported, would show its film and send 39.
    const auto nothingReported = [this] {
        const EventPresenter* presenter = Singleton<EventPresenter>::instance;
        return goals->events.empty() && (!presenter || presenter->queue.empty());
    };
    goals->events.clear();
    if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
        presenter->queue.clear();
    session->inPlay = false;
    auto boss = makeAI(16);
    boss->applyHit(nullptr, 1e6f, nullptr, nullptr, 0);
    EXPECT_TRUE(nothingReported());
    session->inPlay = true;
    auto ship = makeAI(16);
    ship->setStructureEnabled(false);
    ship->applyHit(nullptr, 1e6f, nullptr, nullptr, 0);
    EXPECT_TRUE(nothingReported());
}

TEST_F(UnitTest, TrialBossTicksItsTextsOnceAtHalfLife)
{
    // The rule belongs to the type, whatever the file.
    auto boss = makeAI(16);
    const float maximum = boss->getMaximumLife();
    boss->setLife(0.6f * maximum);
    boss->applyHit(nullptr, 0.2f * maximum, nullptr, nullptr, 0);
    EXPECT_EQ(hud->countTickerTexts(), 3u);
    boss->applyHit(nullptr, 0.1f * maximum, nullptr, nullptr, 0);
    EXPECT_EQ(hud->countTickerTexts(), 3u);
    // The ticker holds ten texts at most.
    for (int index = 0; index < 4; ++index)
    {
        boss->setLife(maximum);
        boss->applyHit(nullptr, 0.6f * maximum, nullptr, nullptr, 0);
    }
    EXPECT_EQ(hud->countTickerTexts(), HudManager::tickerCapacity);
}

class MarkedElement : public TestElement
{
public:
    Asteroid* asAsteroid() override { return asteroid ? reinterpret_cast<Asteroid*>(this) : nullptr; }
    bool asteroid = false;
};

TEST_F(UnitTest, ContactRules)
{
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    auto touch = [](Unit& unit, Element& other) {
        return unit.onContact(unit.getMainHull()->getShape(), &other, nullptr, Ogre::Vector3::ZERO);
    };
    {
        SCOPED_TRACE("a unit placed inside something vanishes");
        auto unit = makeAI(17);
        unit->materialise(Ogre::Vector3::ZERO, identity);
        TestElement wall;
        wall.clearCollisionFlags();
        ASSERT_TRUE(wall.hasContactResponse());
        EXPECT_EQ(touch(*unit, wall), 0);
        EXPECT_TRUE(unit->isDestroyed());
        EXPECT_FALSE(unit->isMaterialising());
    }
    {
        SCOPED_TRACE("a boss placed on an asteroid or an AI unit destroys it; on a human unit it vanishes");
        auto boss = makeAI(16);
        boss->materialise(Ogre::Vector3::ZERO, identity);
        MarkedElement rock;
        rock.asteroid = true;
        rock.clearCollisionFlags();
        EXPECT_EQ(touch(*boss, rock), 0);
        EXPECT_TRUE(rock.isDestroyed());
        auto drone = makeAI(17);
        EXPECT_EQ(touch(*boss, *drone), 0);
        EXPECT_TRUE(drone->isDestroyed());
        EXPECT_FALSE(boss->isDestroyed());
        EXPECT_EQ(touch(*boss, *unit), 0);
        EXPECT_TRUE(boss->isDestroyed());
    }
    {
        SCOPED_TRACE("a launch run hits once with its contact damage");
        auto drone = makeAI(17);
        auto target = makeAI(17, "Drone.xml", Ogre::Vector3(10, 0, 0), human);
        drone->getAgent()->state = 2;
        drone->setContactDamage(12.0f);
        const float life = target->getLife();
        EXPECT_EQ(touch(*drone, *target), 1);
        EXPECT_FLOAT_EQ(target->getLife(), life - 12.0f);
        EXPECT_EQ(drone->getContactDamage(), 0.0f);
        EXPECT_EQ(drone->getAgent()->state, 1);
    }
    {
        SCOPED_TRACE("a soul's launch run leaves human units alone");
        auto soul = makeAI(9, "Soul.xml");
        soul->getAgent()->state = 2;
        soul->setContactDamage(12.0f);
        const float life = unit->getLife();
        EXPECT_EQ(touch(*soul, *unit), 1);
        EXPECT_EQ(unit->getLife(), life);
        EXPECT_EQ(soul->getAgent()->state, 2);
    }
    {
        SCOPED_TRACE("without contact response the contact does not count");
        auto drone = makeAI(17);
        TestElement ghost;
        ghost.setNoContactResponse();
        EXPECT_EQ(touch(*drone, ghost), 0);
    }
}

TEST_F(UnitTest, TurningSolidTellsThePopulationRequest)
{
    PopulationController* population = Singleton<PopulationController>::instance;
    population->getPlayers().push_back(adversary);
    ASSERT_NE(units->createUnit(17, adversary, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f, true), nullptr);
    units->recycleUnits();
    population->requestSpawn(2, 17, Ogre::Vector3::ZERO, nullptr, 10.0f);
    ASSERT_EQ(population->getRequests().size(), 1u);
    SpawnRequest* request = population->getRequests().front().get();
    auto unit = makeAI(17);
    unit->materialise(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    unit->setPopulationSpawn(1, request);
    unit->finishMaterialising();
    EXPECT_EQ(request->count, 1);
    EXPECT_EQ(population->getRemovedCount(17), 1);
    // The reset that follows clears the link: turning solid again counts nothing.
    EXPECT_EQ(unit->getPopulationRequest(), nullptr);
    unit->finishMaterialising();
    EXPECT_EQ(request->count, 1);
    // Without a request the quota of the type counts down and goes at 1.
    population->getQuotas()[17] = 1;
    unit->setPopulationSpawn(1, nullptr);
    unit->finishMaterialising();
    EXPECT_EQ(population->getQuotas().count(17), 0u);
    EXPECT_EQ(population->getRemovedCount(17), 2);
}
}
