/*
 * Steps a colour picker from its first frame to the request for the next state. The constructor
 * builds the scene, one tile and one flash material per cell, and the grid. After that update()
 * runs one phase step per rendered frame, while fixedUpdate() flies the ring and camera. pairIndex
 * and toneIndex are the shared state: selectStep moves them, showChoice places the tile from them,
 * and confirmStep derives the chosen colour and its partner from them. The managers made in
 * buildScene may be absent at any use, so each lookup is tested before it is followed.
 */
#include "Game/States/FrontEnd/ColourStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/States/FrontEnd/ScreenSingletons.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/EtherField.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreOverlayElement.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>

namespace
{
// The steps update() switches on. The constructor holds phase at -1 while it builds; that value
// matches no case, so no step could run on a half-built screen.
enum Phase
{
    Entering = 0,
    Selecting = 1,
    Confirming = 2,
    Waiting = 3,
    Requesting = 4
};

constexpr int pairCount = 3;
constexpr float pictureHeight = 0.75f;
// Compared with a squared length, so the origin shifts once the followed point is more than 1000
// units out. At flightSpeed that is 50 seconds of flight.
constexpr float shiftDistanceSquared = 1000000.0f;
constexpr float flightSpeed = 20.0f;
// Radians per second; flightSpeed above is in units per second. flyStep multiplies both by the
// step's length.
constexpr float ringTurn = 1.5f;

using ScreenSingletons::createManager;
using ScreenSingletons::destroyManager;
using ScreenSingletons::the;

// The colour at index, or the last the list holds (white for an empty list): the session's
// lists come from data files that may hold fewer than three colours.
Ogre::ColourValue colourAt(const std::vector<Ogre::ColourValue>& list, size_t index)
{
    // This test has to come first: size() - 1 on an empty list would wrap to a huge index and the
    // read would run past the end. With two colours held, index 2 falls back to index 1.
    if (list.empty())
        return Ogre::ColourValue::White;
    return list[std::min(index, list.size() - 1)];
}

ScreenEffects* effects()
{
    return ScreenSteps::effects();
}
}

float ColourStateSceneHandler::pictureWidth(float textureWidth, float textureHeight, float aspect)
{
    // Written as negated comparisons so that a NaN is refused along with zero and negative values.
    // The early return also keeps the divisions below away from zero.
    if (!(textureWidth > 0.0f) || !(textureHeight > 0.0f) || !(aspect > 0.0f))
        return -1.0f;
    const float precision = 10000.0f;
    // The casts cut and do not round. A square texture on a 1.6 screen gives 10000 * 0.75 / 1.6 =
    // 4687.5, cut to 4687, so the width is 0.4687.
    const float height = static_cast<float>(static_cast<int>(pictureHeight * precision)) / precision;
    return static_cast<float>(static_cast<int>(precision * height / (aspect * textureHeight / textureWidth))) /
           precision;
}

bool ColourStateSceneHandler::playAfterColourChoice = false;

// Only a pending id of 30 is passed through; any other value, including the 0 used when there is
// no Game, becomes 29. Without playAfterChoice the pending id has no say.
int ColourStateSceneHandler::nextStateAfterChoice(bool playAfterChoice, int pendingPlayState)
{
    if (!playAfterChoice)
        return titleState;
    return pendingPlayState == 30 ? 30 : 29;
}

ColourStateSceneHandler::ColourStateSceneHandler()
{
    buildScene();
    phase = -1;
    frameStamp = 0;
    // Sized before the loop because the cells are written by index. A cell is 2 * pair + tone,
    // with tone 0 warm and 1 cool: pair 1 cool is cell 3, with the materials "Cool1" and
    // "FlashCool1".
    colours.resize(2 * pairCount);
    materialNames.resize(2 * pairCount);
    flashMaterialNames.resize(2 * pairCount);
    ShowcaseScene::setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    const SessionManager* session = the<SessionManager>();
    for (int pair = 0; pair < pairCount; ++pair)
        for (int tone = 0; tone < 2; ++tone)
        {
            const size_t cell = static_cast<size_t>(2 * pair + tone);
            if (session)
                colours[cell] = colourAt(tone == 0 ? session->warmColours : session->coolColours,
                                         static_cast<size_t>(pair));
            else
                colours[cell] = Ogre::ColourValue::White;
            materialNames[cell] = (tone == 0 ? "Warm" : "Cool") + std::to_string(pair);
            flashMaterialNames[cell] = "Flash" + materialNames[cell];
            ShowcaseScene::createColourTexture(materialNames[cell], colours[cell], 0.6f);
            ShowcaseScene::createColourTexture(flashMaterialNames[cell], colours[cell], 0.6f);
        }
    if (ScreenEffects* screen = effects())
        screen->setPanelMaterial(ScreenEffects::AdScreen, materialNames[0]);
    // The order matters: showChoice places the tile from the picture's corner and the cell size
    // worked out here, and reads the colours and material names filled in by the loop above. The
    // phase is opened last.
    layOutPicture();
    showChoice(0);
    phase = Entering;
}

ColourStateSceneHandler::~ColourStateSceneHandler()
{
    releaseScene();
}

void ColourStateSceneHandler::buildScene()
{
    if (GraphicsManager* graphics = the<GraphicsManager>())
        if (MaterialColourManager* materials = graphics->materialColourManager)
        {
            // Starts the compass material black. The ring gets its visible colours later, when
            // showChoice passes it the colour of the current cell.
            materials->setColouredMaterials({"Compass"});
            materials->setDiffuseColour(0.0f, 0.0f, 0.0f, 1.0f, false);
            materials->setEmissiveColour(0.0f, 0.0f, 0.0f);
        }
    compassRing = new ModelObject("compassring.mesh", Ogre::Vector3(6.0f), nullptr, Ogre::Vector3(0.0f, 1.0f, -2.0f),
                                  Ogre::Quaternion::IDENTITY);
    // A model starts transparent and out of the scene until it is given an alpha: without this
    // the ring the screen flies never shows.
    compassRing->setAlpha(1.0f);
    ScreenSetUp::addBareRig("ColourStateSceneHandler", Ogre::Vector3(0.0f, 4.23607f, -6.47214f));
    createManager<PlayerManager>();
    createManager<UnitManager>();
    createManager<AltarBackdrop>();
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
    {
        // The sky shells round the screen's camera.
        backdrop->build();
        backdrop->update();
    }
    createManager<EtherField>();
    if (EtherField* ether = the<EtherField>())
    {
        ether->build();
        ether->setColour(Ogre::ColourValue::White);
    }
}

// The managers go in the reverse order of their creation, then the ring, which this screen owns.
// Clearing the pointer matters because the other methods test it before they use the ring.
void ColourStateSceneHandler::releaseScene()
{
    destroyManager<EtherField>();
    destroyManager<AltarBackdrop>();
    destroyManager<UnitManager>();
    destroyManager<PlayerManager>();
    delete compassRing;
    compassRing = nullptr;
}

// Works out the picture's centred rectangle and the cell size, both as fractions of the screen. It
// also leaves the tile panel resized to one cell on the top left place, ready for showChoice to
// move.
void ColourStateSceneHandler::layOutPicture()
{
    ScreenEffects* screen = effects();
    // A negative width means not known yet. It stays so without screen effects or a screen height,
    // and the last fallback then uses pictureHeight as the width, which puts the left edge at
    // 0.125.
    float width = -1.0f;
    if (screen && screen->getScreenHeight() > 0)
    {
        const std::pair<float, float> size = ScreenSteps::pictureSize(pictureMaterial, "Colour screen");
        width = pictureWidth(size.first, size.second,
                             static_cast<float>(screen->getScreenWidth()) / static_cast<float>(screen->getScreenHeight()));
        if (width < 0.0f)
        {
            // A picture without size cannot give the grid its shape: a square stands in.
            logLine(std::string("Colour screen: the picture \"") + pictureMaterial +
                        "\" has no size; the choice is laid out on a square",
                    1);
            width = pictureWidth(1.0f, 1.0f,
                                 static_cast<float>(screen->getScreenWidth()) /
                                     static_cast<float>(screen->getScreenHeight()));
        }
    }
    if (width < 0.0f)
        width = pictureHeight;
    pictureLeft = 0.5f - width * 0.5f;
    pictureTop = 0.5f - pictureHeight * 0.5f;
    if (screen)
    {
        if (Ogre::OverlayElement* panel = screen->getPanel(ScreenEffects::AdScreen))
        {
            // The panel takes the whole picture's rectangle just while the sprite is placed
            // against it. Further down it shrinks to one cell, so setting the cell size before
            // placeSprite would lay the sprite out on the wrong rectangle.
            panel->setDimensions(width, pictureHeight);
            panel->setPosition(pictureLeft, pictureTop);
        }
        screen->placeSprite(pictureSprite, ScreenEffects::AdScreen, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    cellWidth = width * 0.5f;
    // A row is a quarter of the picture's height, 0.1875 of the screen, so the three pairs cover
    // the upper three quarters of the picture.
    cellHeight = pictureHeight * 0.25f;
    if (screen)
        if (Ogre::OverlayElement* panel = screen->getPanel(ScreenEffects::AdScreen))
        {
            panel->setDimensions(cellWidth, cellHeight);
            panel->setPosition(pictureLeft, pictureTop);
        }
}

// Shows one cell's colour on the tile, the ring, the background and the flash panel. The colour
// comes from cell but the tile's place comes from pairIndex and toneIndex, so a caller must have
// set those to the same cell first.
void ColourStateSceneHandler::showChoice(int cell)
{
    const size_t index = static_cast<size_t>(std::clamp(cell, 0, 2 * pairCount - 1));
    ScreenEffects* screen = effects();
    if (screen)
    {
        if (Ogre::OverlayElement* panel = screen->getPanel(ScreenEffects::AdScreen))
            panel->setPosition(pictureLeft + static_cast<float>(toneIndex) * cellWidth,
                               pictureTop + static_cast<float>(pairIndex) * cellHeight);
        screen->setPanelMaterial(ScreenEffects::AdScreen, materialNames[index]);
    }
    const Ogre::ColourValue& colour = colours[index];
    if (compassRing)
        compassRing->setColours(Ogre::ColourValue(colour.r, colour.g, colour.b, 1.0f),
                                Ogre::ColourValue(0.5f * colour.r, 0.5f * colour.g, 0.5f * colour.b, 0.5f * colour.a),
                                nullptr, false);
    Ogre::ColourValue background = ScreenSetUp::scaledColour(colour, 0.075f);
    // The background has to be opaque, whatever the scaling by 0.075 did to the alpha.
    background.a = 1.0f;
    ShowcaseScene::setBackground(background);
    if (screen)
        screen->setPanelMaterial(ScreenEffects::FlashScreen, flashMaterialNames[index]);
}

void ColourStateSceneHandler::flashChoice()
{
    // Any flash still running is stopped first, so that quick moves through the grid each begin a
    // flash of their own.
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.5f, true);
    ScreenSteps::playSound(71);
}

void ColourStateSceneHandler::fixedUpdate()
{
    AltarBackdrop* backdrop = the<AltarBackdrop>();
    if (backdrop)
    {
        // A copy of the point, so the shift below stays fixed while the backdrop and the others
        // are moved.
        const Ogre::Vector3 point = backdrop->followPoint;
        if (point.squaredLength() > shiftDistanceSquared && (-point).squaredLength() > 1.0f)
        {
            // Brings the followed point back to the origin: at (0, 0, 1001) the shift is (0, 0,
            // -1001). Whatever is moved here must get the same shift in the same call, or it would
            // jump against the rest of the scene. Something new placed in this world needs its
            // shift here too.
            const Ogre::Vector3 shift = -point;
            backdrop->shiftOrigin(shift);
            if (UnitManager* units = the<UnitManager>())
                units->shiftOrigin(shift);
            if (GraphicsManager* graphics = the<GraphicsManager>())
            {
                if (Scene* scene = graphics->getCurrentScene())
                    scene->shiftOrigin(shift);
                graphics->lineList.shiftOrigin(shift);
            }
            if (EtherField* ether = the<EtherField>())
                ether->shiftOrigin(shift);
            if (compassRing)
                compassRing->translate(shift);
        }
    }
    const GameClock* clock = the<GameClock>();
    // The flight waits for a logic step, while the players and units below update on every call.
    // The floor of 0.01 keeps the divisor in flyStep above zero when the clock reports a step of
    // no length.
    if (clock && clock->logicStep)
        flyStep(std::max(clock->logicStepSeconds, 0.01f));
    if (PlayerManager* players = the<PlayerManager>())
        players->update();
    if (UnitManager* units = the<UnitManager>())
        units->update();
}

// Turns the ring and moves it along Z, taking the camera along by the same amount so the distance
// between them holds. A step of 0.01 seconds turns 0.015 radians and moves 0.2 units. seconds must
// be above zero because the camera's velocity is found by dividing by it; without a ring the
// camera stays put too.
void ColourStateSceneHandler::flyStep(float seconds)
{
    if (compassRing)
    {
        compassRing->rotate(Ogre::Quaternion(Ogre::Radian(ringTurn * seconds), Ogre::Vector3::UNIT_Y));
        const Ogre::Vector3 step = Ogre::Vector3::UNIT_Z * flightSpeed * seconds;
        compassRing->setNodePosition(compassRing->getNodePosition() + step);
        if (CameraHandler* handler = ShowcaseScene::firstRigHandler())
        {
            handler->position += step;
            handler->velocity = step / seconds;
        }
    }
}

void ColourStateSceneHandler::update()
{
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
        backdrop->update();
    if (PlayerManager* players = the<PlayerManager>())
        players->updateFrame();
    if (UnitManager* units = the<UnitManager>())
        units->updateFrame();
    const GameClock* clock = the<GameClock>();
    // The ether field stands still while the time scale is zero; a missing clock counts as running
    // time.
    if (ShowcaseScene::renderStep() && (!clock || clock->timeScale != 0.0f))
        if (EtherField* ether = the<EtherField>())
            ether->update();
    // The steps run once per frame: an input counts as pressed until the next frame hand-off.
    if (!ShowcaseScene::renderStep())
        return;
    switch (phase)
    {
    case Entering:
        enterStep();
        break;
    case Selecting:
        selectStep();
        break;
    case Confirming:
        confirmStep();
        break;
    case Waiting:
        waitEffectsStep();
        break;
    case Requesting:
        requestNextStep();
        break;
    default:
        break;
    }
}

void ColourStateSceneHandler::enterStep()
{
    if (!showPicture(pictureMaterial, Selecting))
        return;
    // No step moves the indices before Selecting, so cell 0 still matches the tile the constructor
    // placed.
    pairIndex = 0;
    toneIndex = 0;
}

void ColourStateSceneHandler::selectStep()
{
    // Once back has locked the input the screen is leaving for home: a confirm now would request
    // a second next state that races the back's.
    if (isInputLocked())
        return;
    // Confirm is looked at before the directions, so a frame with both pressed confirms the cell
    // already shown and does not move first.
    if (isConfirmPressed())
    {
        phase = Confirming;
        return;
    }
    const int pairBefore = pairIndex;
    const int toneBefore = toneIndex;
    if (isUpPressed())
        --pairIndex;
    if (isDownPressed())
        ++pairIndex;
    if (isLeftPressed())
        --toneIndex;
    if (isRightPressed())
        ++toneIndex;
    // The grid ends at its edges and does not wrap. Down on pair 2 is brought back to 2, the
    // comparison below sees no change, and neither the flash nor the sound starts. Up and down
    // together cancel out in the same way.
    pairIndex = std::clamp(pairIndex, 0, pairCount - 1);
    toneIndex = std::clamp(toneIndex, 0, 1);
    if (pairIndex != pairBefore || toneIndex != toneBefore)
    {
        showChoice(cellIndex());
        flashChoice();
        logLine("Colour screen: cell " + std::to_string(cellIndex()) + " chosen", 2);
    }
}

void ColourStateSceneHandler::confirmStep()
{
    leaveWithFlash(false, Waiting);
    const size_t chosen = static_cast<size_t>(cellIndex());
    // The other tone of the same pair: for cell 3 (pair 1, tone 1) this gives 2 * 1 + 0 = 2, for
    // cell 2 it gives 3.
    const size_t partner = static_cast<size_t>(2 * pairIndex + (toneIndex + 1) % 2);
    // The session's first and second colours are the ones the two-colour modes fly in.
    if (SessionManager* session = the<SessionManager>())
    {
        session->firstColour = colours[chosen];
        session->secondColour = colours[partner];
    }
    // Applied even without a session, since it depends on the chosen colour alone.
    GameModeRules::applyOverlayTextColour(colours[chosen]);
    logLine("Colour screen: cell " + std::to_string(chosen) + " confirmed", 2);
}

void ColourStateSceneHandler::waitEffectsStep()
{
    waitForEffects(Requesting);
}

void ColourStateSceneHandler::requestNextStep()
{
    // The request waits until the frame has been handed over; until then this step comes round
    // again on the next rendered frame.
    if (!frameHandedOver())
        return;
    const Game* game = the<Game>();
    ScreenSteps::requestState(nextStateAfterChoice(playAfterColourChoice, game ? game->pendingPlayStateId : 0));
}
