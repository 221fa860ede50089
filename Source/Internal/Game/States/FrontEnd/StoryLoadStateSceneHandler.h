#pragma once
// The story load screen (state 15): one menu entry per save slot, each showing the picture of
// the slot's latest backup, its level, difficulty-weighted score, date and stars, and an exit
// entry. A used slot continues the story (29); an empty one starts a new story through the
// difficulty screen (14, then 29); exit and the back action go home. A backup picture whose
// file is missing is written again as a ramp in the backup's area colour so that its texture
// reloads. Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreUTFString.h>

#include <string>
#include <vector>

class BackupRecord;

class StoryLoadStateSceneHandler : public MenuScreen
{
public:
    // What one slot entry shows.
    struct SlotEntry
    {
        bool used = false;
        Ogre::UTFString caption;
        // The words on the slot's tile: the caption's first line.
        Ogre::UTFString label;
        Ogre::UTFString secondCaption;
        Ogre::UTFString stars;
        std::string mesh;
        std::string picture;
        int zizir = 0;
    };
    static SlotEntry describeSlot(int slot, int backup, const BackupRecord* latest);

    StoryLoadStateSceneHandler();

    void handleInput() override;
    void onBack() override { onBackHome(); }

    // 0 while a save slot is selected, 1 for the exit entry.
    int getSelectionKind() const { return selectionKind; }
    int getSlotEntryCount() const { return slotEntries; }
    const std::vector<SlotEntry>& getSlots() const { return slots; }
    // The state the selected entry leads to (writes the slot and the next play state).
    int chooseNextState();

protected:
    void enterStep() override { enterMenu(); }
    void onSelectionChanged() override;
    void requestNextState() override;

private:
    void buildScene();

    int selectionKind = -1;
    int slotEntries = 0;
    std::vector<SlotEntry> slots;
};
