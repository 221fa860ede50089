#include "Game/Rules/BackupManager.h"

#include "GameEngine/Managers/LogManager.h"

void BackupManager::showFeedback()
{
    if (!feedbackIndicator)
        return;
    logLine(std::string(backupIndicator ? "BACKUP: OK" : "BACKUP: X") + ", " +
                (savingIndicator ? "SAVING: OK" : "SAVING: X"),
            3);
}
