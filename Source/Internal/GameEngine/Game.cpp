#include "GameEngine/Game.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/GameClockWait.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/StateSceneHandler.h"
#include "Platform/Platform.h"
#include "Platform/ProcessSignals.h"
#include "Platform/ThreadWait.h"

#include <OgreRenderWindow.h>
#include <OgreVector.h>

#include <algorithm>
#include <sstream>

namespace
{
constexpr int suspendSoundId = 71;
constexpr float suspendFadeSeconds = 1.0f;
constexpr unsigned statisticsIntervalMs = 5000;
constexpr unsigned memoryReleaseIntervalMs = 10000;
void releaseFreeMemory(const GameClock& clock);

// The layer used when the program installs none: no game-layer managers, no handlers.
GameLayer emptyGameLayer;
GameLayer* gameLayer = &emptyGameLayer;
bool headlessGame = false;
int startStateId = GameState::testLevels;

GameLayer& layer()
{
    return *gameLayer;
}

// A pass that was neither a render step nor a logic step is followed by a sleep until the clock's
// next step is due, or until the frame in flight is finished (a render step may then be due at
// once): the loop holds no core between its steps, and the software renderer's threads get it.
void waitForNextStep(const GameClock& clock, const GraphicsManager* graphics)
{
    if (clock.renderStep || clock.logicStep)
        return;
    const int64_t microseconds = GameClockWait::microsecondsToNextStep(clock);
    const uint32_t drawing = static_cast<uint32_t>(RenderState::FrameRequested);
    if (graphics && clock.renderStateSource && clock.renderStateSource->load() == drawing)
        Platform::waitWhileEqual(*clock.renderStateSource, drawing, microseconds);
    else
        Platform::sleepMicroseconds(microseconds);
}

// Destroys a singleton only when it exists: after a failed start-up the later managers were
// never created, and shutdown must still run in order without misuse warnings.
template <typename T>
void destroyIfCreated()
{
    if (Singleton<T>::instance)
        Singleton<T>::destroy();
}

template <typename T>
void logCreated(const char* name)
{
    if (Singleton<T>::instance)
        logLine(std::string("Created ") + name, 2);
}
}

Game* Game::getSingletonPtr()
{
    return Singleton<Game>::instance;
}

void Game::setGameLayer(GameLayer* newLayer)
{
    gameLayer = newLayer ? newLayer : &emptyGameLayer;
}

GameLayer& Game::getGameLayer()
{
    return *gameLayer;
}

void Game::setHeadless(bool headless)
{
    headlessGame = headless;
}

void Game::setStartStateId(int stateId)
{
    startStateId = isStartableState(stateId) ? stateId : GameState::testLevels;
}

int Game::getStartStateId()
{
    return startStateId;
}

bool Game::isStartableState(int stateId)
{
    // 13 only pushes the controls screen over a running state, so nothing can start with it.
    return stateId >= 1 && stateId <= GameState::last && stateId != GameState::unused &&
           stateId != GameState::controlsOverlay;
}

Game::Game()
{
    // OGRE reports failures by exceptions; one that escapes start-up leaves a game that only
    // shuts down what it created, in order.
    try
    {
        createManagers();
        if (startUpFailed)
            return;
        initialiseIndicators();
        handlers.reserve(2);
        currentStateId = GameState::none;
        requestedStateId = startStateId;
        previousStateId = GameState::quit;
        homeStateId = GameState::home;
        secondHomeStateId = 9;
        layer().setTestLevelsFlag();
        // The clock starts with its render-step flag set, so this switch is made at once.
        if (currentStateId != requestedStateId)
            switchState();
        layer().setGameStarted();
    }
    catch (const std::exception& error)
    {
        // A sound device still being opened ahead is closed once it is open: no manager takes it.
        SoundManager::closeDeviceOpenedAhead();
        startUpFailed = true;
        fail(std::string("start-up failed: ") + error.what());
    }
}

Game::~Game()
{
    clearStates();
    destroyManagers();
}

void Game::createManagers()
{
    // The languages read their files before the log opens; what they have to say waits for it.
    LogManager::holdLinesUntilOpen();
    Singleton<EngineLanguage>::create();
    Singleton<GameLanguage>::create();
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog("Log.txt");
    logLine("Created EngineLanguage", 2);
    logLine("Created GameLanguage", 2);
    logLine("Created LogManager", 2);
    Singleton<RandomGenerator>::create();
    logCreated<RandomGenerator>("RandomGenerator");
    Singleton<GameClock>::create();
    logCreated<GameClock>("GameClock");
    layer().createRecordManagers();
    logLine("Created BackupManager, ScoreManager, SessionManager", 2);

    SoundManager::openDeviceAhead();
    if (!headlessGame)
    {
        Singleton<GraphicsManager>::create();
        logCreated<GraphicsManager>("GraphicsManager");
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        PreloadList preloadList;
        preloadList.clear();
        layer().buildPreloadList(preloadList);
        graphics->queuePreloadList(preloadList);
        if (!graphics->startRenderThread())
        {
            SoundManager::closeDeviceOpenedAhead();
            startUpFailed = true;
            const std::string& reason = graphics->getStartFailure();
            fail("start-up failed: " + (reason.empty() ? std::string("the render window could not be opened") : reason));
            return;
        }
    }

    // The sound option lists show engine-language texts; the audio library cannot reach the
    // languages itself, so the game hands it the lookup.
    SoundManager::setTextSource([](int index) {
        EngineLanguage* language = Singleton<EngineLanguage>::instance;
        return language ? std::string(language->getText(index).asUTF8()) : std::string();
    });
    Singleton<SoundManager>::create();
    logCreated<SoundManager>("SoundManager");

    if (!headlessGame)
    {
        Singleton<InputManager>::create();
        logCreated<InputManager>("InputManager");
        InputManager* input = Singleton<InputManager>::instance;
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        input->setFrameNumberSource(&graphics->frameNumber);
        graphics->attachInput(*input);
        input->loadProfile(InputManager::currentProfilePath);
    }

    Singleton<PhysicsManager>::create();
    logCreated<PhysicsManager>("PhysicsManager");
    Singleton<HighlightAnimator>::create();
    logCreated<HighlightAnimator>("HighlightAnimator");
    Singleton<MarkerRegistry>::create();
    logCreated<MarkerRegistry>("MarkerRegistry");
    Singleton<DelayedFunctionQueue>::create();
    logCreated<DelayedFunctionQueue>("DelayedFunctionQueue");
}

void Game::destroyManagers()
{
    logLine("Destroying DelayedFunctionQueue", 2);
    destroyIfCreated<DelayedFunctionQueue>();
    logLine("Destroying ScoreManager", 2);
    layer().destroyScoreManager();
    logLine("Destroying BackupManager", 2);
    layer().destroyBackupManager();
    logLine("Destroying MarkerRegistry", 2);
    destroyIfCreated<MarkerRegistry>();
    logLine("Destroying HighlightAnimator", 2);
    destroyIfCreated<HighlightAnimator>();
    logLine("Destroying PhysicsManager", 2);
    destroyIfCreated<PhysicsManager>();
    logLine("Destroying InputManager", 2);
    destroyIfCreated<InputManager>();
    logLine("Destroying SoundManager", 2);
    destroyIfCreated<SoundManager>();
    logLine("Destroying GraphicsManager", 2);
    destroyIfCreated<GraphicsManager>();
    logLine("Destroying SessionManager", 2);
    layer().destroySessionManager();
    logLine("Destroying GameClock", 2);
    destroyIfCreated<GameClock>();
    logLine("Destroying RandomGenerator", 2);
    destroyIfCreated<RandomGenerator>();
    logLine("Destroying LogManager", 2);
    destroyIfCreated<LogManager>();
    destroyIfCreated<GameLanguage>();
    destroyIfCreated<EngineLanguage>();
}

void Game::initialiseIndicators()
{
    layer().initialiseIndicators();
}

void Game::run()
{
    try
    {
        bool stopTaken = false;
        while (!quitRequested)
        {
            // A stop signal ends the game the way its own exit does: the quit state is requested
            // and the next pass leaves the states, then the ordinary shutdown follows.
            if (!stopTaken && Platform::isStopRequested())
            {
                stopTaken = true;
                logLine("Stop signal received: the game ends", 2);
                requestedStateId = GameState::quit;
            }
            frame();
            // Also while a requested switch waits for its render step: the pass before it would
            // otherwise come again at once, thousands of times.
            if (!quitRequested)
                waitForNextStep(*Singleton<GameClock>::instance, Singleton<GraphicsManager>::instance);
        }
    }
    catch (const std::exception& error)
    {
        // Nothing may leave the loop with the render thread running: stop here and let the
        // normal shutdown follow.
        fail(std::string("the main loop failed: ") + error.what());
        quitRequested = true;
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
    {
        graphics->syncWithRenderThread();
        if (graphics->hasRenderFailed() && failure.empty())
            fail("rendering failed: " + graphics->getRenderFailure());
    }
}

void Game::fail(const std::string& reason)
{
    failure = reason;
    logLine("Game stopped, " + reason + "; shutting down", 1);
}

void Game::frame()
{
    GameClock* clock = Singleton<GameClock>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    InputManager* input = Singleton<InputManager>::instance;
    SoundManager* sound = Singleton<SoundManager>::instance;

    // Steps 1 and 2 see the previous pass's flags: the clock is updated below.
    if (clock->renderStep && graphics &&
        !applyWindowState(graphics->isWindowClosed(), graphics->isWindowActive() && graphics->isWindowVisible()))
        return;

    if (graphics)
    {
        graphics->pumpWindowMessages();
        // A frame finished since the last pass is settled before the clock decides this pass's
        // steps, so that the pass woken by the finished frame can hand the next one over. Settled
        // at this pass's end instead, the hand-off waited for another pass, a sleep later.
        graphics->settleFrame();
    }
    clock->update();
    logStatistics();
    releaseFreeMemory(*clock);

    if (currentStateId != requestedStateId)
    {
        if (graphics)
            graphics->syncWithRenderThread();
        switchState();
        return;
    }

    if (clock->renderStep)
        runDelayedFunctions();

    if (clock->logicStep || (clock->renderStep && clock->timeScale == 0.0f))
    {
        if (input)
            input->capture();
        // The first capture for a new state is logged: from here on the state reads the player's
        // input. A key found down at this capture was pressed for the state before (the actions
        // were cleared at the switch) and reads as held, not as a press; a press counts when it is
        // made after this line.
        if (inputStateId != currentStateId)
        {
            inputStateId = currentStateId;
            logLine("State " + std::to_string(currentStateId) + " reads input", 2);
        }
        forEachHandler([](StateSceneHandler& handler) { handler.onInputCaptured(); });
    }

    handleGlobalKeys();

    if (clock->renderStep)
    {
        if (graphics)
            graphics->update();
        forEachHandler([](StateSceneHandler& handler) { handler.handleInput(); });
    }

    if (clock->logicStep)
    {
        forEachHandler([](StateSceneHandler& handler) { handler.fixedUpdate(); });
        if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
            physics->stepSimulation(clock->logicStepSeconds);
    }

    forEachHandler([](StateSceneHandler& handler) { handler.update(); });

    if (clock->renderStep)
    {
        if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        {
            highlights->updateObjectEffects();
            highlights->updateElementEffects();
        }
    }

    // A pass in which a handler requested another state hands no frame over.
    if (!windowSuspended && currentStateId == requestedStateId && graphics)
        graphics->renderFrame();

    if (sound && sound->isAudioOn())
    {
        sound->updateMusic();
        sound->updateSounds();
        sound->updateEngine();
    }
}

bool Game::applyWindowState(bool closed, bool activeAndVisible)
{
    if (closed)
    {
        quitRequested = true;
        return false;
    }
    if (activeAndVisible)
    {
        if (windowSuspended)
            resume();
        return true;
    }
    // While the time scale is already 0 for another reason (an event being presented), losing
    // the focus suspends nothing.
    if (Singleton<GameClock>::instance->timeScale != 0.0f && !windowSuspended)
        suspend();
    return true;
}

void Game::suspend()
{
    GameClock* clock = Singleton<GameClock>::instance;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        sound->playEffect(suspendSoundId, Ogre::Vector3::ZERO, 1.0f);
        sound->startMasterFade(0.0f, suspendFadeSeconds);
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->syncWithRenderThread();
    clock->savedTimeScale = clock->timeScale;
    clock->timeScale = 0.0f;
    windowSuspended = true;
    logLine("Window inactive: game suspended", 2);
}

void Game::resume()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        sound->playEffect(suspendSoundId, Ogre::Vector3::ZERO, 1.0f);
        sound->startMasterFade(1.0f, suspendFadeSeconds);
    }
    Singleton<GameClock>::instance->resumeTimeScale();
    windowSuspended = false;
    logLine("Window active again: game resumed", 2);
}

void Game::runDelayedFunctions()
{
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->run();
}

namespace
{
// Every few seconds the heap's free pages go back to the system, so that the resident size
// follows what the game holds instead of the high-water mark of every burst (the software GL
// driver's shader compiles allocate and free tens of megabytes at a time; without this the
// resident size of the test levels grew by about 2 MB a minute). The first release is timed in
// the log.
void releaseFreeMemory(const GameClock& clock)
{
    // One heap per process, so one timer per process.
    static unsigned lastReleaseRealMs = 0;
    if (clock.realMs - lastReleaseRealMs < memoryReleaseIntervalMs)
        return;
    const bool first = lastReleaseRealMs == 0;
    lastReleaseRealMs = clock.realMs;
    const int64_t start = Platform::queryPerformanceCounter();
    if (Platform::releaseFreeHeapMemory() && first)
    {
        const double ms = 1000.0 * static_cast<double>(Platform::queryPerformanceCounter() - start) /
                          static_cast<double>(Platform::queryPerformanceFrequency());
        std::ostringstream line;
        line.precision(3);
        line << "Free heap memory handed back to the system in " << ms << " ms (every "
             << memoryReleaseIntervalMs / 1000 << " s from now on)";
        logLine(line.str(), 3);
    }
}
}

void Game::logStatistics()
{
    // Counted over the whole interval (the clock's own figures are short samples). Logic steps
    // carry 0.01 to 0.05 s each: the game time they carried per real second shows whether the
    // simulation keeps up (1.0) while render steps approach their limit of 125 per second.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (lastStatisticsRealMs == 0)
    {
        lastStatisticsRealMs = clock->realMs; // the interval starts with this pass
        return;
    }
    ++statistics.passes;
    if (clock->renderStep)
    {
        ++statistics.renderSteps;
        if (const GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        {
            // At a render step the frame before it has just been settled.
            const GraphicsManager::FrameCost& frame = graphics->getLastFrameCost();
            statistics.mostBatches = std::max(statistics.mostBatches, frame.batches);
            statistics.mostTriangles = std::max(statistics.mostTriangles, frame.triangles);
            const double drawMs = frame.drawMicroseconds / 1000.0;
            statistics.drawMilliseconds += drawMs;
            statistics.longestDrawMilliseconds = std::max(statistics.longestDrawMilliseconds, drawMs);
        }
    }
    if (clock->logicStep)
        ++statistics.logicSteps;
    statistics.logicSeconds += clock->logicStepSeconds;
    const unsigned elapsedMs = clock->realMs - lastStatisticsRealMs;
    if (elapsedMs < statisticsIntervalMs)
        return;
    lastStatisticsRealMs = clock->realMs;
    const double seconds = elapsedMs / 1000.0;
    std::ostringstream line;
    line.precision(4);
    line << "Loop: " << statistics.passes / seconds << " passes, " << statistics.renderSteps / seconds
         << " render steps, " << statistics.logicSteps / seconds << " logic steps per second; "
         << statistics.logicSeconds / seconds << " s of game time stepped per second";
    if (statistics.renderSteps > 0.0)
        line << "; frames: at most " << statistics.mostBatches << " batches, " << statistics.mostTriangles
             << " triangles, drawn in " << statistics.drawMilliseconds / statistics.renderSteps << " ms on average ("
             << statistics.longestDrawMilliseconds << " ms at most)";
    statistics = LoopStatistics();
    logLine(line.str(), 3);
}
