/*
 * Shows a text screen that names a state and can start one of the seven game modes. The
 * constructor fills the four text lines first, because createOverlay copies them into OGRE text
 * elements and later changes to the lines would not reach the screen. From then on update shows or
 * hides the overlay as the handler gains or loses the top place among the game's handlers, and
 * handleInput acts only while it holds that place. Both the mode keys and onBack leave by writing
 * the game's requestedStateId. The destructor takes the overlay down again.
 */
#include "Game/States/StandInStateSceneHandler.h"

#include "Game/States/Sandbox/SandboxKeys.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>

namespace
{
// OIS key codes of the keys 1 to 7 along the top row.
constexpr int modeKeyCodes[StandInStateSceneHandler::modeCount] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
// The index is shared by modeKeyCodes, these names and the state ids from firstModeStateId on, so
// all three must keep the same order. Index 2, for example, is key 3, "versus" and state 31.
const char* const modeNames[StandInStateSceneHandler::modeCount] = {"story",        "boss trial",   "versus",
                                                                    "dream levels", "test levels", "score attack",
                                                                    "arcade"};
// The seven modes must stay consecutive from here: modeStateId only adds the index, giving 29 to
// 35.
constexpr int firstModeStateId = 29;
const char* const resourceGroup = "General";
// Relative character heights (of the window's height): 0.09 is about 65 pixels at 720 lines.
constexpr float titleHeight = 0.09f;
constexpr float lineHeight = 0.05f;
// Drawn over the game's own overlays, the debug lines included.
constexpr unsigned short overlayZOrder = 640;
const Ogre::ColourValue titleColour(1.0f, 0.85f, 0.4f, 1.0f);
const Ogre::ColourValue lineColour(0.85f, 0.92f, 1.0f, 1.0f);
const Ogre::ColourValue backgroundColour(0.03f, 0.04f, 0.1f);

// OGRE refuses a second overlay or element with a name in use, so every createOverlay takes a new
// number for its name prefix. The count is not reset when a screen goes.
int overlayCounter = 0;

struct NamedState
{
    int id;
    const char* name;
};

// Searched from the front by id. Ids without a row, such as 11, 16 and 27, get the numbered
// fallback of stateName.
const NamedState stateNames[] = {
    {1, "LANGUAGE"},      {2, "MAKER LOGO"},       {3, "TECHNOLOGY LOGO"}, {4, "PARTNER LOGO"},
    {5, "OPENING"},       {6, "STORY HOME MENU"},  {7, "SCORE-ATTACK HOME MENU"},
    {8, "MAIN HOME MENU"}, {9, "SURVIVAL LOAD"},   {10, "OPTIONS"},        {12, "CONTROLS"},
    {13, "CONTROLS"},     {14, "DIFFICULTY"},      {15, "STORY LOAD"},     {17, "COLOUR"},
    {18, "TITLE"},        {19, "HELP"},            {20, "STAFF"},          {21, "NAME ENTRY"},
    {22, "RANKING"},      {23, "CREDITS"},         {25, "PROLOGUE"},       {26, "TIMED TEXT"},
    {28, "STORY END"},    {29, "STORY"},           {30, "BOSS TRIAL"},     {31, "VERSUS"},
    {32, "DREAM LEVELS"}, {33, "TEST LEVELS"},     {34, "SCORE ATTACK"},   {35, "ARCADE"},
    {36, "STAGE SELECT"}, {37, "LEVEL SELECTION"}, {38, "SELECTION"},
};

bool renderIdle()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the renderer counts as idle, so that update can still switch the overlay.
    return !clock || clock->renderIdle;
}
}

std::string StandInStateSceneHandler::stateName(int stateId)
{
    for (const NamedState& named : stateNames)
        if (named.id == stateId)
            return named.name;
    return "STATE " + std::to_string(stateId);
}

int StandInStateSceneHandler::modeStateId(int index)
{
    // The index is not checked here, unlike in modeName: callers must keep it within 0 to 6.
    return firstModeStateId + index;
}

const char* StandInStateSceneHandler::modeName(int index)
{
    return index >= 0 && index < modeCount ? modeNames[index] : "";
}

StandInStateSceneHandler::StandInStateSceneHandler(int stateId, bool playState, bool offersModes, bool pushedOver)
    : ShellStateSceneHandler(stateId, playState), offersModes(offersModes)
{
    lines[0] = stateName(stateId);
    lines[1] = "state " + std::to_string(stateId) + " - stand-in screen";
    if (offersModes)
    {
        lines[2] = "1 story   2 boss trial   3 versus   4 dream levels";
        lines[3] = "5 test levels   6 score attack   7 arcade      Esc quit";
    }
    else
        lines[2] = pushedOver ? "Esc back to the game" : "Esc back";
    logLine("Stand-in screen of state " + std::to_string(stateId) + " (" + lines[0] + ")", 2);

    // Without a graphics manager there is no overlay, but the handler still reads its keys, since
    // handleInput does not depend on the overlay.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics)
        return;
    // Over the running states the screen draws on their view; on its own it needs a camera for
    // the overlay to be drawn at all.
    Scene* scene = graphics->getCurrentScene();
    if (!pushedOver && scene)
    {
        scene->addCameraRig("StandInStateSceneHandler", 1);
        scene->setBackgroundColour(backgroundColour);
        if (graphics->screenEffects)
            graphics->screenEffects->startEffect(0.5f, ScreenEffects::FadeIn, false);
    }
    createOverlay();
}

StandInStateSceneHandler::~StandInStateSceneHandler()
{
    destroyOverlay();
}

void StandInStateSceneHandler::createOverlay()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!graphics || !graphics->overlayManager || !overlays)
        return;
    const std::string prefix = "StandIn" + std::to_string(overlayCounter++);
    // An empty result is allowed: the elements are then left without a font name of their own.
    const std::string font = findUsableFont(graphics->overlayManager->getCategoryFont(0));
    // An OGRE failure ends here with a log line, so the state itself goes on without its complete
    // text.
    try
    {
        overlay = overlays->create(prefix + "_Overlay");
        panel = static_cast<Ogre::OverlayContainer*>(overlays->createOverlayElement("Panel", prefix + "_Panel"));
        panel->setMetricsMode(Ogre::GMM_RELATIVE);
        panel->setPosition(0.0f, 0.0f);
        panel->setDimensions(1.0f, 1.0f);
        // Top edges as fractions of the window height, one for each entry of texts. The wider gap
        // from 0.42 to 0.58 sets the key hints apart from the state lines.
        const float tops[] = {0.3f, 0.42f, 0.58f, 0.66f};
        for (size_t index = 0; index < texts.size(); ++index)
        {
            auto* text = static_cast<Ogre::TextAreaOverlayElement*>(
                overlays->createOverlayElement("TextArea", prefix + "_Text" + std::to_string(index)));
            // Stored before the element is set up, so that destroyOverlay finds it even if one of
            // the following calls throws.
            texts[index] = text;
            const float height = index == 0 ? titleHeight : lineHeight;
            text->setMetricsMode(Ogre::GMM_RELATIVE);
            text->setAlignment(Ogre::TextAreaOverlayElement::Center);
            // With centre alignment the x position is the middle of the text, so 0.5 centres each
            // line in the window.
            text->setPosition(0.5f, tops[index]);
            text->setDimensions(1.0f, height);
            text->setCharHeight(height);
            // The space width follows the character height: 0.0315 for the title and 0.0175 for
            // the other lines.
            text->setSpaceWidth(height * 0.35f);
            text->setColour(index == 0 ? titleColour : lineColour);
            if (!font.empty())
                text->setFontName(font, resourceGroup);
            text->setCaption(lines[index].empty() ? std::string(" ") : lines[index]);
            panel->addChild(text);
        }
        overlay->add2D(panel);
        overlay->setZOrder(overlayZOrder);
        overlay->show();
        overlayShown = true;
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Stand-in screen: its overlay could not be made: " + error.getDescription(), 1);
    }
}

void StandInStateSceneHandler::destroyOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    // Either pointer alone is enough to go on, because a failed createOverlay can leave the
    // overlay without its panel.
    if (!overlays || (!overlay && !panel))
        return;
    // The controls screen leaves in the middle of a pass, perhaps while a frame is drawn.
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->syncWithRenderThread();
    // The overlay manager owns every element separately, and destroying the panel would not
    // destroy its texts. They go first, then the panel, then the overlay.
    for (Ogre::TextAreaOverlayElement* text : texts)
        if (text)
            overlays->destroyOverlayElement(text);
    if (panel)
        overlays->destroyOverlayElement(panel);
    if (overlay)
        overlays->destroy(overlay);
}

bool StandInStateSceneHandler::isTopHandler() const
{
    const Game* game = Singleton<Game>::instance;
    // The last handler in the game's list is the top one. Without a game or with an empty list the
    // answer is false.
    return game && !game->getHandlers().empty() && game->getHandlers().back() == this;
}

void StandInStateSceneHandler::update()
{
    // Under the controls screen the stand-in's own text gives way.
    const bool show = isTopHandler();
    // The overlay is switched only on a change and only while the renderer is idle. If it is busy,
    // overlayShown keeps its old value and the next update tries again.
    if (overlay && show != overlayShown && renderIdle())
    {
        overlayShown = show;
        if (show)
            overlay->show();
        else
            overlay->hide();
    }
}

void StandInStateSceneHandler::handleInput()
{
    Game* game = Singleton<Game>::instance;
    InputManager* input = Singleton<InputManager>::instance;
    // A lower handler must not react to keys meant for the screen above it, and once a change of
    // state or a back sequence is under way further presses are ignored.
    if (!game || !input || !isTopHandler() || isInputLocked() || game->backPending)
        return;
    // The game's global keys start the back sequence in the states that take the back key; the
    // others leave through the same sequence from here.
    if (input->action(InputManager::backAction).wasPressedSinceFrame())
    {
        game->beginBack();
        return;
    }
    if (!offersModes)
        return;
    // A key still held from the screen before (the one that chose this state) is no press here.
    const bool primed = keysPrimed;
    // Set before the keys are read, while primed keeps the old value. The first pass therefore
    // only takes in which keys are down, and a choice it reports is dropped below.
    keysPrimed = true;
    int chosen = -1;
    SandboxKeys::read(modeKeyCodes, keysDown, [&chosen](size_t index) {
        // If several mode keys arrive in one pass, the first one reported wins.
        if (chosen < 0)
            chosen = static_cast<int>(index);
    });
    // The mode that is already the current state is not started again: in state 31 key 3 does
    // nothing.
    if (chosen < 0 || !primed || modeStateId(chosen) == game->currentStateId)
        return;
    const int next = modeStateId(chosen);
    logLine("Stand-in screen of state " + std::to_string(getStateId()) + ": key " + std::to_string(chosen + 1) +
                " starts state " + std::to_string(next) + " (" + modeName(chosen) + ")",
            2);
    // The change is only requested here. Locking the input right after it keeps a second key from
    // replacing the request while this screen is still up.
    game->requestedStateId = next;
    lockInput();
}

void StandInStateSceneHandler::onBack()
{
    logLine("Stand-in screen of state " + std::to_string(getStateId()) + ": back ends the program", 2);
    if (Game* game = Singleton<Game>::instance)
        game->requestedStateId = GameState::quit;
}
