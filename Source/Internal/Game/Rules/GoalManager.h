#pragma once
// Dispatches goal events and keeps the level's goal view. For now a shell: its mission manager,
// the mode, the light columns' count and timer, the count of event 43, the souls counter, the
// target position query, a goal-event entry that logs and records each event, and the target
// refresh and boss fight calls, logged and recorded.

#include "Game/Rules/MissionManager.h"

#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class GoalManager
{
public:
    // Writes the current target position into out and answers it.
    Ogre::Vector3 getTargetPosition(Ogre::Vector3& out);
    // A goal event: logged and recorded (event 43 also counted).
    void onEvent(int code);
    // True when no light column has been reached yet or at least 2 s of game time have passed
    // since the columns' timer started.
    bool isColumnTimeout() const;
    // A light column reached now: counted, and its timer starts.
    void reachColumn();
    // Recomputes the goal view (logged and counted).
    void refreshTargets();
    // Starts the boss fight of a unit type (logged and recorded).
    void startBossFight(int unitType);
    // The mission step with the goal notice completes when it is the current waiting record
    // (it is then done and the run advances); the goal view is refreshed in every case.
    void completeMissionStep(int notice);
    // The handlers of the special deaths (logged and recorded in handlerCalls).
    void onBossDefeated(int unitType);
    void onFinalBossDefeated();
    void onTrialBossDefeated();
    void onSecondaryLevelExit();

    MissionManager missionManager;
    Ogre::Vector3 targetPosition = Ogre::Vector3::ZERO;
    int32_t mode = 0;           // 1 is score attack
    int64_t columnsReached = 0; // light columns reached
    uint32_t columnTimerStart = 0;
    int event43Count = 0;
    int currentSoulsCounter = 0; // shown on a shrine's prompter at reset
    int targetRefreshes = 0;
    std::vector<int> bossFights; // unit types of the boss fights started
    std::vector<int> events; // every goal event so far, in order
    int allTimeAIPwnagesCounter = 0; // AI units the human player has destroyed
    std::vector<std::string> handlerCalls; // the special-death handlers run so far, in order
};
