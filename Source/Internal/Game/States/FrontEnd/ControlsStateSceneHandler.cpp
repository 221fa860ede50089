#include "Game/States/FrontEnd/ControlsStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/DescribeInputSource.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/PercentLabel.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Block positions of the action rows 2 to 21 (row 20 stands for the general action 1).
constexpr int rowActions[ControlsStateSceneHandler::actionRowCount] = {15, 14, 16, 17, 18, 19, 24, 25, 12, 20,
                                                                       21, 22, 23, 0,  1,  2,  3,  4,  1,  9};
constexpr int pauseGeneralAction = 1;
constexpr int cancelAction = 11;
// Game-language texts.
constexpr int deviceCaption = 46;
constexpr int sensitivityCaption = 47;
constexpr int firstActionCaption = 48;
constexpr int deviceSideText = 17;
constexpr int firstActionSideText = 19;
constexpr int pauseCaption = 72;
constexpr int pauseSideText = 43;
constexpr int spareCaption = 70;
constexpr int saveCaption = 116;
constexpr int saveAndContinueCaption = 117;
constexpr int restoreCaption = 119;
constexpr int exitCaption = 115;
constexpr int exitUnsavedCaption = 118;
constexpr int swapText = 41;
// What a row waiting for an input says, and the words of the three questions.
constexpr int capturePromptText = 70;
constexpr int saveQuestion = 106;
constexpr int restoreQuestion = 107;
constexpr int exitUnsavedQuestion = 108;
// Engine-language texts of the two device classes.
constexpr int firstDeviceClassText = 2;
// States after which saving leads on to the next screen, and where it leads.
constexpr int prologueState = 25;
constexpr int selectionState = 38;
constexpr float fadeSeconds = 0.5f;
const Ogre::ColourValue fallbackColour(0.6f, 0.6f, 1.0f, 1.0f);

// The words of the controller rows 2 to 19 where the tables hold none; each row's caption and
// side text follow from the first ids by the row's place.
constexpr int controllerRowCount = ControlsStateSceneHandler::pauseRow - ControlsStateSceneHandler::firstActionRow;
const char* const actionFallbacks[controllerRowCount] = {
    "Pitch down",   "Pitch up", "Turn left", "Turn right", "Roll left",     "Roll right",
    "Forward",      "Backward", "Boost",     "Strafe left", "Strafe right", "Rise",
    "Sink",         "Fire",     "Special",   "Third weapons", "Fourth weapons", "Fifth weapons"};

InputManager* inputManager()
{
    return Singleton<InputManager>::instance;
}

Ogre::UTFString engineText(int id, const char* fallback)
{
    const EngineLanguage* language = Singleton<EngineLanguage>::instance;
    const Ogre::UTFString text = language ? language->getText(id) : Ogre::UTFString();
    return text.empty() || text == Ogre::UTFString("-") ? Ogre::UTFString(fallback) : text;
}

Ogre::UTFString withColon(const Ogre::UTFString& text)
{
    return concatenateText(text, Ogre::UTFString(":"));
}

bool renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

Scene* currentScene()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}
}

ControlsStateSceneHandler::ControlsStateSceneHandler(bool pushedOver) : pushedOver(pushedOver)
{
    const Game* game = Singleton<Game>::instance;
    const int previous = game ? game->previousStateId : GameState::none;
    continueAfterSave = previous == 15 || previous == 26 || previous == 37 || previous == 38;
    overRunningGame = game && game->isPlayStateActive();
    captureState = CaptureWaiting;
    buildScene();
    markSaved();
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;
    if (!overRunningGame)
        if (Scene* scene = currentScene())
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    onSelectionChanged();
    phase = MenuPhase::Entering;
    logLine(std::string("Controls screen: open") + (pushedOver ? " over the running states" : ""), 2);
}

ControlsStateSceneHandler::~ControlsStateSceneHandler()
{
    // The table matches the file again, whether the player saved or not.
    reloadProfileOnLeave();
}

void ControlsStateSceneHandler::buildScene()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    Ogre::ColourValue colour = session ? session->getPlayerColour() : fallbackColour;
    if (overRunningGame)
        if (const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
            colour = catalogue->getCurrentMainColour();

    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->materialColourManager)
    {
        MaterialColourManager* materials = graphics->materialColourManager;
        materials->setColouredMaterials({"AltarLight"});
        const float length =
            std::sqrt(colour.r * colour.r + 1.3225f * colour.g * colour.g + 0.9025f * colour.b * colour.b);
        const float k = length < 1e-6f ? 0.0f : 0.7f / length;
        materials->setDiffuseColour(k * colour.r, k * colour.g, k * colour.b, 1.0f, false);
        materials->setEmissiveColour(0.5f * k * colour.r, 0.5f * k * colour.g, 0.5f * k * colour.b);
    }

    // Over a running game the screen takes the game's camera where it stands.
    Scene* scene = currentScene();
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    if (rig)
    {
        position = rig->getCurrentHandler()->position;
        orientation = rig->getCurrentHandler()->orientation;
    }
    else if (scene)
        rig = scene->addCameraRig("HomeStateSceneHandler", 1);
    if (rig)
    {
        rig->getHandler(CameraRig::bare)->reset();
        rig->setCameraHandler(CameraRig::bare);
        rig->getCurrentHandler()->position = position;
        rig->getCurrentHandler()->orientation = orientation;
        rig->resetFieldOfView();
    }
    if (scene)
    {
        const Ogre::Vector3 up = orientation * Ogre::Vector3::UNIT_Y;
        ringA = new ModelObject("dring0.mesh", Ogre::Vector3(0.8f), nullptr, position + 0.24f * up, orientation);
        ringB = new ModelObject("dring1.mesh", Ogre::Vector3(0.8f), nullptr, position - 0.24f * up, orientation);
        for (ModelObject* ring : {ringA, ringB})
        {
            ring->setRenderLayer(9, false);
            ring->setAlpha(0.2f);
        }
    }
    buildMenu();
}

void ControlsStateSceneHandler::buildMenu()
{
    const int remembered = menu ? menu->getEntryValue(DeviceEntry) : 0;
    // The screen opens on its first row; a rebuild (another device class, a save, the defaults)
    // keeps the entry the player stands on.
    const int selected = menu ? menu->getSelectedIndex() : DeviceEntry;
    deviceClass = controllerIndex = std::clamp(remembered, 0, 1);
    const InputManager* input = inputManager();

    std::vector<Ogre::UTFString> captions(entryCount, Ogre::UTFString(" "));
    std::vector<Ogre::UTFString> sideTexts(entryCount);
    std::vector<std::vector<Ogre::UTFString>> values(entryCount);
    captions[DeviceEntry] = ScreenSteps::gameText(deviceCaption, "Controller");
    captions[SensitivityEntry] = ScreenSteps::gameText(sensitivityCaption, "Sensitivity");
    sideTexts[DeviceEntry] = withColon(ScreenSteps::gameText(deviceSideText, "Device"));
    sideTexts[SensitivityEntry] = withColon(ScreenSteps::gameText(deviceSideText + 1, "Sensitivity"));
    for (int row = firstActionRow; row <= pauseRow; ++row)
    {
        const ActionTexts texts = actionTextsOfRow(row);
        captions[static_cast<size_t>(row)] = ScreenSteps::gameText(texts.caption, texts.fallback);
        sideTexts[static_cast<size_t>(row)] = withColon(ScreenSteps::gameText(texts.sideText, texts.fallback));
    }
    captions[spareRow] = ScreenSteps::gameText(spareCaption, " ");
    captions[saveEntry] = continueAfterSave ? ScreenSteps::gameText(saveAndContinueCaption, "Save and continue")
                                            : ScreenSteps::gameText(saveCaption, "Save");
    captions[restoreEntry] = ScreenSteps::gameText(restoreCaption, "Restore defaults");
    captions[exitEntry] = unsavedChanges ? ScreenSteps::gameText(exitUnsavedCaption, "Back without saving")
                                         : ScreenSteps::gameText(exitCaption, "Back");
    // The menu types no captions: without a text of their own save, restore and exit would
    // show nothing but the cursors beside an empty place.
    sideTexts[saveEntry] = captions[saveEntry];
    sideTexts[restoreEntry] = captions[restoreEntry];
    sideTexts[exitEntry] = captions[exitEntry];

    values[DeviceEntry] = {engineText(firstDeviceClassText, "Keyboard and mouse"),
                           engineText(firstDeviceClassText + 1, "Joystick")};
    if (input)
        input->getPercentLabels(values[SensitivityEntry]);
    for (int row = firstActionRow; row <= pauseRow; ++row)
        values[static_cast<size_t>(row)] = {bindingText(row)};
    values[spareRow] = {Ogre::UTFString(" ")};

    std::vector<std::string> meshes(entryCount);
    meshes[exitEntry] = "modeexit.mesh";
    std::vector<bool> questions(entryCount, false);
    questions[saveEntry] = questions[restoreEntry] = true;
    questions[exitEntry] = unsavedChanges;
    // Input names and percentages are Latin in every language; the font of a language written
    // in its own script may have no Latin letters.
    std::vector<std::string> rowFonts(entryCount, "Latin");
    rowFonts[DeviceEntry] = ScreenSteps::gameFont();

    const SessionManager* session = Singleton<SessionManager>::instance;
    Ogre::ColourValue colour = session ? session->getPlayerColour() : fallbackColour;
    if (overRunningGame)
        if (const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
            colour = catalogue->getCurrentMainColour();
    ModelObject* parent = nullptr;
    if (Scene* scene = currentScene())
        if (CameraRig* rig = scene->getFirstCameraRig(); rig && rig->mount)
            parent = rig->mount->anchors[0];

    setMenu(nullptr);
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", parent, Ogre::Vector3(0.0f, 0.3f, 12.0f), colour,
                             overRunningGame ? Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f)
                                             : Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f),
                             captions, sideTexts, meshes, questions, 0.4f, values, rowFonts, Ogre::UTFString(), false,
                             overRunningGame, false, std::string()));
    menu->setLogName("Controls menu");
    // Without captions the questions need words of their own. The answer first highlighted is
    // "No" (the menu's default): a hasty double press neither drops the changes nor the
    // bindings.
    menu->setQuestionText(saveEntry, ScreenSteps::gameText(saveQuestion, "Save these controls?"));
    menu->setQuestionText(restoreEntry, ScreenSteps::gameText(restoreQuestion, "Restore the default controls?"));
    menu->setQuestionText(exitEntry, ScreenSteps::gameText(exitUnsavedQuestion, "Leave without saving your changes?"));
    menu->setCapturePrompt(ScreenSteps::gameText(capturePromptText, "Press the new input now"));
    menu->open();
    menu->raiseToOverlayLayers();
    menu->setRowValue(DeviceEntry, deviceClass);
    if (input)
        menu->setRowValue(SensitivityEntry, deviceClass == 0 ? input->getMouseSensitivityIndex(controllerIndex)
                                                             : input->getJoystickSensitivityIndex(controllerIndex));
    for (int row = firstActionRow; row <= pauseRow; ++row)
        menu->setCaptureEntry(row);
    // The spare row only keeps the gap above save: it shows nothing and chooses nothing, so the
    // cursors pass over it.
    menu->setEntrySkipped(spareRow, true);
    menu->setSelectedIndex(selected);
    menu->forbidDuplicateValues();
    onSelectionChanged();
}

ControlsStateSceneHandler::ActionTexts ControlsStateSceneHandler::actionTextsOfRow(int row)
{
    if (row == pauseRow)
        return {pauseCaption, pauseSideText, "Pause"};
    const int place = row - firstActionRow;
    if (place < 0 || place >= controllerRowCount)
        return {};
    return {firstActionCaption + place, firstActionSideText + place, actionFallbacks[place]};
}

int ControlsStateSceneHandler::actionOfRow(int row)
{
    return row >= firstActionRow && row < firstActionRow + actionRowCount ? rowActions[row - firstActionRow] : 0;
}

int ControlsStateSceneHandler::tableIndexOfRow(int row) const
{
    if (!isControllerRow(row))
        return pauseGeneralAction;
    const InputManager* input = inputManager();
    return input ? input->controllerActionIndex(controllerIndex, actionOfRow(row)) : -1;
}

Ogre::UTFString ControlsStateSceneHandler::bindingText(int row) const
{
    const InputManager* input = inputManager();
    if (!input)
        return Ogre::UTFString(" ");
    const int index = tableIndexOfRow(row);
    const InputSource* source = nullptr;
    if (deviceClass == 0)
    {
        source = input->findBindingByDevice(index, InputSource::mouseDevice);
        if (!source)
            source = input->findBindingByDevice(index, InputSource::keyboardDevice);
    }
    else
        source = input->findBindingByDevice(index, 0);
    return describeInputSource(source);
}

void ControlsStateSceneHandler::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    InputManager* input = inputManager();
    const bool capturingBefore = menu->isCapturing();
    const int selected = menu->getSelectedIndex();
    menu->handleInput();
    const bool capturingNow = menu->isCapturing();
    if (!capturingBefore && capturingNow)
    {
        // The input that started the capture is held now: only a new one counts.
        if (input)
            input->beginInputCapture();
        captureState = CaptureWaiting;
        logLine("Controls: row " + std::to_string(selected) + " waits for a new input", 2);
        return;
    }
    if (capturingBefore && !capturingNow)
    {
        // The cancel action ended the capture: the row keeps its binding.
        stopWaiting();
        return;
    }
    if (capturingNow)
    {
        captureStep();
        return;
    }
    if (menu->isConfirmed() || menu->isValueChanged())
    {
        // What is accepted is the entry selected now, however the selection got there.
        onSelectionChanged();
        phase = MenuPhase::Leaving;
        return;
    }
    if (menu->isQuestionHidden() && menu->isBackRequested())
    {
        if (unsavedChanges)
        {
            // Back with changes not saved asks the exit entry's question first.
            menu->setSelectedIndex(exitEntry);
            onSelectionChanged();
            menu->forceAccept();
            menu->handleInput();
        }
        else if (Game* game = Singleton<Game>::instance)
            game->beginBack();
        return;
    }
    if (menu->getSelectedIndex() != selected)
        onSelectionChanged();
}

void ControlsStateSceneHandler::restartCapture()
{
    if (InputManager* input = inputManager())
    {
        input->waitingForInput = false;
        input->capturedSourceIndex = -1;
        input->beginInputCapture();
    }
}

void ControlsStateSceneHandler::stopWaiting()
{
    if (InputManager* input = inputManager())
    {
        input->waitingForInput = false;
        input->capturedSourceIndex = -1;
    }
}

void ControlsStateSceneHandler::captureStep()
{
    InputManager* input = inputManager();
    if (!input)
        return;
    const int index = input->capturedSourceIndex;
    const bool captured = index >= 0 && index < static_cast<int>(input->sources.size());
    if (!captured)
    {
        // The first pass without an input: whatever was held when the capture began is let go.
        // The capture is started again only then, so that a mouse axis gathers its motion over
        // the following passes.
        if (captureState == CaptureWaiting)
        {
            captureState = CaptureReady;
            restartCapture();
        }
        return;
    }
    if (captureState == CaptureWaiting)
    {
        // An input seen before any pass without one was held when the capture began: dropped.
        restartCapture();
        return;
    }
    captureState = CaptureTaking;
    takeCapturedInput(input->sources[static_cast<size_t>(index)]);
}

void ControlsStateSceneHandler::takeCapturedInput(const InputSource& source)
{
    InputManager* input = inputManager();
    // Inputs of the other device class and inputs without a name are not taken: the capture
    // goes on.
    if ((deviceClass == 1) != source.isJoystick())
        return;
    const Ogre::UTFString text = describeInputSource(&source);
    if (text == Ogre::UTFString(" "))
        return;
    const int selected = menu->getSelectedIndex();
    const int shownBy = menu->findRowByValueText(text);
    if (menu->countEntriesWithCaption(text) == 1 && menu->getSelectedRowValueText() != text && shownBy >= 0)
    {
        swapRowBindings(source.device, selected, shownBy);
        logLine("Controls: rows " + std::to_string(selected) + " and " + std::to_string(shownBy) + " swapped (" +
                    text.asUTF8() + ")",
                2);
    }
    else
    {
        input->rebindAction(tableIndexOfRow(selected), &source);
        menu->setSelectedRowValueText(text);
        logLine("Controls: row " + std::to_string(selected) + " bound to " + text.asUTF8(), 2);
    }
    menu->stopCapturing();
    stopWaiting();
    markUnsaved();
}

void ControlsStateSceneHandler::swapRowBindings(int device, int rowA, int rowB)
{
    InputManager* input = inputManager();
    if (!input)
        return;
    const int a = tableIndexOfRow(rowA);
    const int b = tableIndexOfRow(rowB);
    if (input->hasAction(a) && input->hasAction(b) && a != b)
        input->action(a).swapBindings(input->action(b), device, *input);
    menu->swapRowValueTexts(rowA, rowB);
}

void ControlsStateSceneHandler::onSelectionChanged()
{
    if (!menu)
        return;
    const int s = menu->getSelectedIndex();
    if (s <= ActionRow)
        choice = s;
    else if (s < actionRowCount + 2)
        choice = ActionRow;
    else
        choice = s - actionRowCount + 1;
}

void ControlsStateSceneHandler::leaveMenu()
{
    const bool leaves = choice == Exit || (choice == Save && continueAfterSave);
    if (!overRunningGame && !pushedOver && leaves)
    {
        ScreenSteps::stopEffect(ScreenEffects::FadeIn);
        ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, fadeSeconds);
    }
    phase = MenuPhase::Waiting;
}

void ControlsStateSceneHandler::requestNextState()
{
    if (left || !renderStep() || !frameHandedOver())
        return;
    InputManager* input = inputManager();
    switch (choice)
    {
    case ChooseDevice:
        ScreenSteps::flash();
        phase = MenuPhase::Refreshing;
        return;
    case ChooseSensitivity:
        if (input)
        {
            const float value = input->getPercentLabel(static_cast<size_t>(std::max(0, menu->getEntryValue(SensitivityEntry)))).value;
            if (deviceClass == 0)
                input->setMouseSensitivity(value, controllerIndex);
            else
                input->setJoystickSensitivity(value, controllerIndex);
        }
        markUnsaved();
        phase = MenuPhase::Running;
        return;
    case ActionRow:
        if (input && menu->getSelectedRowValueText() == ScreenSteps::gameText(swapText, "Joystick"))
        {
            const int a = input->controllerActionIndex(controllerIndex, 15);
            const int b = input->controllerActionIndex(controllerIndex, 14);
            const int device = deviceClass == 0 ? InputSource::keyboardDevice : 0;
            const InputSource* sourceA = input->findBindingByDevice(a, device);
            const InputSource* sourceB = input->findBindingByDevice(b, device);
            if (sourceA && sourceB)
            {
                const InputSource first = *sourceA;
                const InputSource second = *sourceB;
                input->action(a).swapBindingWith(input->action(b), first, second, *input);
            }
            menu->swapRowValueTexts(swapRowA, swapRowB);
            markUnsaved();
        }
        phase = MenuPhase::Running;
        return;
    case Save:
    {
        const bool saved = saveProfile();
        if (saved && continueAfterSave)
        {
            const SessionManager* session = Singleton<SessionManager>::instance;
            leaveFor(session && session->getFirstModeFlag() ? prologueState : selectionState);
            return;
        }
        if (!saved)
        {
            // The screen stays as it is, with its message; a leave that faded out fades back in.
            if (continueAfterSave && !overRunningGame && !pushedOver)
                ScreenSteps::queueEffect(ScreenEffects::FadeIn, fadeSeconds);
            phase = MenuPhase::Running;
            return;
        }
        ScreenSteps::flash();
        phase = MenuPhase::Refreshing;
        return;
    }
    case RestoreDefaults:
        if (input)
            input->loadProfileKeepingPath(InputManager::defaultProfilePath);
        markUnsaved();
        ScreenSteps::flash();
        logLine("Controls: the default bindings are restored (not saved yet)", 2);
        phase = MenuPhase::Refreshing;
        return;
    case Exit:
    {
        reloadProfileOnLeave();
        const Game* game = Singleton<Game>::instance;
        // Started as the first state there is no screen to return to: exit leads home (a
        // request of no state would leave a black screen that reads no input).
        const int previous = game ? game->previousStateId : GameState::quit;
        leaveFor(!game || Game::isStartableState(previous) ? previous : game->homeStateId);
        return;
    }
    default:
        phase = MenuPhase::Running;
        return;
    }
}

bool ControlsStateSceneHandler::saveProfile()
{
    InputManager* input = inputManager();
    if (!input)
        return false;
    const std::string& path = input->getProfilePath();
    if (!input->saveProfile(path))
    {
        // The table keeps the change; the player is told and may try again.
        logLine("Controls: the input profile \"" + path + "\" could not be written; the changes are not saved", 1);
        if (menu)
            menu->showMessage(ScreenSteps::gameText(notSavedText, "Not saved"));
        markUnsaved();
        return false;
    }
    logLine("Controls: the input profile is saved to \"" + path + "\"", 2);
    markSaved();
    return true;
}

void ControlsStateSceneHandler::markUnsaved()
{
    unsavedChanges = true;
    if (menu)
    {
        const Ogre::UTFString caption = ScreenSteps::gameText(exitUnsavedCaption, "Back without saving");
        menu->setEntryCaption(exitEntry, caption);
        menu->setSideText(exitEntry, caption);
        menu->setQuestionEntry(exitEntry, true);
    }
}

void ControlsStateSceneHandler::markSaved()
{
    unsavedChanges = false;
    if (menu)
    {
        const Ogre::UTFString caption = ScreenSteps::gameText(exitCaption, "Back");
        menu->setEntryCaption(exitEntry, caption);
        menu->setSideText(exitEntry, caption);
        menu->setQuestionEntry(exitEntry, false);
    }
}

void ControlsStateSceneHandler::reloadProfile()
{
    if (InputManager* input = inputManager(); input && input->actionCount() > 0)
        input->reloadProfile();
}

void ControlsStateSceneHandler::reloadProfileOnLeave()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    const bool suspended = session && session->arePlayerActionsSuspended();
    const bool restart = session && session->canQuickRestart();
    reloadProfile();
    // The reload rebuilt the actions from the file and so gave back the actions the dream's altar
    // holds: they are held again, and the bindings stay exactly as the player left them.
    if (suspended)
        session->suspendPlayerActions();
    // Over the dream the ship's paired slots change places as the screen is left. The exit row
    // leaves and then the screen is destroyed, and each of them ends the leaving: only the first
    // exchanges, or the second would undo it.
    if (restart && !slotsSwapped)
    {
        session->swapPlayerWeaponSlots();
        slotsSwapped = true;
    }
}

void ControlsStateSceneHandler::leaveFor(int stateId)
{
    Game* game = Singleton<Game>::instance;
    if (!game)
        return;
    left = true;
    // Over the running states the back sequence takes the screen off the stack.
    if (pushedOver || overRunningGame)
        game->beginBack();
    else
        game->requestedStateId = stateId;
}

void ControlsStateSceneHandler::onBack()
{
    Game* game = Singleton<Game>::instance;
    if (!game)
        return;
    if (game->getHandlers().size() > 1)
    {
        // The game's camera goes back to the handler it used before the screen took it.
        if (Scene* scene = currentScene())
            if (CameraRig* rig = scene->getFirstCameraRig())
                rig->setCameraHandler(rig->previousIndex);
        logLine("Controls screen: back to state " + std::to_string(game->currentStateId), 2);
        game->popState(); // deletes this handler: nothing may follow
        return;
    }
    // Started as the first state there is nothing to return to: back ends the program.
    const int back = Game::isStartableState(game->previousStateId) ? game->previousStateId : GameState::quit;
    logLine("Controls screen: back to state " + std::to_string(back), 2);
    game->requestedStateId = back;
}
