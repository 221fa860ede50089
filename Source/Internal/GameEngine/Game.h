#pragma once
// The application object: creates and destroys the core manager singletons, owns the stack of
// state scene handlers and the state ids that drive it, and runs the main loop on the logic
// thread beside the graphics manager's render thread.

#include <string>
#include <vector>

class GameLayer;
class StateSceneHandler;

// State ids: 1 to 38 name the screens and play states (29 to 35 are the play states, 24 names
// nothing); -1 ends the program; 13 pushes the controls screen (the handler of 12) over the
// running states.
namespace GameState
{
constexpr int quit = -1;
constexpr int none = 0;
constexpr int home = 6;
constexpr int controls = 12;
constexpr int controlsOverlay = 13;
constexpr int unused = 24;
constexpr int firstPlayState = 29;
constexpr int testLevels = 33;
constexpr int lastPlayState = 35;
constexpr int last = 38;
}

class Game
{
public:
    Game();
    ~Game();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static Game* getSingletonPtr();

    // Installed by the program before the game object is created; the object is not owned.
    static void setGameLayer(GameLayer* layer);
    static GameLayer& getGameLayer();
    // Without a window: no graphics or input manager is created, no render thread runs, and the
    // passes skip the window checks and the frame hand-off. For tests of the state logic.
    static void setHeadless(bool headless);
    // The state the game enters first (the test levels unless a start option chose another).
    // Set before the game object is created; an id outside 1 to 38, 13 or 24 enters 33.
    static void setStartStateId(int stateId);
    static int getStartStateId();
    static bool isStartableState(int stateId);

    // Runs passes until the quit flag is set, then waits for the render thread.
    void run();
    // One pass of the main loop.
    void frame();

    // True when start-up failed (the window could not be opened, or OGRE failed while the first
    // state was built); the game then must not run, only be destroyed.
    bool hasStartUpFailed() const { return startUpFailed; }
    // Why the game could not start or had to stop (start-up, a frame or a pass failed); empty
    // after a normal run. The program exits with an error when it is set.
    const std::string& getFailure() const { return failure; }

    // Steps 1 and 2 of a pass, given the window's state: a closed window sets the quit flag;
    // losing the focus or visibility suspends the game (unless the time scale is already 0),
    // regaining both resumes it. Returns false when the pass must end here.
    bool applyWindowState(bool closed, bool activeAndVisible);

    // ---- State stack and state switch.
    bool switchState();
    void clearStates();
    void resetManagers();
    void popState();
    void resumePlay();
    void beginBack();
    void handleGlobalKeys();
    static bool acceptsBackKey(int stateId);
    bool isPlayStateActive() const;

    const std::vector<StateSceneHandler*>& getHandlers() const { return handlers; }

    bool backPending = false;
    bool quitRequested = false;
    bool windowSuspended = false;
    bool returnHomeRequested = false;
    int homeStateId = GameState::home;
    int secondHomeStateId = 9;
    int previousStateId = GameState::quit;
    int currentStateId = GameState::none;
    // Any handler requests another state by writing this field.
    int requestedStateId = GameState::none;
    // The play state a chain of set-up screens leads to; cleared when a play state starts.
    int pendingPlayStateId = GameState::none;

private:
    void createManagers();
    void destroyManagers();
    void initialiseIndicators();
    void fail(const std::string& reason);
    void suspend();
    void resume();
    void runDelayedFunctions();
    void logStatistics();
    StateSceneHandler* createHandler(int stateId);

    // Bottom to top by index, re-reading the size: a handler may pop the controls screen above it.
    template <typename Operation>
    void forEachHandler(Operation operation)
    {
        for (std::size_t index = 0; index < handlers.size(); ++index)
            operation(*handlers[index]);
    }

    std::vector<StateSceneHandler*> handlers; // owned, bottom first
    bool startUpFailed = false;
    std::string failure;
    // What the loop did since the last statistics line.
    struct LoopStatistics
    {
        double passes = 0.0;
        double renderSteps = 0.0;
        double logicSteps = 0.0;
        double logicSeconds = 0.0; // game time carried by the logic steps
        // The frames settled in the interval: the busiest one's batches and triangles, and the
        // render thread's drawing time (sum over render steps, and the longest).
        uint32_t mostBatches = 0;
        uint32_t mostTriangles = 0;
        double drawMilliseconds = 0.0;
        double longestDrawMilliseconds = 0.0;
    };
    LoopStatistics statistics;
    unsigned lastStatisticsRealMs = 0;
    // The state whose input was last captured: the first capture after a switch is logged.
    int inputStateId = GameState::none;
};
