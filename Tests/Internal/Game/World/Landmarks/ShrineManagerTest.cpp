// The shrine manager on the shared window: templates by kind, gates beside a shrine only in story
// play, the thisauros records on the prompters, the wheels built once, started and presented,
// the busy test, the centre, and the clear.

#include "Internal/Game/World/ShrineTestSupport.h"

#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

namespace
{
class ShrineManagerTest : public ShrineTest
{
};

Ogre::Vector3 positionOf(const Element* element)
{
    Ogre::Vector3 position;
    return element->getPosition(position);
}
}

TEST(ShrineManagerRulesTest, TemplatePathsByKind)
{
    const std::pair<int, const char*> paths[] = {{0, "..//XML//Shrines//Shrine0.xml"},
                                                 {1, "..//XML//Shrines//Shrine1.xml"},
                                                 {2, "..//XML//Shrines//ShrineNerit.xml"},
                                                 {3, "..//XML//Shrines//3.xml"},
                                                 {4, "..//XML//Shrines//4.xml"},
                                                 {7, "..//XML//Shrines//.xml"},
                                                 {-1, "..//XML//Shrines//.xml"}};
    for (const auto& path : paths)
        EXPECT_EQ(ShrineManager::templatePath(path.first), path.second) << path.first;
}

TEST_F(ShrineManagerTest, KindsBuildFromTheirTemplatesAndUnknownKindsBuildNothing)
{
    (*goals)->mode = 1;
    Shrine* nerit = manager().createShrine(2, Ogre::Vector3(0.0f, 0.0f, 500.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(nerit, nullptr);
    EXPECT_EQ(nerit->getThisaurosPrompters().size(), 12u);
    EXPECT_FALSE(nerit->hasProgressWheel());
    EXPECT_EQ(manager().getPool().getActive().back().typeId, 2);
    EXPECT_EQ(manager().createShrine(7, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
    EXPECT_EQ(manager().getPool().getActive().size(), 1u);
    EXPECT_TRUE(manager().getPool().getFree().empty());

    // A recycled shrine of the kind is placed again rather than rebuilt.
    manager().getPool().release(nerit, 2);
    EXPECT_EQ(manager().createShrine(2, Ogre::Vector3(0.0f, 0.0f, -500.0f), Ogre::Quaternion::IDENTITY), nerit);
    EXPECT_TRUE(positionOf(nerit).positionEquals(Ogre::Vector3(0.0f, 0.0f, -500.0f)));
}

TEST_F(ShrineManagerTest, GatesStandBesideAShrineOnlyInStoryPlay)
{
    // Turned a quarter round y, so the offsets turn with the shrine.
    const Ogre::Quaternion turn(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 place(1000.0f, 0.0f, 0.0f);
    for (const int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        manager().clear();
        (*gates)->clear();
        (*goals)->mode = mode;
        Shrine* shrine = manager().createShrine(0, place, turn);
        ASSERT_NE(shrine, nullptr);
        const auto& placed = (*gates)->getPool().getActive();
        if (mode != 0)
        {
            EXPECT_TRUE(placed.empty());
            continue;
        }
        ASSERT_EQ(placed.size(), 2u);
        const Gate* first = static_cast<Gate*>(placed[0].object);
        const Gate* second = static_cast<Gate*>(placed[1].object);
        // The file's (-600, -40, 0) and (600, -40, 0) at scale 1, turned with the shrine.
        EXPECT_TRUE(positionOf(first).positionEquals(place + turn * Ogre::Vector3(-600.0f, -40.0f, 0.0f), 1e-2f));
        EXPECT_TRUE(positionOf(second).positionEquals(place + turn * Ogre::Vector3(600.0f, -40.0f, 0.0f), 1e-2f));
        EXPECT_FALSE(first->leadsElsewhere());
        Ogre::Quaternion firstTurn;
        Ogre::Quaternion secondTurn;
        first->getOrientation(firstTurn);
        second->getOrientation(secondTurn);
        EXPECT_TRUE(firstTurn.equals(turn, Ogre::Degree(0.1f)));
        EXPECT_TRUE(secondTurn.equals(turn * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                      Ogre::Degree(0.1f)));
    }
}

TEST_F(ShrineManagerTest, ThisaurosRecordsFillThePromptersInOrder)
{
    HeldSingleton<ItemManager> items;
    std::vector<ItemManager::ThisaurosRecord>& records = items->getThisaurosRecords();
    records.resize(6);
    for (size_t k = 0; k < records.size(); ++k)
    {
        records[k].collected = k != 1;
        records[k].displayText = "Thisauros" + std::to_string(k);
    }
    (*goals)->mode = 1;
    Shrine* shrine = manager().createShrine(1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    ASSERT_NE(shrine, nullptr);
    const std::vector<Prompter*>& prompters = shrine->getThisaurosPrompters();
    ASSERT_EQ(prompters.size(), 4u);
    // Prompter 1 shows a text that its record, not collected, does not replace: it fades out.
    prompters[1]->setText(0.0f, -1.0f, "Before", true, 0.0f);
    manager().syncWithItems();
    for (size_t k = 0; k < prompters.size(); ++k)
    {
        SCOPED_TRACE(k);
        if (k == 1)
        {
            EXPECT_EQ(prompters[k]->getState(), Prompter::FadingOut);
            continue;
        }
        EXPECT_EQ(prompters[k]->getShownText(), Ogre::UTFString("Thisauros" + std::to_string(k)));
        // The offset on the hull, multiplied by the shrine's largest scale.
        const Ogre::Vector3 expected = prompters[k]->getBaseOffset() * shrine->getLargestScale();
        EXPECT_TRUE(prompters[k]->getFront()->main->getOffset().positionEquals(expected));
        EXPECT_TRUE(prompters[k]->getBack()->main->getOffset().positionEquals(expected));
    }
}

TEST_F(ShrineManagerTest, WheelsAreBuiltOnceStartedPresentedAndAskedWhetherBusy)
{
    (*goals)->mode = 1;
    Shrine* active = manager().createShrine(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    Shrine* waiting = manager().createShrine(1, Ogre::Vector3(0.0f, 0.0f, 3000.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(waiting, nullptr);
    manager().getPool().release(waiting, 1);
    EXPECT_FALSE(manager().hasBusyCentrepiece());

    // Started before the wheels exist: the start waits on the shrine.
    manager().startCentrepieces();
    EXPECT_TRUE(active->wheelStartPending);
    EXPECT_FALSE(waiting->wheelStartPending);
    manager().restartShrines();
    Milestone* wheel = active->getProgressWheel();
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(waiting->getProgressWheel(), nullptr);
    for (int again = 0; again < 3; ++again)
        manager().restartShrines();
    EXPECT_EQ(active->getProgressWheel(), wheel);
    frames(*active, 1);
    EXPECT_EQ(wheel->phase, Milestone::Gears);

    // Presented only while idle: a wheel in its show queues nothing.
    manager().refreshCentrepieces();
    EXPECT_TRUE((*presenter)->queue.empty());
    active->reset(nullptr, &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
    manager().refreshCentrepieces();
    ASSERT_EQ((*presenter)->queue.size(), 2u);
    EXPECT_EQ((*presenter)->queue[0].kind, 3);
    EXPECT_EQ((*presenter)->queue[1].kind, 9);
    // With the wheel in place, a start begins the show at once.
    manager().startCentrepieces();
    EXPECT_EQ(wheel->phase, Milestone::Gears);
    EXPECT_FALSE(active->wheelStartPending);

    // Only an active shrine's wheel that set off the boss fight makes the manager busy.
    waiting->getProgressWheel()->pendingValue = 1;
    EXPECT_FALSE(manager().hasBusyCentrepiece());
    wheel->pendingValue = 2;
    EXPECT_TRUE(manager().hasBusyCentrepiece());
}

TEST_F(ShrineManagerTest, CentreIsTheMeanSacredPositionAndClearDeletesEveryShrine)
{
    (*goals)->mode = 1;
    EXPECT_EQ(manager().getCentre(), Ogre::Vector3::ZERO);
    // Sacred offset (0, -40, 90) at scale 1 from each shrine.
    manager().createShrine(0, Ogre::Vector3(100.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    manager().createShrine(0, Ogre::Vector3(-300.0f, 50.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    Shrine* third = manager().createShrine(1, Ogre::Vector3(0.0f, 0.0f, 9000.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(third, nullptr);
    manager().getPool().release(third, 1);
    EXPECT_TRUE(manager().getCentre().positionEquals(Ogre::Vector3(-100.0f, -15.0f, 90.0f), 1e-3f));

    // Two active and one free shrine: all deleted, and the next request builds anew.
    manager().clear();
    EXPECT_TRUE(manager().getPool().getActive().empty());
    EXPECT_TRUE(manager().getPool().getFree().empty());
    EXPECT_EQ(manager().getCentre(), Ogre::Vector3::ZERO);
    Shrine* fresh = manager().createShrine(1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(manager().getPool().getActive().size(), 1u);
}
