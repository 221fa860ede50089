/*
 * Keeps the player's backups as numbered files in slots, each with a picture, and mirrors them in
 * memory in the same order. A save usually begins with selectFreeBackup, which makes update take a
 * screenshot, and requestSave, which makes a later update call save. save then reads the slot
 * again under the folder lock, collects the state from the other managers, and fills an empty
 * place or moves the full slot down by one. Reading a slot first completes a save that was stopped
 * halfway, so the order of writes and renames in save and finishInterruptedSave has to stay
 * matched.
 */
#include "Game/Rules/BackupManager.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/RecordText.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "Platform/FolderLock.h"

#include <OgreColourValue.h>

#include <algorithm>

// The slot list gets its full size before loading, since loadAll ignores a slot number beyond the
// list.
BackupManager::BackupManager(const std::string& backupFolder, const std::string& pictureFolder)
    : pendingSince(GameClock::currentGameMs()), backupFolder(backupFolder), pictureFolder(pictureFolder)
{
    slots.resize(slotCount);
    loadSlots();
}

BackupManager::~BackupManager()
{
    currentSlot = -1;
    shotBackup = -1;
}

// The folder and the name are joined without a separator, so the folder passed to the constructor
// has to end in one.
std::string BackupManager::backupPath(int slot, int backup) const
{
    return backupFolder + "Slot_" + RecordText::paddedNumber(slot, slotCount) + "_Backup_" +
           RecordText::paddedNumber(backup, backupsPerSlot) + ".xml";
}

// The staged file lies in the same folder as the backups, so moving it into place is a rename
// within one file system and not a copy.
std::string BackupManager::stagingPath(int slot) const
{
    return backupFolder + "Slot_" + RecordText::paddedNumber(slot, slotCount) + "_Backup_New.xml";
}

std::string BackupManager::stagingPicturePath(int slot) const
{
    return pictureFolder + "Slot_" + RecordText::paddedNumber(slot, slotCount) + "_Backup_New.png";
}

std::string BackupManager::picturePath(int slot, int backup) const
{
    return pictureFolder + "Slot_" + RecordText::paddedNumber(slot, slotCount) + "_Backup_" +
           RecordText::paddedNumber(backup, backupsPerSlot) + ".png";
}

void BackupManager::makeFolders() const
{
    RecordText::makeFolder(backupFolder);
    RecordText::makeFolder(pictureFolder);
}

void BackupManager::loadSlots()
{
    if (!enabled)
        return;
    for (int slot = 0; slot < slotCount; ++slot)
        loadAll(slot);
}

// Replaces the slot's records with what the files hold. Pointers obtained earlier from
// getLatestBackup for this slot are invalid afterwards.
void BackupManager::loadAll(int slot)
{
    if (!enabled || slot < 0 || slot >= static_cast<int>(slots.size()))
        return;
    std::vector<BackupRecord>& records = slots[static_cast<size_t>(slot)];
    records.clear();
    // Another game's save of the slot holds the folder's lock from its first step to its last:
    // under the lock, a staged or temporary file is what a stopped save left, and the slot's
    // files are read whole.
    const Platform::FolderLock lock(backupFolder);
    if (lock.isHeld())
    {
        // The interrupted save is finished first: the clean-up after it removes staged files and
        // unmatched pictures, which this step still needs.
        finishInterruptedSave(slot);
        removeSaveLeftovers(slot);
    }
    else if (RecordText::fileExists(backupFolder))
        logLine("Backup slot " + std::to_string(slot) + ": \"" + backupFolder + "\": " + lock.failure() +
                "; what a stopped save left is not looked at");
    // A missing or refused file still adds its record, left empty, so a record's position in the
    // vector is always its backup number.
    for (int backup = 0; backup < backupsPerSlot; ++backup)
    {
        BackupRecord record;
        record.load(backupPath(slot, backup));
        records.push_back(record);
    }
}

// Picks the place the next backup is expected to take and thereby asks update for a screenshot.
// save finds its own place later, after reading the slot again.
void BackupManager::selectFreeBackup()
{
    // Counts the calls, including those that end at the checks below without selecting anything.
    ++freeBackupSelections;
    if (!enabled || !savingEnabled || currentSlot < 0 || currentSlot >= slotCount)
        return;
    const std::vector<BackupRecord>& records = slots[static_cast<size_t>(currentSlot)];
    // The last place is the answer for a full slot, because a save then moves the older backups
    // down and puts the new one there.
    shotBackup = backupsPerSlot - 1;
    for (size_t backup = 0; backup < records.size(); ++backup)
        if (records[backup].isEmpty())
        {
            shotBackup = static_cast<int>(backup);
            break;
        }
}

void BackupManager::clearCurrentBackup()
{
    if (!enabled)
        return;
    currentSlot = -1;
    shotBackup = -1;
    savePending = false;
    pendingDelay = 1.0f;
    // Stamped on the clock the pending save is measured against.
    pendingSince = GameClock::currentGameMs();
}

// A second request before the save replaces the first: the wait starts again with the new delay,
// and one save results.
void BackupManager::requestSave(float delay)
{
    savePending = true;
    pendingSince = GameClock::currentGameMs();
    pendingDelay = delay;
}

// Takes a requested screenshot first and then runs a due save, so a shot started in this same call
// is already pending when save waits for it. Nothing happens while the clock's time scale is 0.
void BackupManager::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!enabled || (clock && clock->timeScale == 0.0f))
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // The shot is put off while screen effects of kind 2 are running, so they do not appear in the
    // picture. Without a graphics manager or screen effects there is nothing to wait for.
    if (shotBackup != -1 && !(graphics && graphics->screenEffects && graphics->screenEffects->countRunning(2) > 0))
    {
        // Cleared whether or not a picture is taken, so one selection gives at most one shot. A
        // screenshot scale of 0 turns the pictures off.
        shotBackup = -1;
        if (graphics && graphics->settings.backupScreenshotScale > 0.0f)
            graphics->takeScreenshot(false, "Shot_TMP", pictureFolder, graphics->settings.backupScreenshotScale);
    }
    // The clock counts milliseconds and the delay is in seconds: a delay of 1.0 is not yet over at
    // 1000 ms but is at 1001 ms.
    if (savePending && static_cast<float>(GameClock::currentGameMs() - pendingSince) * 0.001f > pendingDelay)
    {
        // Cleared before the call, so a save that fails is not tried again on the next update.
        savePending = false;
        save(false);
    }
}

// Fills a record from the running game. A fresh one describes a new start: position, current
// counters and finished areas are left out, while all-time counters, score data and collected
// names are kept. The record must be newly made, because its lists are appended to and not
// cleared.
void BackupManager::captureState(BackupRecord& record, bool fresh) const
{
    if (!enabled)
        return;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (catalogue && !fresh)
    {
        record.AreaIndex = catalogue->currentArea;
        if (const Area* area = catalogue->getCurrentArea())
            record.LevelIndex = area->currentLevel;
        record.ArmorIndex = catalogue->unitArea;
    }
    // All-time counters go into both kinds of record, the current ones only into a backup of the
    // running game.
    if (goals)
    {
        record.AllTimeAIPwnagesCounter = goals->AllTimeAIPwnagesCounter;
        record.AllTimeItemsCollectedCounter = goals->AllTimeItemsCollectedCounter;
        record.AllTimeItemsSummonedCounter = goals->AllTimeItemsSummonedCounter;
        record.AllTimeWeaponUpsSummonedCounter = goals->AllTimeWeaponUpsSummonedCounter;
        record.AllTimeSoulsCounter = goals->AllTimeSoulsCounter;
        if (!fresh)
        {
            record.CurrentWeaponUpsCollectedCounter = goals->CurrentWeaponUpsCollectedCounter;
            record.CurrentItemsCollectedCounter = goals->CurrentItemsCollectedCounter;
            record.CurrentSoulsCounter = goals->CurrentSoulsCounter;
        }
    }
    // A fresh record starts with full armour, any other with what is left. If the player's unit is
    // not a human one, the field keeps its default.
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        if (const UnitHuman* unit = session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr)
            record.Shl = static_cast<int32_t>(fresh ? unit->armourMaximum : unit->armourCount);
    if (const ScoreManager* score = Singleton<ScoreManager>::instance)
    {
        record.Dif = score->difficulty;
        record.Ext = score->extendedWeaponry;
        record.Lvl = static_cast<int32_t>(score->level);
        record.Scr = score->score;
    }
    record.Date = RecordText::currentDate();
    record.Time = RecordText::currentTime();
    if (goals)
    {
        const MissionManager& missions = goals->missionManager;
        for (const MissionRun& run : missions.runs)
        {
            DataSet set;
            set.GoalsFileName = run.fileName;
            // A fresh set keeps its goal index only for files with "_D_" or "Khaos" in their name;
            // all others begin at the record's defaults.
            if (!fresh)
            {
                set.Cycles = run.cycles;
                set.CurrentMarkersCollectedCounter = run.markersCollected;
                set.DungeonLevel = run.dungeonLevel;
                // A completed run is stored as one past its last goal: 8 goals give index 8.
                // fitsCatalogue accepts exactly that value as its upper limit.
                set.CurrentGoalIndex = run.isComplete() ? static_cast<int32_t>(run.records.size()) : run.currentIndex;
            }
            else if (run.fileName.find("_D_") != std::string::npos || run.fileName.find("Khaos") != std::string::npos)
                set.CurrentGoalIndex = run.isComplete() ? static_cast<int32_t>(run.records.size()) : run.currentIndex;
            record.dataSets.push_back(set);
        }
        // Stores the position of the running mission's file within dataSets, which works because
        // the sets were added in the order of the runs.
        if (!fresh)
            for (size_t index = 0; index < missions.runs.size(); ++index)
                if (missions.runs[index].fileName == missions.fileName)
                {
                    record.CurrentDataSetIndex = static_cast<int32_t>(index);
                    break;
                }
    }
    if (ItemManager* items = Singleton<ItemManager>::instance)
        for (const ItemManager::ThisaurosRecord& thisauros : items->getThisaurosRecords())
            if (thisauros.collected)
                record.thisaurosNames.push_back(thisauros.name);
    if (catalogue)
        for (const Area& area : catalogue->areas)
        {
            std::string mask = area.completion;
            // The finished marks are reopened and the 'X' stays: "0110X" becomes "0000X". The
            // length does not change, so restoreCompletions still accepts the string.
            if (fresh)
                std::replace(mask.begin(), mask.end(), '1', '0');
            record.completionMasks.push_back(mask);
        }
    // Kept in a fresh record too, so progress survives there although the completion marks were
    // reopened.
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        record.Zizir = static_cast<int32_t>(session->zizirLevel);
    // Comes after the fields and lists above are filled, because a value set later would not be
    // part of the code.
    record.Cod = record.computeCheckCode();
}

void BackupManager::waitForScreenshot() const
{
    // The screenshot job writes "Shot_TMP.png" on a thread of its own: wait for it, or the
    // rename could run before the file exists (the backup would lose its picture) or while it
    // is being written.
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (graphics->getPendingScreenshots() > 0)
        {
            graphics->syncWithRenderThread();
            graphics->waitForScreenshots();
        }
}

// What stands at the target is lost, so the target must be the backup to drop or a place already
// emptied.
void BackupManager::moveBackup(int slot, int from, int to)
{
    // The picture of the target goes first and the moved picture last, so that a start after an
    // interruption anywhere can tell which picture belongs to which backup.
    RecordText::removeFile(picturePath(slot, to));
    RecordText::renameFile(backupPath(slot, from), backupPath(slot, to));
    RecordText::renameFile(picturePath(slot, from), picturePath(slot, to));
}

// Returns true only once the new backup stands at its place on disk and in memory. Each false
// return after the first check leaves a log line with the cause.
bool BackupManager::save(bool fresh)
{
    if (!enabled || !savingEnabled || currentSlot < 0 || currentSlot >= slotCount)
        return false;
    if (!modeKeepsBackups)
    {
        logLine("No backup: this game mode does not keep backups", 2);
        return false;
    }
    // Done before the lock is taken, so another game is not kept out of the folder while this one
    // waits for a picture.
    waitForScreenshot();
    // The whole save holds the folder's lock, and the slot is read again under it: another game
    // may have saved into it since, and its backups keep their places.
    const Platform::FolderLock lock(backupFolder);
    if (!lock.isHeld())
    {
        logLine("Backup not saved: \"" + backupFolder + "\": " + lock.failure());
        return false;
    }
    // Refills the same vector that records refers to next, so the reference is taken after the
    // reload and sees the current files.
    loadAll(currentSlot);
    std::vector<BackupRecord>& records = slots[static_cast<size_t>(currentSlot)];
    records.resize(backupsPerSlot);
    BackupRecord record;
    captureState(record, fresh);
    const BackupRecord* latest = getLatestBackup(currentSlot);
    // One more than the latest backup's number: 41 leads to 42, and a slot without backups begins
    // at 1.
    record.sequence = (latest && !latest->isEmpty() ? latest->sequence : 0u) + 1u;
    if (record.sequence == 0)
        record.sequence = 1; // 0 stands for a file without a sequence

    // The first empty place is used even if later places are filled, so the newest backup need not
    // be the one with the highest number.
    const auto empty = std::find_if(records.begin(), records.end(), [](const BackupRecord& r) { return r.isEmpty(); });
    if (empty != records.end())
    {
        const int target = static_cast<int>(empty - records.begin());
        const std::string path = backupPath(currentSlot, target);
        // A file at an empty place was refused when the slot was read: it is kept aside.
        RecordText::keepRefused(path);
        // The picture goes in before the file. If the game stops in between, removeSaveLeftovers
        // recognises a picture without its backup and removes it.
        RecordText::removeFile(picturePath(currentSlot, target));
        RecordText::renameFile(shotPath(), picturePath(currentSlot, target));
        if (!record.write(path))
        {
            // The record in memory is replaced only after a successful write, so a failure leaves
            // the place empty there too.
            logLine("Backup not saved: \"" + path + "\" could not be written");
            return false;
        }
        *empty = record;
        lastSavedBackup = target;
        logSaved(record, target);
        return true;
    }

    // A full slot drops backup 0. The new backup and its picture are staged whole first; only
    // then do the older files and pictures move down and the new ones take the last place, each
    // move an atomic rename, so that an interruption anywhere leaves every earlier backup
    // readable and the next start can finish the rotation (finishInterruptedSave).
    const std::string staging = stagingPath(currentSlot);
    if (!record.write(staging))
    {
        logLine("Backup not saved: \"" + staging + "\" could not be written; the slot stays as it was");
        return false;
    }
    RecordText::renameFile(shotPath(), stagingPicturePath(currentSlot));
    // Runs upwards so that each target has been given up before it is needed: with three places, 1
    // goes to 0, then 2 to 1, and place 2 is free. Running downwards would overwrite backups not
    // yet moved.
    for (int backup = 0; backup + 1 < backupsPerSlot; ++backup)
        moveBackup(currentSlot, backup + 1, backup);
    const int last = backupsPerSlot - 1;
    if (!RecordText::renameFile(staging, backupPath(currentSlot, last)))
    {
        logLine("Backup not saved: \"" + staging + "\" could not be moved into place");
        // The older files have moved by now and the records in memory no longer match them, so the
        // slot is read again.
        loadAll(currentSlot);
        return false;
    }
    RecordText::renameFile(stagingPicturePath(currentSlot), picturePath(currentSlot, last));
    // One sync per folder after the last rename covers the whole rotation.
    RecordText::syncFolder(backupFolder);
    RecordText::syncFolder(pictureFolder);
    // Repeats in memory what the renames did on disk: the first record drops out, the others move
    // down by one, and the new one is last.
    records.erase(records.begin());
    records.push_back(record);
    lastSavedBackup = last;
    logSaved(record, last);
    return true;
}

void BackupManager::logSaved(const BackupRecord& record, int backup) const
{
    logLine("Backup written: slot " + std::to_string(currentSlot) + ", backup " + std::to_string(backup) + ", area " +
                std::to_string(record.AreaIndex) + ", level " + std::to_string(record.LevelIndex) + ", score " +
                std::to_string(record.Scr),
            2);
}

// Completes a rotation that save had begun, judging by the files left behind; the caller must hold
// the folder lock. If a move from 2 to 1 stopped after the file, then file 2 is missing, picture 2
// is still there and file 1 exists, so picture 2 is moved to 1.
void BackupManager::finishInterruptedSave(int slot)
{
    const std::string staging = stagingPath(slot);
    const std::string stagedPicture = stagingPicturePath(slot);
    const int last = backupsPerSlot - 1;
    // The staged file is the sign of an unfinished rotation. Without it the backups are all in
    // place and at most a picture is left to move.
    if (!RecordText::fileExists(staging))
    {
        // Stopped between the staged backup's last move and its picture's.
        if (RecordText::fileExists(stagedPicture))
        {
            logLine("Backup slot " + std::to_string(slot) + ": the picture of the last save is put in place");
            RecordText::renameFile(stagedPicture, picturePath(slot, last));
            RecordText::syncFolder(pictureFolder);
        }
        return;
    }
    BackupRecord staged;
    if (!staged.load(staging))
    {
        // Nothing moved before the staged file was complete: the slot is as it was.
        RecordText::keepRefused(staging);
        RecordText::removeFile(stagedPicture);
        return;
    }
    logLine("Backup slot " + std::to_string(slot) + ": a save stopped while the backups moved down is finished");
    // The save stopped before its screenshot was staged, so the picture may still carry its
    // temporary name.
    if (!RecordText::fileExists(stagedPicture))
        RecordText::renameFile(shotPath(), stagedPicture);
    // A backup moved down whose picture did not follow yet.
    for (int backup = 1; backup < backupsPerSlot; ++backup)
        if (!RecordText::fileExists(backupPath(slot, backup)) && RecordText::fileExists(picturePath(slot, backup)) &&
            RecordText::fileExists(backupPath(slot, backup - 1)))
            RecordText::renameFile(picturePath(slot, backup), picturePath(slot, backup - 1));
    // Uses the same moveBackup as save, file and picture together, and gives back the place left
    // for the staged backup.
    const int target = RecordText::closeRotationGaps(
        backupsPerSlot, [&](int backup) { return RecordText::fileExists(backupPath(slot, backup)); },
        [&](int from, int to) { moveBackup(slot, from, to); });
    // The staged file moves after the older backups, so if this repair is stopped as well, the
    // file is still there and the next load starts the repair again.
    RecordText::renameFile(staging, backupPath(slot, target));
    RecordText::removeFile(picturePath(slot, target));
    RecordText::renameFile(stagedPicture, picturePath(slot, target));
    RecordText::syncFolder(backupFolder);
    RecordText::syncFolder(pictureFolder);
}

// Must run under the folder lock and after finishInterruptedSave. Without the lock, the files of a
// save still running in another game would look like leftovers.
void BackupManager::removeSaveLeftovers(int slot) const
{
    RecordText::removeSaveLeftovers(stagingPath(slot));
    for (int backup = 0; backup < backupsPerSlot; ++backup)
    {
        const std::string path = backupPath(slot, backup);
        RecordText::removeSaveLeftovers(path);
        // A save into an empty place puts its picture there before it writes the file: stopped
        // in between, the picture shows a backup that is not there (and would be shown for it).
        // The interrupted rotation was finished before this, so every picture left belongs to a
        // file, or is the placeholder the game draws for an empty place.
        const std::string picture = picturePath(slot, backup);
        // The removal is the last condition, so the log names a picture only if it was really
        // deleted. The placeholder drawn by deleteSlot passes isColourRampImage and stays.
        if (!RecordText::fileExists(path) && RecordText::fileExists(picture) && !isColourRampImage(picture) &&
            RecordText::removeFile(picture))
            logLine("Backup slot " + std::to_string(slot) + ": the picture \"" + picture +
                    "\" of a save that was stopped, without its backup, removed");
    }
}

// Null means a bad slot number, backups turned off or nothing loaded. A slot whose places are all
// empty still returns a record, so callers have to test isEmpty. The pointer lasts until the slot
// is next loaded or saved.
const BackupRecord* BackupManager::getLatestBackup(int slot) const
{
    if (!enabled || slot < 0 || slot >= static_cast<int>(slots.size()))
        return nullptr;
    const std::vector<BackupRecord>& records = slots[static_cast<size_t>(slot)];
    if (records.empty())
        return nullptr;
    const BackupRecord* latest = &records.front();
    // All places are compared, since a save into a gap can put the newest backup before older
    // ones.
    for (const BackupRecord& record : records)
        if (isLaterBackup(record, *latest))
            latest = &record;
    return latest;
}

// Compares addresses, not contents: the pointer must come from this slot's own list, and a copy of
// a record gives -1.
int BackupManager::indexOfBackup(int slot, const BackupRecord* record) const
{
    if (!enabled || !record || slot < 0 || slot >= static_cast<int>(slots.size()))
        return -1;
    const std::vector<BackupRecord>& records = slots[static_cast<size_t>(slot)];
    for (size_t index = 0; index < records.size(); ++index)
        if (&records[index] == record)
            return static_cast<int>(index);
    return -1;
}

// A slot counts as used only if its latest backup is filled and fits the loaded levels. An older
// backup that would fit is not considered.
bool BackupManager::isSlotUsed(int slot) const
{
    if (!enabled || slot < 0 || slot >= slotCount || slots[static_cast<size_t>(slot)].empty())
        return false;
    const BackupRecord* latest = getLatestBackup(slot);
    if (!latest || latest->isEmpty())
        return false;
    if (fitsCatalogue(*latest))
        return true;
    // The record's distance from the start of the vector is its backup number, and the date and
    // time tell apart two backups that held the same place.
    const std::string refusal = backupPath(slot, static_cast<int>(latest - slots[static_cast<size_t>(slot)].data())) +
                                " " + latest->Date + " " + latest->Time;
    // This question may be asked again and again, so the same refusal is logged once. Only the
    // last one is remembered: two unfit slots asked in turn are logged each time.
    if (refusal != refusalLogged)
    {
        refusalLogged = refusal;
        logLine("Backup \"" + backupPath(slot, static_cast<int>(latest - slots[static_cast<size_t>(slot)].data())) +
                "\" (" + latest->Date + " " + latest->Time +
                ") does not fit the levels of this game; it counts as empty and nothing is restored from it");
    }
    return false;
}

// Unlike getLatestBackup, this never returns an empty record or one that does not fit the loaded
// levels.
const BackupRecord* BackupManager::getLatestUsedBackup(int slot) const
{
    return isSlotUsed(slot) ? getLatestBackup(slot) : nullptr;
}

// Checks that the indexes in a backup point into the loaded areas, levels and goals, so that they
// can be used as positions when it is restored.
bool BackupManager::fitsCatalogue(const BackupRecord& record) const
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Without loaded areas there is nothing to compare with, so the backup is accepted, and the
    // answer may change after a levels file is loaded.
    if (!catalogue || catalogue->areas.empty())
        return true;
    const size_t areas = catalogue->areas.size();
    // The cast covers negative numbers in the same comparison: -1 becomes 4294967295, which is
    // beyond any list of areas.
    if (static_cast<uint32_t>(record.AreaIndex) >= areas || static_cast<uint32_t>(record.ArmorIndex) >= areas)
        return false;
    const std::vector<Level>& levels = catalogue->areas[static_cast<size_t>(record.AreaIndex)].levels;
    // An area without levels accepts any level number, as setCurrent does not use the number
    // there.
    if (!levels.empty() && static_cast<uint32_t>(record.LevelIndex) >= levels.size())
        return false;
    // A set whose goals file is not among the runs is passed over. An index equal to the number of
    // goals is valid, as it marks a completed run; with 8 goals, 8 passes and 9 does not.
    if (const GoalManager* goals = Singleton<GoalManager>::instance)
        for (const DataSet& set : record.dataSets)
            for (const MissionRun& group : goals->missionManager.runs)
                if (group.fileName == set.GoalsFileName &&
                    static_cast<uint32_t>(set.CurrentGoalIndex) > group.records.size())
                    return false;
    return true;
}

// Works on the files alone: the records in memory stay until loadAll reads the slot again.
void BackupManager::deleteSlot(int slot)
{
    if (slot < 0 || slot >= slotCount)
        return;
    const Platform::FolderLock lock(backupFolder);
    for (int backup = 0; backup < backupsPerSlot; ++backup)
    {
        RecordText::removeFile(backupPath(slot, backup));
        RecordText::removeFile(picturePath(slot, backup));
        // Every place gets a drawn placeholder, so an empty one still has a picture to show.
        // removeSaveLeftovers knows these images and leaves them alone.
        saveColourRampImage(picturePath(slot, backup), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

void BackupManager::showFeedback()
{
    if (!indicatorsShown)
        return;
    const char* const backupText = enabled ? "BACKUP: OK" : "BACKUP: X";
    const char* const savingText = savingEnabled ? "SAVING: OK" : "SAVING: X";
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
    {
        graphics->overlayManager->setText(0, "Backup_TextArea", backupText);
        graphics->overlayManager->setText(0, "Saving_TextArea", savingText);
    }
    logLine(std::string(backupText) + ", " + savingText, 3);
}

// Works out from the stored rankings and backups which notifications were already earned and marks
// them in the log. Flags are collected over all slots first, so an entry earned in several slots
// is marked once.
void BackupManager::showProgressNotifications()
{
    notificationFlags.reset();
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (score && score->enabled && score->currentRankingSlot >= 0 && score->hasRanking(score->currentRankingSlot))
        if (const RankingRecord* ranking = score->getLatestRanking(score->currentRankingSlot))
            for (const ScoreEntry& entry : ranking->entries)
            {
                // The limits build on each other: a value of 60000 sets 13 and 14 but not 15.
                if (entry.value >= 25000)
                    notificationFlags.set(13);
                if (entry.value >= 50000)
                    notificationFlags.set(14);
                if (entry.value >= 100000)
                    notificationFlags.set(15);
                // Further entries cannot add anything once all three flags are set.
                if (notificationFlags[13] && notificationFlags[14] && notificationFlags[15])
                    break;
            }
    for (int slot = 0; enabled && slot < slotCount; ++slot)
    {
        // Backups that do not fit the loaded levels come back as null here and earn nothing.
        const BackupRecord* latest = getLatestUsedBackup(slot);
        if (!latest)
            continue;
        const BackupRecord& r = *latest;
        if (r.thisaurosNames.size() >= 12)
            notificationFlags.set(12);
        if (r.thisaurosNames.size() >= 2)
            notificationFlags.set(9);
        // With Zizir at 0 the completion strings are the evidence; above 0 they may have been
        // reopened by a fresh record, so the number itself is used.
        if (r.Zizir == 0)
        {
            // The loop below reads strings 1 to 4, so five are needed; a shorter list ends the
            // work on this slot.
            if (r.completionMasks.size() < 5)
                continue;
            // Looks at whether area k was completed by its own ship, which is character k of
            // string k. Area 1 sets flags 0 and 1, area 4 sets 6 and 7.
            for (size_t k = 1; k <= 4; ++k)
            {
                const std::string& mask = r.completionMasks[k];
                if (mask.size() >= 5 && mask[k] == '1')
                {
                    notificationFlags.set(2 * k - 2);
                    notificationFlags.set(2 * k - 1);
                }
            }
            // No '0' in any string means that nothing is open any more; 'X' does not count as
            // open.
            if (std::none_of(r.completionMasks.begin(), r.completionMasks.end(),
                             [](const std::string& mask) { return mask.find('0') != std::string::npos; }))
                notificationFlags.set(10);
        }
        else
        {
            // Sets the same eight flags that the loop over areas 1 to 4 can set, without looking
            // at the strings.
            for (size_t k = 0; k <= 7; ++k)
                notificationFlags.set(k);
            if (r.thisaurosNames.size() == 12)
                notificationFlags.set(8);
            notificationFlags.set(10);
            notificationFlags.set(11);
            // The higher steps include the lower ones: a Zizir of 3 sets 19, 18 and 17 but not 20.
            if (r.Zizir >= 4)
                notificationFlags.set(20);
            if (r.Zizir >= 3)
                notificationFlags.set(19);
            if (r.Zizir >= 2)
                notificationFlags.set(18);
            notificationFlags.set(17);
        }
    }
    NotificationLog* log = Singleton<NotificationLog>::instance;
    // A flag's position is the number of its log entry, and the title and data texts are looked up
    // by that number.
    for (size_t kind = 0; kind < notificationFlags.size(); ++kind)
        if (notificationFlags[kind])
        {
            if (log)
                log->markEntry(static_cast<int>(kind), NotificationLog::getTitleText(static_cast<int>(kind)),
                               NotificationLog::getDataText(static_cast<int>(kind)));
            // Cleared even without a log, so no flag is left over for a later call.
            notificationFlags.reset(kind);
        }
}
