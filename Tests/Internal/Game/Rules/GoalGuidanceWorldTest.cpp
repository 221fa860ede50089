// The goal manager's guidance in the cases that read world objects: the first totem of oneiric
// and secondary levels, the totem before a finished limbus, a record's own object, the gate to
// area one of a limbus and the shrine at the end of a limbus run; and the boss-trial step on a
// totem record.

#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"

#include "Internal/Game/World/ItemTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include <OgreMath.h>

namespace
{
class GoalGuidanceWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        createShells<GateManager>();
        catalogue = Singleton<AreaCatalogue>::instance;
        totems = Singleton<TotemManager>::instance;
    }
    void TearDown() override
    {
        totems->clear();
        Singleton<ShrineManager>::instance->clear();
        Singleton<GateManager>::instance->clear();
        catalogue->areas.clear();
        ItemWorldTest::TearDown();
    }
    // One current area (limbus or not) whose current level is oneiric or secondary as asked;
    // complete says whether its level's run is finished (every area then counts complete).
    void setArea(bool limbus, bool oneiric, bool secondary, bool complete)
    {
        Level level(secondary, oneiric, "Guidance.xml", "");
        catalogue->areas = {Area(Ogre::ColourValue::White, limbus, complete ? "1" : "0", {level})};
        catalogue->currentArea = 0;
        goals->missionManager.runs.clear();
        MissionRun run;
        run.fileName = "Guidance.xml";
        run.records.resize(1);
        run.records[0].status = complete ? 4 : 1;
        goals->missionManager.runs.push_back(run);
    }
    MissionRecord record(const Ogre::Vector3& position, Element* object = nullptr, int status = 1)
    {
        MissionRecord r;
        r.goalNotice = 5;
        r.status = status;
        r.object = object;
        r.localPosition = r.worldPosition = position;
        return r;
    }
    void refresh(const std::vector<MissionRecord>& records, int index)
    {
        goals->reset();
        goals->mode = 0;
        goals->missionManager.setRecords(records);
        goals->missionManager.currentIndex = index;
        goals->refreshTargets();
    }

    AreaCatalogue* catalogue = nullptr;
    TotemManager* totems = nullptr;
};

bool near(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.positionEquals(b, 0.05f);
}
} // namespace

TEST_F(GoalGuidanceWorldTest, FirstTotemLeadsOneiricAndSecondaryLevels)
{
    const Ogre::Vector3 first(0.0f, 0.0f, 500.0f), last(0.0f, 0.0f, 2500.0f);
    ASSERT_NE(totems->createTotem(3, first, Ogre::Quaternion::IDENTITY), nullptr);
    const std::vector<MissionRecord> two = {record(Ogre::Vector3(0, 0, 100)), record(Ogre::Vector3(0, 0, 200))};

    // Oneiric: from the first totem towards the exit gate. Without one the current goal stays the
    // target, wherever the world's recentring has put the origin (the origin is near the ship
    // and no goal; a dream's goal jumped behind the ship each time the guidance was refreshed).
    CapturedLog log;
    setArea(false, true, false, false);
    for (const Ogre::Vector3& origin : {Ogre::Vector3::ZERO, Ogre::Vector3(0.0f, 0.0f, -1000.0f)})
    {
        std::vector<MissionRecord> shifted = two;
        for (MissionRecord& r : shifted)
            r.worldPosition += origin;
        refresh(shifted, 1);
        EXPECT_TRUE(near(goals->guideOrigin, first)) << goals->guideOrigin;
        EXPECT_TRUE(near(goals->targetPosition, shifted[1].worldPosition)) << goals->targetPosition;
        EXPECT_TRUE(near(goals->startDirection, Ogre::Vector3::NEGATIVE_UNIT_Z)) << goals->startDirection;
    }
    // With an exit gate it aims there, and the log says that the target moved and to what.
    Gate* exit = Singleton<GateManager>::instance->createGate(2, true, 0, 1, last, Ogre::Quaternion::IDENTITY);
    ASSERT_NE(exit, nullptr);
    ASSERT_EQ(Singleton<GateManager>::instance->findExitGate(), exit);
    goals->missionManager.currentIndex = 0;
    goals->refreshTargets();
    EXPECT_TRUE(near(goals->targetPosition, last)) << goals->targetPosition;
    EXPECT_TRUE(near(goals->startDirection, Ogre::Vector3::UNIT_Z)) << goals->startDirection;
    EXPECT_EQ(log.count("Goal: the target moves 3300.0 units, to (0.0, 0.0, 2500.0): the exit gate of the dream"), 1)
        << log.text();
    // A refresh that leaves the target where it is says nothing.
    const int moves = log.count("Goal: the target moves");
    goals->refreshTargets();
    EXPECT_EQ(log.count("Goal: the target moves"), moves) << log.text();

    // Secondary: start direction +Z whatever the target.
    setArea(false, false, true, false);
    refresh(two, 1);
    EXPECT_TRUE(near(goals->guideOrigin, first)) << goals->guideOrigin;
    EXPECT_EQ(goals->startDirection, Ogre::Vector3::UNIT_Z);
    EXPECT_EQ(goals->playerStartPosition, goals->guideOrigin);
}

TEST_F(GoalGuidanceWorldTest, FinishedLimbusAimsAtTheFirstTotem)
{
    const Ogre::Quaternion turned(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 at(300.0f, 0.0f, 900.0f);
    ASSERT_NE(totems->createTotem(3, at, turned), nullptr);
    setArea(true, false, false, true);
    ASSERT_TRUE(catalogue->isAllComplete());
    refresh({record(Ogre::Vector3(0, 0, 100)), record(Ogre::Vector3(0, 0, 200))}, 0);
    const Ogre::Vector3 z = turned * Ogre::Vector3::UNIT_Z;
    EXPECT_TRUE(near(goals->targetPosition, at)) << goals->targetPosition;
    EXPECT_TRUE(near(goals->startDirection, z)) << goals->startDirection;
    EXPECT_TRUE(near(goals->guideOrigin, at - z * 220.0f)) << goals->guideOrigin;
    // A limbus faces the player the limbus way.
    EXPECT_EQ(goals->startOrientation, Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
}

TEST_F(GoalGuidanceWorldTest, RecordObjectsSetTheStartBesideThem)
{
    const Ogre::Quaternion turned(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 at(0.0f, 0.0f, 1200.0f);
    Totem* totem = totems->createTotem(3, at, turned);
    ASSERT_NE(totem, nullptr);
    const Ogre::Vector3 z = turned * Ogre::Vector3::UNIT_Z;

    // One record with an object, level mode: 200 along the object's Z, looking back at it.
    setArea(false, false, false, false);
    goals->reset();
    goals->mode = 1;
    goals->missionManager.setRecords({record(at, totem)});
    goals->refreshTargets();
    EXPECT_TRUE(near(goals->guideOrigin, at + z * 200.0f)) << goals->guideOrigin;
    EXPECT_TRUE(near(goals->startDirection, -z)) << goals->startDirection;

    // First record of a limbus run that is not finished: 150 along the object's Z.
    setArea(true, false, false, false);
    refresh({record(at, totem), record(Ogre::Vector3(0, 0, 3000))}, 0);
    EXPECT_TRUE(near(goals->guideOrigin, at + z * 150.0f)) << goals->guideOrigin;
    EXPECT_TRUE(near(goals->targetPosition, at)) << goals->targetPosition;
    EXPECT_TRUE(near(goals->startDirection, -z)) << goals->startDirection;

    // The boss trial starts beside its record's object, facing as it does.
    goals->reset();
    goals->mode = 2;
    goals->missionManager.setRecords({record(at, totem, 0)});
    goals->onEvent(5);
    EXPECT_EQ(goals->startOrientation, turned);
    EXPECT_GT(goals->playerStartPosition.distance(at), 0.0f);
    EXPECT_EQ(goals->guideOrigin, goals->playerStartPosition);
    EXPECT_TRUE(near(goals->targetPosition, at)) << goals->targetPosition;
}

TEST_F(GoalGuidanceWorldTest, LimbusEndsAtItsShrineAndSingleLimbusRecordsAtTheGates)
{
    // The last record of a limbus run, finished, with a shrine: from the shrine 1000 along +Z.
    const Ogre::Vector3 shrineAt(0.0f, 0.0f, 4000.0f);
    ASSERT_NE(Singleton<ShrineManager>::instance->createShrine(0, shrineAt, Ogre::Quaternion::IDENTITY), nullptr);
    setArea(true, false, false, false);
    refresh({record(Ogre::Vector3(0, 0, 100), nullptr, 4), record(Ogre::Vector3(0, 0, 200), nullptr, 4)}, 1);
    EXPECT_TRUE(near(goals->targetPosition, goals->guideOrigin + Ogre::Vector3(0.0f, 0.0f, 1000.0f)))
        << goals->targetPosition;
    EXPECT_EQ(goals->startDirection, Ogre::Vector3::UNIT_Z);

    // A single record in a limbus without exit gates (the story's, whose marker leads back) aims
    // at the record: there is no middle of the ways out, and the world's origin is no goal.
    refresh({record(Ogre::Vector3(0, 0, 100))}, 0);
    EXPECT_TRUE(near(goals->targetPosition, Ogre::Vector3(0, 0, 100))) << goals->targetPosition;

    // A single record in a limbus aims at the mean of the gates of the other areas.
    GateManager* gates = Singleton<GateManager>::instance;
    gates->createGate(0, true, 1, 0, Ogre::Vector3(1000.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    refresh({record(Ogre::Vector3(0, 0, 100))}, 0);
    EXPECT_TRUE(near(goals->targetPosition, gates->getAveragePosition(0))) << goals->targetPosition;
    EXPECT_EQ(goals->startDirection, Ogre::Vector3::NEGATIVE_UNIT_Z);
    EXPECT_EQ(goals->startOrientation, Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
}
