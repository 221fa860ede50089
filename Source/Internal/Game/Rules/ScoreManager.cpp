/*
 * Turns hits into points, a level and a place in the score table. registerHit fills the charge,
 * and a full charge raises the multiplier stage; update, run once per pass, drains the charge and
 * lowers the stage when it empties. Either can begin a stage transition, but update plays it out.
 * tryEnterScore puts the score into the working table under a placeholder name, which
 * renameAnonymousEntry replaces.
 */
#include "Game/Rules/ScoreManager.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/RecordText.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/NotificationLog.h"

#include <algorithm>

namespace
{
float secondsSince(uint32_t now, uint32_t stamp)
{
    // The unsigned subtraction stays right when the millisecond counter wraps: now 10 and stamp
    // 4294967290 give 16 ms.
    return static_cast<float>(now - stamp) * 0.001f;
}
} // namespace

ScoreManager::ScoreManager(const std::string& rankingFolder) : rankingFolder(rankingFolder)
{
    thresholds.resize(levelCount + 1);
    // Level i needs i cubed x 125 points: 1000 for level 2, 3375 for level 3, 125,000,000 for
    // level 100. The extra entry lets a level be its own index.
    for (int64_t i = 0; i <= levelCount; ++i)
        thresholds[static_cast<size_t>(i)] = i * i * i * 500 / 4;
    resetRun();
    difficulty = 1;
    rankingSlots.assign(rankingSlotCount, std::vector<RankingRecord>());
    rankingSlots.front().reserve(rankingsPerSlot);
    scoreTable.assign(10, ScoreEntry());
    loadAllRankings();
    buildDefaultRanking();
    currentRankingSlot = 0;
    rankingScreenChoice = -1;
}

void ScoreManager::registerHit(int64_t value, bool addCharge)
{
    // Hits during the half second in which a stage falls count for nothing, not even in hitCount.
    if (!enabled || transition == 2)
        return;
    // Callers pass points; a negative value would pull the score down (and, added as an
    // unsigned wrap, read as an overflow), so it scores nothing.
    if (value < 0)
        return;
    ++hitCount;
    lastPoints = value;
    const uint32_t now = GameClock::currentGameMs();
    // The cap gives exactly 1.0, which the equality test for a stage rise relies on: 0.4, 0.8,
    // then 1.0 on the third hit without drain.
    if (addCharge)
        charge = std::min(charge + 0.4f, 1.0f);

    bool chained = false;
    // A hit more than two seconds after the last one leaves chainCount as it is and cannot raise
    // the stage; update ends the chain once the charge is empty.
    if (chainCount == 0)
    {
        chainCount = 1;
        chained = true;
    }
    else if (secondsSince(now, lastHitTime) <= 2.0f)
    {
        ++chainCount;
        chained = true;
        if (chainCount >= 100)
            if (NotificationLog* log = Singleton<NotificationLog>::instance)
                log->show(21);
    }

    if (transition == 0 && chained && charge == 1.0f && multiplierStage < 2)
    {
        ++multiplierStage;
        transition = 1;
        transitionStart = now;
        transitionProgress = 0.0f;
    }

    // The stage has already risen here, so the hit that fills the charge scores at the new
    // multiplier: 100 points from stage 0 add 200.
    const int64_t multiplier = multiplierStage + 1;
    // Both limits are tested before the product and the sum are formed, since either could
    // overflow.
    const int64_t points = value > maximumScore / multiplier ? maximumScore : value * multiplier;
    score = score > maximumScore - points ? maximumScore : score + points;

    const SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->storyFlag)
        checkLevelUp();

    chainPoints = chainPoints > maximumScore - points ? maximumScore : chainPoints + points;
    lastHitTime = now;

    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        HudManager::ScorePopup popup;
        popup.score = score;
        popup.chainPoints = chainPoints;
        popup.points = points;
        popup.multiplier = multiplier;
        popup.chainCount = chainCount;
        popup.values[0] = 0.0f;
        popup.values[1] = -1.0f;
        popup.values[2] = 0.0f;
        hud->addScorePopup(popup);
    }
}

void ScoreManager::update()
{
    if (!enabled)
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    const uint32_t now = GameClock::currentGameMs();
    const float frameSeconds = clock ? clock->gameDeltaSeconds : 0.0f;
    if (transition == 0)
    {
        // A full charge drains in two seconds. When it runs out the chain ends, and a raised stage
        // drops by one with the charge refilled for the falling transition.
        charge = std::max(charge - 0.5f * frameSeconds, 0.0f);
        if (charge == 0.0f)
        {
            chainCount = 0;
            chainPoints = 0;
            if (multiplierStage > 0)
            {
                --multiplierStage;
                charge = 1.0f;
                transition = 2;
                transitionStart = now;
                transitionProgress = 0.0f;
            }
        }
        return;
    }
    transitionProgress = std::min(secondsSince(now, transitionStart) * 2.0f, 1.0f);
    if (transition == 1)
    {
        if (transitionProgress <= 0.75f)
        {
            // The charge rises steeply to 1 over the first three quarters (progress 0.375 gives
            // rest 0.5 and charge 0.9375), then sinks to 0.75. Charge added by hits meanwhile is
            // overwritten.
            const float rest = 1.0f - std::max(transitionProgress, 0.0f) / 0.75f;
            charge = 1.0f - rest * rest * rest * rest;
        }
        else
            charge = 1.0f - (transitionProgress - 0.75f) * 4.0f * 0.25f;
    }
    else
        charge = 1.0f - transitionProgress * 0.5f;
    if (transitionProgress == 1.0f)
    {
        transition = 0;
        transitionStart = now;
        transitionProgress = 0.0f;
    }
}

void ScoreManager::checkLevelUp()
{
    if (level >= static_cast<uint32_t>(levelCount) || score < thresholds[level + 1])
        return;
    // One hit can pass several levels: at level 1 with 3500 points the scan stops at i = 4 (8000),
    // so the level becomes 3.
    uint32_t i = level + 2;
    while (i < static_cast<uint32_t>(levelCount + 1) && thresholds[i] <= score)
        ++i;
    level = i - 1;

    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    hud->levelRecords.push_back({level, 0.02f, 20.0f, true, 1.0f});
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    const Ogre::UTFString text = language ? language->getText(316) : Ogre::UTFString();
    hud->showMessage(1.0f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 0.0f, 2.5f), 0.2f, text, 0.0f, 0.2f,
                     0.2f);
    for (int repeat = 0; repeat < 4; ++repeat)
        hud->queueMessageText(text, 0.0f, 0.2f, true);
}

void ScoreManager::resetRun()
{
    const uint32_t now = GameClock::currentGameMs();
    extendedWeaponry = 0;
    level = 1;
    score = 0;
    chainPoints = 0;
    chainCount = 0;
    multiplierStage = 0;
    charge = 0.0f;
    newEntryIndex = -1;
    transitionProgress = 0.0f;
    transition = 0;
    transitionStart = now;
    lastHitTime = now;
    hitCount = 0;
    lastPoints = 0;
}

// Without a backup the run keeps its values. A difficulty outside 0 to 3 becomes 3, negative ones
// too because of the unsigned cast.
void ScoreManager::restoreFromBackup()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups || !backups->enabled || backups->currentSlot == -1)
        return;
    const BackupRecord* record = backups->getLatestUsedBackup(backups->currentSlot);
    if (!record)
        return;
    // The backup manager has already clamped these to their ranges when it read the file.
    difficulty = static_cast<uint32_t>(record->Dif) > 3u ? 3 : record->Dif;
    extendedWeaponry = record->Ext;
    level = static_cast<uint32_t>(std::clamp(record->Lvl, 1, levelCount));
    score = record->Scr;
}

// A score must beat an entry, not equal it. In a table from 50000 down to 5000 in steps of 5000,
// 32000 first beats 30000, so it takes index 4 and the 5000 row drops out.
bool ScoreManager::tryEnterScore()
{
    if (currentRankingSlot < 0)
    {
        newEntryIndex = -1;
        return false;
    }
    for (size_t index = 0; index < scoreTable.size(); ++index)
    {
        if (scoreTable[index].value >= score)
            continue;
        sortTable(scoreTable);
        ScoreEntry entry;
        entry.value = score;
        entry.date = RecordText::currentDate();
        entry.name = "Anon";
        if (const SessionManager* session = Singleton<SessionManager>::instance)
        {
            entry.red = session->firstColour.r;
            entry.green = session->firstColour.g;
            entry.blue = session->firstColour.b;
        }
        scoreTable.pop_back();
        scoreTable.push_back(entry);
        sortTable(scoreTable);
        newEntryIndex = static_cast<int32_t>(index);
        return true;
    }
    newEntryIndex = -1;
    return false;
}

void ScoreManager::renameAnonymousEntry(const std::string& name)
{
    for (ScoreEntry& entry : scoreTable)
        if (entry.name == "Anon")
        {
            entry.name = name;
            return;
        }
}

// registerHit divides by stage + 1, so the stage must not be negative; no range is enforced here.
void ScoreManager::setMultiplierStage(int32_t stage)
{
    multiplierStage = stage;
}

// The sort is stable, so a new entry appended at the end lands below older ones of equal value.
void ScoreManager::sortTable(std::vector<ScoreEntry>& table) const
{
    std::stable_sort(table.begin(), table.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.value > b.value; });
}
