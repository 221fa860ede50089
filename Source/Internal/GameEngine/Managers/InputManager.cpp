/*
 * Turns device readings into the state of a table of game actions, and keeps the bindings of that
 * table in a profile file. The table holds the general actions first and then one block of equal
 * size per controller. It is filled from the player's file, else from the default profile, else
 * from built-in bindings. Each capture() reads the devices first and then polls the actions, which
 * reach devices and clock through the shared context. A separate catalogue of input sources serves
 * rebinding: beginInputCapture starts the wait, capture() notes the source pressed, and
 * rebindAction puts it into an action.
 */
#include "GameEngine/Managers/InputManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/DefaultInputProfile.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBindingKinds.h"
#include "GameEngine/Managers/Subsystems/Input/PercentLabel.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <algorithm>

namespace
{
// The game's clock and the graphics manager's frame stamp. Before the clock exists (tools,
// some tests) times stand at the clock's start value.
class GameInputClock : public InputClock
{
public:
    // Borrowed: the number has to outlive this clock or be replaced by null, which makes the frame
    // number 0.
    const uint32_t* frameNumberSource = nullptr;

    uint32_t realMs() const override { return clock() ? clock()->realMs : fallbackStamp; }
    uint32_t gameMs() const override { return clock() ? clock()->gameMs : fallbackStamp; }
    uint32_t inputCaptureRealMs() const override { return clock() ? clock()->inputCaptureRealMs : fallbackStamp; }
    void setInputCaptureRealMs(uint32_t ms) override
    {
        // Without a game clock the stamp is dropped, and inputCaptureRealMs goes on answering the
        // fallback.
        if (GameClock* c = clock())
            c->inputCaptureRealMs = ms;
    }
    uint32_t frameNumber() const override { return frameNumberSource ? *frameNumberSource : 0; }

private:
    // Looked up on each call, so a game clock created or removed later is noticed without telling
    // this class.
    static GameClock* clock() { return Singleton<GameClock>::instance; }
    static constexpr uint32_t fallbackStamp = 60000;
};

// The key codes the capture catalogue offers, in the device layer's key numbering.
const int catalogueKeyRanges[][2] = {
    {2, 83},    {86, 88},   {100, 102}, {112, 112}, {115, 115}, {121, 121}, {123, 123}, {125, 126},
    {141, 141}, {144, 151}, {153, 153}, {156, 157}, {160, 162}, {164, 164}, {174, 174}, {176, 176},
    {178, 179}, {181, 181}, {183, 184}, {197, 197}, {199, 201}, {203, 203}, {205, 205}, {207, 211},
    {219, 223}, {227, 227}, {229, 237},
};

// Counts child elements of whatever name; other nodes, such as comments, do not count.
int countElements(const XmlElement* parent)
{
    int count = 0;
    for (const XmlNode* node = parent->firstChild(); node; node = node->nextSibling())
        if (node->toElement())
            ++count;
    return count;
}

// Starts behind the given node and skips anything that is not an element, so the reading loops can
// step over comments between actions.
const XmlElement* nextElement(const XmlNode* node)
{
    for (node = node->nextSibling(); node; node = node->nextSibling())
        if (const XmlElement* element = node->toElement())
            return element;
    return nullptr;
}
}

InputManager::InputManager()
    : ownClock(new GameInputClock), inertAction(new InputAction(-1, 0, 0, "None"))
{
    // Set before any action exists, because actions and bindings are created with the address of
    // this context.
    context.devices = &devices;
    context.clock = ownClock.get();
    actions.reserve(static_cast<size_t>(generalActionCount + controllerCount * defaultActionsPerController));
    buildInputSources();
    buildPercentLabels();
}

InputManager::~InputManager()
{
    sources.clear();
    // Only a table that was loaded completely is written back, and never over a profile file that
    // is there but could not be read: a typo or a torn write must not cost the player's bindings.
    if (profileLoaded && !profilePath.empty() && !profileFileKept)
        saveProfile(profilePath);
    // Has to follow the save, which writes the file from these very actions.
    actions.clear();
}

// Joysticks may become known only when the devices open, so the catalogue is built again here,
// even if opening failed. Pointers and indices into the old catalogue must not be used afterwards.
bool InputManager::attachWindow(unsigned long windowHandle, int width, int height, bool mouseCursorVisible)
{
    const bool opened = devices.initialise(windowHandle, width, height, mouseCursorVisible);
    if (const MouseReading* mouse = devices.getMouse())
        mouseState = *mouse;
    buildInputSources();
    return opened;
}

// mouseState is a copy of the device reading; it is changed too, so that readers see the new area
// before the next capture().
void InputManager::setMouseArea(int width, int height)
{
    devices.setMouseArea(width, height);
    mouseState.width = width;
    mouseState.height = height;
}

// Null goes back to the manager's own clock. A clock passed in stays the caller's and must live as
// long as it is set.
void InputManager::setClock(InputClock* clock)
{
    context.clock = clock ? clock : ownClock.get();
}

void InputManager::setFrameNumberSource(const uint32_t* number)
{
    // The cast relies on the constructor, which creates ownClock as a GameInputClock. The number
    // goes to that clock even while another one is set through setClock.
    static_cast<GameInputClock*>(ownClock.get())->frameNumberSource = number;
}

// The position in this list is what capturedSourceIndex refers to, so the order of the loops is
// part of the result. Buttons carry mode -1; for the other kinds the mode tells apart several
// sources on the same axis, slider or hat. A joystick with 10 buttons, one hat, 4 axes and no
// sliders adds 10 + 4 + 16 = 30 entries.
void InputManager::buildInputSources()
{
    sources.clear();
    sources.emplace_back(InputSource::keyboardDevice, InputSource::buttonKind, 0, -1);
    for (const auto& range : catalogueKeyRanges)
        for (int code = range[0]; code <= range[1]; ++code)
            sources.emplace_back(InputSource::keyboardDevice, InputSource::buttonKind, code, -1);
    for (int button = 0; button < 10; ++button)
        sources.emplace_back(InputSource::mouseDevice, InputSource::buttonKind, button, -1);
    for (int axis = 0; axis < 3; ++axis)
        for (int mode = 0; mode < 4; ++mode)
            sources.emplace_back(InputSource::mouseDevice, InputSource::axisKind, axis, mode);
    for (int j = 0; j < devices.getJoystickCount(); ++j)
    {
        // A joystick without a reading is skipped, but the others keep their own number j as
        // device. Zero and above means joystick, which rebindAction relies on.
        const JoystickReading* joystick = devices.getJoystick(j);
        if (!joystick)
            continue;
        for (size_t b = 0; b < joystick->buttons.size(); ++b)
            sources.emplace_back(j, InputSource::buttonKind, static_cast<int>(b), -1);
        // Each direction is a single bit, so a hat gives four sources; combined values such as 1 +
        // 256 get no entry.
        for (size_t p = 0; p < joystick->povs.size(); ++p)
            for (int direction : {1, 16, 256, 4096})
                sources.emplace_back(j, InputSource::povKind, static_cast<int>(p), direction);
        for (size_t a = 0; a < joystick->axes.size(); ++a)
            for (int mode = 0; mode < 4; ++mode)
                sources.emplace_back(j, InputSource::axisKind, static_cast<int>(a), mode);
        for (size_t s = 0; s < joystick->sliders.size(); ++s)
            for (int mode = 0; mode < 8; ++mode)
                sources.emplace_back(j, InputSource::sliderKind, static_cast<int>(s), mode);
    }
}

// Gives 101 labels whose position equals the percentage: position 25 holds 0.25 and "25%". The
// sensitivity lookups rely on this.
void InputManager::buildPercentLabels()
{
    percentLabels.clear();
    for (int i = 0; i <= 100; ++i)
        percentLabels.push_back(
            {std::clamp(static_cast<float>(i) / 100.0f, 0.0f, 1.0f), Ogre::UTFString(std::to_string(i) + "%")});
}

void InputManager::clearActions()
{
    actions.clear();
}

float InputManager::getHoldTime(int actionIndex) const
{
    const InputAction& held = action(actionIndex);
    return held.isHeld() ? held.getHeldGameTime() : 0.0f;
}

// Tries the given file, then the default profile, then the built-in bindings, so a table is in
// place at the end in each case. profilePath stays the given path even when another source was
// used, and later saves go there.
void InputManager::loadProfile(const std::string& path)
{
    profilePath = path;
    clearActions();
    profileFileKept = false;
    if (readProfile(path))
    {
        profileLoaded = true;
        return;
    }
    // Tells a missing file from one that could not be read. Only the second sets the flag that
    // keeps the destructor from writing over it.
    profileFileKept = XmlFile::exists(path);
    const char* state = profileFileKept ? "incomplete or unreadable (kept as it is)" : "missing";
    logLine("Input profile \"" + path + "\" is " + state + ", using \"" + defaultProfilePath + "\"");
    clearActions();
    // When the given path already is the default profile, a second try would fail in the same way,
    // so it goes straight on to the built-in bindings.
    if (path != defaultProfilePath && readProfile(defaultProfilePath))
    {
        profileLoaded = true;
        return;
    }
    logLine(std::string("Input profile \"") + defaultProfilePath + "\" is missing or incomplete, using the built-in defaults");
    clearActions();
    buildDefaultProfile();
    profileLoaded = true;
}

// Takes the bindings from another file while saving still goes to the player's own. The kept flag
// is put back as well, because loadProfile works it out for the other file and not for
// profilePath.
void InputManager::loadProfileKeepingPath(const std::string& path)
{
    const std::string keptPath = profilePath;
    const bool keptFile = profileFileKept;
    loadProfile(path);
    profilePath = keptPath;
    profileFileKept = keptFile;
}

// Reads into an empty table while the old one is set aside. On success the old actions are
// destroyed at the end, so references to them must not be kept; on failure the same objects come
// back. False means that the file exists but could not be read.
bool InputManager::reloadProfile()
{
    std::vector<std::unique_ptr<InputAction>> inForce;
    inForce.swap(actions);
    const int perControllerInForce = actionsPerController;
    if (readProfile(profilePath))
    {
        profileFileKept = false;
        return true;
    }
    if (!XmlFile::exists(profilePath))
    {
        // No profile file at all: the game runs on the defaults, as it started. Changes never
        // saved are dropped here too (and so are not written at shutdown).
        profileFileKept = false;
        // The failed read above has left the table empty, so the default profile starts from index
        // 0.
        if (readProfile(defaultProfilePath))
            return true;
        logLine(std::string("Input profile \"") + defaultProfilePath +
                "\" is missing or incomplete, using the built-in defaults");
        buildDefaultProfile();
        return true;
    }
    actions.swap(inForce);
    actionsPerController = perControllerInForce;
    logLine("Input profile \"" + profilePath + "\" could not be read again: the bindings in force stay");
    return false;
}

// Makes reading all or nothing. readProfileFile may fail after it has added actions, for example
// 42 general ones before a broken controller block; these are cut off again and the block size is
// restored.
bool InputManager::readProfile(const std::string& path)
{
    const size_t before = actions.size();
    const int perControllerBefore = actionsPerController;
    if (readProfileFile(path))
        return true;
    actions.resize(before);
    actionsPerController = perControllerBefore;
    return false;
}

bool InputManager::readProfileFile(const std::string& path)
{
    XmlDocument document(path);
    // Only a profile: another file of actions under another root (a levels file, a settings
    // file) is named as unreadable rather than taken.
    const XmlElement* root = XmlFile::loadOrKeep(&document, path, "PROFILE");
    if (!root)
        return false;
    const XmlElement* actionsElement = root->firstChildElement("ACTIONS");
    if (!actionsElement)
        return false;
    int reserve = 0;
    actionsElement->queryIntAttribute("number", &reserve);
    // This number is only a hint for the memory to reserve. The bounds keep a mistyped, huge value
    // from asking for that much memory.
    if (reserve > 0 && reserve < 10000)
        actions.reserve(actions.size() + static_cast<size_t>(reserve));

    // A table that every reader may index: exactly 42 general actions, then blocks that all
    // hold the same positive number of actions, each block complete.
    const XmlElement* general = actionsElement->firstChildElement("GENERAL");
    if (!general)
        return false;
    // Starts at -1 so that a missing or unreadable attribute fails the test below.
    int generalCount = -1;
    general->queryIntAttribute("number", &generalCount);
    // Fewer elements than announced make the file incomplete; surplus ones are accepted and
    // ignored, as the loop stops at generalCount.
    if (generalCount != generalActionCount || countElements(general) < generalCount)
        return false;
    const XmlElement* child = general->firstChildElementAny();
    for (int i = 0; i < generalCount && child; ++i, child = nextElement(child))
        actions.emplace_back(new InputAction(&context, child));

    // At least one controller block is required; a file with general actions alone is refused.
    const XmlElement* block = actionsElement->firstChildElement("CONTROLLER");
    if (!block)
        return false;
    int perController = -1;
    block->queryIntAttribute("number", &perController);
    if (perController <= 0)
        return false;
    for (; block; block = block->nextSiblingElement("CONTROLLER"))
    {
        int m = -1;
        block->queryIntAttribute("number", &m);
        // If the first block announces 20 actions and the second 18, the whole file is refused:
        // with blocks of different size a position could no longer be worked out from the
        // controller number.
        if (m != perController || countElements(block) < m)
            return false;
        child = block->firstChildElementAny();
        for (int i = 0; i < m && child; ++i, child = nextElement(child))
            actions.emplace_back(new InputAction(&context, child));
    }
    // Set only when all blocks have passed, so it always fits the actions just added.
    actionsPerController = perController;
    return true;
}

// Writes the table in the shape that readProfileFile asks for. The position in the file is the
// index in the table, so actions must be written in order.
bool InputManager::saveProfile(const std::string& path)
{
    if (path.empty())
        return false;
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "PROFILE", true);
    root->setAttribute(std::string("name"), path);
    XmlElement* actionsElement = XmlFile::addElement(root, "ACTIONS");
    actionsElement->setIntAttribute("number", static_cast<int>(actions.size()));
    XmlFile::addSeparator(actionsElement);
    XmlElement* general = XmlFile::addElement(actionsElement, "GENERAL");
    general->setIntAttribute("number", generalActionCount);
    XmlElement* block = nullptr;
    for (size_t i = 0; i < actions.size(); ++i)
    {
        XmlElement* parent = general;
        if (i >= static_cast<size_t>(generalActionCount))
        {
            // Blocks are grouped by the actions per controller; a table without a block size
            // keeps its remaining actions in one block.
            const size_t blockPosition = i - generalActionCount;
            // With 42 general actions and 20 per controller, index 42 opens the first block and
            // index 62, at block position 20, the second.
            if (!block || (actionsPerController > 0 && blockPosition % static_cast<size_t>(actionsPerController) == 0))
            {
                XmlFile::addSeparator(actionsElement);
                block = XmlFile::addElement(actionsElement, "CONTROLLER");
                // Must agree with the number of actions that follow, as the reader refuses a block
                // with fewer elements than it announces.
                block->setIntAttribute("number", actionsPerController > 0
                                                     ? actionsPerController
                                                     : static_cast<int>(actions.size() - generalActionCount));
            }
            parent = block;
        }
        actions[i]->write(XmlFile::addElement(parent, "Action"));
    }
    XmlFile::addSeparator(actionsElement);
    XmlFile::addSeparator(root);
    // On failure the kept flag is left alone, so a file that could not be read stays protected
    // from the save at shutdown.
    if (!XmlFile::save(document, path))
        return false;
    if (path == profilePath)
        profileFileKept = false; // the player saved: the file holds a whole profile again
    return true;
}

void InputManager::buildDefaultProfile()
{
    DefaultInputProfile::build(*this);
}

// The devices must be read before the actions are polled, or the actions would lag one capture
// behind.
void InputManager::capture()
{
    devices.capture();
    // Without a mouse, its motion and buttons are set to zero so that the last movement is not
    // repeated on each capture; the last absolute position stays.
    if (const MouseReading* mouse = devices.getMouse())
        mouseState = *mouse;
    else
        mouseState.x.rel = mouseState.y.rel = mouseState.z.rel = mouseState.buttons = 0;
    for (auto& entry : actions)
        entry->poll();
    if (waitingForInput)
    {
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // A source already marked as held is tested, but its answer is not taken, so it cannot
            // be captured in that pass. If several are pressed in the same pass, the last in the
            // catalogue wins. The flag waitingForInput is not cleared here: while it is set, a
            // later press replaces the index.
            if (sources[i].held)
                sources[i].testPressed(devices);
            else if (sources[i].testPressed(devices))
                capturedSourceIndex = static_cast<int>(i);
        }
    }
    // Stamped last, so that during the polls the clock still gives the time of the previous
    // capture.
    context.clock->setInputCaptureRealMs(context.clock->realMs());
}

void InputManager::resetActions()
{
    for (auto& entry : actions)
        entry->reset();
}

void InputManager::clearActionStates()
{
    for (auto& entry : actions)
        entry->clearBindingStates();
}

// Each source is tested once with its answer dropped, after its motion and held state were
// cleared. What is already pressed at the start is thus not taken as the player's choice.
void InputManager::beginInputCapture()
{
    waitingForInput = true;
    capturedSourceIndex = -1;
    for (InputSource& source : sources)
    {
        source.accumulatedMotion = 0;
        source.held = false;
        source.testPressed(devices);
    }
}

// An action keeps one class of binding for joysticks and one for keyboard and mouse together.
// Choosing a mouse button therefore replaces a key but leaves the joystick binding alone. A null
// source or an index out of range changes nothing.
void InputManager::rebindAction(int actionIndex, const InputSource* source)
{
    if (!source || actionIndex < 0 || actionIndex >= actionCount())
        return;
    InputAction& target = *actions[actionIndex];
    const bool joystick = source->device >= 0;
    float sensitivity = 0.25f;
    // Read before the binding is replaced, because the sensitivity has to be carried over to the
    // new one at the end.
    if (target.ActionType == 1)
        sensitivity = joystick ? target.getJoystickSensitivity() : target.getKeyboardMouseSensitivity();
    InputBinding* built = createBinding(&target, source->device, source->kind, source->index, source->mode);
    if (!built)
        return;  // the input cannot serve this action: the old binding stays
    auto sameClass = [joystick](const std::unique_ptr<InputBinding>& b) {
        return (b->getSource().device >= 0) == joystick;
    };
    auto found = std::find_if(target.bindings.begin(), target.bindings.end(), sameClass);
    // Destroys the old binding. The source is not read after this point, so it may be one that
    // findBindingByDevice returned from that same binding.
    if (found != target.bindings.end())
        found->reset(built);
    else
        target.bindings.emplace_back(built);
    if (target.ActionType == 1)
    {
        if (joystick)
            target.setJoystickSensitivity(sensitivity);
        else
            target.setKeyboardMouseSensitivity(sensitivity);
    }
}

// Creates the binding that fits the action's type and the kind of input, or answers null when
// there is none. The caller owns the result.
InputBinding* InputManager::createBinding(const InputAction* action, int device, int kind, int index, int mode)
{
    if (!action)
        return nullptr;
    static const float rampUp[3] = {1.0f, 0.25f, 2.0f};
    static const float rampDown[3] = {2.0f, 0.5f, 4.0f};
    static const float axisUp[3] = {0.4f, 0.2f, 0.8f};
    static const float joystickDown[3] = {2.8f, 1.4f, 5.6f};
    static const float mouseDown[3] = {4.0f, 2.0f, 8.0f};
    // Picks the column of the rate tables; responses other than 1 and 2 use column 0. Column 2
    // doubles the base rate, while column 1 is a quarter of it for button ramps and half for axes.
    const int r = action->ActionResponse == 1 || action->ActionResponse == 2 ? action->ActionResponse : 0;
    const InputContext* c = &context;
    if (action->ActionType == 0)
    {
        switch (kind)
        {
        case InputSource::buttonKind: return new ButtonBinding(c, device, index);
        // The last argument depends on the action's number, and the limit differs by type: above
        // 55 here, above 41 for type 1.
        case InputSource::povKind: return new PovBinding(c, device, index, mode, action->ActionID > 55);
        case InputSource::axisKind:
            if (device == InputSource::mouseDevice)
                return new MouseAxisButtonBinding(c, device, index, mode);
            return new AxisButtonBinding(c, device, index, mode);
        case InputSource::sliderKind: return new SliderButtonBinding(c, device, index, mode);
        default: return nullptr;
        }
    }
    if (action->ActionType == 1)
    {
        switch (kind)
        {
        case InputSource::buttonKind:
            // For type 1, buttons and hats are wrapped in a ramp with rates for up and down,
            // whereas axes and sliders get bindings of their own.
            return new ButtonRampBinding(c, new ButtonBinding(c, device, index), rampUp[r], rampDown[r]);
        case InputSource::povKind:
            return new ButtonRampBinding(c, new PovBinding(c, device, index, mode, action->ActionID > 41), rampUp[r],
                                         rampDown[r]);
        case InputSource::axisKind:
            if (device == InputSource::mouseDevice)
                return new MouseAxisBinding(c, device, index, mode, axisUp[r], mouseDown[r]);
            return new AxisBinding(c, device, index, mode, axisUp[r], joystickDown[r], 0.2f);
        case InputSource::sliderKind: return new SliderBinding(c, device, index, mode);
        default: return nullptr;
        }
    }
    // Other action types take no binding, so rebindAction leaves such an action as it is.
    return nullptr;
}

// Goes by the exact device, so keyboard and mouse are told apart here, unlike in rebindAction. The
// first match counts. The pointer leads into the binding and ends with it.
const InputSource* InputManager::findBindingByDevice(int actionIndex, int device) const
{
    if (actionIndex < 0 || actionIndex >= actionCount())
        return nullptr;
    for (const auto& binding : actions[actionIndex]->bindings)
        if (binding->getSource().device == device)
            return &binding->getSource();
    return nullptr;
}

// Sets positions 14 to 17 of the controller's actions together, so that getMouseSensitivityIndex
// can read position 14 for all four.
void InputManager::setMouseSensitivity(float value, int controller)
{
    for (int k = 14; k <= 17; ++k)
        action(controllerActionIndex(controller, k)).setKeyboardMouseSensitivity(value);
}

void InputManager::setJoystickSensitivity(float value, int controller)
{
    for (int k = 14; k <= 17; ++k)
        action(controllerActionIndex(controller, k)).setJoystickSensitivity(value);
}

int InputManager::getMouseSensitivityIndex(int controller) const
{
    const float s = action(controllerActionIndex(controller, 14)).getKeyboardMouseSensitivity();
    for (size_t i = 0; i < percentLabels.size(); ++i)
        if (percentLabels[i].value == s)
            return static_cast<int>(i);
    return 0;
}

int InputManager::getJoystickSensitivityIndex(int controller) const
{
    const float s = action(controllerActionIndex(controller, 14)).getJoystickSensitivity();
    for (size_t i = 0; i < percentLabels.size(); ++i)
        if (percentLabels[i].value == s)
            return static_cast<int>(i);
    return 0;
}

// An index past the end gives the last label: 150 answers "100%".
PercentLabel InputManager::getPercentLabel(size_t index) const
{
    if (percentLabels.empty())
        return PercentLabel();
    return percentLabels[std::min(index, percentLabels.size() - 1)];
}

void InputManager::getPercentLabels(std::vector<Ogre::UTFString>& list) const
{
    list.clear();
    for (const PercentLabel& label : percentLabels)
        list.push_back(label.text);
}

// Answers a real object for any index, so callers need no test. All invalid indices share the one
// inert action, and the next such call wipes it: do not keep the reference.
InputAction& InputManager::action(int index)
{
    if (index < 0 || index >= actionCount())
    {
        // Callers may have swapped bindings into it or set its trailing count: it answers
        // nothing again before every use.
        inertAction->bindings.clear();
        inertAction->reset();
        return *inertAction;
    }
    return *actions[index];
}

const InputAction& InputManager::action(int index) const
{
    if (index < 0 || index >= actionCount())
        return *inertAction;
    return *actions[index];
}
