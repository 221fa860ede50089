#include "Game/States/FrontEnd/SaveSlotRows.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/SlotBackupName.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"

#include <OgreTextureManager.h>

#include <fstream>
#include <vector>

bool SaveSlotRows::backupsLoaded()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    return backups && backups->getSlotCount() > 0 &&
           backups->slots.size() >= static_cast<size_t>(BackupManager::slotCount);
}

int SaveSlotRows::latestBackupIndex(const BackupManager& backups, int slot)
{
    const BackupRecord* latest = backups.getLatestBackup(slot);
    if (!latest)
        return 0;
    const std::vector<BackupRecord>& records = backups.slots[static_cast<size_t>(slot)];
    return static_cast<int>(latest - records.data());
}

void SaveSlotRows::refreshPicture(int slot, int backup, const BackupRecord* latest, const std::string& screen)
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups || !Ogre::TextureManager::getSingletonPtr())
        return;
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(
        SlotBackupName("Slot_", slot, backup, ".png").buildWithExtension(), "General");
    if (!texture)
        return;
    const std::string path =
        SlotBackupName(backups->getPictureFolder() + "Slot_", slot, backup, ".png").buildWithExtension();
    if (!std::ifstream(path).is_open())
    {
        // An area index outside the list takes the first colour; a negative one as well.
        Ogre::ColourValue colour(0.0f, 0.0f, 0.0f, 0.0f);
        if (latest)
            if (SessionManager* session = Singleton<SessionManager>::instance)
                colour = session->getAreaColour(latest->AreaIndex < 0 ? session->areaColours.size()
                                                                      : static_cast<size_t>(latest->AreaIndex));
        if (!saveColourRampImage(path, colour))
            logLine(screen + ": picture \"" + path + "\" could not be written", 1);
    }
    // The texture was made from the picture's file, not by a loader OGRE could call again: its own
    // reload read nothing and left a blank box, never the saved moment. It is read from the file.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->materialColourManager &&
        !graphics->materialColourManager->loadPictureTexture(texture->getName(), path))
        logLine(screen + ": picture \"" + path + "\" could not be loaded", 1);
}
