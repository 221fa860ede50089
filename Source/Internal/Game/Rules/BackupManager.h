#pragma once
// Save slots and their backups (four slots of three backups). Start-up shell: the indicator
// flags the start-up sets; slots and backups come with the game rules.

class BackupManager
{
public:
    BackupManager() = default;

    // Writes the indicators into the debug overlay while the feedback flag is set. The debug
    // overlay's text areas do not exist yet, so the shell only logs the state.
    void showFeedback();

    bool backupIndicator = false;
    bool savingIndicator = false;
    bool feedbackIndicator = false;
};
