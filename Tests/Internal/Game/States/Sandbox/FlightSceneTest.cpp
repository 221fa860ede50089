// The flight show of the test levels: the level's drones, the kill and the reuse, the boss's
// texts and the healer after damage, driven through the scene's own operations.

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Modules/ModuleHealers.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Parts/Healer.h"

#include "Internal/Game/World/ItemTestSupport.h"

namespace
{
class FlightSceneTest : public ItemWorldTest
{
protected:
    int drones(const UnitManager& units, bool materialising) const
    {
        int count = 0;
        for (const auto& entry : units.getPools()[1].getActive())
            count += entry.typeId == FlightScene::droneType && entry.object->isMaterialising() == materialising;
        return count;
    }
    void step(FlightScene& scene, int count)
    {
        for (int pass = 0; pass < count; ++pass)
        {
            advance(10);
            scene.fixedUpdate();
            scene.update();
        }
    }
};

TEST_F(FlightSceneTest, DronesKillReuseBossAndHealer)
{
    FlightScene scene(nullptr, nullptr, nullptr);
    UnitManager* units = scene.getUnits();
    ASSERT_NE(scene.getShip(), nullptr);
    EXPECT_FALSE(scene.getShip()->isStructureEnabled());
    auto* movement = dynamic_cast<ModuleMovementPropellers*>(scene.getShip()->getMovement());
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->getPropellers().size(), 7u);
    // Goals asking for 3 and 5 drones place 5.
    EXPECT_EQ(drones(*units, true), 5);
    ASSERT_NE(scene.getBoss(), nullptr);
    EXPECT_EQ(scene.getBoss()->getUnitType(), 16);
    // The other shows' mission records are left as they were.
    EXPECT_TRUE(goals->missionManager.records.empty());

    UnitAI* killed = scene.destroyNearestDrone();
    ASSERT_NE(killed, nullptr);
    for (int pass = 0; pass < 300 && !units->getPools()[1].isFree(killed); ++pass)
        step(scene, 1);
    ASSERT_TRUE(units->getPools()[1].isFree(killed));
    bool reused = false;
    EXPECT_EQ(scene.placeDrone(&reused), killed);
    EXPECT_TRUE(reused);

    scene.strikeBoss();
    EXPECT_EQ(hud->countTickerTexts(), 3u);

    UnitHuman* ship = scene.getShip();
    step(scene, 5);
    scene.damageShip();
    EXPECT_FLOAT_EQ(ship->getLife(), 70.0f);
    clock->renderStepSeconds = 0.01f;
    step(scene, 10);
    EXPECT_EQ(ship->getHealers()->getHealers().front()->getState(), 1);
    EXPECT_GT(ship->getLife(), 70.0f);
}
}
