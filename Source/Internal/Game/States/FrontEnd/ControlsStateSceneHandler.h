#pragma once
// The controls screen: state 12 (reached from the options), and the same screen pushed over a
// running game by the pause menu (13). It edits the input profile: which key or mouse input, or
// which joystick input, drives each player action, and the aiming sensitivity.
//
// The 25 entries: the device class (keyboard and mouse, or joystick: the controller block being
// edited), the sensitivity, 19 action rows that each show their action's name and binding and
// capture a new input when accepted (saying so while it waits), a spare row, save, restore the
// defaults, and exit; save, restore and exit with changes not saved ask their question in words,
// "No" first. A captured input already shown on one other row swaps the two rows' bindings
// instead of binding one input twice. Changes go into the input manager's table at once and reach the profile file
// only through save, whose result is checked: a failed write keeps the change marked unsaved and
// names the file in the log. Leaving without saving reads the profile file again into a new table, taken only when the
// file is complete; with no file at all the game's defaults come back, as at start-up.
//
// Over a running game the screen draws in front of the game's camera (the game renders only its
// top layers meanwhile) and leaves through the back sequence, which takes it off the stack.
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <vector>

struct InputSource;

class ControlsStateSceneHandler : public MenuScreen
{
public:
    // What the leave chain acts on.
    enum Choice
    {
        ChooseDevice = 0,
        ChooseSensitivity = 1,
        ActionRow = 2,
        Save = 3,
        RestoreDefaults = 4,
        Exit = 5
    };
    enum Entry
    {
        DeviceEntry = 0,
        SensitivityEntry = 1,
        firstActionRow = 2,
        pauseRow = 20, // the general action 1
        spareRow = 21,
        saveEntry = 22,
        restoreEntry = 23,
        exitEntry = 24,
        entryCount = 25
    };
    static constexpr int actionRowCount = 20;
    // Capture: waiting for a pass without input, ready, taking the input.
    enum CaptureState
    {
        CaptureWaiting = 0,
        CaptureReady = 1,
        CaptureTaking = 2
    };
    // Game-language text shown when the profile could not be written.
    static constexpr int notSavedText = 452;

    // pushedOver: over the running states (id 13) rather than a state of its own.
    explicit ControlsStateSceneHandler(bool pushedOver);
    ~ControlsStateSceneHandler() override;

    void handleInput() override;
    void onBack() override;

    // The game-language texts naming a row's action, the same words for both: the caption and
    // the side text beside its binding (ids -1 for a row that is no action row), and the words
    // where the tables hold none. One lookup serves every action row, the three weapon groups
    // after "Special" among them, which stood there with no name.
    struct ActionTexts
    {
        int caption = -1;
        int sideText = -1;
        const char* fallback = " ";
    };
    static ActionTexts actionTextsOfRow(int row);
    // The position in the controller block of a row's action (the general action for the pause
    // row), and the row's index in the input manager's table for the block being edited.
    static int actionOfRow(int row);
    int tableIndexOfRow(int row) const;
    // The text a row shows for its binding on the device class being edited (" " for none).
    Ogre::UTFString bindingText(int row) const;

    // (Re)builds the menu for the device class chosen on entry 0; opens on the first row, a
    // rebuild keeps the selected entry.
    void buildMenu();
    // Writes the table to the profile file; false (and the change still unsaved) when it failed.
    bool saveProfile();

    bool hasUnsavedChanges() const { return unsavedChanges; }
    int getDeviceClass() const { return deviceClass; }
    int getCaptureState() const { return captureState; }
    bool isPushedOver() const { return pushedOver; }
    bool isOverRunningGame() const { return overRunningGame; }

protected:
    void enterStep() override { enterMenuFixed(); }
    void onSelectionChanged() override;
    void refreshStep() override { buildMenu(); }
    void leaveMenu() override;
    void requestNextState() override;

private:
    void buildScene();
    // One capture pass while the menu waits for a new input.
    void captureStep();
    void restartCapture();
    void stopWaiting();
    // Binds the captured input to the selected row, or swaps it with the one row that shows it.
    void takeCapturedInput(const InputSource& source);
    void swapRowBindings(int device, int rowA, int rowB);
    void markUnsaved();
    void markSaved();
    // Reads the profile file again, dropping the changes not saved.
    void reloadProfile();
    // The reload when the screen is left, with what it takes from the dream levels: the altar's
    // hold on the actions again, and the exchange of the ship's paired slots (the quick restart)
    // once per leaving.
    void reloadProfileOnLeave();
    // Leaves for the state (over the running states: back into the game).
    void leaveFor(int stateId);
    bool isControllerRow(int row) const { return row != pauseRow; }

    bool pushedOver;
    bool overRunningGame = false;
    bool continueAfterSave = false;
    bool unsavedChanges = false;
    int deviceClass = 0;
    int controllerIndex = 0;
    int captureState = CaptureWaiting;
    // Set once the screen has asked to leave: the request is made once.
    bool left = false;
    // Set once this screen has exchanged the ship's paired slots: its exit row and its
    // destruction both end a leaving, and a second exchange would undo the first.
    bool slotsSwapped = false;
    // The rows whose bindings the in-place swap exchanges.
    int swapRowA = 2;
    int swapRowB = 3;
};
