// The state stack of the game object: the switch between handlers by id, the shared manager
// reset before every new top-level state, the controls screen pushed over the running states,
// the back sequence and the return of control to the players.

#include "GameEngine/Game.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/StateSceneHandler.h"

#include <string>

namespace
{
bool inputPressedSinceFrame(int actionIndex)
{
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(actionIndex).wasPressedSinceFrame();
}

void runQueue()
{
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->run();
}
}

StateSceneHandler* Game::createHandler(int stateId)
{
    if (stateId < 1 || stateId > GameState::last || stateId == GameState::unused)
        return nullptr;
    const int factoryId = stateId == GameState::controlsOverlay ? GameState::controls : stateId;
    return getGameLayer().createStateHandler(factoryId);
}

bool Game::switchState()
{
    GameClock* clock = Singleton<GameClock>::instance;
    if (!clock->renderStep)
        return false;
    if (returnHomeRequested)
    {
        returnHomeRequested = false;
        getGameLayer().endAttractLoop();
        requestedStateId = homeStateId;
    }
    if (currentStateId == requestedStateId)
        return false;

    previousStateId = currentStateId;
    logLine("State switch " + std::to_string(currentStateId) + " -> " + std::to_string(requestedStateId), 2);

    if (requestedStateId == GameState::controlsOverlay)
    {
        if (StateSceneHandler* controls = createHandler(GameState::controlsOverlay))
            handlers.push_back(controls);
        requestedStateId = currentStateId;
        return true;
    }
    if (requestedStateId == GameState::quit)
    {
        clearStates();
        resetManagers();
        quitRequested = true;
    }
    else if (requestedStateId >= 1 && requestedStateId <= GameState::last && requestedStateId != GameState::unused)
    {
        clearStates();
        resetManagers();
        // The chain of set-up screens that led here is over once its play state starts: a later
        // chain (the difficulty screen reached another way) must not find it still pending.
        if (requestedStateId >= GameState::firstPlayState && requestedStateId <= GameState::lastPlayState)
            pendingPlayStateId = GameState::none;
        // Built after the reset, so the handler sets its scene up on freshly reset managers.
        if (StateSceneHandler* handler = createHandler(requestedStateId))
            handlers.push_back(handler);
        else
        {
            const int instead = getGameLayer().stateInPlaceOf(requestedStateId);
            if (instead != GameState::none && instead != requestedStateId)
            {
                // The next render step switches on from the state that has no screen.
                logLine("State " + std::to_string(requestedStateId) + " has no screen; going to state " +
                            std::to_string(instead),
                        1);
                currentStateId = requestedStateId;
                requestedStateId = instead;
                return true;
            }
            logLine("State " + std::to_string(requestedStateId) + " has no handler in this build", 1);
        }
    }
    currentStateId = requestedStateId;
    return true;
}

// A handler's objects may be in the frame the render thread is drawing: that frame ends before
// any handler is deleted (the game may be torn down between two of its passes). Each handler
// leaves the list before it is deleted, so a destructor that asks about the running states
// (the controls screen's, whether a play state runs) sees only those still alive.
void Game::clearStates()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->syncWithRenderThread();
    runQueue();
    while (!handlers.empty())
    {
        StateSceneHandler* handler = handlers.front();
        handlers.erase(handlers.begin());
        delete handler;
    }
}

void Game::resetManagers()
{
    runQueue();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->reset();
    getGameLayer().clearPlayTimeFields();
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->resetScenes();
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->reset();
    if (InputManager* input = Singleton<InputManager>::instance)
        input->resetActions();
    if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
        physics->time = clock->gameMs;
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        highlights->clear();
    if (MarkerRegistry* markers = Singleton<MarkerRegistry>::instance)
        markers->deleteAll();
}

void Game::popState()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->syncWithRenderThread();
    runQueue();
    if (handlers.size() < 2)
        return;
    delete handlers.back();
    handlers.pop_back();
}

void Game::resumePlay()
{
    // Called from game code on any pass, possibly while a frame is being drawn: the queued scene
    // changes may only run once the render thread is idle.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics)
        graphics->syncWithRenderThread();
    runQueue();
    if (graphics)
        graphics->refreshScenes();
    if (InputManager* input = Singleton<InputManager>::instance)
        input->clearActionStates();
    if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
        physics->time = Singleton<GameClock>::instance->gameMs;
    if (HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance)
        highlights->clear();
    forEachHandler([](StateSceneHandler& handler) { handler.resume(); });
}

void Game::beginBack()
{
    if (handlers.empty())
        return;
    StateSceneHandler* top = handlers.back();
    top->lockInput();
    top->beginExit();
    backPending = true;
}

void Game::handleGlobalKeys()
{
    if (!Singleton<GameClock>::instance->renderStep)
        return;
    if (getGameLayer().isAttractLoopRunning() &&
        (inputPressedSinceFrame(InputManager::attractExitAction) || inputPressedSinceFrame(InputManager::backAction)))
        returnHomeRequested = true;

    if (inputPressedSinceFrame(InputManager::backAction) && acceptsBackKey(currentStateId))
    {
        if (!backPending)
        {
            beginBack();
            return;
        }
    }
    else if (!backPending)
        return;

    // A back is pending: the top handler leaves once the exit fade has ended.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const bool effectsDone = !graphics || !graphics->screenEffects || graphics->screenEffects->isEmpty();
    if (effectsDone && !handlers.empty())
    {
        handlers.back()->onBack();
        backPending = false;
    }
}

bool Game::acceptsBackKey(int stateId)
{
    switch (stateId)
    {
    case 5: case 9: case 17: case 18: case 19: case 20: case 22: case 24: case 26: case 27: case 37:
        return true;
    default:
        return stateId < 1 || stateId > GameState::last;
    }
}

bool Game::isPlayStateActive() const
{
    for (const StateSceneHandler* handler : handlers)
        if (handler->isPlayState())
            return true;
    return false;
}
