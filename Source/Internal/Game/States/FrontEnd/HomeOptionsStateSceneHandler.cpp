/*
 * Runs an options menu with a language row, two rows that browse the engine's and the game's text
 * tables, and an exit row. The constructor places two rings by the camera pose and builds the
 * menu. Input records the row acted on in choice and moves the phase to Leaving, and
 * requestNextState then acts on that row. A language choice moves the phase to Refreshing;
 * buildMenu, called while a menu exists, carries the row values over into a new one. Exit leads to
 * the previous state or home.
 */
#include "Game/States/FrontEnd/HomeOptionsStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int bareCameraHandler = 5;
const char* const rigName = "HomeStateSceneHandler";
}

std::vector<Ogre::UTFString> HomeOptionsStateSceneHandler::tableValues(const std::vector<Ogre::UTFString>& table)
{
    // An empty entry would leave the row without a shown value.
    std::vector<Ogre::UTFString> values;
    values.reserve(table.size());
    // Empty texts are replaced, not dropped, so a row's value index stays equal to the text's
    // index in the table.
    for (const Ogre::UTFString& text : table)
        values.push_back(text.empty() ? Ogre::UTFString(" ") : text);
    return values;
}

// Values outside 1 to GameState::last and the three excluded ones give homeState: a previous state
// of 0 or 11 leads home, while an accepted one is returned as it is.
int HomeOptionsStateSceneHandler::returnStateOf(int previousState, int homeState)
{
    const bool hasScreen = previousState >= 1 && previousState <= GameState::last &&
                           previousState != GameState::unused && previousState != GameState::controlsOverlay &&
                           previousState != 11;
    return hasScreen ? previousState : homeState;
}

HomeOptionsStateSceneHandler::HomeOptionsStateSceneHandler()
{
    ScreenSetUp::tintAltarLight();
    placeRings();
    buildMenu();
    openMenuScreen(0);
}

void HomeOptionsStateSceneHandler::placeRings()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    Ogre::Vector3 position(0.0f, 0.0f, -7.0f);
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    CameraRig* rig = nullptr;
    if (scene && !scene->getFirstCameraRig())
        rig = scene->addCameraRig(rigName, 1);
    else if (scene)
    {
        rig = scene->getFirstCameraRig();
        position = rig->getCurrentHandler()->position;
        orientation = rig->getCurrentHandler()->orientation;
    }
    if (rig)
    {
        // The pose has to be copied out before this reset and switch, because the bare handler may
        // already be the current one; written back afterwards, it keeps the view where it was.
        rig->getHandler(bareCameraHandler)->reset();
        rig->setCameraHandler(bareCameraHandler);
        rig->getCurrentHandler()->position = position;
        rig->getCurrentHandler()->orientation = orientation;
    }
    // Taking up from the orientation sets the rings apart along the pose's own vertical: at the
    // default pose they stand at (0, 0.24, -7) and (0, -0.24, -7).
    const Ogre::Vector3 up = (orientation * Ogre::Vector3::UNIT_Y).normalisedCopy();
    ringA = new ModelObject("dring0.mesh", Ogre::Vector3(0.8f), nullptr, position + 0.24f * up, orientation);
    ringB = new ModelObject("dring1.mesh", Ogre::Vector3(0.8f), nullptr, position - 0.24f * up, orientation);
    for (ModelObject* ring : {ringA, ringB})
    {
        ring->setRenderLayer(9, false);
        ring->setAlpha(0.2f);
    }
}

void HomeOptionsStateSceneHandler::buildMenu()
{
    EngineLanguage* engine = Singleton<EngineLanguage>::instance;
    GameLanguage* language = Singleton<GameLanguage>::instance;
    int values[3] = {0, 0, 0};
    const bool rebuilding = menu != nullptr;
    // The row values must be read off the old menu before setMenu(nullptr) below lets it go.
    if (rebuilding)
    {
        for (int row = 0; row < 3; ++row)
            values[row] = menu->getEntryValue(row);
    }
    else if (language)
    {
        // The screen opens on the language in use, not on language 0. A language the row does
        // not offer (the last one) stays in use: the row then stands on its first language.
        const int inUse = language->getLanguageId();
        values[LanguageRow] = inUse >= 0 && inUse < offeredLanguages ? inUse : 0;
    }
    setMenu(nullptr);
    // Only a language chosen on the row switches the languages; entering leaves them as they are.
    if (rebuilding && engine)
        engine->setLanguageId(values[LanguageRow]);
    if (rebuilding && language)
        language->setLanguageId(values[LanguageRow]);

    // Read after the language switch above, so that a rebuild gets its captions in the new
    // language. The row constants index this list, so its order must match them.
    const std::vector<Ogre::UTFString> captions = {
        ScreenSteps::gameText(111, "Language"),
        engine ? engine->getText(0) : Ogre::UTFString("Engine texts"),
        ScreenSteps::gameText(0, "Game texts"),
        ScreenSteps::gameText(93, "Exit")};
    std::vector<Ogre::UTFString> sideTexts(rowCount);
    sideTexts[LanguageRow] = concatenateText(captions[LanguageRow], Ogre::UTFString(":"));
    std::vector<std::vector<Ogre::UTFString>> rows(rowCount);
    // Language id 0 is named by text 1, id 1 by text 2 and so on, so the row's value is the
    // language id itself.
    for (int id = 0; id < offeredLanguages; ++id)
        rows[LanguageRow].push_back(ScreenSteps::gameText(1 + id, "?"));
    // Bound by the tables themselves: an index past a table's end is never listed.
    if (engine)
        rows[EngineTextRow] = tableValues(engine->getTable(engine->getLanguageId()));
    if (language)
        rows[GameTextRow] = tableValues(language->getTable(language->getLanguageId()));
    std::vector<std::string> meshes(rowCount);
    meshes[ExitRow] = "modeexit.mesh";
    std::vector<bool> questions(rowCount, false);
    questions[ExitRow] = true;
    Ogre::UTFString heading;
    buildEditionLabels(heading);

    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3::ZERO,
                             ScreenSetUp::playerColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             sideTexts, meshes, questions, 1.2f, rows, std::vector<std::string>(), heading, true,
                             false, false, std::string()));
    menu->setLogName("Options sub-menu");
    // The exit row's tile says so (the other rows have no tile).
    menu->labelEntries();
    menu->open();
    menu->raiseToOverlayLayers();
    // A carried-over value may lie past the end of the new language's table: 40 in a row of 30
    // values becomes 29. For an empty row the inner max turns -1 into 0.
    for (int row = 0; row < 3; ++row)
        menu->setRowValue(row, std::min(std::max(values[row], 0), std::max(menu->getRowValueCount(row) - 1, 0)));
    menu->setSelectedIndex(LanguageRow);
    choice = LanguageRow;
}

void HomeOptionsStateSceneHandler::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    const int selected = menu->getSelectedIndex();
    menu->handleInput();
    // A changed value on one of the two text rows takes this way too; requestNextState has no case
    // for those rows and puts the phase back to Running.
    if (menu->isConfirmed() || menu->isValueChanged())
    {
        choice = menu->getSelectedIndex();
        phase = MenuPhase::Leaving;
        return;
    }
    if (menu->isQuestionHidden() && menu->isBackRequested())
    {
        // Back asks the exit row's question.
        menu->setSelectedIndex(ExitRow);
        choice = ExitRow;
        // The exit row is selected first so that the forced accept falls on it; the second
        // handleInput lets the menu take that accept within this same call.
        menu->forceAccept();
        menu->handleInput();
        return;
    }
    if (menu->getSelectedIndex() != selected)
        onSelectionChanged();
}

void HomeOptionsStateSceneHandler::requestNextState()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // The tests run left to right, so frameHandedOver is not called outside render steps. A
    // missing clock does not hold the request up.
    if ((clock && !clock->renderStep) || !frameHandedOver() || !menu)
        return;
    switch (choice)
    {
    case LanguageRow:
    {
        const int id = menu->getEntryValue(LanguageRow);
        if (EngineLanguage* engine = Singleton<EngineLanguage>::instance)
            engine->setLanguageId(id);
        if (GameLanguage* language = Singleton<GameLanguage>::instance)
            language->setLanguageId(id);
        // Stopping the flash first makes it start afresh even if an earlier one is still running.
        ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
        ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.5f, true);
        logLine("Options sub-menu: language " + std::to_string(id), 2);
        phase = MenuPhase::Refreshing;
        break;
    }
    case ExitRow:
    {
        if (InputManager* input = Singleton<InputManager>::instance)
            input->loadProfile(input->getProfilePath());
        phase = MenuPhase::Running;
        const Game* game = Singleton<Game>::instance;
        const int next = game ? returnStateOf(game->previousStateId, game->homeStateId) : GameState::home;
        logLine("Options sub-menu: exit, state " + std::to_string(next) + " follows", 2);
        ScreenSteps::requestState(next);
        break;
    }
    default:
        phase = MenuPhase::Running;
        break;
    }
}
