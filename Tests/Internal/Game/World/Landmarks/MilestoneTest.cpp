// The progress wheel on the shared window: gears and spoke angles by the number of primary levels,
// the lit queue and its timing, the gears' fade, the real clock during frozen presentations, the
// presentation's events, and the final show's states by distance, its whirl, gate seal and the
// one boss fight.

#include "Internal/Game/World/DungeonTestSupport.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/Milestone.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreMath.h>
#include <OgrePass.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int noGroup = -1;

class MilestoneTest : public DungeonTest
{
protected:
    void SetUp() override
    {
        DungeonTest::SetUp();
        presenter = std::make_unique<HeldSingleton<EventPresenter>>();
        affectorManager = std::make_unique<HeldSingleton<AffectorManager>>();
        clock->renderStepSeconds = 0.01f;
        clock->timeScale = 1.0f;
        owner.reset(square(Ogre::Vector3::ZERO));
    }
    void TearDown() override
    {
        wheel.reset();
        owner.reset();
        (*session)->playerUnit = nullptr;
        ship.reset();
        (*gates)->clear();
        affectorManager.reset();
        presenter.reset();
        DungeonTest::TearDown();
    }

    // An area whose levels have the given numbers of goals (noGroup: a goals file that names no
    // mission group); secondary levels with 2 goals each follow.
    void addArea(const std::string& completion, const std::vector<int>& goals, bool limbus = false,
                 int secondaryLevels = 0)
    {
        Area area;
        area.mainColour = Ogre::ColourValue(0.2f * static_cast<float>((*areas)->areas.size() + 1), 0.5f, 0.25f, 1.0f);
        area.limbus = limbus;
        area.completion = completion;
        std::vector<int> plan = goals;
        plan.insert(plan.end(), static_cast<size_t>(secondaryLevels), 2);
        for (size_t i = 0; i < plan.size(); ++i)
        {
            Level level;
            level.secondary = i >= goals.size();
            level.goalsFile = "Area" + std::to_string((*areas)->areas.size()) + "Level" + std::to_string(i) + ".xml";
            if (plan[i] != noGroup)
                addGroup(level.goalsFile, std::vector<MissionRecord>(static_cast<size_t>(plan[i])), 0);
            area.levels.push_back(level);
        }
        (*areas)->areas.push_back(area);
    }
    // Every saved run finished, so that the areas count as complete as their strings say.
    void finishRuns()
    {
        for (MissionRun& run : (*goals)->missionManager.runs)
        {
            for (MissionRecord& record : run.records)
                record.status = 4;
            run.currentIndex = static_cast<int>(run.records.size()) - 1;
        }
    }
    void addGroup(const std::string& goalsFile, const std::vector<MissionRecord>& records, int currentIndex)
    {
        MissionRun run;
        run.fileName = goalsFile;
        run.records = records;
        run.currentIndex = currentIndex;
        (*goals)->missionManager.runs.push_back(run);
    }
    Milestone& build(bool finalShow = false)
    {
        wheel = std::make_unique<Milestone>(owner.get(), Ogre::Vector3::ZERO, finalShow);
        return *wheel;
    }
    // Render steps of the given length; game time moves unless frozen, real time always.
    void steps(int count, uint32_t milliseconds = 10, bool gameTimeRuns = true)
    {
        clock->renderStepSeconds = static_cast<float>(milliseconds) / 1000.0f;
        for (int i = 0; i < count; ++i)
        {
            clock->realMs += milliseconds;
            if (gameTimeRuns)
                advance(milliseconds, false);
            wheel->update();
        }
    }
    // The player's ship at a distance along z from the wheel's centre.
    void placeShip(float distance)
    {
        const Ogre::Vector3 where = wheel->getCentreModel()->getWorldPosition() + Ogre::Vector3(0.0f, 0.0f, distance);
        if (!ship)
            ship = std::make_unique<UnitHuman>(human.get(), fixture("CompoundSystems.xml"), &where,
                                               &Ogre::Quaternion::IDENTITY);
        ship->setPosition(where);
        (*session)->playerUnit = ship.get();
    }
    void present(int kind)
    {
        (*presenter)->step = 49; // an event runs
        (*presenter)->currentKind = kind;
    }
    static Ogre::ColourValue diffuseOf(const ModelObject* model) { return firstPass(model)->getDiffuse(); }

    std::unique_ptr<HeldSingleton<EventPresenter>> presenter;
    std::unique_ptr<HeldSingleton<AffectorManager>> affectorManager;
    std::unique_ptr<ModelObject> owner;
    std::unique_ptr<UnitHuman> ship;
    std::unique_ptr<Milestone> wheel;
};
}

TEST(MilestoneRulesTest, CurvesAndPresentationTime)
{
    struct Point
    {
        float (*curve)(float);
        float at;
        float expected;
    };
    const Point points[] = {
        {Milestone::gearAlpha, 0.0f, 0.0f},        {Milestone::gearAlpha, 0.15f, 0.5f},
        {Milestone::gearAlpha, 0.3f, 1.0f},        {Milestone::gearAlpha, 1.0f, 0.3f},
        {Milestone::rayAlpha, 1.0f, 0.0f},         {Milestone::rayAlpha, 1.25f, 0.5f},
        {Milestone::rayAlpha, 1.5f, 1.0f},         {Milestone::rayAlpha, 1.75f, 0.5f},
        {Milestone::rayAlpha, 2.0f, 0.0f},         {Milestone::rayAlpha, 2.5f, 0.0f},
        {Milestone::armAlpha, 0.0f, 0.0f},         {Milestone::armAlpha, 1.0f, 0.5f},
        {Milestone::armAlpha, 10.0f, 1.0f},        {Milestone::armAlpha, 19.0f, 0.5f},
        {Milestone::armAlpha, 20.0f, 0.0f},        {Milestone::swarmAlpha, 0.0f, 0.0f},
        {Milestone::swarmAlpha, 20.0f, 0.5f},      {Milestone::swarmAlpha, 40.0f, 1.0f},
        {Milestone::swarmAlpha, 80.0f, 0.5f},      {Milestone::swarmAlpha, 120.0f, 0.0f},
        {Milestone::rayDistanceFade, 0.0f, 1.0f},  {Milestone::rayDistanceFade, 3700.0f, 1.0f},
        {Milestone::rayDistanceFade, 4350.0f, 0.5f}, {Milestone::rayDistanceFade, 5000.0f, 0.0f},
        {Milestone::rayDistanceFade, 9000.0f, 0.0f},
    };
    for (const Point& point : points)
        EXPECT_NEAR(point.curve(point.at), point.expected, 1e-5f) << point.at;
    EXPECT_FLOAT_EQ(Milestone::presentationSeconds(0, 0), 7.5f);
    // Three models lit one by one and two levels completed at 0.98 s each.
    EXPECT_NEAR(Milestone::presentationSeconds(5, 2), 3 * 0.035f + 7.5f + 2 * 0.98f, 1e-5f);
}

TEST_F(MilestoneTest, GearsAndSpokeAnglesFollowThePrimaryLevels)
{
    struct Case
    {
        std::vector<int> goals; // of the primary levels, in one area
        size_t gears;
    };
    // The limbus area and the secondary level never count; a level without a mission group keeps
    // its angular place with an empty spoke.
    const Case cases[] = {{{2, 3, 1, 2}, 4}, {{2, noGroup, 3, 1, 2}, 3}};
    for (const Case& c : cases)
    {
        (*areas)->areas.clear();
        (*goals)->missionManager.runs.clear();
        addArea("1", {2}, true);
        addArea("11", c.goals, false, 1);
        const Milestone& m = build();
        const size_t p = c.goals.size();
        EXPECT_EQ(m.getGears().size(), c.gears);
        ASSERT_EQ(m.getSpokes().size(), p);
        ASSERT_EQ(m.getGoalsFiles().size(), p);
        for (size_t k = 0; k < p; ++k)
        {
            const std::vector<ModelObject*>& spoke = m.getSpokes()[k];
            EXPECT_EQ(m.getAreaIndices()[k], 1);
            if (c.goals[k] == noGroup)
            {
                EXPECT_TRUE(spoke.empty()) << k;
                continue;
            }
            ASSERT_EQ(spoke.size(), static_cast<size_t>(c.goals[k]));
            // The outermost model stands on the y axis turned by k x 2 pi / P about z.
            const float angle = static_cast<float>(k) * Ogre::Math::TWO_PI / static_cast<float>(p);
            const Ogre::Vector3 outer = spoke.back()->getNodePosition();
            const Ogre::Vector3 expected = Ogre::Vector3(-std::sin(angle), std::cos(angle), 0.0f) * 0.1344f * 55.0f;
            EXPECT_LT(outer.distance(expected), 1e-3f) << k;
            if (spoke.size() > 1)
            {
                EXPECT_NEAR(spoke.front()->getNodePosition().length(), 0.128f * 55.0f / static_cast<float>(spoke.size()),
                            1e-3f);
            }
        }
    }
}

TEST_F(MilestoneTest, LitQueueTakesTheAreaShareOfEveryLevel)
{
    struct Case
    {
        std::string completion;
        std::vector<int> goals;
        std::vector<bool> flags; // the lit queue's flags, front to back
    };
    const Case cases[] = {
        // 3 x 0.5 lights 1 model in each level of the area, none of them completing it.
        {"10", {3, 3}, {false, false}},
        // All lit: the outermost model of each level completes it.
        {"11", {3, 3}, {false, false, true, false, false, true}},
        // A level without a mission group lights nothing.
        {"11", {3, noGroup}, {false, false, true}},
        {"0", {2}, {}},
    };
    for (const Case& c : cases)
    {
        (*areas)->areas.clear();
        (*goals)->missionManager.runs.clear();
        addArea(c.completion, c.goals);
        Milestone& m = build();
        m.setPhase(Milestone::Lighting);
        steps(1);
        EXPECT_EQ(m.getLitFlags(), c.flags) << c.completion;
        EXPECT_EQ(m.phase, c.flags.empty() ? Milestone::SpinUp : Milestone::Lighting);
        if (!c.flags.empty())
        {
            EXPECT_EQ(m.getLitQueue().front(), m.getSpokes()[0][0]);
        }
    }
}

TEST_F(MilestoneTest, LightingRunsFromTheBackAndACompletingModelTakesLonger)
{
    addArea("11", {3, 3});
    Milestone& m = build();
    m.setPhase(Milestone::Lighting);
    steps(1);
    ASSERT_EQ(m.getLitQueue().size(), 6u);
    const ModelObject* outermost = m.getSpokes()[1][2];
    ASSERT_EQ(m.getLitQueue().back(), outermost);
    ASSERT_NE(outermost->getMaterialSet(), nullptr);
    const Ogre::ColourValue colour = (*areas)->areas[0].mainColour;

    // The completing model: halfway to the area colour at 0.49 s, lit at 0.98 s.
    steps(49);
    EXPECT_NEAR(diffuseOf(outermost).r, 1.0f + (colour.r - 1.0f) * 0.5f, 1e-3f);
    steps(48);
    EXPECT_EQ(m.getLitQueue().back(), outermost);
    steps(1);
    EXPECT_EQ(m.getLitQueue().size(), 5u);
    EXPECT_NEAR(diffuseOf(outermost).r, colour.r, 1e-4f);
    EXPECT_NEAR(diffuseOf(outermost).g, colour.g, 1e-4f);

    // The next one inward takes 0.035 s; the rest follow, then the spin-up.
    EXPECT_EQ(m.getLitQueue().back(), m.getSpokes()[1][1]);
    steps(3);
    EXPECT_EQ(m.getLitQueue().size(), 5u);
    steps(1);
    EXPECT_EQ(m.getLitQueue().size(), 4u);
    steps(200);
    EXPECT_TRUE(m.getLitQueue().empty());
    EXPECT_EQ(m.phase, Milestone::SpinUp);
    EXPECT_NEAR(diffuseOf(m.getSpokes()[0][0]).r, colour.r, 1e-4f);

    // A refresh gives every model its own colours back.
    m.refresh();
    EXPECT_NEAR(diffuseOf(outermost).r, outermost->getMaterialSet()->getColourRecords()[0].diffuse.r, 1e-6f);
    EXPECT_NE(diffuseOf(outermost).r, colour.r);
}

TEST_F(MilestoneTest, GearsFadeInThenSettleAtThreeTenths)
{
    addArea("11", {2, 2, 2});
    Milestone& m = build();
    m.setPhase(Milestone::Gears);
    // Passes that draw no frame leave the wheel alone.
    clock->renderStep = false;
    steps(100);
    for (ModelObject* gear : m.getGears())
        EXPECT_FLOAT_EQ(gear->getAlpha(), 0.0f);
    clock->renderStep = true;
    m.setPhase(Milestone::Gears);
    steps(60);
    EXPECT_NEAR(m.getGears()[0]->getAlpha(), 1.0f, 1e-4f);
    steps(140);
    EXPECT_EQ(m.phase, Milestone::Lighting);
    EXPECT_FLOAT_EQ(m.getGearFactor(), 1.0f);
    for (ModelObject* gear : m.getGears())
        EXPECT_NEAR(gear->getAlpha(), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(m.getAnchorA()->getAlpha(), 1.0f);
    m.setAlpha(1.0f);
    for (ModelObject* gear : m.getGears())
        EXPECT_NEAR(gear->getAlpha(), 0.3f, 1e-5f);
}

TEST_F(MilestoneTest, FrozenPresentationsOfKindsNineAndFifteenRunOnTheRealClock)
{
    struct Case
    {
        int kind;
        bool advances;
    };
    const Case cases[] = {{9, true}, {15, true}, {8, false}};
    addArea("11", {2, 2, 2});
    for (const Case& c : cases)
    {
        Milestone& m = build();
        clock->timeScale = 0.0f;
        present(c.kind);
        m.setPhase(Milestone::Gears);
        steps(201, 10, false);
        EXPECT_EQ(m.phase, c.advances ? Milestone::Lighting : Milestone::Gears) << c.kind;

        // Spinning turns by unscaled frame seconds: 0.5 rad per second.
        m.setPhase(Milestone::Spinning);
        steps(1, 100, false);
        const Ogre::Radian turn = 2.0f * Ogre::Math::ACos(std::min(1.0f, std::abs(m.getCentreModel()->getNodeOrientation().w)));
        EXPECT_NEAR(turn.valueRadians(), c.advances ? 0.05f : 0.0f, 1e-3f) << c.kind;
    }
}

TEST_F(MilestoneTest, PresentationCountsLitGoalsWithIndicesClamped)
{
    MissionRecord done;
    done.status = 3;
    const MissionRecord waiting;
    struct Case
    {
        std::vector<MissionRecord> records;
        int currentIndex;
        int lit;
        int complete;
    };
    const Case cases[] = {
        {{done, waiting, waiting}, 1, 1, 0},
        {{done, done, done}, 2, 3, 1},
        // Past the last record: counted as the last one, never more than the records.
        {{done, done, done}, 7, 3, 1},
        {{done, done, waiting}, 5, 2, 0},
        {{waiting, waiting}, -3, 0, 0},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        (*areas)->areas.clear();
        (*goals)->missionManager.runs.clear();
        addArea("11", {noGroup, noGroup});
        addGroup("Area0Level0.xml", c.records, c.currentIndex);
        Milestone& m = build();
        (*presenter)->queue.clear();
        m.queuePresentation();
        const std::vector<EventPresenter::Event>& queue = (*presenter)->queue;
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(queue[0].kind, 3);
        EXPECT_FLOAT_EQ(queue[0].duration, 2.5f);
        EXPECT_EQ(queue[0].rig, scene->getFirstCameraRig());
        EXPECT_EQ(queue[0].object, nullptr);
        EXPECT_EQ(queue[1].kind, 9);
        EXPECT_FLOAT_EQ(queue[1].duration, Milestone::presentationSeconds(c.lit, c.complete)) << c.currentIndex;
        EXPECT_EQ(queue[1].object, m.getCentreModel());

        // Nothing while a show runs.
        m.setPhase(Milestone::Gears);
        m.queuePresentation();
        EXPECT_EQ(queue.size(), 2u);
    }
}

TEST_F(MilestoneTest, SwarmStateByTheShipsDistance)
{
    struct Case
    {
        float distance;
        bool burst;
        float fade;
    };
    const Case cases[] = {
        {3700.0f, true, 1.0f},
        {3999.0f, true, 1.0f - 299.0f / 1300.0f},
        {4000.0f, false, 1.0f - 300.0f / 1300.0f},
        {5000.0f, false, 0.0f},
        {8000.0f, false, 0.0f},
    };
    addArea("11", {2, 2});
    finishRuns();
    for (const Case& c : cases)
    {
        Milestone& m = build(true);
        ASSERT_EQ(m.getAsteroids().size(), 20u);
        ASSERT_EQ(m.getRays().size(), 20u);
        placeShip(c.distance);
        const size_t affectorsBefore = (*affectorManager)->getPool().getActive().size();
        m.scatterSwarm();
        EXPECT_FLOAT_EQ(m.getSwarmState(), 1.0f);
        steps(1);
        EXPECT_FLOAT_EQ(m.getSwarmState(), c.burst ? 0.0f : 1.0f) << c.distance;
        EXPECT_EQ((*affectorManager)->getPool().getActive().size(), affectorsBefore + (c.burst ? 1 : 0)) << c.distance;
        for (ModelObject* ray : m.getRays())
        {
            const float ramp = std::max(0.0f, std::min(1.0f, Milestone::rayAlpha(ray->getLocalScale().x)));
            EXPECT_NEAR(ray->getAlpha(), c.fade * ramp, 1e-4f) << c.distance;
        }
        if (c.burst)
            continue;
        // Out of reach the swarm cycles without end: asteroids grow, fade and come back.
        steps(600);
        EXPECT_FLOAT_EQ(m.getSwarmState(), 1.0f);
        int shown = 0;
        for (ModelObject* asteroid : m.getAsteroids())
            shown += asteroid->getAlpha() > 0.0f ? 1 : 0;
        EXPECT_GT(shown, 0);
    }
}

TEST_F(MilestoneTest, WhirlSealsExitGatesAndStartsTheBossFightOnce)
{
    addArea("11", {2, 2});
    finishRuns();
    MissionRecord finalRecord;
    finalRecord.goalNotice = Milestone::finalGoalNotice;
    finalRecord.status = 1;
    (*goals)->missionManager.setRecords({finalRecord, MissionRecord()});
    Gate* exitGate = (*gates)->createGate(0, true, 0, 0, Ogre::Vector3(0.0f, 0.0f, 9000.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(exitGate, nullptr);
    Milestone& m = build(true);
    placeShip(1000.0f);
    m.scatterSwarm();
    steps(1);
    ASSERT_FLOAT_EQ(m.getSwarmState(), 0.0f);
    EXPECT_FALSE(exitGate->sealed);
    // The swarm fades out (asteroids grow to 120 at 30 per second), then the whirl starts.
    int fading = 0;
    while (m.getSwarmState() == 0.0f && fading < 600)
    {
        steps(1);
        ++fading;
    }
    EXPECT_FLOAT_EQ(m.getSwarmState(), -1.0f);
    EXPECT_FLOAT_EQ(m.getWhirlState(), 0.0f);
    EXPECT_TRUE(exitGate->sealed);
    for (ModelObject* asteroid : m.getAsteroids())
        EXPECT_FLOAT_EQ(asteroid->getAlpha(), 0.0f);

    // Paused with no frozen presentation: the whirl stands still.
    const Ogre::Vector3 armBefore = m.getArms()[5]->getNodePosition();
    clock->timeScale = 0.0f;
    steps(50, 10, false);
    EXPECT_EQ(m.getArms()[5]->getNodePosition(), armBefore);
    clock->timeScale = 1.0f;

    steps(999);
    EXPECT_EQ(m.pendingValue, 0);
    EXPECT_TRUE((*goals)->bossFights.empty());
    steps(1);
    EXPECT_EQ(m.pendingValue, 2);
    EXPECT_EQ((*goals)->bossFights, std::vector<int>{Milestone::bossUnitType});
    EXPECT_EQ((*goals)->missionManager.records[0].status, 3);
    EXPECT_EQ((*goals)->targetRefreshes, 1);
    // The mission runner's next update finishes the record and moves on.
    (*goals)->missionManager.update();
    EXPECT_EQ((*goals)->missionManager.currentIndex, 1);
    steps(300);
    EXPECT_EQ((*goals)->bossFights.size(), 1u);
    EXPECT_EQ((*goals)->missionManager.currentIndex, 1);
    bool armShown = false;
    for (ModelObject* arm : m.getArms())
        armShown = armShown || arm->getAlpha() > 0.0f;
    EXPECT_TRUE(armShown);

    // A refresh hides the show and stops the whirl; the pending value stays.
    m.refresh();
    EXPECT_FLOAT_EQ(m.getWhirlState(), -1.0f);
    for (ModelObject* arm : m.getArms())
        EXPECT_FLOAT_EQ(arm->getAlpha(), 0.0f);
    EXPECT_EQ(m.pendingValue, 2);
}

TEST_F(MilestoneTest, RaysStandAtTheShipAndPointAtTheWheelOnATurnedOwner)
{
    addArea("11", {2});
    finishRuns();
    // A turned owner carries the wheel's offset round with it: the wheel stands at (-1500, 0, 0).
    owner->setNodeOrientation(Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_Z));
    wheel = std::make_unique<Milestone>(owner.get(), Ogre::Vector3(0.0f, 1500.0f, 0.0f), true);
    const Ogre::Vector3 centre = wheel->getCentreModel()->getWorldPosition();
    ASSERT_LT(centre.distance(Ogre::Vector3(-1500.0f, 0.0f, 0.0f)), 0.01f);
    placeShip(4500.0f);
    wheel->scatterSwarm();
    steps(1);
    Ogre::Vector3 shipPosition;
    ship->getPosition(shipPosition);
    const Ogre::Vector3 toWheel = (centre - shipPosition).normalisedCopy();
    for (ModelObject* ray : wheel->getRays())
    {
        EXPECT_LT(ray->getWorldPosition().distance(shipPosition), 0.01f);
        EXPECT_GT((ray->getWorldOrientation() * Ogre::Vector3::UNIT_Z).dotProduct(toWheel), 0.9999f);
    }
}
