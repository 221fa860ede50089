#include "Game/States/FrontEnd/StoryLoadStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/BackupRecord.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/SaveSlotRows.h"
#include "Game/States/FrontEnd/SlotBackupName.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

#include <OgreMeshManager.h>
#include <OgreTextureManager.h>

#include <fstream>

namespace
{
constexpr int storyState = 29;
constexpr int difficultyState = 14;
const Ogre::ColourValue gold = SaveSlotRows::starColour;

BackupManager* backupManager()
{
    return Singleton<BackupManager>::instance;
}

using SaveSlotRows::backupsLoaded;
using SaveSlotRows::latestBackupIndex;
}

StoryLoadStateSceneHandler::SlotEntry StoryLoadStateSceneHandler::describeSlot(int slot, int backup,
                                                                             const BackupRecord* latest)
{
    SlotEntry entry;
    entry.used = latest != nullptr;
    entry.picture = SlotBackupName("Slot_", slot, latest ? backup : 0).build();
    if (!latest)
    {
        entry.caption = entry.label = ScreenSteps::gameText(123, "New story");
        entry.secondCaption = Ogre::UTFString(" ");
        entry.stars = Ogre::UTFString(" ");
        entry.mesh = "modeslotempty.mesh";
        return entry;
    }
    entry.mesh = "modeslotfull.mesh";
    entry.zizir = latest->Zizir;
    entry.label = concatenateText(ScreenSteps::gameText(120, "Slot "), Ogre::UTFString(std::to_string(slot + 1)));
    Ogre::UTFString caption = concatenateText(entry.label, Ogre::UTFString("\n\n"));
    caption = concatenateText(caption, ScreenSteps::gameText(314, "Level"));
    caption = concatenateText(caption, Ogre::UTFString("." + std::to_string(latest->Lvl) + " / "));
    caption = concatenateText(caption, ScreenSteps::gameText(313, "Score"));
    entry.caption = concatenateText(
        caption, Ogre::UTFString("." + std::to_string(ScreenParts::weightedScore(latest->Scr, latest->Dif))));
    static const char* const difficultyNames[4] = {"Easy", "Medium", "Hard", "Ultimate"};
    const int text = 337 + latest->Dif;
    const bool known = latest->Dif >= 0 && text <= 340;
    Ogre::UTFString second = known ? ScreenSteps::gameText(text, difficultyNames[latest->Dif])
                                   : ScreenSteps::gameText(338, difficultyNames[1]);
    entry.secondCaption = concatenateText(second, Ogre::UTFString(" / " + latest->Date + "\n"));
    entry.stars = Ogre::UTFString(ScreenParts::slotStars(latest->Zizir));
    return entry;
}

StoryLoadStateSceneHandler::StoryLoadStateSceneHandler()
{
    if (BackupManager* backups = backupManager())
        backups->loadSlots();
    buildBackdrop("StoryLoadStateSceneHandler");
    buildScene();
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    selectionKind = -1;
    ScreenSteps::prepareMenuScene();
    onSelectionChanged();
    phase = MenuPhase::Entering;
}

void StoryLoadStateSceneHandler::buildScene()
{
    const BackupManager* backups = backupManager();
    slotEntries = backupsLoaded() ? BackupManager::slotCount : 0;
    slots.clear();
    int newest = -1;
    for (int slot = 0; slot < slotEntries; ++slot)
    {
        const BackupRecord* latest = backups->isSlotUsed(slot) ? backups->getLatestBackup(slot) : nullptr;
        const int backup = latest ? latestBackupIndex(*backups, slot) : 0;
        slots.push_back(describeSlot(slot, backup, latest));
        logLine("Story load: slot " + std::to_string(slot + 1) +
                    (latest ? " used, area " + std::to_string(latest->AreaIndex) + ", level " +
                                  std::to_string(latest->LevelIndex) + ", score " + std::to_string(latest->Scr)
                            : std::string(" empty")),
                2);
        SaveSlotRows::refreshPicture(slot, backup, latest, "Story load");
        // A later slot is the newest only when its backup was saved strictly later (by date and
        // time: each slot counts its own save numbers).
        if (latest && (newest < 0 || isSavedLater(*latest, *backups->getLatestBackup(newest))))
            newest = slot;
    }

    std::vector<Ogre::UTFString> captions, labels, seconds, stars;
    std::vector<std::string> meshes, pictures;
    std::vector<bool> questions;
    for (const SlotEntry& entry : slots)
    {
        captions.push_back(entry.caption);
        labels.push_back(entry.label);
        seconds.push_back(entry.secondCaption);
        stars.push_back(entry.stars);
        meshes.push_back(entry.mesh);
        pictures.push_back(entry.picture);
        questions.push_back(true);
    }
    captions.push_back(ScreenSteps::gameText(115, "Back"));
    labels.push_back(captions.back());
    seconds.emplace_back();
    stars.emplace_back();
    meshes.emplace_back("modeexit.mesh");
    pictures.emplace_back();
    questions.push_back(false);

    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue colour = session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    const MenuMaterialOverride pictureRecord{"modeslotfull.mesh", "Backup", pictures};
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3::ZERO, colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(captions.size()), meshes, questions, 0.8f,
                             Ogre::UTFString(), true, false,
                             Ogre::MeshManager::getSingletonPtr() ? &pictureRecord : nullptr, std::string()));
    menu->setLogName("Story load");
    // Every tile says what it holds: a slot its name over its picture, or that it starts a new
    // story; the caption above tells the selected slot's level, score and date.
    menu->labelEntries(labels);
    menu->setDefaultAnswerFirst();
    menu->setSecondCaption(ScreenSteps::gameFont(), quietTextColour(colour), seconds);
    menu->setThirdCaption("Latin", readableTextColour(gold), stars);
    for (int slot = 0; slot < slotEntries; ++slot)
    {
        const SlotEntry& entry = slots[static_cast<size_t>(slot)];
        if (entry.used && entry.zizir != 0)
            if (ModelObject* model = menu->getEntry(slot))
            {
                const std::vector<std::string> lights = {"AltarLight"};
                model->setColours(gold, ScreenParts::halved(gold), &lights, false);
            }
        if (entry.used)
            menu->setCaptionHeight(slot, 0.2f);
    }
    menu->open();
    menu->setSelectedIndex(newest < 0 ? 0 : newest);
}

void StoryLoadStateSceneHandler::onSelectionChanged()
{
    MenuScreen::onSelectionChanged();
    // Only a slot entry counts as a slot: without loaded slots the list holds only exit.
    const int index = menu ? menu->getSelectedIndex() : 0;
    selectionKind = index >= 0 && index < slotEntries ? 0 : 1;
}

void StoryLoadStateSceneHandler::handleInput()
{
    MenuScreen::handleInput();
}

int StoryLoadStateSceneHandler::chooseNextState()
{
    Game* game = Singleton<Game>::instance;
    if (selectionKind != 0)
        return game ? game->homeStateId : GameState::home;
    BackupManager* backups = backupManager();
    const int slot = menu ? menu->getSelectedIndex() : 0;
    if (backups && backupsLoaded())
    {
        backups->currentSlot = slot;
        if (backups->isSlotUsed(slot) && backups->getLatestBackup(slot))
            return storyState;
    }
    if (game)
        game->pendingPlayStateId = storyState;
    return difficultyState;
}

void StoryLoadStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const int next = chooseNextState();
    logLine("Story load: entry " + std::to_string(choice) + " chosen, state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
    phase = MenuPhase::Constructing;
}
