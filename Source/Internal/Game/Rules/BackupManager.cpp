#include "Game/Rules/BackupManager.h"

#include "Game/ShellLog.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"

void BackupManager::showFeedback()
{
    if (!feedbackIndicator)
        return;
    const char* const backupText = backupIndicator ? "BACKUP: OK" : "BACKUP: X";
    const char* const savingText = savingIndicator ? "SAVING: OK" : "SAVING: X";
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
    {
        graphics->overlayManager->setText(0, "Backup_TextArea", backupText);
        graphics->overlayManager->setText(0, "Saving_TextArea", savingText);
    }
    logLine(std::string(backupText) + ", " + savingText, 3);
}

void BackupManager::selectFreeBackup()
{
    ++freeBackupSelections;
    logShellCall("Backup manager", "selectFreeBackup()");
}
