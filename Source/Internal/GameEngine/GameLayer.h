#pragma once
// What the game object needs of the game layer, which the engine cannot include: the game's
// record managers (backup, score, session), the start-up preload list, the session fields the
// loop reads, and the factory that builds a state's handler by id. The program installs its
// implementation with Game::setGameLayer before it creates the game object; without one the
// engine runs with no game-layer managers and a factory that builds nothing.

struct PreloadList;
class StateSceneHandler;

class GameLayer
{
public:
    virtual ~GameLayer() = default;

    // Start-up: the backup, score and session managers, in that order.
    virtual void createRecordManagers() {}
    // Shutdown destroys them apart: score and backup early, the session late.
    virtual void destroyScoreManager() {}
    virtual void destroyBackupManager() {}
    virtual void destroySessionManager() {}

    virtual void buildPreloadList(PreloadList& /*list*/) {}
    // Sets the backup indicators and the overlay's pending text colour from the session colour.
    virtual void initialiseIndicators() {}

    // The handler of a state id, or null when the id has none. Id 12 is the controls screen,
    // which the game object also pushes over the running states for id 13.
    virtual StateSceneHandler* createStateHandler(int /*stateId*/) { return nullptr; }
    // The state the game goes to when a state's handler could not be built, so the player is
    // not left on an empty screen; 0 (none) stays on the state without a handler.
    virtual int stateInPlaceOf(int /*stateId*/) { return 0; }

    // Session record.
    virtual void setTestLevelsFlag() {}
    virtual void setGameStarted() {}
    virtual bool isAttractLoopRunning() const { return false; }
    virtual void endAttractLoop() {}
    virtual void clearPlayTimeFields() {}
};
