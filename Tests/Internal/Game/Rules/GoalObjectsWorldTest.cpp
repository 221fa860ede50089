// What the goals file's objects do by their reference type: the light stones of the story and
// arcade runs, the altar items of an area, the goal that raises a stone's vital layer or swings
// its movable links, and the alternative marker that leads to an area of its own.

#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <OgreEntity.h>

namespace
{
// Runs each object through the real mission code on top of the item world: the tests place an
// object by reference type or activate a MissionRecord, then read the element's hulls, markers and
// altar state back. Three areas are set up so that area indices 0 to 2 exist.
class GoalObjectsWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the singletons are read and the catalogue is filled;
        // TearDown undoes this in the opposite order.
        ItemWorldTest::SetUp();
        catalogue = Singleton<AreaCatalogue>::instance;
        totems = Singleton<TotemManager>::instance;
        const Ogre::ColourValue colours[] = {Ogre::ColourValue(1.0f, 0.0f, 0.0f), Ogre::ColourValue(0.0f, 1.0f, 0.0f),
                                             Ogre::ColourValue(0.0f, 0.0f, 1.0f)};
        for (const Ogre::ColourValue& colour : colours)
            catalogue->areas.push_back(Area(colour, false, "0", {}));
        // The middle area is current, which differs from both areas the altar cases expect (0 and
        // 2), so an item that took the current area would be caught.
        catalogue->currentArea = 1;
    }
    void TearDown() override
    {
        totems->clear();
        catalogue->areas.clear();
        // The last light stone case leaves the arcade flag set, so both flags are put back before
        // the base tear-down.
        session->storyFlag = session->arcadeFlag = false;
        ItemWorldTest::TearDown();
    }
    Element* place(int referenceType)
    {
        return goals->missionManager.createReferenceObject(referenceType, Ogre::Vector3(0.0f, 0.0f, 300.0f),
                                                           Ogre::Quaternion::IDENTITY);
    }
    // The element must already be checked for null and must have this hull, since neither is
    // tested here.
    static const std::vector<MarkerProgram*>& programsOf(Element* element, int hull)
    {
        return element->getHull(hull)->getMarkers();
    }

    AreaCatalogue* catalogue = nullptr;
    TotemManager* totems = nullptr;
};

// Gives an expected state list as long as the real one, so a comparison with it fails on a value
// and never on the length.
std::vector<int> repeated(size_t count, int value)
{
    return std::vector<int>(count, value);
}
} // namespace

TEST_F(GoalObjectsWorldTest, LightStonesAreLitOnlyInTheStoryAndArcadeRuns)
{
    struct Case
    {
        bool story;
        bool arcade;
        bool lit;
    };
    // Neither run, the story run and the arcade run; the flags have to be set before the stone is
    // placed, because its lighting is read straight after creation.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.story) + std::to_string(c.arcade));
        session->storyFlag = c.story;
        session->arcadeFlag = c.arcade;
        Element* stone = place(1015);
        ASSERT_NE(stone, nullptr);
        ASSERT_NE(stone->asTotem(), nullptr);
        const std::vector<MarkerProgram*>& programs = programsOf(stone, 0);
        // Fatal on a mismatch, as programs[0] and programs[1] are read below.
        ASSERT_EQ(programs.size(), 2u);
        // Lit: the first program blinks (kind 12, every marker animated), the others are on.
        EXPECT_EQ(programs[0]->getKind() == 12, c.lit);
        // The comparison itself is compared with c.lit, so an unlit stone must differ from the
        // pattern as well. An empty state list would equal the pattern and fail the unlit case.
        EXPECT_EQ(programs[0]->getStates() == repeated(programs[0]->getStates().size(), MarkerProgram::stateAnimated),
                  c.lit);
        EXPECT_EQ(programs[1]->getStates() == repeated(programs[1]->getStates().size(), MarkerProgram::stateOn),
                  c.lit);
    }
}

TEST_F(GoalObjectsWorldTest, AltarItemsShowTheirAreaOnTheAltar)
{
    // 5000 + n is area n's altar item; an index past the last area is the last area.
    struct Case
    {
        int referenceType;
        int area;
    };
    // With three areas the last index is 2: 5002 asks for area 2 directly, while 5040 asks for
    // area 40 and ends at 2 too.
    for (const Case& c : {Case{5000, 0}, Case{5002, 2}, Case{5040, 2}})
    {
        SCOPED_TRACE(c.referenceType);
        Element* element = place(c.referenceType);
        ASSERT_NE(element, nullptr);
        Item* item = element->asItem();
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->asItemMarker(), nullptr);
        EXPECT_EQ(item->getAltarDisplayIndex(), c.area);
        EXPECT_TRUE(item->isOnAltarDisplay());
        // The first two visual parts (here the hull and the marker ring) are drawn in the altar's
        // own queue group.
        Component* hull = item->getHull(0);
        // The hull must have an entity, whereas the ring is checked only if it is present.
        ASSERT_NE(hull, nullptr);
        ASSERT_NE(hull->getEntity(), nullptr);
        EXPECT_EQ(hull->getEntity()->getRenderQueueGroup(), 50);
        if (const ModelObject* ring = item->getMarkerModel(); ring && ring->getEntity())
        {
            EXPECT_EQ(ring->getEntity()->getRenderQueueGroup(), 50);
        }
    }
}

TEST_F(GoalObjectsWorldTest, AltarDisplayMovesTheFirstTwoPartsFrontAndTheRestBack)
{
    Item* item = make<Item>(1);
    ASSERT_NE(item, nullptr);
    // Collected in drawing-part order, the hulls first and the marker model last, because the i <
    // 2 test below depends on that order.
    std::vector<ModelObject*> parts;
    for (int h = 0; h < item->getHullCount(); ++h)
        parts.push_back(item->getHull(h));
    if (item->getMarkerModel())
        parts.push_back(item->getMarkerModel());
    // All parts get one common layer first, so a difference between them afterwards comes from
    // setAltarDisplay.
    for (ModelObject* part : parts)
        part->setRenderLayer(9, true);
    // Index 4 lies past the fixture's last area and is still kept as given: the limit seen for
    // 5040 is not applied here. With false the item does not count as on display, yet its parts
    // are still sorted into the two groups.
    item->setAltarDisplay(4, false);
    EXPECT_EQ(item->getAltarDisplayIndex(), 4);
    EXPECT_FALSE(item->isOnAltarDisplay());
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i]->getEntity())
        {
            EXPECT_EQ(parts[i]->getEntity()->getRenderQueueGroup(), i < 2 ? 50 : 80) << i;
        }
}

TEST_F(GoalObjectsWorldTest, GoalActivationByReferenceType)
{
    // 1110: every movable link of the object gets one swing of its first movement.
    Element* swinging = totems->createTotem(100, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    Element* still = totems->createTotem(100, Ogre::Vector3(0.0f, 0.0f, 50.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(swinging, nullptr);
    ASSERT_NE(still, nullptr);
    // The swing must be absent beforehand, or finding it after the activation would prove nothing.
    ASSERT_FALSE(swinging->linkMovementHasCount(0, 0));
    MissionRecord record;
    record.init(false, 0, 2000, 1110, swinging, Ogre::Vector3::ZERO);
    record.activate();
    EXPECT_TRUE(swinging->linkMovementHasCount(0, 0));
    // The same record is set up again for the second totem. Type 1100 is activated just like 1110
    // but must leave the links alone.
    record.init(false, 0, 2000, 1100, still, Ogre::Vector3::ZERO);
    record.activate();
    EXPECT_FALSE(still->linkMovementHasCount(0, 0));

    // 1008: the object's current vital layer is exposed again.
    TestElement stone(fixture("ElementVitalHulls.xml"));
    stone.refresh();
    ASSERT_EQ(stone.getCurrentVitalLayer(), 2);
    VitalHull* core = static_cast<Hull*>(stone.getHull(1)->asHull())->asVitalHull();
    ASSERT_NE(core, nullptr);
    // The core is switched off by hand, so finding it active later shows that the activation
    // exposed the layer again.
    core->deactivateCore();
    record.init(false, 0, 2000, 1008, &stone, Ogre::Vector3::ZERO);
    record.activate();
    EXPECT_TRUE(core->isCoreActive());

    // Without an object an activation does nothing.
    record.init(false, 0, 2000, 1110, nullptr, Ogre::Vector3::ZERO);
    // There is nothing to compare here: returning normally from both activations is the check.
    record.activate();
    record.init(false, 0, 2000, 1008, nullptr, Ogre::Vector3::ZERO);
    record.activate();
}

TEST_F(GoalObjectsWorldTest, TheAlternativeMarkerOfAGoalLeadsToAnAreaOfItsOwn)
{
    struct Case
    {
        int notice;
        int kind;
        bool leads;
    };
    // The notice decides the outcome: a record with 3000 yields a marker with a target area, one
    // with 2000 a marker without.
    for (const Case& c : {Case{2000, 0, false}, Case{3000, 1, true}})
    {
        SCOPED_TRACE(c.notice);
        MissionManager& missions = goals->missionManager;
        MissionRecord record;
        record.init(false, 0, c.notice, 0, nullptr, Ogre::Vector3::ZERO);
        record.status = 1;
        missions.setRecords({record, record});
        // Starting the check interval at the present time makes the 200 advanced below the whole
        // time since the last check, however far an earlier case moved the clock.
        missions.lastCheckTime = clock->gameMs;
        advance(200);
        missions.update();
        // The step from status 1 to 2 shows that update handled the record, so the marker looked
        // up next belongs to it.
        ASSERT_EQ(missions.records[0].status, 2);
        ItemMarker* marker = items->getLastItem() ? items->getLastItem()->asItemMarker() : nullptr;
        ASSERT_NE(marker, nullptr);
        // A negative target area means that the marker leads nowhere.
        EXPECT_EQ(marker->getTargetArea() >= 0, c.leads);
        // Emptying the pool keeps this case's marker from being found as the last item of the next
        // one.
        items->getPool().recycleAll();
    }
}
