#include "Game/Presentation/HudManager.h"

#include "Game/Presentation/Compass.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/ShellLog.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <utility>
#include <sstream>
#include <string>

namespace
{
// The text on one log line (line breaks shown as "|").
std::string oneLine(const Ogre::UTFString& text)
{
    std::string line = text.asUTF8();
    std::replace(line.begin(), line.end(), '\n', '|');
    return line;
}
}

namespace
{
constexpr float returnFadeSeconds = 0.5f;

size_t handlerCount()
{
    Game* game = Game::getSingletonPtr();
    return game ? game->getHandlers().size() : 1;
}

bool screenEffectsIdle()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return !graphics || !graphics->screenEffects || graphics->screenEffects->isEmpty();
}
}

static HudManager::PieceRecord makePiece(const std::string& name, std::vector<int> nodes, std::vector<Ogre::Vector3> points,
                                  std::vector<float> values, std::vector<std::string> fonts,
                                  const std::string& material, const Ogre::ColourValue& colour, bool flag = false)
{
    HudManager::PieceRecord piece;
    piece.name = name;
    piece.nodes = std::move(nodes);
    piece.points = std::move(points);
    piece.values = std::move(values);
    piece.fonts = std::move(fonts);
    piece.material = material;
    piece.colour = colour;
    piece.flag = flag;
    return piece;
}

HudManager::~HudManager()
{
    delete pauseMenu;
    delete compass;
    delete cockpit;
}

ModelObject* HudManager::anchorOf(int node)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    if (!rig || !rig->mount || node < 1 || node > 4)
        return nullptr;
    return rig->mount->anchors[static_cast<size_t>(node - 1)];
}

const HudManager::PieceRecord* HudManager::findPiece(const std::string& name) const
{
    for (const PieceRecord& piece : pieces)
        if (piece.name == name)
            return &piece;
    return nullptr;
}

void HudManager::createMenuSelector(float characterHeight, const std::string& font, const std::string& material,
                                    int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                                    const std::vector<Ogre::UTFString>& labels,
                                    const std::vector<Ogre::UTFString>&, const std::vector<std::string>& meshes,
                                    const std::vector<bool>& entryFlags, float spacing)
{
    if (pauseMenu)
        return;
    PieceRecord piece = makePiece("pauseMenu", {node}, {position}, {characterHeight, spacing}, {font}, material, colour);
    for (bool entryFlag : entryFlags)
        piece.flag = piece.flag || entryFlag;
    pieces.push_back(piece);
    // The overlay menu's characters are a fraction of the screen: the 3D menu's caption height
    // over its distance from the camera.
    pauseMenu = new MenuSelector(labels, colour, characterHeight / std::max(1.0f, position.z) * 0.35f, font);
    std::string entries;
    for (size_t index = 0; index < labels.size(); ++index)
        entries += (index ? ", \"" : "\"") + oneLine(labels[index]) + "\"" +
                   (index < meshes.size() ? " " + meshes[index] : std::string());
    logShellCall("HUD", "createMenuSelector(" + entries + ")");
}

void HudManager::createPrompter(const std::string& font, const std::string& material, int node,
                                const Ogre::Vector3& position, float characterHeight, const Ogre::ColourValue& colour)
{
    if (hasPiece("prompter"))
        return;
    pieces.push_back(makePiece("prompter", {node}, {position}, {characterHeight}, {font}, material, colour));
    logShellCall("HUD", "createPrompter(" + describe(position) + ")");
}

void HudManager::createSecondPrompter(const std::string& font, const std::string& material, int node,
                                      const Ogre::Vector3& position, float characterHeight,
                                      const Ogre::ColourValue& colour)
{
    if (hasPiece("secondPrompter"))
        return;
    pieces.push_back(makePiece("secondPrompter", {node}, {position}, {characterHeight}, {font}, material, colour));
    logShellCall("HUD", "createSecondPrompter(" + describe(position) + ")");
}

void HudManager::createHitAxis(const std::string& font, const std::string& material, int node, int secondNode,
                               const Ogre::Vector3& point, float characterHeight, const Ogre::Vector3& secondPoint,
                               float value, const Ogre::ColourValue& colour, bool flag, const std::string& secondFont)
{
    if (hasPiece("hitAxis"))
        return;
    pieces.push_back(makePiece("hitAxis", {node, secondNode}, {point, secondPoint}, {characterHeight, value}, {font, secondFont},
                      material, colour, flag));
    logShellCall("HUD", "createHitAxis(" + describe(point) + ", " + describe(secondPoint) +
                            (flag ? ", with its second prompter)" : ")"));
}

void HudManager::createMessageArea(const std::string& font, const std::string& material, int node,
                                   float characterHeight, const Ogre::ColourValue& colour)
{
    if (hasPiece("messageArea"))
        return;
    pieces.push_back(makePiece("messageArea", {node}, {}, {characterHeight}, {font}, material, colour));
    logShellCall("HUD", "createMessageArea()");
}

void HudManager::createCockpit(const std::string& font, const std::string& material, int node, int secondNode,
                               const Ogre::Vector3& first, const Ogre::Vector3& second, const Ogre::Vector3& third,
                               float value, const Ogre::ColourValue& colour, bool flag)
{
    if (hasPiece("cockpit"))
        return;
    pieces.push_back(makePiece("cockpit", {node, secondNode}, {first, second, third}, {value}, {font}, material, colour, flag));
    if (!cockpit)
        cockpit = new HudCockpit(font, material, anchorOf(node), anchorOf(secondNode), first, second, third, value, colour,
                                 flag);
    logShellCall("HUD", "createCockpit(" + describe(first) + ", " + describe(second) + ", " + describe(third) + ")");
}

void HudManager::createFastForwardIcon(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour)
{
    if (hasPiece("fastForwardIcon"))
        return;
    pieces.push_back(makePiece("fastForwardIcon", {node}, {position}, {}, {}, "", colour));
    logShellCall("HUD", "createFastForwardIcon()");
}

void HudManager::createItemRings(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour)
{
    if (hasPiece("itemRings"))
        return;
    pieces.push_back(makePiece("itemRings", {node}, {position}, {}, {}, "", colour));
    logShellCall("HUD", "createItemRings()");
}

void HudManager::buildSolarMap(int node, const Ogre::ColourValue& colour)
{
    if (hasPiece("solarMap"))
        return;
    pieces.push_back(makePiece("solarMap", {node}, {}, {}, {}, "", colour));
    logShellCall("HUD", "buildSolarMap()");
}

void HudManager::applyAreaColours()
{
    ++areaColourChanges;
    logShellCall("HUD", "applyAreaColours()");
}

void HudManager::setTextAlignment(const std::string& piece, int horizontal, int vertical)
{
    const std::string owner = piece.substr(0, piece.find('.'));
    for (PieceRecord& record : pieces)
        if (record.name == owner)
        {
            record.alignments.emplace_back(horizontal, vertical);
            return;
        }
}

void HudManager::reset()
{
    pauseMenuState = 0;
    if (pauseMenu)
        pauseMenu->reset();
    prompterTexts[messagePrompter] = PrompterText();
    prompterTexts[secondPrompter] = PrompterText();
    messageShown = false;
    if (cockpit)
        cockpit->reset();
    cockpitActive = true;
    ++resetCount;
}

void HudManager::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    if (cockpit)
    {
        if (cockpitActive)
            cockpit->update();
        else if (cockpit->orbitDisplay)
            cockpit->orbitDisplay->update();
    }
    switch (pauseMenuState)
    {
    case 0:
        if (pauseMenu)
            pauseMenu->update();
        break;
    case 1:
        // The fade to black has ended: the controls screen goes over the running play state.
        if (screenEffectsIdle())
        {
            if (Game* game = Game::getSingletonPtr())
                game->requestedStateId = GameState::controlsOverlay;
            pauseMenuState = 2;
        }
        break;
    case 2:
        if (handlerCount() == 2)
            pauseMenuState = 3;
        break;
    case 3:
        if (handlerCount() == 1)
            pauseMenuState = 4;
        break;
    case 4:
        if (pauseMenu)
            pauseMenu->setSelectedIndex(0);
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance; graphics && graphics->screenEffects)
            graphics->screenEffects->queueEffect(ScreenEffects::FadeIn, returnFadeSeconds);
        pauseMenuState = 0;
        break;
    default:
        pauseMenuState = 0;
        break;
    }
}

void HudManager::updateMenu()
{
    if (pauseMenu && pauseMenuState == 0)
        pauseMenu->handleInput();
}

void HudManager::rebuildCompass()
{
    ++compassRebuilds;
    logShellCall("HUD", "rebuildCompass()");
}

void HudManager::showMessage(float duration, const Ogre::Vector3&, const Ogre::Vector3&, float, const Ogre::UTFString& text,
                             float, float, float)
{
    message = text;
    messageShown = true;
    logShellCall("HUD", "showMessage(" + std::to_string(duration) + ", \"" + oneLine(text) + "\")");
}

void HudManager::hideMessage()
{
    messageShown = false;
    logShellCall("HUD", "hideMessage()");
}

void HudManager::addNotification(const Ogre::UTFString& text, bool onlyWhenEmpty)
{
    if (onlyWhenEmpty && !notifications.empty())
        return;
    notifications.push_back(text);
    logShellCall("HUD", "addNotification(\"" + oneLine(text) + "\")");
}

void HudManager::showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing)
{
    lastWarning = text;
    ++warningCount;
    std::ostringstream call;
    call << "showWarning(\"" << oneLine(text) << "\", " << seconds << ", " << fadeSeconds << ", "
         << (flashing ? "flashing" : "steady") << ")";
    logShellCall("HUD", call.str());
}

void HudManager::appendTicker(const Ogre::UTFString& text)
{
    if (ticker.size() >= tickerCapacity)
        return;
    ticker.push_back(text);
    logShellCall("HUD", "ticker \"" + oneLine(text) + "\"");
}

void HudManager::setSpiritState(int state)
{
    spiritState = state;
    ++spiritStateChanges;
    if (cockpit && cockpit->spiritModel)
        cockpit->spiritModel->requestState(state);
    logShellCall("HUD", "spirit model state " + std::to_string(state));
}

void HudManager::showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text)
{
    lastColour = colour;
    lastColourText = text;
    logShellCall("HUD", "showColour(" + describe(colour) + ", \"" + oneLine(text) + "\")");
}

void HudManager::addScorePopup(const ScorePopup& popup)
{
    lastScorePopup = popup;
    ++scorePopupCount;
}

void HudManager::queueMessageText(const Ogre::UTFString& text, float, float, bool)
{
    ++queuedMessageCount;
    logShellCall("HUD", "queueMessageText(\"" + oneLine(text) + "\")");
}

void HudManager::setPrompterText(int prompter, const Ogre::UTFString& text, float secondsPerCharacter,
                                 float displayTime, bool animated, float fadeTime)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    PrompterText& shown = prompterTexts[prompter];
    shown.text = text;
    shown.secondsPerCharacter = secondsPerCharacter;
    shown.displayTime = displayTime;
    shown.animated = animated;
    shown.fadeTime = fadeTime;
    ++shown.count;
    logShellCall("HUD", "setPrompterText(" + std::to_string(prompter) + ", \"" + oneLine(text) + "\", " +
                            std::to_string(displayTime) + " s)");
}

void HudManager::setPrompterCharacterHeight(int prompter, float height, float spacedHeight)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    prompterTexts[prompter].characterHeight = height;
    prompterTexts[prompter].spacedCharacterHeight = spacedHeight;
}

void HudManager::setMessageEmphasis(const float (&values)[8], uint32_t stamp)
{
    std::copy(std::begin(values), std::end(values), std::begin(messageEmphasis));
    messageEmphasisTime = stamp;
}
