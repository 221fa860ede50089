#pragma once
// The input singleton: owns the device layer, the action table built from the input profile,
// the catalogue of every physical input that can be captured for rebinding and the percentage
// labels offered for sensitivities. Everything runs on the logic thread.
//
// The table holds 42 general actions, then one block of actionsPerController actions per
// controller: block position k of controller c is entry 42 + actionsPerController * c + k.
// Read it through action(index), which answers an inert action (nothing pressed, value 0) for
// an index the table does not hold.

#include "GameEngine/Managers/Subsystems/Input/InputClock.h"
#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InputAction;
class InputBinding;
namespace Ogre
{
class UTFString;
}

// A sensitivity offered by the options: its value and its shown text ("0%" to "100%").
struct PercentLabel;

class InputManager
{
public:
    static constexpr int generalActionCount = 42;
    static constexpr const char* currentProfilePath = "..//XML//Profile//currentinput.xml";
    static constexpr const char* defaultProfilePath = "..//XML//Profile//defaultinput.xml";

    // General actions other subsystems read by number.
    enum GeneralAction
    {
        backAction = 0,
        attractExitAction = 10,
        graphicsKeyFirstAction = 25,  // 25, 26, 27: graphics setting keys
        screenshotAction = 32,
        debugOverlayAction = 33,
        recentreHeadAction = 41,
    };

    InputManager();
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Opens the devices on the game window (its X11 handle, OGRE's "WINDOW" attribute) with the
    // window's size. Call once after the render window exists; without it every device is absent.
    bool attachWindow(unsigned long windowHandle, int width, int height, bool mouseCursorVisible);

    // The window was reshaped: the mouse area and the resolution mouse bindings scale by.
    void setMouseArea(int width, int height);

    // Where the game's times come from. By default the game clock (when it exists) and the frame
    // number given by setFrameNumberSource; tests pass a clock of their own (not owned).
    void setClock(InputClock* clock);
    InputClock& getClock() { return *context.clock; }
    // The graphics manager's frameNumber field, read by the "since frame" queries (not owned).
    void setFrameNumberSource(const uint32_t* number);

    // Profiles. loadProfile falls back to the default profile and then to the built-in default
    // when the file is missing, malformed or incomplete, so the table is always complete after it.
    // A profile file that is there but could not be read is not written back at shutdown (the
    // player's bindings in it stay for mending); an explicit save to it replaces it.
    void loadProfile(const std::string& path);
    void loadProfileKeepingPath(const std::string& path);
    // Reads the profile file at the profile path into a new table and takes it only when the
    // file is a complete profile; a broken file keeps the bindings in force (logged, false). With
    // no file at the path the table becomes the defaults, as at start-up.
    bool reloadProfile();
    bool saveProfile(const std::string& path);
    // Appends the actions of a profile file; false (and nothing appended) when the file is not a
    // complete profile: 42 general actions and controller blocks of one positive size.
    bool readProfile(const std::string& path);
    // Fills the table with the built-in default profile.
    void buildDefaultProfile();
    void clearActions();

    // Once per input pass: captures the devices, polls every action, serves input capture for
    // rebinding and stamps the capture time.
    void capture();
    void resetActions();
    void clearActionStates();

    // Seconds of game time the general action at the index has been held (the longest of its
    // held bindings), 0 when it is not held.
    float getHoldTime(int actionIndex) const;

    // Rebinding.
    void beginInputCapture();
    void rebindAction(int actionIndex, const InputSource* source);
    InputBinding* createBinding(const InputAction* action, int device, int kind, int index, int mode);
    const InputSource* findBindingByDevice(int actionIndex, int device) const;

    // Sensitivities of block positions 14 to 17 of a controller.
    void setMouseSensitivity(float value, int controller);
    void setJoystickSensitivity(float value, int controller);
    int getMouseSensitivityIndex(int controller) const;
    int getJoystickSensitivityIndex(int controller) const;
    // Empties the list and appends the 101 label texts in order.
    void getPercentLabels(std::vector<Ogre::UTFString>& list) const;
    // The label at the index; the last one ("100%") past the end, an empty one without labels.
    PercentLabel getPercentLabel(size_t index) const;

    // The action at a table index, or an inert action when the index is out of range.
    InputAction& action(int index);
    const InputAction& action(int index) const;
    // Block position k of controller c.
    InputAction& controllerAction(int controller, int k) { return action(controllerActionIndex(controller, k)); }
    int controllerActionIndex(int controller, int k) const
    {
        return generalActionCount + actionsPerController * controller + k;
    }
    int actionCount() const { return static_cast<int>(actions.size()); }
    bool hasAction(int index) const { return index >= 0 && index < actionCount(); }

    // Rebuilds the capture catalogue from the devices now open (attachWindow does it).
    void refreshInputSources() { buildInputSources(); }

    InputDeviceManager& getDevices() { return devices; }
    const InputContext& getContext() const { return context; }
    const std::string& getProfilePath() const { return profilePath; }

    int controllerCount = 3;
    int defaultActionsPerController = 35;
    int actionsPerController = 0;
    int capturedSourceIndex = -1;
    bool waitingForInput = false;
    // Set by game code while the players must not act; the human controllers then answer nothing.
    bool playerInputBlocked = false;
    MouseReading mouseState;  // copy of the mouse state at the last capture
    std::vector<std::unique_ptr<InputAction>> actions;
    std::vector<InputSource> sources;  // capture catalogue
    std::vector<PercentLabel> percentLabels;  // 101 entries; PercentLabel.h defines them

private:
    void buildInputSources();
    void buildPercentLabels();
    bool readProfileFile(const std::string& path);

    std::string profilePath;
    // Set once a complete table was loaded; only such a table is written back at shutdown.
    bool profileLoaded = false;
    // The file at profilePath exists but could not be read: shutdown leaves it as it is.
    bool profileFileKept = false;
    InputDeviceManager devices;
    std::unique_ptr<InputClock> ownClock;
    InputContext context;
    std::unique_ptr<InputAction> inertAction;
};
