// The play-state base in the real scene: the gameplay managers made and unmade in their orders,
// the order of a logic step and of a pass, the pause with its refusals and its menu, the level
// reset, the floating origin, the HUD build's height factor and the pool warm-up.

#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/Compass.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudArmourLine.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/ProgressFlags.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/EtherField.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/RayQueryHolder.h"
#include "GameEngine/Scene/TrailManager.h"
#include "Platform/Platform.h"

#include "Internal/Game/Presentation/HudTestSupport.h"
#include "Internal/Game/States/PlayStateTrace.h"
#include "Internal/Game/World/ElementTestSupport.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"
#include "Internal/GameEngine/Support/RenderCapture.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The steps a trace holds that start with the prefix, without it.
std::vector<std::string> tracedWith(const std::string& prefix)
{
    // Keeps the order of the trace, so the result can be compared with a whole expected sequence.
    // With the prefix "create ", a step "create HudManager" comes back as "HudManager", while
    // "destroy HudManager" is left out.
    std::vector<std::string> steps;
    for (const std::string& step : traced)
        if (step.rfind(prefix, 0) == 0)
            steps.push_back(step.substr(prefix.size()));
    return steps;
}

// A play state whose set-up steps only record that they ran.
class RecordingPlayState : public PlayStateSceneHandler
{
public:
    // With these bodies empty a test gets the managers but no start: no ship, no players and no
    // HUD pieces. Tests that need them call buildHud themselves, or put a TestShip into the
    // session's playerUnit.
    void startGoals() override {}
    void sendSecondGoalEvent() override {}
    void attachPlayersToScene() override {}
    void placeGlyphSprite() override {}
    void createPlayers() override {}
    void placePlayerUnits() override {}
    void startHud() override {}
    void loadPlanets() override {}
    void buildSpaceBackdrop() override {}

    using PlayStateSceneHandler::togglePauseWith;
    using PlayStateSceneHandler::warmUpPoolsFrom;
};

// A general action held down for this input step only.
struct PressedAction : InputAction
{
    // Both queries answer true for as long as the object sits in the table, so it must be taken
    // out after one step, or the handler would see a new press at every step.
    PressedAction() : InputAction(0, 0, 0, "Pressed") {}
    bool wasPressed() const override { return true; }
    bool wasPressedSinceFrame() const override { return true; }
};

// An input table of idle general actions in which a test presses one action at a time.
class PressedInput
{
public:
    // The member previous is declared before input, so the old instance is saved before the
    // replacement table is even constructed.
    PressedInput() : previous(Singleton<InputManager>::instance)
    {
        // Every slot gets an idle action, so the code under test can look up any general action,
        // and press can replace a slot without growing the list.
        for (int index = 0; index < InputManager::generalActionCount; ++index)
            input.actions.emplace_back(new InputAction(index, 0, 0, "Idle"));
        Singleton<InputManager>::instance = &input;
    }
    // The destructor's body runs before the member input is destroyed, so the singleton does not
    // point at a dead table in between.
    ~PressedInput() { Singleton<InputManager>::instance = previous; }
    PressedInput(const PressedInput&) = delete;
    PressedInput& operator=(const PressedInput&) = delete;

    // Runs the step with the action pressed, then lets it go.
    template <typename Step>
    void press(int action, Step step)
    {
        // The slot gets another object rather than a changed state, so the step has to look the
        // action up in the table. The index is not checked: it must lie from 0 up to, but not
        // including, generalActionCount.
        input.actions[static_cast<size_t>(action)].reset(new PressedAction());
        step();
        input.actions[static_cast<size_t>(action)].reset(new InputAction(action, 0, 0, "Idle"));
    }

private:
    InputManager* previous;
    InputManager input;
};

// The arcade's start on the test levels: every set-up step with its default body.
class DefaultPlayState : public PlayStateSceneHandler
{
public:
    // The start runs in this class's own constructor because virtual calls made during
    // construction reach no further than the class being constructed. Made from the base
    // constructor, the same calls would not arrive at the overrides below.
    DefaultPlayState()
    {
        appendFadeIn(5.0f);
        runCommonStartSteps("..//XML//Levels//LevelsTest.xml");
    }
    // The overrides name the base class explicitly. That calls the default body directly; an
    // unqualified call would dispatch back to the override and recurse without end.
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override { PlayStateSceneHandler::placePlayerUnits(); }
    void startHud() override { PlayStateSceneHandler::startHud(); }
    void loadPlanets() override { PlayStateSceneHandler::loadPlanets(); }
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    // Runs as part of the play state's warm-up with the Default table. The expected pool sizes for
    // that table are in the warm-up test near the end.
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::Default); }
};

// The dream levels pause on oneiric levels too.
class DreamPlayState : public RecordingPlayState
{
public:
    // Passing false lifts only the refusal on oneiric levels. A busy presenter, a travelling gate
    // and the controls hand-over still refuse the pause, as the table of refusal cases shows.
    void togglePause() override { togglePauseWith(false); }
};

// A human unit read from a fixture file, with its collision flags cleared. Tests keep it on the
// stack and lend its address to the session, so they must set playerUnit back to null before the
// ship goes out of scope; the play state is declared earlier and is destroyed after the ship.
class TestShip : public UnitHuman
{
public:
    explicit TestShip(Player* owner) : UnitHuman(owner, fixture("ElementTwoHulls.xml"), nullptr, nullptr)
    {
        clearCollisionFlags();
    }
};

// Holds the singletons that a play state expects to find but does not create itself: none of these
// five is in creationOrder. The managers in that list appear and disappear with the play state
// that each test constructs, so a test may use them only while its state lives.
class PlayStateTest : public WorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, so the world it provides surrounds
        // the lifetime of everything held here.
        WorldTest::SetUp();
        session = std::make_unique<HeldSingleton<SessionManager>>();
        score = std::make_unique<HeldSingleton<ScoreManager>>();
        backups = std::make_unique<HeldSingleton<BackupManager>>();
        markers = std::make_unique<HeldSingleton<MarkerRegistry>>();
        notifications = std::make_unique<HeldSingleton<NotificationLog>>();
        // The trace is shared by all tests; without this a test would begin with the steps of the
        // one before.
        traced.clear();
        // Message boxes are collected instead of shown, so a test can require that none came up.
        // The listener captures this fixture and must be removed in TearDown, before the fixture
        // is gone.
        Platform::setMessageBoxListener([this](const std::string&, const std::string& text) { boxes.push_back(text); });
    }
    void TearDown() override
    {
        // The hook is a static member and would go on recording in later tests if it stayed set.
        PlayStateSceneHandler::traceHook = nullptr;
        Platform::setMessageBoxListener(nullptr);
        if (ScreenEffects* effects = graphics->screenEffects)
            effects->clearAll();
        // The holders are released in the reverse of the order in which SetUp made them.
        notifications.reset();
        markers.reset();
        backups.reset();
        score.reset();
        session.reset();
        WorldTest::TearDown();
    }
    // Counts the effects recorded at this moment, whoever started them. Tests that expect an exact
    // number therefore call clearAll first, so that effects from the start do not count.
    int countEffects(int kind) const
    {
        const auto& records = graphics->screenEffects->getRecords();
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [kind](const EffectRecord& record) { return record.kind == kind; }));
    }
    // Game time stands still while paused; the real clock runs on.
    void realPasses(int count, uint32_t milliseconds = 100)
    {
        // The clock advances before the HUD's update, so each update sees the new time. Six passes
        // at the default step give 600 ms, which the tests use as long enough for the pause menu
        // to open or close completely. A HudManager must exist.
        for (int pass = 0; pass < count; ++pass)
        {
            clock->realMs += milliseconds;
            Singleton<HudManager>::instance->update();
        }
    }

    // Pointers rather than plain members, so the singletons can be made after the base class's
    // set-up and released before its tear-down.
    std::unique_ptr<HeldSingleton<SessionManager>> session;
    std::unique_ptr<HeldSingleton<ScoreManager>> score;
    std::unique_ptr<HeldSingleton<BackupManager>> backups;
    std::unique_ptr<HeldSingleton<MarkerRegistry>> markers;
    std::unique_ptr<HeldSingleton<NotificationLog>> notifications;
    // The texts of the message boxes raised during the test, in order; the titles are dropped.
    std::vector<std::string> boxes;
};

// The names must match the trace's text after "create " exactly. The expected order of destruction
// is derived from this list too, so a manager added to the play state has to be entered here at
// its place.
const std::vector<std::string> creationOrder = {
    "TrailManager",    "AltarBackdrop",    "RayQueryHolder",   "PlayerManager",  "UnitManager",
    "BlackHoleManager", "ProjectileManager", "AffectorManager", "RopeManager",    "PlanetManager",
    "TotemManager",    "ShrineManager",    "BlockManager",     "SpawnerManager", "KnockerManager",
    "GateManager",     "EtherField",       "CloudLayer",       "DebrisManager",  "AsteroidManager",
    "ItemManager",     "GoalManager",      "EventPresenter",   "SharedColour",   "PopulationController",
    "AreaCatalogue",   "HudManager",       "ProgressFlags"};

// The order in which both the logic step and the rendered pass visit the pooled managers. It is
// not the order of creation: ShrineManager comes before TotemManager here and after it there.
const std::vector<std::string> pooledOrder = {
    "PlayerManager", "UnitManager",  "ProjectileManager", "AffectorManager", "DebrisManager", "AsteroidManager",
    "ShrineManager", "TotemManager", "ItemManager",       "BlockManager",    "SpawnerManager", "KnockerManager",
    "PlanetManager", "BlackHoleManager", "GateManager",   "RopeManager"};

// Compares complete sequences, so a missing, added or doubled manager fails the test just as a
// swapped pair does.
TEST_F(PlayStateTest, ManagersAreMadeAndUnmadeInTheirOrdersForEveryPlayState)
{
    // Set before the state is constructed, because the managers are created during its
    // construction.
    PlayStateSceneHandler::traceHook = recordStep;
    // The second run shows that the first left nothing behind. A manager that survived would be
    // kept instead of created, and its name would be missing from the second trace.
    for (int run = 0; run < 2; ++run)
    {
        traced.clear();
        auto state = std::make_unique<RecordingPlayState>();
        EXPECT_EQ(tracedWith("create "), creationOrder);
        EXPECT_NE(Singleton<RayQueryHolder>::instance, nullptr);
        EXPECT_NE(Singleton<ProgressFlags>::instance, nullptr);
        EXPECT_TRUE(Singleton<SessionManager>::instance->inPlay);
        EXPECT_TRUE(state->isPlayState());
        // Destroying the state adds its steps to the same trace; the prefixes keep the two
        // sequences apart.
        state.reset();

        // The reverse, except that the projectile manager outlives the units and black holes.
        std::vector<std::string> expected(creationOrder.rbegin(), creationOrder.rend());
        // Plain reversal gives "AffectorManager, ProjectileManager, BlackHoleManager, UnitManager,
        // PlayerManager". Taking the projectile manager out and putting it in front of
        // PlayerManager gives "AffectorManager, BlackHoleManager, UnitManager, ProjectileManager,
        // PlayerManager".
        const auto projectiles = std::find(expected.begin(), expected.end(), "ProjectileManager");
        expected.erase(projectiles);
        // The position is searched again after the erase, since erasing from a vector invalidates
        // the iterators from that point on.
        expected.insert(std::find(expected.begin(), expected.end(), "PlayerManager"), "ProjectileManager");
        EXPECT_EQ(tracedWith("destroy "), expected);
        EXPECT_EQ(Singleton<TrailManager>::instance, nullptr);
        EXPECT_EQ(Singleton<HudManager>::instance, nullptr);
        EXPECT_EQ(Singleton<GoalManager>::instance, nullptr);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayStateTest, TheDefaultStartBuildsARunOnTheTestLevels)
{
    {
        // Lives in an inner block, so that the checks after the block can look at what its
        // destruction leaves behind.
        DefaultPlayState state;
        SessionManager* sessionManager = Singleton<SessionManager>::instance;
        ASSERT_NE(sessionManager->player, nullptr);
        EXPECT_EQ(sessionManager->player->getName(), "Dravik");
        ASSERT_NE(sessionManager->player->asHumanPlayer(), nullptr);
        EXPECT_NE(sessionManager->player->asHumanPlayer()->getCameraRig(), nullptr);
        ASSERT_NE(sessionManager->adversaryPlayer, nullptr);
        EXPECT_EQ(sessionManager->adversaryPlayer->getName(), "Enigma");
        // The adversary takes the current area's colour; the red component stands for the whole
        // colour here.
        const Ogre::ColourValue current = Singleton<AreaCatalogue>::instance->getCurrentColour();
        EXPECT_FLOAT_EQ(sessionManager->adversaryPlayer->colour[0], current.r);
        EXPECT_EQ(Singleton<GoalManager>::instance->mode, 0);
        EXPECT_GT(Singleton<AreaCatalogue>::instance->getAreaCount(), 0);
        // The play state switches this flag off while it lives. After the block the same flag must
        // be on again.
        EXPECT_FALSE(graphics->updateRigsInFrame);

        // The fade in lasts the mode's seconds on the real clock.
        bool fadeIn = false;
        // All three properties must meet in one record, so a fade of another length or one on game
        // time does not count. The exact comparison works because 5.0f is the very value given to
        // appendFadeIn.
        for (const EffectRecord& record : graphics->screenEffects->getRecords())
            fadeIn = fadeIn || (record.kind == ScreenEffects::FadeIn && record.duration == 5.0f && !record.gameTime);
        EXPECT_TRUE(fadeIn);

        const HudManager* hud = Singleton<HudManager>::instance;
        EXPECT_NE(hud->pauseMenu, nullptr);
        ASSERT_NE(hud->compass, nullptr);
        // The compass made by the mode's HUD step carries a marker for each marked goal.
        EXPECT_GT(Compass::countMarkedGoals(), 0);
        // The check before this one rules out zero goals; otherwise a compass without markers
        // would pass as 0 equal to 0.
        EXPECT_EQ(hud->compass->getMarkers().size(), static_cast<size_t>(Compass::countMarkedGoals()));
        // The start's score pop-up waits for the first render step; the start text shows and its
        // repeats and closing text wait on the message area.
        EXPECT_EQ(hud->scorePopups.size(), 1u);
        ASSERT_NE(hud->getMessagePrompter(), nullptr);
        EXPECT_EQ(hud->getMessagePrompter()->getQueue().size(), 7u);
        EXPECT_EQ(Singleton<EventPresenter>::instance->mapView->buildCount, 1);

        // The player's ship starts armoured and safe, and the world is centred on it.
        if (Unit* unit = sessionManager->playerUnit)
        {
            ASSERT_NE(unit->asUnitHuman(), nullptr);
            EXPECT_EQ(unit->asUnitHuman()->armourMaximum, 4u);
            EXPECT_EQ(unit->asUnitHuman()->armourCount, 4u);
            EXPECT_TRUE(unit->isInvulnerable());
            Ogre::Vector3 position;
            unit->getPosition(position);
            // One unit is also the distance up to which recentreWorld leaves the centre alone, so
            // the ship need not stand exactly at the origin.
            EXPECT_LT(position.length(), 1.0f);
        }
        else
            ADD_FAILURE() << "no player unit after the start";
        // The warm-up fills the projectile pool with free objects and must not leave a shot flying
        // at the start.
        EXPECT_TRUE(Singleton<ProjectileManager>::instance->getPool().getActive().empty());
    }
    // The destructor hands rig updates back to the frame and removes the adversary from the
    // session, which itself outlives the play state.
    EXPECT_TRUE(graphics->updateRigsInFrame);
    EXPECT_EQ(Singleton<SessionManager>::instance->adversaryPlayer, nullptr);
}

TEST_F(PlayStateTest, AManagerThatExistsAlreadyIsKeptAndLoggedWithoutAMessageBox)
{
    // Made before the play state, so that the state finds the slot already taken. The ticker text
    // marks this instance: finding it again shows that its contents were kept as well as its
    // address.
    Singleton<HudManager>::create();
    HudManager* existing = Singleton<HudManager>::instance;
    existing->appendTicker("kept");
    {
        RecordingPlayState state;
        EXPECT_EQ(Singleton<HudManager>::instance, existing);
        EXPECT_EQ(existing->countTickerTexts(), 1u);
        EXPECT_NE(Singleton<ItemManager>::instance, nullptr);
    }
    EXPECT_TRUE(boxes.empty());
    // Being kept does not change the ownership: the play state destroys the manager at its end
    // although it did not create it. The pointer existing is dangling from here on.
    EXPECT_EQ(Singleton<HudManager>::instance, nullptr);
}

TEST_F(PlayStateTest, ALogicStepAndAPassRunTheirStepsInOrder)
{
    // Constructed before the hook is set, so the trace holds no "create" steps and can be compared
    // as a whole.
    RecordingPlayState state;
    PlayStateSceneHandler::traceHook = recordStep;
    state.fixedUpdate();
    std::vector<std::string> expected = {"update PopulationController"};
    for (const std::string& name : pooledOrder)
        expected.push_back("update " + name);
    EXPECT_EQ(traced, expected);

    traced.clear();
    // Both flags are raised so that no guarded step is skipped in this pass. The scale of 1 keeps
    // game time running.
    clock->renderStep = true;
    clock->logicStep = true;
    clock->timeScale = 1.0f;
    state.update();
    // The pass has its own sequence around the pooled managers: the camera, presenter, scene and
    // backdrop come first, then the managers' updateFrame, and the dispatch of the goal's
    // sub-state comes last.
    expected = {"updateCameraTracks", "update EventPresenter", "update Scene", "update AltarBackdrop"};
    for (const std::string& name : pooledOrder)
        expected.push_back("updateFrame " + name);
    for (const char* step : {"update CloudLayer", "update EtherField", "update MissionManager", "update HudManager",
                             "update ProgressFlags", "step TrailManager", "refresh TrailManager",
                             "update BackupManager", "update ScoreManager", "dispatch subState"})
        expected.push_back(step);
    EXPECT_EQ(traced, expected);

    // A pass that neither renders nor steps the logic leaves the guarded steps out.
    traced.clear();
    // Both flags drop together, so this shows that the three steps are guarded but not which of
    // the two flags guards which step.
    clock->renderStep = false;
    clock->logicStep = false;
    state.update();
    for (const char* guarded : {"update EtherField", "update ProgressFlags", "step TrailManager"})
        EXPECT_EQ(std::count(traced.begin(), traced.end(), guarded), 0) << guarded;
    // The trails have two steps: stepping them is guarded, while refreshing them happens in each
    // pass, even in this one.
    EXPECT_EQ(std::count(traced.begin(), traced.end(), "refresh TrailManager"), 1);
}

TEST_F(PlayStateTest, TheGoalSubStateRequestsTheNextState)
{
    // Without a game object the requests go nowhere; the run-finished hook still runs.
    struct FinishingPlayState : RecordingPlayState
    {
        // Counts the calls, so the test sees both that the hook stays silent and that it runs
        // exactly once.
        void onRunFinished() override { ++finished; }
        int finished = 0;
    } state;
    GoalManager* goals = Singleton<GoalManager>::instance;
    for (int subState : {0, 1, 2, 3, 5})
    {
        // Written anew before each pass, so that each value is tested on its own. The dispatch
        // happens within update, which is why a single pass is enough.
        goals->subState = subState;
        state.update();
    }
    EXPECT_EQ(state.finished, 0);
    // Of the values 0 to 5 this is the only one that ends the run through the hook.
    goals->subState = 4;
    state.update();
    EXPECT_EQ(state.finished, 1);
}

// One reason for refusing a pause, with the exceptions to it. Where both flags are false, neither
// kind of play state pauses and the controls entry does nothing.
struct RefusalCase
{
    const char* name;
    // Must run after the play state is constructed and its HUD is built, since it changes
    // singletons that the state creates.
    std::function<void()> arrange;
    bool dreamPauses;     // the dream levels' pause is not refused
    bool controlsAllowed; // the controls entry is not refused
};

TEST_F(PlayStateTest, APauseIsRefusedWhileTheGameIsBusyWithoutFlashOrMenu)
{
    const std::vector<RefusalCase> cases = {
        {"presenter busy", [] { Singleton<EventPresenter>::instance->step = 11; }, false, false},
        {"presenter queued", [] { Singleton<EventPresenter>::instance->queue.push_back({}); }, false, false},
        {"gate travelling",
         [] {
             Gate* gate = Singleton<GateManager>::instance->createGate(0, true, 0, 0, Ogre::Vector3::ZERO,
                                                                       Ogre::Quaternion::IDENTITY);
             // A failed assertion leaves only this lambda. The failure is recorded, but the test
             // itself goes on with no gate travelling.
             ASSERT_NE(gate, nullptr);
             gate->travelPhase = 1;
         },
         false, false},
        {"oneiric level",
         [] {
             // Index 0 means the area added here only as long as the catalogue was empty, which
             // holds for a RecordingPlayState because it loads no levels.
             AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
             catalogue->areas.emplace_back();
             catalogue->areas.back().levels.push_back(Level(false, true, "", ""));
             catalogue->currentArea = 0;
         },
         true, true},
        {"controls hand-over", [] { Singleton<HudManager>::instance->pauseMenuState = 2; }, false, false},
    };
    // Five cases with two kinds of state make ten runs. Each run builds its own state, so what a
    // case arranged in the managers disappears with them and cannot spoil the next run.
    for (const RefusalCase& refusal : cases)
        for (bool dream : {false, true})
        {
            SCOPED_TRACE(std::string(refusal.name) + (dream ? " (dream)" : ""));
            // Both branches are converted to the base pointer because the conditional operator
            // needs one common type.
            std::unique_ptr<PlayStateSceneHandler> state =
                dream ? std::unique_ptr<PlayStateSceneHandler>(new DreamPlayState)
                      : std::unique_ptr<PlayStateSceneHandler>(new RecordingPlayState);
            state->buildHud();
            // Only effects started by the toggle may remain, so the count of flashes below is
            // exactly 0 or 1.
            graphics->screenEffects->clearAll();
            refusal.arrange();
            clock->timeScale = 1.0f;
            state->togglePause();
            // A time scale of zero is what being paused means here. Of the ten runs only the dream
            // state on the oneiric level gets there: dream and dreamPauses are both true in that
            // run alone.
            const bool paused = clock->timeScale == 0.0f;
            EXPECT_EQ(paused, dream && refusal.dreamPauses);
            EXPECT_EQ(countEffects(ScreenEffects::WhiteFlash), paused ? 1 : 0);
            // No HUD pass has run since the toggle, so an accepted pause is still at Opening and
            // not yet at Active.
            EXPECT_EQ(Singleton<HudManager>::instance->pauseMenu->getMode(),
                      paused ? MenuSelector::Opening : MenuSelector::Closed);
            // The controls entry is refused alike, except on an oneiric level.
            const int handOver = Singleton<HudManager>::instance->pauseMenuState;
            state->openControls();
            EXPECT_EQ(Singleton<HudManager>::instance->pauseMenuState, refusal.controlsAllowed ? 1 : handOver);
            clock->timeScale = 1.0f;
        }
}

TEST_F(PlayStateTest, PausingTwiceResumesAtTheSavedScaleThroughTheMenu)
{
    RecordingPlayState state;
    state.buildHud();
    HudManager* hud = Singleton<HudManager>::instance;
    MenuSelector* menu = hud->pauseMenu;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getLabels().size(), 3u);
    graphics->screenEffects->clearAll();
    // Different values for the current and the saved scale, so that mixing them up would show. The
    // pause moves 0.5 into savedTimeScale and sets the scale to 0; the resume brings 0.5 back and
    // leaves the saved scale at 1.
    clock->timeScale = 0.5f;
    clock->savedTimeScale = 1.0f;

    state.togglePause();
    EXPECT_EQ(clock->timeScale, 0.0f);
    EXPECT_EQ(clock->savedTimeScale, 0.5f);
    EXPECT_EQ(countEffects(ScreenEffects::WhiteFlash), 1);
    // The game's scale is zero now, so the menu can only get from Opening to Active if it is
    // animated by the real clock.
    realPasses(6);
    ASSERT_EQ(menu->getMode(), MenuSelector::Active);
    EXPECT_FLOAT_EQ(menu->getAlpha(), 1.0f);

    // Down twice wraps past the last entry back to the first; resume is entry 0.
    menu->moveSelection(1);
    // With three entries the index goes 0, 1, 2, and one further step leads from 2 back to 0.
    menu->moveSelection(1);
    EXPECT_EQ(menu->getSelectedIndex(), 2);
    menu->moveSelection(1);
    EXPECT_EQ(menu->getSelectedIndex(), 0);
    // The selected entry is shown between "> " and " <", while getLabels returns the bare text.
    EXPECT_EQ(menu->entryText(0), Ogre::UTFString("> ") + menu->getLabels()[0] + Ogre::UTFString(" <"));
    // The menu only takes the choice; the play state carries it out. No input step runs in this
    // test, so the state's handler is called by hand.
    menu->accept();
    state.onPauseMenuChoice();
    EXPECT_EQ(clock->timeScale, 0.5f);
    EXPECT_EQ(clock->savedTimeScale, 1.0f);
    realPasses(6);
    EXPECT_EQ(menu->getMode(), MenuSelector::Closed);
    EXPECT_EQ(menu->getAlpha(), 0.0f);
}

TEST_F(PlayStateTest, ThePauseMenusEntriesShowInTheMiddleOfTheScreenWhilePaused)
{
    RecordingPlayState state;
    state.buildHud();
    // Renders the scene to pixels, so this test notices a menu that exists and reports Active but
    // cannot be seen.
    RenderCapture capture(scene->getSceneManager(), "PauseMenuCapture");
    // The capture looks through the player's camera, in front of which the HUD's menu hangs.
    Ogre::SceneNode* eye = scene->getSceneManager()->getRootSceneNode()->createChildSceneNode();
    eye->attachObject(capture.camera);
    // The derived pose is the camera's pose in the world, including that of its parent nodes,
    // which a node directly under the root needs. It is copied once, so the rig must stay where it
    // is for the rest of the test.
    eye->setPosition(rig->mount->camera->getDerivedPosition());
    eye->setOrientation(rig->mount->camera->getDerivedOrientation());
    const auto middle = [](const std::vector<uint8_t>& pixels) {
        return RenderCapture::countBright(pixels, 0.3f, 0.4f, 0.7f, 0.6f, 120);
    };
    // Nothing bright is in the middle before the pause, so the bright pixels counted later come
    // from the menu.
    EXPECT_EQ(middle(capture.render()), 0);
    clock->timeScale = 1.0f;
    state.togglePause();
    realPasses(6);
    const std::vector<uint8_t> open = capture.render();
    EXPECT_GT(middle(open), 100);
    // The second toggle resumes without any choice made in the menu, and the menu has to disappear
    // in this case too.
    state.togglePause();
    realPasses(6);
    EXPECT_EQ(middle(capture.render()), 0);
    // The camera belongs to the capture, which lives until the end of the test, so it is detached
    // before its node is destroyed.
    eye->detachAllObjects();
    scene->getSceneManager()->destroySceneNode(eye);
}

TEST_F(PlayStateTest, ThePlayersKeysPauseChooseInTheMenuAndShowTheMap)
{
    RecordingPlayState state;
    state.buildHud();
    HudManager* hud = Singleton<HudManager>::instance;
    // Replaces the input table for the rest of the test. Each press below covers exactly one call
    // of handleInput.
    PressedInput input;
    clock->timeScale = 1.0f;
    const auto inputStep = [&] { state.handleInput(); };

    // Either pause action pauses; the menu opens and takes the keys once it is up.
    input.press(35, inputStep);
    EXPECT_EQ(clock->timeScale, 0.0f);
    realPasses(6);
    ASSERT_EQ(hud->pauseMenu->getMode(), MenuSelector::Active);
    // Action 3 moves on and action 2 moves back: two presses of 3 go from 0 over 1 to 2, and one
    // press of 2 returns to 1.
    input.press(3, inputStep);
    input.press(3, inputStep);
    input.press(2, inputStep);
    EXPECT_EQ(hud->pauseMenu->getSelectedIndex(), 1);
    // Back to entry 0, resume, which action 10 then accepts; the input step carries the choice out
    // at once.
    input.press(2, inputStep);
    input.press(10, inputStep);
    EXPECT_EQ(clock->timeScale, 1.0f);
    // No HUD pass has run since the resume, so the menu has had no time to close. The pause keys
    // must work all the same, and the second press resumes before the menu is up.
    input.press(1, inputStep);
    EXPECT_EQ(clock->timeScale, 0.0f);
    input.press(1, inputStep);
    EXPECT_EQ(clock->timeScale, 1.0f);

    // The map action shows and hides the solar map; hiding it also drops the presenter's flag.
    input.press(28, inputStep);
    EXPECT_TRUE(hud->solarMapShown);
    // Set by hand so that there is a flag to drop; the toggle that showed the map did not need it.
    hud->solarMapTimed = true;
    input.press(28, inputStep);
    EXPECT_FALSE(hud->solarMapShown);
    EXPECT_FALSE(hud->solarMapTimed);
}

TEST_F(PlayStateTest, TheMenuChoicesOpenTheControlsAndLeaveTheRun)
{
    RecordingPlayState state;
    state.buildHud();
    HudManager* hud = Singleton<HudManager>::instance;
    MenuSelector* menu = hud->pauseMenu;
    clock->timeScale = 1.0f;
    state.togglePause();
    realPasses(6);
    graphics->screenEffects->clearAll();

    // Entry 1 is the controls entry. Choosing it does not resume: the scale stays at zero during
    // the hand-over.
    menu->moveSelection(1);
    menu->accept();
    state.onPauseMenuChoice();
    EXPECT_EQ(hud->pauseMenuState, 1);
    EXPECT_EQ(countEffects(ScreenEffects::FadeToBlack), 1);
    // While the HUD hands over, neither the pause nor the menu reacts.
    state.togglePause();
    EXPECT_EQ(clock->timeScale, 0.0f);
    // Once the fade to black is over the HUD asks for the controls screen.
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, 1);
    graphics->screenEffects->clearAll();
    hud->update();
    EXPECT_EQ(hud->pauseMenuState, 2);

    // Ends the hand-over by hand and lets the clock run again before the state is destroyed.
    hud->pauseMenuState = 0;
    clock->timeScale = 1.0f;
}

// Exit asks its yes/no question first (the question opens on no): no returns to the paused menu
// with exit still selected and the run going on; yes leaves the run.
TEST_F(PlayStateTest, ThePauseMenusExitAsksFirstAndNoReturnsToTheMenu)
{
    RecordingPlayState state;
    state.buildHud();
    HudManager* hud = Singleton<HudManager>::instance;
    MenuSelector* menu = hud->pauseMenu;
    PressedInput input;
    const auto inputStep = [&] { state.handleInput(); };
    // Alternates a HUD pass and an input step with nothing pressed until the menu reaches the
    // mode. At most 20 passes, or 2 seconds of real time, keep a stuck menu from hanging the test.
    // It returns the mode reached, so a failure shows where the menu stopped.
    const auto settle = [&](int mode) {
        for (int pass = 0; pass < 20 && menu->getMode() != mode; ++pass)
        {
            realPasses(1);
            inputStep();
        }
        return menu->getMode();
    };
    // This local pointer hides the fixture's holder of the same name within the test.
    SessionManager* session = Singleton<SessionManager>::instance;
    // Any value but 0 would do: leaving the run sets 0, so an unchanged 2 proves that the run goes
    // on.
    session->viewMode = 2;
    clock->timeScale = 1.0f;
    state.togglePause();
    ASSERT_EQ(settle(MenuSelector::Active), MenuSelector::Active);
    // From entry 0 one step back wraps to entry 2, the exit.
    input.press(MenuSelector::previousAction, inputStep);
    ASSERT_EQ(menu->getSelectedIndex(), 2);

    input.press(MenuSelector::acceptAction, inputStep);
    ASSERT_EQ(settle(MenuSelector::Question), MenuSelector::Question);
    EXPECT_EQ(session->viewMode, 2);
    // Accepts the question as it opened, which means no.
    input.press(MenuSelector::acceptAction, inputStep);
    EXPECT_EQ(settle(MenuSelector::Active), MenuSelector::Active);
    EXPECT_EQ(menu->getSelectedIndex(), 2);
    EXPECT_EQ(clock->timeScale, 0.0f);
    EXPECT_EQ(session->viewMode, 2);

    // The question is asked afresh and stands on no again, so one step to the previous entry is
    // needed to reach yes before accepting.
    input.press(MenuSelector::acceptAction, inputStep);
    ASSERT_EQ(settle(MenuSelector::Question), MenuSelector::Question);
    input.press(MenuSelector::previousAction, inputStep);
    input.press(MenuSelector::acceptAction, inputStep);
    // Leaving takes some passes after yes is accepted, so the loop waits for the view mode itself,
    // with the same limit of 20 passes.
    for (int pass = 0; pass < 20 && session->viewMode != 0; ++pass)
    {
        realPasses(1);
        inputStep();
    }
    EXPECT_EQ(session->viewMode, 0);
    clock->timeScale = 1.0f;
}

TEST_F(PlayStateTest, TheLevelResetPutsThePlayerAtTheStartAndTheBackdropFollowsTheJump)
{
    RecordingPlayState state;
    EtherField* ether = Singleton<EtherField>::instance;
    CloudLayer* clouds = Singleton<CloudLayer>::instance;
    // Built by hand because RecordingPlayState leaves out the backdrop step. Without rays and
    // clouds there would be nothing to compare after the jump.
    ether->build();
    clouds->build();
    TestPlayer player(0, 0, 0);
    TestShip ship(&player);
    SessionManager* sessionManager = Singleton<SessionManager>::instance;
    sessionManager->playerUnit = &ship;
    GoalManager* goals = Singleton<GoalManager>::instance;
    goals->playerStartPosition = Ogre::Vector3(100.0f, 0.0f, -50.0f);
    goals->startDirection = Ogre::Vector3::UNIT_Z;
    ship.setPosition(Ogre::Vector3(400.0f, 20.0f, 300.0f));
    // The backdrop's positions are taken after the ship was moved and before the reset, so the
    // difference seen later comes from the reset alone.
    const Ogre::Vector3 cloudCentre = clouds->getCentre();
    ASSERT_FALSE(ether->getRayPositions().empty());
    const Ogre::Vector3 ray = ether->getRayPositions().front();

    // What waits for the HUD before the resume, which resets it.
    HudManager* hud = Singleton<HudManager>::instance;
    hud->addScorePopup(HudManager::ScorePopup());
    hud->levelRecords.push_back(HudManager::LevelRecord());

    // The level reset is reached through resume, which puts the ship at the start position held by
    // the GoalManager.
    state.resume();
    Ogre::Vector3 position;
    ship.getPosition(position);
    EXPECT_TRUE(position.positionEquals(goals->playerStartPosition, 0.01f));
    // Here (100, 0, -50) minus (400, 20, 300) gives (-300, -20, -350). Clouds and rays move by the
    // same vector, so seen from the ship the backdrop stays where it was.
    const Ogre::Vector3 jump = Ogre::Vector3(100.0f, 0.0f, -50.0f) - Ogre::Vector3(400.0f, 20.0f, 300.0f);
    EXPECT_TRUE(clouds->getCentre().positionEquals(cloudCentre + jump, 0.01f));
    EXPECT_TRUE(ether->getRayPositions().front().positionEquals(ray + jump, 0.01f));
    EXPECT_TRUE(hud->scorePopups.empty());
    EXPECT_TRUE(hud->levelRecords.empty());
    // The ship is destroyed before the play state, whose tear-down must not find a pointer to it.
    sessionManager->playerUnit = nullptr;
}

TEST_F(PlayStateTest, TheWorldIsRecentredOnlyPastAThousandUnits)
{
    RecordingPlayState state;
    AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    GoalManager* goals = Singleton<GoalManager>::instance;
    SessionManager* sessionManager = Singleton<SessionManager>::instance;
    clock->renderStep = true;
    // A slanted direction shows that the distance counts and not a single axis: at 1001 units the
    // largest component is only about 667.
    const Ogre::Vector3 direction = Ogre::Vector3(2.0f, -1.0f, 2.0f).normalisedCopy();

    backdrop->place(direction * 999.0f, Ogre::Vector3::ZERO);
    goals->playerStartPosition = Ogre::Vector3(5.0f, 0.0f, 0.0f);
    state.update();
    EXPECT_TRUE(goals->playerStartPosition.positionEquals(Ogre::Vector3(5.0f, 0.0f, 0.0f)));

    // Past 1000 the next rendered pass shifts every stored point by the negated centre.
    const Ogre::Vector3 centre = direction * 1001.0f;
    backdrop->place(centre, Ogre::Vector3::ZERO);
    sessionManager->storedPosition = Ogre::Vector3(1.0f, 2.0f, 3.0f);
    // Without a rendered pass nothing moves, although the centre is already past the limit. The
    // shift waits for the next pass with renderStep set.
    clock->renderStep = false;
    state.update();
    EXPECT_TRUE(goals->playerStartPosition.positionEquals(Ogre::Vector3(5.0f, 0.0f, 0.0f)));
    clock->renderStep = true;
    state.update();
    // Worked out for x: the centre lies at about 667.3, so the start position goes from 5 to about
    // -662.3.
    EXPECT_TRUE(goals->playerStartPosition.positionEquals(Ogre::Vector3(5.0f, 0.0f, 0.0f) - centre, 0.01f));
    EXPECT_TRUE(sessionManager->storedPosition.positionEquals(Ogre::Vector3(1.0f, 2.0f, 3.0f) - centre, 0.01f));
    // The followed point is shifted as well and ends at the origin, so the following pass finds
    // nothing more to shift.
    EXPECT_LT(backdrop->getFollowedPoint().length(), 0.01f);

    // Recentring a centre at exactly 1 does nothing: the test is strictly above.
    backdrop->place(Ogre::Vector3(1.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    // Called directly, recentreWorld has only its own limit of one unit; the limit of 1000 belongs
    // to update.
    state.recentreWorld();
    EXPECT_TRUE(backdrop->getFollowedPoint().positionEquals(Ogre::Vector3(1.0f, 0.0f, 0.0f)));
    backdrop->place(Ogre::Vector3(1.01f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    state.recentreWorld();
    EXPECT_LT(backdrop->getFollowedPoint().length(), 0.001f);
}

TEST_F(PlayStateTest, TheAltarTotemGoesUpOnlyAtTheFirstRecordAndNeverScalesAnotherTotem)
{
    RecordingPlayState state;
    TestPlayer player(0, 0, 0);
    TestShip ship(&player);
    Singleton<SessionManager>::instance->playerUnit = &ship;
    TotemManager* totems = Singleton<TotemManager>::instance;
    // A bystander of another kind, far off, whose scale must survive both calls of
    // placeAltarTotem.
    Totem* other = totems->createTotem(3, Ogre::Vector3(500.0f, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(other, nullptr);
    const Ogre::Vector3 scale = other->getScale();
    GoalManager* goals = Singleton<GoalManager>::instance;

    // Any record after the first: the call must neither colour a material nor add a totem.
    goals->missionManager.currentIndex = 1;
    // Cleared after the bystander was made, so that a material found coloured below can only come
    // from placeAltarTotem.
    graphics->materialColourManager->clearColouredMaterials();
    state.placeAltarTotem();
    EXPECT_TRUE(graphics->materialColourManager->colouredMaterials.empty());
    EXPECT_EQ(totems->getPool().getActive().size(), 1u);

    // At the first record the altar light takes the area colour; a totem that cannot be built
    // leaves the last one as it was.
    goals->missionManager.currentIndex = 0;
    state.placeAltarTotem();
    EXPECT_EQ(graphics->materialColourManager->colouredMaterials, std::vector<std::string>{"AltarLight"});
    // The altar's totem may be missing, in which case the loop sees only the bystander. If it was
    // built, it has to be scaled to 70 on each axis.
    for (const auto& entry : totems->getPool().getActive())
        if (entry.object == other)
            EXPECT_TRUE(other->getScale().positionEquals(scale));
        else
            EXPECT_TRUE(entry.object->getScale().positionEquals(Ogre::Vector3(70.0f, 70.0f, 70.0f)));
    Singleton<SessionManager>::instance->playerUnit = nullptr;
}

TEST(PlayStateHud, TheHeightFactorFollowsTheAspectRatioBetweenFiveByFourAndSixteenByNine)
{
    // The factor falls linearly from 3.2 at 1.25 to 2.2 at 1.7778 and is held constant outside.
    // For 1.6 the way covered is 0.35 of 0.52778, about 0.663, which gives 2.537.
    const struct
    {
        float aspect;
        float factor;
    } cases[] = {{1.0f, 3.2f}, {1.25f, 3.2f}, {1.6f, 3.2f - 0.35f / 0.52778f}, {1.7778f, 2.2f}, {2.33f, 2.2f}};
    for (const auto& entry : cases)
        EXPECT_NEAR(PlayStateSceneHandler::hudHeightFactor(entry.aspect), entry.factor, 0.0005f) << entry.aspect;
}

TEST_F(PlayStateTest, TheHudBuildHandsThePiecesTheirValues)
{
    // The aspect ratio must be set before buildHud, which works the heights out while building.
    rig->mount->setAspectRatio(1.6f);
    // A view wide enough that no text is pulled in from the edge: each stands where it was put.
    rig->mount->setFieldOfView(1.8f);
    RecordingPlayState state;
    state.buildHud();
    const HudManager* hud = Singleton<HudManager>::instance;
    const float h = PlayStateSceneHandler::hudHeightFactor(rig->mount->getAspectRatio());
    // The score text stands at the height the aspect ratio gives, centred both ways; the armour
    // line below it.
    ASSERT_NE(hud->getScorePrompter(), nullptr);
    // At 1.6 the factor h is about 2.537, so the score stands at about 2.41 and the armour line at
    // about 2.05.
    EXPECT_NEAR(HudView::place(hud->getScorePrompter()).y, 0.95f * h, 0.0001f);
    EXPECT_EQ(HudView::alignment(hud->getScorePrompter()), std::make_pair(2, 2));
    ASSERT_NE(hud->getArmourLine(), nullptr);
    EXPECT_NEAR(HudView::place(hud->getArmourLine()->getPrompter()).y, 0.95f * h - 0.3591f, 0.0001f);
    // Every piece of the full HUD stands in the scene.
    const auto parts = [hud] {
        return std::vector<const void*>{hud->pauseMenu,          hud->getUpperPrompter(),
                                        hud->getSidePrompter(),  hud->getScorePrompter(),
                                        hud->getMessagePrompter(), hud->getCockpit(),
                                        hud->getFastForwardIcons().empty() ? nullptr : hud->getFastForwardIcons()[0],
                                        hud->getItemRing(0),     hud->getSolarFilter()};
    };
    const std::vector<const void*> built = parts();
    for (size_t index = 0; index < built.size(); ++index)
        EXPECT_NE(built[index], nullptr) << "piece " << index;
    // A second build changes nothing: the same pieces, no model more in the scene.
    Ogre::SceneManager* scene = ModelObject::currentSceneManager();
    // Counts the models as well, because a second build could add one to the scene while the
    // pointers stayed the same. The local scene hides the fixture's member of that name.
    const size_t entities = scene->getMovableObjects("Entity").size();
    state.buildHud();
    EXPECT_EQ(parts(), built);
    EXPECT_EQ(scene->getMovableObjects("Entity").size(), entities);
}

// The level selection's cockpit shows weapon icons only: no armour line, which stood over the
// screen's heading there, hidden behind its glyphs.
TEST_F(PlayStateTest, ACockpitOfWeaponIconsOnlyHasNoArmourLine)
{
    RecordingPlayState state;
    HudManager* hud = Singleton<HudManager>::instance;
    ASSERT_NE(hud, nullptr);
    // RecordingPlayState builds no HUD pieces, so the cockpit found later is the one made by the
    // call below.
    ASSERT_EQ(hud->getCockpit(), nullptr);
    // The last argument, false, is what leaves the armour line out.
    hud->createCockpit("Latin", "Glow", 4, 3, Ogre::Vector3(-1.4f, 1.3f, 3.0f), Ogre::Vector3(-1.0f, 0.0f, 3.0f),
                       Ogre::Vector3(0.0f, 1.7f, 3.0f), 0.05f, Ogre::ColourValue::White, false);
    EXPECT_NE(hud->getCockpit(), nullptr);
    EXPECT_EQ(hud->getArmourLine(), nullptr);
}

TEST_F(PlayStateTest, TheScoreAttackHudLeavesOutTheStoryPieces)
{
    struct ScoreAttackHud : RecordingPlayState
    {
        void buildHud() override { buildHudWith(HudLayout::ScoreAttack); }
    } state;
    // The story flag is on, so the missing pieces are due to the ScoreAttack layout and not to the
    // flag.
    Singleton<SessionManager>::instance->storyFlag = true;
    state.buildHud();
    const HudManager* hud = Singleton<HudManager>::instance;
    EXPECT_EQ(hud->getSidePrompter(), nullptr);
    EXPECT_EQ(hud->getItemRing(0), nullptr);
    EXPECT_EQ(hud->getSolarFilter(), nullptr);
    // The hit axis without the echo text (rank announcements): its score text and hit texts aligned.
    ASSERT_NE(hud->getScorePrompter(), nullptr);
    // With the same flag the full layout does have this prompter, as the test of the rank
    // announcement's font shows.
    EXPECT_EQ(hud->getEchoPrompter(), nullptr);
    EXPECT_EQ(HudView::alignment(hud->getScorePrompter()), std::make_pair(2, 2));
    EXPECT_EQ(HudView::alignment(hud->getHitPrompter(2)), std::make_pair(0, 2));
    EXPECT_NE(hud->getCockpit(), nullptr);
    EXPECT_NE(hud->pauseMenu, nullptr);
    Singleton<SessionManager>::instance->storyFlag = false;
}

// The rank announcement under the score says "Level" in the player's language: in Japanese it takes
// the wide font (in the Latin font the word was blank), while the score's figures stay Latin.
TEST_F(PlayStateTest, TheRankAnnouncementTakesTheLanguagesFont)
{
    // The folder does not exist, so no settings file takes part, and the language is the one set
    // on the next line.
    GameLanguage language(GameLanguage::defaultTextPrefix, "no-such-folder//GameLanguage.xml");
    language.setLanguageId(5);
    GameLanguage* before = Singleton<GameLanguage>::instance;
    // Has to be in place before buildHud, because the fonts are chosen while the HUD is built.
    Singleton<GameLanguage>::instance = &language;
    Singleton<SessionManager>::instance->storyFlag = true;
    RecordingPlayState state;
    state.buildHud();
    const HudManager* hud = Singleton<HudManager>::instance;
    ASSERT_NE(hud->getEchoPrompter(), nullptr);
    ASSERT_NE(hud->getEchoPrompter()->getFront(), nullptr);
    EXPECT_EQ(hud->getEchoPrompter()->getFront()->main->getFontName(), language.getFontName());
    EXPECT_EQ(hud->getScorePrompter()->getFront()->main->getFontName(), "Latin");
    // Keeps the font check meaningful: if the language's own font were "Latin", the announcement
    // would match it even with the wrong font.
    EXPECT_NE(language.getFontName(), "Latin");
    Singleton<SessionManager>::instance->storyFlag = false;
    // The local language is destroyed at the end of the test, so the singleton must stop pointing
    // at it first.
    Singleton<GameLanguage>::instance = before;
}

TEST_F(PlayStateTest, TheWarmUpLeavesThePoolsHoldingTheTablesObjectsWithNothingActive)
{
    struct Table
    {
        PlayStateSceneHandler::WarmUpTable table;
        size_t items;
        size_t projectiles;
        size_t affectors;
    };
    // For each table, the number of free items, projectiles and affectors that the warm-up has to
    // leave.
    const Table tables[] = {{PlayStateSceneHandler::WarmUpTable::Base, 1, 34, 62},
                            {PlayStateSceneHandler::WarmUpTable::Default, 37, 28, 58},
                            {PlayStateSceneHandler::WarmUpTable::ScoreAttack, 38, 28, 58}};
    // Owns the items created in each run and therefore outlives the play states made in the loop.
    TestPlayer player(0, 0, 0);
    for (const Table& table : tables)
    {
        // A new state for each table gives new managers, so the numbers are not mixed with objects
        // left by the table before.
        RecordingPlayState state;
        ItemManager* items = Singleton<ItemManager>::instance;
        // Items the goals placed before: a message item and an alternative marker stay in the
        // default tables, another kind does not.
        const Ogre::Vector3 position = Ogre::Vector3::ZERO;
        const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        for (int kind : {14, 1, 3})
            items->createItem(&player, kind, &position, &orientation, 0, true);
        // Counted instead of assumed. With all three items placed, the default and score attack
        // tables keep 3 - 1 = 2, kinds 14 and 1, while the base table keeps none.
        const size_t placed = items->getPool().getActive().size();
        state.warmUpPoolsFrom(table.table);

        const size_t kept = table.table == PlayStateSceneHandler::WarmUpTable::Base ? 0 : placed - 1;
        std::vector<int> keptKinds;
        for (const auto& entry : items->getPool().getActive())
            keptKinds.push_back(entry.typeId);
        EXPECT_EQ(keptKinds.size(), kept);
        for (int kind : keptKinds)
            EXPECT_TRUE(kind == 14 || kind == 1) << kind;
        // For items the table gives only a lower bound; the free projectiles and affectors further
        // down must match exactly.
        EXPECT_GE(items->getPool().getFree().size(), table.items);
        const ElementPool& projectiles = Singleton<ProjectileManager>::instance->getPool();
        EXPECT_TRUE(projectiles.getActive().empty());
        EXPECT_EQ(projectiles.getFree().size(), table.projectiles);
        // Every warmed-up affector is free; the only active ones are the rings that items hold.
        const ElementPool& affectors = Singleton<AffectorManager>::instance->getPool();
        for (const auto& entry : affectors.getActive())
            EXPECT_EQ(entry.typeId, 8);
        EXPECT_EQ(affectors.getFree().size(), table.affectors);
        // Whatever the warm-up does with this flag on its way, it must be true at the end.
        EXPECT_TRUE(Singleton<AffectorManager>::instance->soundOnCreate);
    }
}

TEST(PlayStateGlyph, TheAdPanelKeepsTheTexturesAspectCutToFourDecimals)
{
    // The height is 0.6 * 1920 / 1080 * 128 / 256 = 0.53333, cut to 0.5333. The left edge centres
    // the width, (1 - 0.6) / 2 = 0.2, and the top equals 0.25 - 0.5333 / 2 = -0.01665. The narrow
    // tolerance would catch a height that was not cut.
    const PlayStateSceneHandler::GlyphPanel panel = PlayStateSceneHandler::glyphPanel(1920, 1080, 256.0f, 128.0f);
    ASSERT_TRUE(panel.valid);
    EXPECT_FLOAT_EQ(panel.width, 0.6f);
    EXPECT_NEAR(panel.height, 0.5333f, 1e-6f);
    EXPECT_NEAR(panel.left, 0.2f, 1e-6f);
    EXPECT_NEAR(panel.top, -0.01665f, 1e-6f);
    // A missing or empty texture places nothing instead of dividing by zero.
    EXPECT_FALSE(PlayStateSceneHandler::glyphPanel(1920, 1080, 0.0f, 0.0f).valid);
    // A screen without width is refused in the same way as an empty texture.
    EXPECT_FALSE(PlayStateSceneHandler::glyphPanel(0, 1080, 256.0f, 128.0f).valid);
}

TEST(PlayStateAltarTotem, TheTotemStandsAheadOfThePlayerTurnedHalfAboutItsUp)
{
    // A quarter turn about Y carries +Z onto +X, so a mistake between the world's axes and the
    // player's own axes shows in the position.
    const Ogre::Quaternion orientation(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_Y);
    const auto pose = PlayStateSceneHandler::altarTotemPose(Ogre::Vector3(10.0f, 0.0f, 0.0f), orientation);
    // The player's Z axis, where the ship's nose points, is +X here: the totem stands in front.
    EXPECT_TRUE(pose.first.positionEquals(Ogre::Vector3(10.0f + 44.8f, 0.0f, 0.0f), 0.001f));
    // Turned half about its up axis, the totem faces back along the player's -Z (here -X).
    EXPECT_TRUE((pose.second * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::NEGATIVE_UNIT_X, 0.0001f));
    // Up must stay up: a half turn about the player's X axis would also make the totem face back,
    // but would stand it on its head.
    EXPECT_TRUE((pose.second * Ogre::Vector3::UNIT_Y).positionEquals(Ogre::Vector3::UNIT_Y, 0.0001f));
}
}
