// The save slots' pictures as the story load and the clear-data screen show them: a picture saved
// since the game started (a new backup's) replaces the one its texture was made from; the
// placeholders of empty places stay from one start to the next.

#include "Game/Rules/BackupManager.h"
#include "Game/States/FrontEnd/SaveSlotRows.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreMaterialManager.h>
#include <OgreTextureManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(SaveSlotRows, AShownPictureIsReadAgainFromItsFile)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    ScratchFolder scratch("save-slot-rows");
    BackupManager backups(scratch.folder(), scratch.folder());
    BackupManager* previous = Singleton<BackupManager>::instance;
    Singleton<BackupManager>::instance = &backups;

    // As at start-up: the slot's texture made from the picture then on disk (a 16 x 16 ramp).
    ASSERT_TRUE(saveColourRampImage(backups.picturePath(1, 2), Ogre::ColourValue::ZERO));
    graphics->materialColourManager->createFileTexture("Slot_1_Backup_2", "Slot_1_Backup_2.png", scratch.folder(), 0);
    const Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("Slot_1_Backup_2.png", "General");
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->getWidth(), 16u);

    // A backup saved since wrote its picture over it: showing the slot shows that picture.
    const std::vector<uint32_t> green(40 * 10, 0xff00ff00u);
    ASSERT_TRUE(saveArgbImage(backups.picturePath(1, 2), green.data(), 40, 10));
    SaveSlotRows::refreshPicture(1, 2, nullptr, "Save slot test");
    EXPECT_EQ(texture->getWidth(), 40u);
    EXPECT_EQ(texture->getHeight(), 10u);
    EXPECT_EQ(texture->getNumMipmaps(), 0u) << "drawn without filtering, it still has no smaller levels";

    Singleton<BackupManager>::instance = previous;
    Ogre::TextureManager::getSingleton().remove("Slot_1_Backup_2.png", "General");
    Ogre::MaterialManager::getSingleton().remove("Slot_1_Backup_2", "General");
}

// The placeholders the game draws for empty places (the grey ramp at start-up, the area's colour
// on the slot screens) are no leftovers of a stopped save: the next start keeps them without a
// line (it once removed them all, a dozen lines at every start on a fresh runtime). A screenshot
// without its backup and a save's temporary file, both left by a save that was stopped, still go.
TEST(SaveSlotRows, TheNextStartKeepsThePlaceholdersAndRemovesRealLeftovers)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    ScratchFolder scratch("save-slot-start");
    const BackupManager paths(scratch.folder(), scratch.folder());
    for (int slot = 0; slot < BackupManager::slotCount; ++slot)
        for (int backup = 0; backup < BackupManager::backupsPerSlot; ++backup)
            ASSERT_TRUE(saveColourRampImage(paths.picturePath(slot, backup),
                                            slot == 1 ? Ogre::ColourValue(0.2f, 0.4f, 0.9f) : Ogre::ColourValue::ZERO));
    {
        CapturedLog log;
        const BackupManager started(scratch.folder(), scratch.folder());
        EXPECT_EQ(log.count("stopped"), 0) << log.text();
        for (int slot = 0; slot < BackupManager::slotCount; ++slot)
            for (int backup = 0; backup < BackupManager::backupsPerSlot; ++backup)
                EXPECT_TRUE(std::filesystem::exists(paths.picturePath(slot, backup))) << slot << ", " << backup;
    }

    const std::vector<uint32_t> shot(320 * 180, 0xff204080u);
    ASSERT_TRUE(saveArgbImage(paths.picturePath(2, 1), shot.data(), 320, 180));
    writeWholeFile(paths.backupPath(2, 1) + ".tmp-Ab12Cd", "<BACKUP>");
    CapturedLog log;
    const BackupManager started(scratch.folder(), scratch.folder());
    EXPECT_FALSE(std::filesystem::exists(paths.picturePath(2, 1)));
    EXPECT_FALSE(std::filesystem::exists(paths.backupPath(2, 1) + ".tmp-Ab12Cd"));
    EXPECT_EQ(log.count("Slot_2_Backup_1.png\" of a save that was stopped, without its backup, removed"), 1) << log.text();
    EXPECT_EQ(log.count("1 temporary file of a save that was stopped removed"), 1) << log.text();
    EXPECT_EQ(log.count("stopped"), 2) << log.text();
}
