/*
 * Shows the save slots as menu tiles with a back entry after them, and deletes the slot that is
 * chosen. The menu is built from the backup manager's records, and the selected entry is turned
 * into a choice, either delete or leave, on which the later steps act. Leaving fades out and goes
 * home; deleting flashes the screen, reloads the slots and builds the menu anew, so the player
 * stays here. Entry numbers tie it together: those below slotEntries are slot numbers, and the
 * next one is the exit.
 */
#include "Game/States/FrontEnd/ClearDataStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/SaveSlotRows.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/SlotBackupName.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

#include <OgreMeshManager.h>
#include <OgreTextureManager.h>

#include <fstream>
#include <vector>

namespace
{
const Ogre::ColourValue gold = SaveSlotRows::starColour;

// Indexed by the clamped difficulty; these are the fallbacks for texts 337 to 340.
const char* const difficultyNames[4] = {"Easy", "Medium", "Hard", "Ultimate"};

BackupManager* backupManager()
{
    return Singleton<BackupManager>::instance;
}

using SaveSlotRows::backupsLoaded;
using SaveSlotRows::latestBackupIndex;

Ogre::UTFString number(int64_t value)
{
    return Ogre::UTFString(std::to_string(value));
}
}

// The result indexes the four difficulty names and is added to a text number, so a stored value
// outside 0..3 must not get through: -1 becomes 0 and 7 becomes 3.
int ClearDataStateSceneHandler::clampedDifficulty(const BackupRecord& backup)
{
    return backup.Dif < 0 ? 0 : backup.Dif > 3 ? 3 : backup.Dif;
}

int64_t ClearDataStateSceneHandler::shownScore(const BackupRecord& backup)
{
    return ScreenParts::weightedScore(backup.Scr, clampedDifficulty(backup));
}

// 3 gives "***" and 7 gives "*.7", each followed by four line breaks; 0 gives an empty text. A
// negative count takes the last form as well.
std::string ClearDataStateSceneHandler::starsOf(int32_t zizir)
{
    if (zizir == 0)
        return std::string();
    if (zizir >= 1 && zizir <= 5)
        return std::string(static_cast<size_t>(zizir), '*') + "\n\n\n\n";
    return "*." + std::to_string(zizir) + "\n\n\n\n";
}

ClearDataStateSceneHandler::ClearDataStateSceneHandler()
{
    // The slots must be read before buildMenu, which takes its tiles from them.
    if (BackupManager* backups = backupManager())
        backups->loadSlots();
    buildBackdrop("ClearDataStateSceneHandler");
    buildMenu();
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;
    ScreenSteps::prepareMenuScene();
    // Replaces the -1 above with the choice that fits the entry selected at the start.
    onSelectionChanged();
    phase = MenuPhase::Entering;
}

void ClearDataStateSceneHandler::buildMenu()
{
    setMenu(nullptr);
    const BackupManager* backups = backupManager();
    const bool loaded = backupsLoaded();
    // With no backups loaded there are no slot tiles and only the exit remains. The loops below
    // then do not run, so backups is not dereferenced.
    slotEntries = loaded ? BackupManager::slotCount : 0;
    SessionManager* session = Singleton<SessionManager>::instance;

    // These lists run in parallel: each slot and then the exit adds one item to every list except
    // used, which holds slots alone. Leaving out a push would shift the texts or meshes of all
    // later entries.
    std::vector<Ogre::UTFString> captions, labels, secondCaptions, stars;
    std::vector<std::string> meshes, materials;
    std::vector<bool> used;
    for (int slot = 0; slot < slotEntries; ++slot)
    {
        const bool isUsed = backups->isSlotUsed(slot);
        // May be null even for a used slot; the texts and the lock below therefore go by this
        // record and not by isUsed.
        const BackupRecord* latest = isUsed ? backups->getLatestBackup(slot) : nullptr;
        const int backup = isUsed ? latestBackupIndex(*backups, slot) : 0;
        used.push_back(isUsed);
        meshes.push_back(isUsed ? "modeslotfull.mesh" : "modeslotempty.mesh");
        materials.push_back(SlotBackupName("Slot_", slot, backup).build());
        if (latest)
        {
            // Slots count from 0 in the code and from 1 on the screen: slot 0 reads "Slot 1".
            labels.push_back(concatenateText(ScreenSteps::gameText(121, "Slot "), number(slot + 1)));
            Ogre::UTFString caption = concatenateText(labels.back(), Ogre::UTFString("\n\n"));
            caption = concatenateText(caption, ScreenSteps::gameText(314, "Level"));
            caption = concatenateText(caption, Ogre::UTFString(std::string(".") + std::to_string(latest->Lvl) + " / "));
            caption = concatenateText(caption, ScreenSteps::gameText(313, "Score"));
            caption = concatenateText(caption, Ogre::UTFString("." + std::to_string(shownScore(*latest))));
            captions.push_back(caption);
            const int difficulty = clampedDifficulty(*latest);
            // The four names have consecutive text numbers: difficulty 2 takes text 339, or "Hard"
            // as the fallback.
            Ogre::UTFString second = ScreenSteps::gameText(337 + difficulty, difficultyNames[difficulty]);
            second = concatenateText(second, Ogre::UTFString(" / " + latest->Date + "\n"));
            secondCaptions.push_back(second);
            stars.push_back(Ogre::UTFString(starsOf(latest->Zizir)));
        }
        else
        {
            captions.push_back(ScreenSteps::gameText(122, "Empty"));
            labels.push_back(captions.back());
            secondCaptions.push_back(Ogre::UTFString(" "));
            stars.push_back(Ogre::UTFString());
        }
        SaveSlotRows::refreshPicture(slot, backup, latest, "Clear data");
    }
    meshes.push_back("modeexit.mesh");
    captions.push_back(ScreenSteps::gameText(115, "Back"));
    labels.push_back(captions.back());
    secondCaptions.push_back(Ogre::UTFString());
    stars.push_back(Ogre::UTFString());
    materials.push_back(std::string());

    // Slot entries carry the question whose first answer is "Delete"; the exit entry has none.
    std::vector<bool> questions(used.size(), true);
    questions.push_back(false);
    // The materials follow the entry order, which is why the exit added an empty name above.
    const MenuMaterialOverride override{"modeslotfull.mesh", "Backup", materials};
    // The fallback is the same colour that the session's primeColour starts with.
    const Ogre::ColourValue colour =
        session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3::ZERO, colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(captions.size()), meshes, questions, 0.8f,
                             Ogre::UTFString(), true, false,
                             Ogre::MeshManager::getSingletonPtr() ? &override : nullptr, std::string()));
    menu->setFirstAnswerText(ScreenSteps::gameText(411, "Delete"));
    // Every tile says what it holds: a slot its name over its picture, or that it is empty; the
    // caption above tells the selected slot's level, score and date.
    menu->labelEntries(labels);
    menu->setSecondCaption(ScreenSteps::gameFont(), quietTextColour(colour), secondCaptions);
    menu->setThirdCaption("Latin", readableTextColour(gold), stars);
    for (int slot = 0; slot < slotEntries; ++slot)
    {
        const BackupRecord* latest = used[static_cast<size_t>(slot)] ? backups->getLatestBackup(slot) : nullptr;
        // The same condition under which starsOf returns a text, so a gold caption and stars
        // appear together.
        if (latest && latest->Zizir != 0)
            menu->setCaptionColour(slot, gold);
        // Locks each slot without a latest record, as there is nothing in it to delete.
        menu->setEntryLocked(slot, !latest);
        if (latest)
            menu->setCaptionHeight(slot, 0.2f);
    }
    // "Delete" in red, lifted as every text is to read on the dark question.
    menu->setFirstAnswerColour(readableTextColour(Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f)));
    menu->open();
}

// Selects an entry from code. The choice has to be worked out again before the phase changes,
// since leaveMenu and requestNextState read it.
void ClearDataStateSceneHandler::choose(int entry)
{
    if (!menu)
        return;
    menu->setSelectedIndex(entry);
    onSelectionChanged();
    phase = MenuPhase::Leaving;
}

void ClearDataStateSceneHandler::onSelectionChanged()
{
    // Only a slot entry deletes; with the backups not loaded the one entry is exit.
    const int selected = menu ? menu->getSelectedIndex() : -1;
    // With 3 slots, entries 0 to 2 delete and entry 3 leaves. Without a menu the index is -1,
    // which also leaves.
    choice = selected >= 0 && selected < slotEntries ? DeleteSlot : Leave;
}

// Reads the slots again so that the deleted one shows as empty. The rebuilt menu has its own
// selection, so the old choice must not be carried over.
void ClearDataStateSceneHandler::refreshStep()
{
    if (BackupManager* backups = backupManager())
        backups->loadSlots();
    buildMenu();
    onSelectionChanged();
}

void ClearDataStateSceneHandler::leaveMenu()
{
    if (choice == Leave)
    {
        fadeOutAndWait(0.5f);
        return;
    }
    // A deletion stays on this screen, so it waits without the fade to black used for leaving.
    phase = MenuPhase::Waiting;
}

void ClearDataStateSceneHandler::requestNextState()
{
    // Neither leaving nor deleting goes ahead until the frame has been handed over.
    if (!frameHandedOver())
        return;
    if (choice == Leave)
    {
        logLine("Clear data: back to the home state", 2);
        onBackHome();
        return;
    }
    // Taken from the menu because choice tells only that a slot is to be deleted, not which one.
    const int slot = menu ? menu->getSelectedIndex() : -1;
    BackupManager* backups = backupManager();
    // Only a used slot is deleted.
    if (backups && slot >= 0 && slot < slotEntries && backups->isSlotUsed(slot))
    {
        backups->deleteSlot(slot);
        logLine("Clear data: slot " + std::to_string(slot) + " deleted", 2);
    }
    // Ends a flash that may still be running before a new one starts.
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.5f, true);
    // Reached even when nothing was deleted, so the menu is rebuilt in that case too.
    phase = MenuPhase::Refreshing;
}
