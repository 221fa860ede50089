#pragma once
// The rules referee of a run. Everything that matters for progress reaches it as a numbered goal
// event through onEvent: the mission runner sees the code first (it may complete the current
// goal), then the guidance is recomputed (the point the compass aims at and the pose the player
// unit starts at), then the code's own handler runs. It holds the run's counters, the goal mode
// and the play sub-state the play state polls to leave the level, and owns the mission runner
// and the light columns. Logic thread.

#include "Game/Rules/MissionManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class LightColumns;
class UnitHuman;

class GoalManager
{
public:
    GoalManager();
    ~GoalManager();
    GoalManager(const GoalManager&) = delete;
    GoalManager& operator=(const GoalManager&) = delete;

    // The dispatcher: mission runner, guidance, then the code's handler (9000 does nothing;
    // 9 and 2002 go on as 8 and 10).
    void onEvent(int code);
    // Mode -1, sub-state 0, vectors zero, orientation identity, counters 0.
    void reset();
    // Zeroes the counters a level keeps for itself (weapon-ups and items collected, versus rounds).
    void resetLevelCounters();

    // The mode starts (goal events 0 to 3).
    void startStory();
    void startLevel();
    void startBossTrial();
    void startVersus();

    // Recomputes guide origin, target position, start direction, player start position and start
    // orientation (modes 0 and 1 with records only).
    void refreshTargets();
    // A caller that sees a completing event itself: a current record waiting for notice is done
    // and advances; then the guidance is refreshed.
    void completeMissionStep(int notice);

    // Queries.
    bool hasOpenMission() const;
    int countMissionsWithEvent(int code) const;
    Ogre::Vector3 getTrialBossPosition() const;
    bool isColumnTimeout() const;
    Ogre::Vector3 getGoalPosition() const;
    // The goal position written into out and answered (the compounds' guidance).
    Ogre::Vector3 getTargetPosition(Ogre::Vector3& out) const;
    // The light columns' moves so far (0 without columns).
    int64_t getColumnsAdvanced() const;

    // The handlers.
    void onBossTrialStep();
    void onVersusStep();
    void onCountedEvent();
    void onSecondaryLevelExit();
    void onPresentStage();
    void onVersusRoundWon();
    void resumeAfterPresentation();
    void returnControl();
    void spawnTrialBoss();
    void onFinalBossDefeated();
    void startBossFight(int unitType);
    void onVersusOver();
    void showWinnerScreen();
    void onMissionStarted();
    void onMissionAdvanced();
    void onBossVanquished();
    void onTrialBossDefeated();
    void onTrialWon();
    void presentPlayerUnit();
    void onBossDefeated(int unitType);
    void onMarkerCollected();
    void onWeaponUpCollected();
    void onThisaurosCollected();
    void onSoulCollected();
    void onSoulSpent();
    void onSoulGained();
    void onBonusCollected();
    void onGasCollected();
    // Two fresh gas bottles hung on the ship; false when the pool could not hand out both.
    static bool attachGasBottles(UnitHuman& human);
    void setBonusRingState(int state);
    void onKeyCollected();
    void onAddOnsCollected();
    // The event presenter has closed a stage (a stage presentation or a defeated trial boss). The
    // boss trial and versus have no end rule for sub-state 5 and no dream to travel to, so there
    // the run ends towards the title (goal event 29); the other modes go on by their own rules.
    void onStageClosed();

    int32_t mode = -1; // -1 none, 0 story, 1 level, 2 boss trial, 3 versus
    MissionManager missionManager;
    LightColumns* lightColumns = nullptr; // owned
    // 0 running; 1, 2 towards state 18; 3 towards state 36; 4 run finished; 5 the mode's end rule.
    int32_t subState = 0;
    Ogre::Vector3 guideOrigin = Ogre::Vector3::ZERO;
    Ogre::Vector3 targetPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 startDirection = Ogre::Vector3::ZERO;
    Ogre::Vector3 playerStartPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 secondPlayerStartPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion startOrientation = Ogre::Quaternion::IDENTITY;
    // The run counters, named as the backups name them.
    int32_t AllTimeAIPwnagesCounter = 0;
    int32_t CurrentWeaponUpsCollectedCounter = 0;
    int32_t CurrentItemsCollectedCounter = 0;
    int32_t CurrentSoulsCounter = 0;
    int32_t AllTimeItemsCollectedCounter = 0;
    int32_t AllTimeItemsSummonedCounter = 0;
    int32_t AllTimeWeaponUpsSummonedCounter = 0;
    int32_t AllTimeSoulsCounter = 0;
    uint32_t hintCounter = 0; // goal event 43; the marker's first notifications show below 2
    uint32_t versusRoundsA = 0;
    uint32_t versusRoundsB = 0;

    // What the run did: the event codes sent from outside (not those the
    // handlers send on), the boss fights started (unit types) and the guidance refreshes.
    // The lists keep the latest traceLimit entries at most: a long run must not grow them for ever.
    static constexpr size_t traceLimit = 1000;
    std::vector<int> events;
    std::vector<int> bossFights;
    int targetRefreshes = 0;

private:
    int dispatchDepth = 0; // onEvent calls in progress
    // The dispatcher's step 3 for one code.
    void handle(int code);
    // The refreshTargets cases.
    // Sets the guidance by the table of cases; returns what the target is, for the log.
    const char* refreshTargetsTable();
    // The catalogue part of the story and level starts: area and level made current (from the
    // latest backup for the story), counters, gates and shrines.
    void startCatalogue(bool story);
    // The boss-trial and versus starts on their fixed goals files.
    void startFixedFile(int32_t goalMode, const std::string& path);
    // Light-column calls (nothing while the goal manager has no columns).
    void columnsSetActive(uint8_t pickUp);
    void columnsReset();
    Ogre::Vector3 columnsPoint() const;
    Ogre::Vector3 columnsNextPoint() const;
    uint32_t columnsActivationStamp() const;
};
