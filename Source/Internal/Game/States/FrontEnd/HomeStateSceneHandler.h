#pragma once
// The three home menus, the game's front door: the main home (state 8: story, score attack,
// ranking, configuration, exit), the score-attack home (state 7: score attack, ranking,
// configuration, exit) and the story home (state 6, the game's home state: story, boss,
// configuration, load, exit). Each entry leads to one state; back never leaves directly but
// highlights exit and asks its yes/no question.
//
// The main and story homes also drive the attract mode: holding general actions 7 and 8 for
// more than 4 s on the main home switches it on or off (6 and 9 switch whether the music keeps
// playing during attract runs); while it is on, a main home left untouched for 10 s, or a
// story home for 20 s, starts the unattended run through the front end (state 2).
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>

#include <cstdint>
#include <vector>

// The hidden switch of the main home: fires once both actions have been held for more than the
// hold time, then again each time the repeat time has passed since it last fired while they stay
// held. Times in game milliseconds; hold times in seconds.
class AttractSwitch
{
public:
    static constexpr float holdSeconds = 4.0f;
    static constexpr uint32_t repeatMs = 2000;

    explicit AttractSwitch(uint32_t nowMs = 0) : lastFired(nowMs) {}

    // held: the first action is held now; holdA and holdB: both actions' hold times.
    bool update(bool held, float holdA, float holdB, uint32_t nowMs);

private:
    uint32_t lastFired;
};

// True when the attract idle time-out has passed: at least limitMs of real time since the menu's
// last input, while no question is shown.
bool attractIdleTimedOut(uint32_t nowRealMs, uint32_t lastInputRealMs, uint32_t limitMs, bool questionShown);

class HomeMenuScreen : public MenuScreen
{
public:
    // One menu entry and where it leads.
    struct Entry
    {
        const char* mesh;
        int captionId;
        const char* fallback;
        int nextState;
        bool clearsBackup; // a new run starts: the current backup is forgotten
        bool stopsMusic;   // the exit entry
    };

    ~HomeMenuScreen() override;

    void handleInput() override;
    // The home menus handle back themselves.
    void onBack() override {}

    // The state this menu's entry leads to.
    int nextStateOf(int entry) const;
    int getEntryCount() const { return static_cast<int>(entries.size()); }
    bool isAttractRequested() const { return attractRequest; }
    // Picks an entry as a confirmation of the menu would (for the tests and the attract run).
    void choose(int entry);

protected:
    HomeMenuScreen(int stateId, std::vector<Entry> entries, const char* rigName, int idleSeconds,
                   bool attractSwitches);

    void enterStep() override { enterMenu(); }
    void leaveMenu() override;
    void requestNextState() override;

    // Writes the session's mode flags for the chosen entry.
    virtual void writeModeFlags() = 0;

    int exitEntry() const { return static_cast<int>(entries.size()) - 1; }

    const int stateId;
    const std::vector<Entry> entries;
    const uint32_t idleLimitMs; // 0: no attract time-out
    const bool attractSwitches;
    bool attractRequest = false;
    AttractSwitch attractSwitch;
    AttractSwitch musicSwitch;
    Ogre::ColourValue coolColour = Ogre::ColourValue::White;
    Ogre::ColourValue warmColour = Ogre::ColourValue::White;
    ModelObject* decoration = nullptr; // owned; the story home's seasonal decoration

private:
    void serveSwitches();
};

class HomeStateSceneHandler : public HomeMenuScreen
{
public:
    HomeStateSceneHandler();

protected:
    void writeModeFlags() override;
};

class HomeScoreAttackStateSceneHandler : public HomeMenuScreen
{
public:
    HomeScoreAttackStateSceneHandler();

protected:
    void writeModeFlags() override;
};

class HomeStoryStateSceneHandler : public HomeMenuScreen
{
public:
    HomeStoryStateSceneHandler();

    void update() override;

protected:
    void writeModeFlags() override;
};
