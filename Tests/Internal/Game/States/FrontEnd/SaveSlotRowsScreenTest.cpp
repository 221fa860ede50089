// The save slots' pictures as the story load and the clear-data screen show them: a picture saved
// since the game started (a new backup's) replaces the one its texture was made from.

#include "Game/Rules/BackupManager.h"
#include "Game/States/FrontEnd/SaveSlotRows.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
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
