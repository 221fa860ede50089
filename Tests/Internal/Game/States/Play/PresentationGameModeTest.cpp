// The event presenter's sequences as a running mode meets them: a gate travel to another level
// (the route, the map tour, the area's presentation), a travel into the limbus (the milestone
// globe, with the backup written while the screen is black) and a boss's closing film, each run
// from the real event to its end, with play handed back (game time running, the players' input
// free, the player's own camera again) or the run handed on. With GAME_TEST_SHOTS set, the
// window is captured into that folder at the sequences' main moments.

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/TourCrystalView.h"
#include "Game/Presentation/TourMapView.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreCamera.h>
#include <OgreEntity.h>

#include "Internal/Game/States/GameModeTestSupport.h"
#include "Support/Watchdog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
class PresentationGameModeTest : public GameModeTest
{
protected:
    // Enters the mode and runs a few passes so that its start-up presentations are over.
    void enterAndSettle(int stateId)
    {
        // The suite's first state is a stand-in under the default start's id: leave it first.
        ASSERT_TRUE(enter(1));
        ASSERT_TRUE(enter(stateId));
        // The mode builds its managers and its run over its first passes.
        ASSERT_TRUE(runUntil([] {
            const SessionManager* running = Singleton<SessionManager>::instance;
            return presenter() && presenter()->isIdle() && running && running->playerUnit;
        }));
        for (int i = 0; i < 20; ++i)
            pass();
        settlePresenter();
        session = Singleton<SessionManager>::instance;
        const HumanPlayer* human = session->player ? session->player->asHumanPlayer() : nullptr;
        ASSERT_NE(human, nullptr);
        rig = human->getCameraRig();
        ASSERT_NE(rig, nullptr);
        handlerInPlay = rig->currentIndex;
    }
    static EventPresenter* presenter() { return Singleton<EventPresenter>::instance; }
    // A start-up presentation can still come a few frames later on a busy machine (its timing
    // follows the real clock), and a gate whose travel opens while the presenter is busy passes
    // at once, without its tour: the presenter stays idle for thirty drawn frames first.
    void settlePresenter()
    {
        int idleFrames = 0;
        ASSERT_TRUE(runUntil([&] {
            const GameClock* clock = Singleton<GameClock>::instance;
            idleFrames = !presenter()->isIdle() ? 0 : idleFrames + (clock && clock->renderStep ? 1 : 0);
            return idleFrames >= 30;
        })) << "the presenter did not stay idle";
    }

    // Passes until the condition holds, noting every kind the presenter runs meanwhile and taking
    // the pictures asked for. Gives up after a number of rendered frames that no sequence here
    // needs (about two minutes of the real clock the sequences run on).
    struct Shot
    {
        int kind;
        int viewPhase;  // the phase of the kind's tour view (-1: any)
        float seconds;  // how long the view's phase (else the kind) has run, at least
        std::string name;
        std::function<void()> check = nullptr; // run at that moment, with or without a picture
        std::function<bool()> ready = nullptr; // a further condition for that moment
    };
    template <typename Condition>
    bool runNoting(Condition condition, std::vector<Shot> shots = {}, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE())
    {
        const char* folder = std::getenv("GAME_TEST_SHOTS");
        const std::string step = "running the presenter until the condition at " + place(file, line);
        int rendered = 0;
        return runPasses(step, 6000, condition, [&](bool drawn) {
            rendered += drawn ? 1 : 0;
            // A closing that hands the run on ends the mode and its presenter with it.
            const EventPresenter* shown = presenter();
            if (!shown)
                return;
            // Where the sequence stood, should the test run out of time.
            if (drawn && rendered % 50 == 1)
                Watchdog::setStep(step + ": kind " + std::to_string(shown->currentKind) + ", step " +
                                  std::to_string(shown->step) + ", " + std::to_string(shown->queue.size()) +
                                  " queued, " + std::to_string(rendered) + " frames drawn");
            if (shown->currentKind >= 0)
                kindsRun.insert(shown->currentKind);
            for (auto shot = shots.begin(); shot != shots.end(); ++shot)
                if (shown->currentKind == shot->kind && secondsIn(*shot) >= shot->seconds &&
                    (shot->viewPhase < 0 || viewOf(shot->kind)->phase == shot->viewPhase) &&
                    (!shot->ready || shot->ready()))
                {
                    if (shot->check)
                        shot->check();
                    if (folder)
                    {
                        // The picture is of the frame just drawn, before the sequence moves on.
                        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
                        graphics->syncWithRenderThread();
                        graphics->takeScreenshot(false, shot->name, std::string(folder) + "/", 1.0f);
                        graphics->waitForScreenshots();
                    }
                    shots.erase(shot);
                    break;
                }
        });
    }
    static const TourView* viewOf(int kind)
    {
        const EventPresenter* shown = presenter();
        switch (kind)
        {
        case 11: return shown->mapView;
        case 14: return shown->crystalView;
        case 15: return shown->globeView;
        default: return nullptr;
        }
    }
    static float secondsIn(const Shot& shot)
    {
        if (const TourView* view = shot.viewPhase >= 0 ? viewOf(shot.kind) : nullptr)
            return view->phaseElapsed;
        return static_cast<float>(Singleton<GameClock>::instance->realMs - presenter()->startTime) * 0.001f;
    }
    // Play goes on: game time runs at its scale, the players' input is free, the player's camera
    // mode is back, and the ship moves on its own clock again.
    void expectPlayGoesOn()
    {
        const GameClock* clock = Singleton<GameClock>::instance;
        EXPECT_GT(clock->timeScale, 0.0f);
        EXPECT_FALSE(Singleton<InputManager>::instance->playerInputBlocked);
        EXPECT_EQ(rig->currentIndex, handlerInPlay);
        const uint32_t before = clock->gameMs;
        for (int i = 0; i < 30; ++i)
            pass();
        EXPECT_GT(clock->gameMs, before);
        EXPECT_EQ(game->requestedStateId, game->currentStateId);
    }

    // The part of the screen the models' world boxes cover, seen by the presenter's camera, as
    // fractions of the window's width and height (both 2 when a box reaches behind the camera).
    static Ogre::Vector2 screenShare(const std::vector<ModelObject*>& models)
    {
        Singleton<GraphicsManager>::instance->syncWithRenderThread();
        const EventPresenter* shown = presenter();
        CameraRig* filming = shown->rig ? shown->rig : nullptr;
        const CameraHandler* handler = filming ? filming->getCurrentHandler() : nullptr;
        const Ogre::Camera* camera = handler && handler->getMount() ? handler->getMount()->camera : nullptr;
        if (!camera)
            return Ogre::Vector2(2.0f, 2.0f);
        const Ogre::Matrix4 toScreen = camera->getProjectionMatrix() * camera->getViewMatrix();
        Ogre::Vector2 low(1.0e9f, 1.0e9f), high(-1.0e9f, -1.0e9f);
        for (const ModelObject* model : models)
        {
            const Ogre::Entity* entity = model ? model->getEntity() : nullptr;
            if (!entity || !entity->isVisible() || !entity->isInScene())
                continue;
            const Ogre::AxisAlignedBox box = entity->getWorldBoundingBox(true);
            if (!box.isFinite())
                continue;
            for (const Ogre::Vector3& corner : box.getAllCorners())
            {
                const Ogre::Vector4 seen = toScreen * Ogre::Vector4(corner.x, corner.y, corner.z, 1.0f);
                if (seen.w <= 0.0f)
                    return Ogre::Vector2(2.0f, 2.0f);
                const Ogre::Vector2 at(seen.x / seen.w, seen.y / seen.w);
                low.makeFloor(at);
                high.makeCeil(at);
            }
        }
        if (low.x > high.x)
            return Ogre::Vector2::ZERO;
        return (high - low) * 0.5f;
    }

    // A tour view's prompter has typed a text and shows it.
    static bool typedTextShown(const Prompter* typed)
    {
        return typed && typed->getState() == Prompter::Shown && typed->getFront() &&
               typed->getFront()->main->getCaption().asUTF8().find_first_not_of(" _") != std::string::npos;
    }
    // The typed text stands in front of the presenter's camera, inside the window, and its main
    // text is bright and opaque enough to read on the black the views are shown on.
    static void expectTextReadable(const Prompter* typed)
    {
        ASSERT_TRUE(typedTextShown(typed));
        const MovableText* text = typed->getFront()->main;
        const Ogre::ColourValue colour = text->getColour();
        EXPECT_GT(std::max(colour.r, std::max(colour.g, colour.b)), 0.4f) << colour;
        EXPECT_GT(colour.a, 0.9f) << colour;
        Singleton<GraphicsManager>::instance->syncWithRenderThread();
        const CameraHandler* handler = presenter()->rig->getCurrentHandler();
        const Ogre::Camera* camera = handler->getMount()->camera;
        ASSERT_NE(camera, nullptr);
        Ogre::Matrix4 placed;
        text->getWorldTransforms(&placed);
        const Ogre::Vector3 at = placed.getTrans();
        const Ogre::Vector4 seen =
            camera->getProjectionMatrix() * camera->getViewMatrix() * Ogre::Vector4(at.x, at.y, at.z, 1.0f);
        ASSERT_GT(seen.w, 0.0f) << "the text stands behind the camera at " << at;
        EXPECT_LT(std::abs(seen.x / seen.w), 1.0f) << at;
        EXPECT_LT(std::abs(seen.y / seen.w), 1.0f) << at;
    }

    SessionManager* session = nullptr;
    CameraRig* rig = nullptr;
    int handlerInPlay = -1;
    std::set<int> kindsRun;
};
} // namespace

// A gate to the test levels' next level, far enough from where the ship lands there for the camera's
// route flight (2,500 units), then the map tour of the level's missions (its frame face on to the
// camera); the first mission brings the area's presentation (its texts readable in front of the
// camera); then play goes on in the new level.
TEST_F(PresentationGameModeTest, AGateTravelShowsTheMapTourAndTheAreaPresentationAndPlayGoesOn)
{
    enterAndSettle(33);
    GateManager* gates = Singleton<GateManager>::instance;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // A presentation that starts while the gate opens (a late start-up one: its timing follows the
    // real clock, as the opening's does) makes the gate pass at once, without its tour, and the
    // tour would be waited for in vain: the travel ends the wait too, and is made again through a
    // new gate once the presenter has settled, up to three times.
    Gate* gate = nullptr;
    int levelBefore = -1;
    bool toured = false;
    std::string passedAtOnce;
    for (int attempt = 1; attempt <= 3 && !toured; ++attempt)
    {
        if (attempt > 1)
            settlePresenter();
        levelBefore = catalogue->getCurrentArea()->currentLevel;
        gate = gates->createGate(0, true, catalogue->currentArea, levelBefore == 1 ? 2 : 1,
                                 Ogre::Vector3(0.0f, 0.0f, 3000.0f), Ogre::Quaternion::IDENTITY);
        ASSERT_NE(gate, nullptr);
        kindsRun.clear();
        gate->beginTravel(session->playerUnit);
        ASSERT_TRUE(runNoting([&] { return presenter()->currentKind == 11 || gate->travelPhase == 0; }))
            << "gate phase " << gate->travelPhase << ", presenter step " << presenter()->step << ", queued "
            << presenter()->queue.size() << ", level " << catalogue->getCurrentArea()->currentLevel;
        toured = presenter()->currentKind == 11;
        if (!toured)
        {
            passedAtOnce += "\n  travel " + std::to_string(attempt) + ": passed at once; the presenter's last kind " +
                            std::to_string(presenter()->lastKind) + ", kinds run:";
            for (const int kind : kindsRun)
                passedAtOnce += " " + std::to_string(kind);
        }
    }
    ASSERT_TRUE(toured) << "no travel showed the map tour:" << passedAtOnce;
    EXPECT_NE(catalogue->getCurrentArea()->currentLevel, levelBefore);
    ASSERT_TRUE(runNoting([&] { return presenter()->isIdle() && gate->travelPhase == 0; },
                          {{11, 8, 0.12f, "49-map-tour", [&] {
                              // The map's frame lies face on to the camera looking down on it and
                              // fills much of the view, not seen edge-on as a line.
                              const Ogre::Vector2 share = screenShare({presenter()->mapView->frame});
                              EXPECT_GT(share.x, 0.5f) << share;
                              EXPECT_GT(share.y, 0.5f) << share;
                              EXPECT_LT(share.x, 1.0f) << share;
                              EXPECT_LT(share.y, 1.0f) << share;
                          }},
                          {14, 4, 0.0f, "49-area-presentation",
                           [&] { expectTextReadable(presenter()->crystalView->prompter); },
                           [&] { return typedTextShown(presenter()->crystalView->prompter); }},
                          {14, 5, 2.0f, "49-area-avatar"}}));
    EXPECT_EQ(kindsRun, (std::set<int>{11, 14}));
    EXPECT_EQ(presenter()->lastKind, 14);
    EXPECT_EQ(presenter()->droppedEvents, 0);
    expectPlayGoesOn();
}

// A story's travel into the limbus (from as far) shows the milestone globe, writes the backup once while the
// screen is black, and play goes on in the limbus.
TEST_F(PresentationGameModeTest, ATravelIntoTheLimbusShowsTheGlobeAndWritesTheBackupOnceAtTheBlackScreen)
{
    enterAndSettle(29);
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    int limbus = -1;
    for (int i = 0; i < catalogue->getAreaCount() && limbus < 0; ++i)
        if (catalogue->isAreaLimbus(i))
            limbus = i;
    ASSERT_GE(limbus, 0);
    Gate* gate = Singleton<GateManager>::instance->createGate(0, true, limbus, 0, Ogre::Vector3(0.0f, 0.0f, 3000.0f),
                                                              Ogre::Quaternion::IDENTITY);
    ASSERT_NE(gate, nullptr);
    const int written = presenter()->globeView->backupsWritten;
    gate->beginTravel(session->playerUnit);
    ASSERT_TRUE(runNoting([&] { return presenter()->currentKind == 15; }));
    EXPECT_TRUE(catalogue->isCurrentAreaLimbus());
    ASSERT_TRUE(runNoting([&] { return presenter()->isIdle() && gate->travelPhase == 0; },
                          {{15, 4, 1.0f, "49-milestone-globe", [&] {
                                const Milestone* milestone = presenter()->globeView->milestone;
                                ASSERT_NE(milestone, nullptr);
                                std::vector<ModelObject*> models = milestone->getGears();
                                models.push_back(milestone->getCentreModel());
                                for (const auto& spoke : milestone->getSpokes())
                                    models.insert(models.end(), spoke.begin(), spoke.end());
                                // The wheel stands in front of the camera, whole and plainly seen.
                                const Ogre::Vector2 share = screenShare(models);
                                EXPECT_LT(share.y, 0.9f) << share;
                                EXPECT_GT(share.y, 0.2f) << share;
                            }}}));
    EXPECT_TRUE(kindsRun.count(15));
    EXPECT_EQ(presenter()->globeView->backupsWritten, written + 1);
    EXPECT_EQ(presenter()->droppedEvents, 0);
    expectPlayGoesOn();
}

// The trial boss defeated in the story: its closing fades out and back into play. A boss vanquished
// in the story: its closing film (the messages, the long fade) ends the level, and the run is
// handed to the state after it.
TEST_F(PresentationGameModeTest, ABossesClosingFilmHandsTheRunOn)
{
    enterAndSettle(29);
    GoalManager* goals = Singleton<GoalManager>::instance;
    goals->onEvent(38);
    ASSERT_TRUE(runNoting([&] { return presenter()->isIdle(); }, {{22, -1, 8.0f, "49-trial-boss-closing"}}));
    EXPECT_TRUE(kindsRun.count(22));
    EXPECT_EQ(presenter()->lastKind, 22);
    expectPlayGoesOn();

    kindsRun.clear();
    goals->onEvent(37);
    ASSERT_TRUE(runNoting([&] { return !presenter() || presenter()->isIdle(); }, {{21, -1, 14.0f, "49-boss-closing"}}));
    EXPECT_EQ(kindsRun, (std::set<int>{21}));
    // The goal manager went with the mode: the state the run was handed to tells its sub-state
    // (3: the story's end, 5: the stage select).
    ASSERT_TRUE(runUntil([&] { return game->currentStateId != 29; }));
    EXPECT_TRUE(game->currentStateId == 28 || game->currentStateId == 36) << game->currentStateId;
}
