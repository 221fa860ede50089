// The light columns with the world's totems and bonus items: the trail laid ahead of the ship,
// an activation while a bonus item is still out waits for the next update, and a bonus item
// whose timer runs out reports its expiry.

#include "Game/Rules/LightColumns.h"
#include "Game/World/Items/ItemBonus.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/Prompter.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <algorithm>

namespace
{
class LightColumnsWorldTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        unit->setPosition(Ogre::Vector3(100.0f, 0.0f, 0.0f));
        columns = std::make_unique<LightColumns>();
    }
    void TearDown() override
    {
        columns.reset();
        ItemWorldTest::TearDown();
    }

    // One pass of the columns on a render step, the clock moved on first.
    void pass(uint32_t milliseconds = 10)
    {
        clock->gameMs += milliseconds;
        clock->renderStep = true;
        columns->update();
    }

    ItemBonus* bonus() const { return dynamic_cast<ItemBonus*>(items->findNearestItem(6)); }

    std::unique_ptr<LightColumns> columns;
};
} // namespace

TEST_F(LightColumnsWorldTest, TheTrailStandsAheadWithTheBonusOnItsFirstColumn)
{
    columns->setActive(true);
    pass();
    ASSERT_EQ(columns->state, 2);
    ASSERT_EQ(columns->columnTotems.size(), 17u);
    for (size_t i = 0; i < 17; ++i)
    {
        Totem* column = columns->columnTotems[i];
        ASSERT_NE(column, nullptr) << i;
        Ogre::Vector3 where;
        column->getPosition(where);
        // Each totem stands 150 units below its column point, along its own y axis.
        const Ogre::Vector3 down = columns->columnOrientations[i] * Ogre::Vector3(0.0f, -150.0f, 0.0f);
        EXPECT_TRUE(where.positionEquals(columns->columnPoints[i] + down, 0.5f)) << i;
    }
    EXPECT_TRUE(columns->columnPoints[0].positionEquals(Ogre::Vector3(100.0f, 0.0f, 1500.0f), 1e-3f));
    ItemBonus* first = bonus();
    ASSERT_NE(first, nullptr);
    Ogre::Vector3 at;
    first->getPosition(at);
    EXPECT_TRUE(at.positionEquals(columns->columnPoints[0], 1e-2f));
    EXPECT_EQ(first->timer.score, 100);
    // Before the first move the timer starts wherever the ship is, at the next check (0.3 s).
    EXPECT_FALSE(first->timer.armed);
    pass(300);
    EXPECT_TRUE(first->timer.armed);
}

TEST_F(LightColumnsWorldTest, AnActivationWhileTheBonusIsOutWaitsForTheNextUpdate)
{
    columns->setActive(false);
    pass();
    ItemBonus* first = bonus();
    ASSERT_NE(first, nullptr);
    columns->setActive(true);
    EXPECT_TRUE(columns->pendingAdvance);
    EXPECT_EQ(columns->advancedCount, 0u);
    // The item is taken before the update that moves on.
    first->vanish(0.0f);
    items->getPool().release(first, 6);
    pass();
    EXPECT_FALSE(columns->pendingAdvance);
    EXPECT_EQ(columns->advancedCount, 1u);
    EXPECT_EQ(columns->currentIndex, 1);
    EXPECT_EQ(columns->pickUpsLeft, 4);
    ItemBonus* second = bonus();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->timer.score, 200);
    Ogre::Vector3 at;
    second->getPosition(at);
    EXPECT_TRUE(at.positionEquals(columns->columnPoints[1], 1e-2f));
    EXPECT_TRUE(columns->currentColumnPoint.positionEquals(at, 1e-2f));
    if (Prompter* number = columns->columnTotems[1]->getPrompter())
    {
        // The running number: advanced count + 1.
        EXPECT_NE(number->getPendingText().asUTF8().find('2'), std::string::npos);
    }
}

TEST_F(LightColumnsWorldTest, AFarBonusWaitsAndAnExpiredOneReportsIt)
{
    columns->setActive(false);
    pass();
    ASSERT_NE(bonus(), nullptr);
    bonus()->vanish(0.0f);
    items->getPool().release(bonus(), 6);
    columns->setActive(true);
    ASSERT_EQ(columns->advancedCount, 1u);
    // The ship is far from the second column: its timer does not start.
    pass(400);
    ItemBonus* far = bonus();
    ASSERT_NE(far, nullptr);
    EXPECT_FALSE(far->timer.armed);
    // Within 1500 units it starts, for 60 s.
    Ogre::Vector3 at;
    far->getPosition(at);
    unit->setPosition(at + Ogre::Vector3(0.0f, 0.0f, -1400.0f));
    pass(400);
    EXPECT_TRUE(far->timer.armed);
    EXPECT_FLOAT_EQ(far->timer.durationSeconds, 60.0f);
    // Run out, the item reports goal event 2009.
    const size_t before = goals->events.size();
    clock->renderStepSeconds = 1.0f;
    for (int step = 0; step < 70 && std::count(goals->events.begin(), goals->events.end(), 2009) == 0; ++step)
        run(*far, 1, 1000);
    EXPECT_GT(goals->events.size(), before);
    EXPECT_EQ(std::count(goals->events.begin(), goals->events.end(), 2009), 1);
}

TEST_F(LightColumnsWorldTest, TheCurrentColumnMovesAndBlinksAndAReachedOneStops)
{
    // A stone with a movable link and lights on both parts: the light states reach every part.
    auto owned = std::make_unique<Totem>(nullptr, fixture("TotemLitParts.xml"), nullptr, nullptr);
    Totem* stone = owned.get();
    ASSERT_EQ(stone->getHullCount(), 2);
    ASSERT_FALSE(stone->linkHasIterationsLeft(0));
    std::vector<MarkerProgram*> programs;
    for (int h = 0; h < stone->getHullCount(); ++h)
        for (MarkerProgram* program : stone->getHull(h)->getMarkers())
            programs.push_back(program);
    ASSERT_EQ(programs.size(), 3u);
    const auto allStates = [](const MarkerProgram* program, int value) {
        return std::all_of(program->getStates().begin(), program->getStates().end(),
                           [value](int state) { return state == value; });
    };

    LightColumns::lightAsCurrent(*stone);
    // The links run without end.
    EXPECT_TRUE(stone->linkHasIterationsLeft(0));
    EXPECT_FALSE(stone->linkHasCount(0));
    EXPECT_EQ(programs[0]->getKind(), 12);
    EXPECT_TRUE(allStates(programs[0], MarkerProgram::stateAnimated));
    for (size_t i = 1; i < programs.size(); ++i)
        EXPECT_TRUE(allStates(programs[i], MarkerProgram::stateOn)) << i;

    LightColumns::lightAsReached(*stone);
    EXPECT_FALSE(stone->linkHasIterationsLeft(0));
    EXPECT_TRUE(allStates(programs[0], MarkerProgram::stateOn));
    for (size_t i = 1; i < programs.size(); ++i)
    {
        EXPECT_EQ(programs[i]->getKind(), 12) << i;
        EXPECT_TRUE(allStates(programs[i], MarkerProgram::stateAnimated)) << i;
    }
}
