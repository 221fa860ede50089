#pragma once
// The clear-data screen (state 16): the four save slots, each with the picture of its latest
// backup, its level, score, difficulty, date and stars, then the exit entry. A used slot asks
// yes or no; a yes deletes the slot's backups and pictures, flashes and rebuilds the menu with
// the slot empty. Empty slots are locked. Exit and back lead to the home state.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <cstdint>
#include <string>

class BackupRecord;

class ClearDataStateSceneHandler : public MenuScreen
{
public:
    // What the leave chain acts on.
    enum Choice
    {
        DeleteSlot = 0,
        Leave = 1
    };

    ClearDataStateSceneHandler();

    void onBack() override { onBackHome(); }

    // The number of slot entries before the exit entry (0 while the backups are not loaded).
    int getSlotEntryCount() const { return slotEntries; }
    // Picks an entry as a confirmation of the menu would (after its question was answered yes).
    void choose(int entry);

    // The score a backup shows: doubled on difficulty 2, quadrupled on 3, saturating.
    static int64_t shownScore(const BackupRecord& backup);
    // The backup's difficulty brought into 0..3.
    static int clampedDifficulty(const BackupRecord& backup);
    // The stars of a ZIZIR value: none for 0, 1 to 5 stars, else "*." and the value.
    static std::string starsOf(int32_t zizir);

protected:
    void onSelectionChanged() override;
    void refreshStep() override;
    bool choiceLeavesScreen() const override { return choice == Leave; }
    void leaveMenu() override;
    void requestNextState() override;

private:
    void buildMenu();

    int slotEntries = 0;
};
