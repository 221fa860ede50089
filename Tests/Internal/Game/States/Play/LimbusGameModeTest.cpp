// The story's way into the limbus and back: the marker of the first level's second goal takes the
// ship into the limbus, as the limbus's messages say, and the goal becomes the limbus's marker
// that leads back; taking that marker brings the ship back to the level it left.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Physics/Component.h"

#include <btBulletDynamicsCommon.h>

#include "Internal/Game/States/GameModeTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

namespace
{
class LimbusGameModeTest : public GameModeTest
{
protected:
    // The active marker item; null when none is out.
    static ItemMarker* activeMarker()
    {
        for (const auto& entry : Singleton<ItemManager>::instance->getPool().getActive())
            if (Item* item = entry.object ? entry.object->asItem() : nullptr)
                if (ItemMarker* marker = item->asItemMarker(); marker && !marker->isCollected())
                    return marker;
        return nullptr;
    }
    // Holds the ship on the current goal, still, until the condition holds.
    template <typename Condition>
    bool flyOntoGoalUntil(Condition condition)
    {
        Unit* ship = Singleton<SessionManager>::instance->playerUnit;
        const GoalManager* goals = Singleton<GoalManager>::instance;
        return runUntil([&] {
            if (condition())
                return true;
            ship->setPosition(goals->getGoalPosition());
            return false;
        });
    }
};
} // namespace

TEST_F(LimbusGameModeTest, TheStorysMarkerTakesTheShipIntoTheLimbusAndItsMarkerBack)
{
    ASSERT_TRUE(enter(29));
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    ASSERT_EQ(catalogue->currentArea, 0);
    ASSERT_FALSE(catalogue->isCurrentAreaLimbus());
    const MissionManager& missions = goals->missionManager;
    ASSERT_EQ(missions.records.size(), 2u);

    // The first goal's plain marker, then the second goal's marker, which leads into the limbus.
    ASSERT_TRUE(flyOntoGoalUntil([&] { return missions.currentIndex >= 1; }))
        << "the first goal was not taken; goal index " << missions.currentIndex;
    CapturedLog log;
    ASSERT_TRUE(flyOntoGoalUntil([&] {
        const ItemMarker* marker = activeMarker();
        return marker && marker->getTargetArea() == 1 && catalogue->isAreaLimbus(1);
    })) << "no marker into the limbus came out; goal index " << missions.currentIndex;
    ASSERT_TRUE(flyOntoGoalUntil([&] { return catalogue->isCurrentAreaLimbus(); }))
        << "the ship stayed in area " << catalogue->currentArea << "\n"
        << log.text();

    // In the limbus at once: the goal is where its marker stands (the marker comes out as the
    // ship nears it), and the log says that the goal moved there.
    const std::string text = log.text();
    const size_t travel = text.find("Area travel: the ship is taken into area 1, level 0");
    ASSERT_NE(travel, std::string::npos) << text;
    EXPECT_NE(text.find("Goal: the target moves", travel), std::string::npos) << text;
    const Ogre::Vector3 goal = goals->getGoalPosition();
    // The marker stands where a ship can fly through it: outside every shrine's body by more than
    // the reach that takes it and the ship's half length. One at the shrine's middle could not be
    // reached: the shrine's box pushes the ship back a few units short of it.
    const auto& shrines = Singleton<ShrineManager>::instance->getPool().getActive();
    ASSERT_FALSE(shrines.empty());
    for (const auto& entry : shrines)
        for (int hull = 0; hull < entry.object->getHullCount(); ++hull)
        {
            const btRigidBody* body = entry.object->getHull(hull)->getBody();
            ASSERT_NE(body, nullptr);
            btVector3 low, high;
            body->getAabb(low, high);
            const btVector3 clearance(20.0f, 20.0f, 20.0f);
            low -= clearance;
            high += clearance;
            const bool inside = goal.x > low.x() && goal.x < high.x() && goal.y > low.y() && goal.y < high.y() &&
                                goal.z > low.z() && goal.z < high.z();
            EXPECT_FALSE(inside) << "the marker at " << goal << " is within 20 units of the shrine's body, from ("
                                 << low.x() << ", " << low.y() << ", " << low.z() << ") to (" << high.x() << ", "
                                 << high.y() << ", " << high.z() << ")";
        }
    ItemMarker* back = nullptr;
    ASSERT_TRUE(flyOntoGoalUntil([&] { return (back = activeMarker()) != nullptr; })) << log.text();
    // It leads back to the area the ship came from.
    EXPECT_EQ(back->getTargetArea(), 0);
    Ogre::Vector3 at;
    back->getPosition(at);
    EXPECT_TRUE(goal.positionEquals(at, 1.0f)) << "goal " << goal << ", marker " << at;

    // Taking it brings the ship back to the level it left.
    ASSERT_TRUE(flyOntoGoalUntil([&] { return !catalogue->isCurrentAreaLimbus(); }))
        << "the ship stayed in the limbus\n"
        << log.text();
    EXPECT_EQ(catalogue->currentArea, 0);
    EXPECT_EQ(catalogue->getCurrentArea()->currentLevel, 0);
    EXPECT_EQ(log.count("Area travel: the ship is taken into area 0, level 0"), 1) << log.text();
    enter(1);
}
