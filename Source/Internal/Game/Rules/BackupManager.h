#pragma once
// Save slots and their backups (four slots of three backups). Start-up shell: the indicator
// flags the start-up sets; slots and backups come with the game rules.

class BackupManager
{
public:
    BackupManager() = default;

    // While the feedback flag is set, writes the indicators into the debug overlay's
    // "Backup_TextArea" and "Saving_TextArea" (and the log).
    void showFeedback();
    // Picks, in the current slot, the first empty backup as the next one to write (else the
    // last). The shell logs and counts the requests.
    void selectFreeBackup();

    int freeBackupSelections = 0;

    bool backupIndicator = false;
    bool savingIndicator = false;
    bool feedbackIndicator = false;
};
