#pragma once
// Save slots and their backups (four slots of three backups). Start-up shell: the indicator
// flags the start-up sets; slots and backups come with the game rules;
// for now the current backup record is only its list of collected thisauros names.

#include <string>
#include <vector>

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

    // The current slot's backup record: whether there is one, and its collected thisauros names.
    bool hasCurrentRecord = false;
    std::vector<std::string> thisaurosNames;
};
