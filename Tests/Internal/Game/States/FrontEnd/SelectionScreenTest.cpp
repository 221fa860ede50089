// The ship selection in the whole game with its window: the screen stands up its own managers,
// shows the chosen ship on the pedestal and its flight copy, which fires at the enemy waves the
// screen sends; a step shows the next ship; leaving takes the managers down again.

#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/SelectionStateSceneHandler.h"
#include "Game/States/StateFactory.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreCamera.h>

#include "Internal/Game/States/GameModeTestSupport.h"

namespace
{
// The game modes' layer, with the real selection screen for state 38.
class SelectionLayer : public GameModeLayer
{
public:
    StateSceneHandler* createStateHandler(int stateId) override
    {
        if (stateId == 38 && started)
            return createStateSceneHandler(stateId);
        return GameModeLayer::createStateHandler(stateId);
    }
};

class SelectionScreenTest : public GameModeTest
{
protected:
    static void SetUpTestSuite() { startGame(new SelectionLayer()); }

    // Whether the unit is in play in its pool (active, not taken out).
    static bool inPlay(const Unit* unit)
    {
        const UnitManager* units = Singleton<UnitManager>::instance;
        if (!unit || !units)
            return false;
        for (const ElementPool& pool : units->getPools())
            for (const auto& entry : pool.getActive())
                if (entry.object == unit)
                    return !const_cast<Unit*>(unit)->isFinished();
        return false;
    }

    // Active units of the player of a unit type.
    static int activeUnits(const Player* player, int type)
    {
        const UnitManager* units = Singleton<UnitManager>::instance;
        if (!units || !player || static_cast<size_t>(player->getIndex()) >= units->getPools().size())
            return 0;
        int count = 0;
        for (const auto& entry : units->getPools()[static_cast<size_t>(player->getIndex())].getActive())
            count += entry.typeId == type ? 1 : 0;
        return count;
    }

    // Where the model stands across the window seen by the current scene's camera: -1 at the
    // left edge, 1 at the right (2 without a camera).
    static float screenX(const ModelObject* model)
    {
        Singleton<GraphicsManager>::instance->syncWithRenderThread();
        Scene* scene = Singleton<GraphicsManager>::instance->getCurrentScene();
        CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
        const CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
        const Ogre::Camera* camera = handler && handler->getMount() ? handler->getMount()->camera : nullptr;
        if (!camera || !model)
            return 2.0f;
        const Ogre::Vector3 at = model->getWorldPosition();
        const Ogre::Vector4 seen =
            camera->getProjectionMatrix() * camera->getViewMatrix() * Ogre::Vector4(at.x, at.y, at.z, 1.0f);
        return seen.w > 0.0f ? seen.x / seen.w : 2.0f;
    }

    static int shotsOf(const Player* owner)
    {
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        if (!projectiles)
            return 0;
        int count = 0;
        for (const auto& entry : projectiles->getPool().getActive())
            count += entry.object->getOwner() == owner ? 1 : 0;
        return count;
    }
};

TEST_F(SelectionScreenTest, TheFlightShipFiresAtTheWavesAndLeavingTakesTheManagersDown)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    ASSERT_NE(session, nullptr);
    session->storyFlag = false;
    session->arcadeFlag = false;
    session->attractLoop = false;
    ASSERT_TRUE(enter(38));
    auto* selection = mode<SelectionStateSceneHandler>();
    ASSERT_NE(selection, nullptr);
    ASSERT_GT(selection->getShipCount(), 0);
    Unit* display = selection->getDisplayShip(0);
    Unit* flight = selection->getFlightShip(0);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(inPlay(display));
    EXPECT_TRUE(inPlay(flight));
    EXPECT_FALSE(display->isTargetable());

    // A wave comes within 3 s, and the flight ship fires.
    EXPECT_TRUE(runUntil([&] {
        return activeUnits(selection->getAdversary(), 10) + activeUnits(selection->getAdversary(), 17) > 0;
    }));
    EXPECT_TRUE(runUntil([&] { return shotsOf(selection->getSelectionPlayer()) > 0; }));
    // The chosen pair slides in with the first gear and is then held where the screen places it
    // on every rendered frame: the display copy on the pedestal, the flight copy at its anchor.
    Ogre::Vector3 position;
    EXPECT_TRUE(runUntil([&] {
        display->getPosition(position);
        return position.distance(Ogre::Vector3::ZERO) < 0.01f;
    }));
    ASSERT_TRUE(renderPass());
    flight->getPosition(position);
    EXPECT_LT(position.distance(SelectionStateSceneHandler::flightAnchor), 0.01f);

    // The left marker shows on the window's left, the right one on its right.
    EXPECT_LT(screenX(selection->getLeftMarker()), -0.1f);
    EXPECT_GT(screenX(selection->getRightMarker()), 0.1f);

    // A step with a single ship shows the same ship again, still in play; after a forward step
    // the title comes in from the window's left.
    ASSERT_TRUE(runUntil([&] { return selection->getPhase() == MenuPhase::Running; }));
    selection->step(1);
    EXPECT_EQ(selection->getSelectedShip(), 0);
    ASSERT_TRUE(renderPass());
    EXPECT_LT(screenX(selection->getTitleAnchor()), -0.1f);
    EXPECT_TRUE(runUntil([&] { return inPlay(selection->getFlightShip(0)); }));

    ASSERT_TRUE(enter(1));
    EXPECT_EQ(Singleton<UnitManager>::instance, nullptr);
    EXPECT_EQ(Singleton<ProjectileManager>::instance, nullptr);
}
}
