// The squadrons of the test levels: hornets and lancers called ahead of the flight ship, bosses
// in turn, and what they do once in play.

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SquadronScene.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"

#include "Internal/Game/World/ItemTestSupport.h"

#include <map>

namespace
{
class SquadronSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        createShells<AffectorManager, ProjectileManager>();
    }
    void TearDown() override
    {
        Singleton<ProjectileManager>::instance->clear();
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Logic and frame passes of 10 ms of the shows and the shots.
    void step(FlightScene& flight, SquadronScene& squadron, int count)
    {
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            flight.fixedUpdate();
            squadron.fixedUpdate();
            projectiles->update();
            flight.update();
            squadron.update();
            projectiles->updateFrame();
        }
    }
};

TEST_F(SquadronSceneTest, ASquadronOfHornetsAndLancersComesInAheadOfTheShip)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    SquadronScene squadron(&flight);
    const std::vector<UnitAI*> placed = squadron.callSquadron();
    ASSERT_EQ(placed.size(), static_cast<size_t>(SquadronScene::hornetCount + SquadronScene::lancerCount));
    std::map<int, int> types;
    Ogre::Vector3 shipPosition;
    flight.getShip()->getPosition(shipPosition);
    for (UnitAI* unit : placed)
    {
        ++types[unit->getUnitType()];
        EXPECT_EQ(unit->getOwner(), flight.getAdversary());
        EXPECT_NE(unit->getAgent(), nullptr);
        Ogre::Vector3 position;
        unit->getPosition(position);
        EXPECT_GT(position.z - shipPosition.z, 200.0f);
    }
    EXPECT_EQ(types[SquadronScene::hornetType], SquadronScene::hornetCount);
    EXPECT_EQ(types[SquadronScene::lancerType], SquadronScene::lancerCount);
}

TEST_F(SquadronSceneTest, BossesComeInTurn)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    SquadronScene squadron(&flight);
    for (int type : SquadronScene::bossTypes)
    {
        UnitAI* boss = squadron.callBoss();
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->getUnitType(), type);
        EXPECT_TRUE(boss->isBoss());
    }
    EXPECT_EQ(squadron.getBossesCalled(), 3);
}
}
