#pragma once
// Save slots and their backups: four slots of three backup files, each with a screenshot. Reads
// every slot at start-up, captures the running game into a record, writes it with its picture,
// finds a slot's latest backup, deletes slots, shows the "BACKUP"/"SAVING" indicators and turns
// the latest backups into progress notifications. Logic thread only.

#include "Game/Rules/BackupRecord.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class BackupManager
{
public:
    static constexpr int slotCount = 4;
    static constexpr int backupsPerSlot = 3;

    // Reads every slot from the folders given ("..//XML//Backups//" and
    // "..//Media//Textures//Backup//" in the game).
    explicit BackupManager(const std::string& backupFolder = "..//XML//Backups//",
                           const std::string& pictureFolder = "..//Media//Textures//Backup//");
    ~BackupManager();

    std::string backupPath(int slot, int backup) const;
    std::string picturePath(int slot, int backup) const;
    std::string shotPath() const { return pictureFolder + "Shot_TMP.png"; }
    // Where a save of a full slot stages the new backup and its picture while the older ones
    // move down.
    std::string stagingPath(int slot) const;
    std::string stagingPicturePath(int slot) const;
    const std::string& getPictureFolder() const { return pictureFolder; }
    // The backup and picture folders, made when missing (start-up).
    void makeFolders() const;

    void loadSlots();
    // Reads the slot's three files, after finishing a save of the slot that was interrupted and
    // removing what a stopped save left, both under the backup folder's lock.
    void loadAll(int slot);
    // A save of a full slot that was stopped during its rotation left the new backup staged:
    // the rotation is finished (the files and their pictures moved down, the staged backup put
    // in the last place), or the staged file dropped when it cannot be read. Nothing happens
    // without a staged file.
    void finishInterruptedSave(int slot);
    void selectFreeBackup();
    // Each rendered frame of a play state: the requested screenshot, then a due delayed save.
    void update();
    // Captures and writes a backup of the current slot. The new file is complete before any
    // older one moves; false (memory and files as they were) when it could not be written. The
    // save holds the backup folder's lock throughout and reads the slot again under it, so a
    // second game's backups keep their places.
    bool save(bool fresh);
    void captureState(BackupRecord& record, bool fresh) const;
    const BackupRecord* getLatestBackup(int slot) const;
    // True when the slot's latest backup is not empty and fits the running catalogue and mission
    // runs: a backup that does not fit counts as empty (logged once), so nothing restores it.
    bool isSlotUsed(int slot) const;
    // The latest backup when the slot is used; none otherwise.
    const BackupRecord* getLatestUsedBackup(int slot) const;
    // Whether the record's area, level, ship area and goal indices exist in the running
    // catalogue and mission runs (true while there is no catalogue to check against).
    bool fitsCatalogue(const BackupRecord& record) const;
    int getSlotCount() const { return enabled ? slotCount : 0; }
    const BackupRecord* getUsedLatestBackup(int slot) const { return getLatestUsedBackup(slot); }
    // The record's place among the slot's backups; -1 when the backups are off, the slot does
    // not exist or the record is not among them.
    int indexOfBackup(int slot, const BackupRecord* record) const;
    // No current slot, no save pending (backups on only); the next save waits 1 s.
    void clearCurrentBackup();
    void deleteSlot(int slot);
    void showFeedback();
    // Marks the notification kinds the saved progress has reached, without announcing them again.
    void showProgressNotifications();
    // Requests a save after delay seconds of game time.
    void requestSave(float delay);

    bool enabled = true;
    bool savingEnabled = true;
    // Whether the running game mode keeps backups: only the story does. The other play modes
    // clear it when they start, so that their checkpoints never write over the story's slot.
    bool modeKeepsBackups = true;
    bool indicatorsShown = false;
    bool savePending = false;
    uint32_t pendingSince = 0;
    float pendingDelay = 1.0f;
    int currentSlot = -1;
    int shotBackup = -1;
    std::vector<std::vector<BackupRecord>> slots;
    std::bitset<27> notificationFlags;

    // The backup index the last successful save wrote, -1 before any (the sandbox shows it).
    int lastSavedBackup = -1;
    // Requests of a free backup so far (counted even when no slot is chosen).
    int freeBackupSelections = 0;

private:
    // Waits for a screenshot job still writing "Shot_TMP.png".
    void waitForScreenshot() const;
    // One step of a rotation: backup from moves to backup to, its picture with it.
    void moveBackup(int slot, int from, int to);
    // Removes what a killed save of the slot left: temporary files beside its backups and a
    // picture without its backup. Logged.
    void removeSaveLeftovers(int slot) const;
    // Says which backup of the current slot was written, with the area, level and score it holds.
    void logSaved(const BackupRecord& record, int backup) const;

    // The last backup refused for not fitting the levels, so that it is logged once.
    mutable std::string refusalLogged;

    std::string backupFolder;
    std::string pictureFolder;
};
