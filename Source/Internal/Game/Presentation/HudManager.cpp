/*
 * Builds the pieces of the heads-up display, mostly on the camera's anchors, and gives game code
 * one place to send texts, colours, popups and map requests. A builder makes its piece once and
 * needs a scene for the visible parts, so operations usually test whether the piece exists. Many
 * requests only store a value with a gameNow() stamp for timed work to read. Texts for the compass
 * wait in ticker until it exists, and reset() brings the stored state and the pieces back to their
 * hidden start. The pause menu adds a dimming overlay and hides the HUD's texts through the
 * scene's visibility mask.
 */
#include "Game/Presentation/HudManager.h"

#include "Game/Presentation/Compass.h"
#include "Game/Presentation/HudArmourLine.h"
#include "Game/Presentation/HudBonusRings.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudCompassArrows.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Landmarks/Planet.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/SceneChange.h"
#include "GameEngine/DelayedFunctionQueue.h"

#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace
{
// How far the paused scene is darkened under the pause menu: at 0.6 a lit cloud behind the
// caption left it under 4.5:1; at 0.75 even a white sky dims to a quarter.
constexpr float pauseDimStrength = 0.75f;
// Names the one material shared by every HUD. createPauseDim() builds it under this name and
// updatePauseDim() looks it up again by name, so both must use this constant.
const char* const pauseDimMaterial = "HudPauseDim";
const std::vector<std::string> altarLight = {"AltarLight"};
const std::vector<std::string> solarFilterPrefix = {"SolarFilter"};
const std::vector<std::string> compassPrefixes = {"Compass", "AltarLight"};
const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
const Ogre::ColourValue leaveAlone(0.0f, 0.0f, 0.0f, 0.0f);
constexpr float halfPi = 1.57079632679f;
// The two goalNotice values that put a goal on the compass and the solar map. A goal with the
// second one is also given an area's colour of its own in tintCompassMarkers().
constexpr int markerEvent = 2000;
constexpr int pendingEvent = 3000;

// The text on one log line (line breaks shown as "|").
std::string oneLine(const Ogre::UTFString& text)
{
    std::string line = text.asUTF8();
    std::replace(line.begin(), line.end(), '\n', '|');
    return line;
}

using HudPlacement::gameNow;
using HudPlacement::setAlphaOf;
using HudPlacement::timeScale;

// Works on its by-value copy, so the caller's colour stays as it was and one base colour can be
// scaled to several brightnesses.
Ogre::ColourValue atBrightness(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

// Null while there is no graphics manager, so callers test the result before they use it.
Scene* currentScene()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}

// Falls back to white without an area catalogue, which lets the HUD be coloured before or without
// one.
Ogre::ColourValue mainColour()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    return catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
}

Ogre::ColourValue limbusColour()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    return catalogue ? catalogue->getLimbusColour() : Ogre::ColourValue::White;
}

// Scales evenly on all three axes and applies no rotation. The caller owns the returned object. A
// null parent is used for the message marker, which stands in the world.
ModelObject* makeModel(const std::string& mesh, float scale, ModelObject* parent, const Ogre::Vector3& position)
{
    return new ModelObject(mesh, Ogre::Vector3(scale, scale, scale), parent, position, Ogre::Quaternion::IDENTITY);
}

// The goals of the mission the current goal belongs to, in order.
std::vector<const MissionRecord*> currentMissionGoals()
{
    // The result holds pointers into the mission manager's own records, so it is for use at once
    // and not for keeping: a change to that container could leave the pointers dangling. It is
    // empty when no goal is current.
    std::vector<const MissionRecord*> goals;
    const GoalManager* manager = Singleton<GoalManager>::instance;
    const MissionRecord* current = manager ? manager->missionManager.getCurrentRecord() : nullptr;
    if (!current)
        return goals;
    for (const MissionRecord& record : manager->missionManager.records)
        if (record.missionIndex == current->missionIndex)
            goals.push_back(&record);
    return goals;
}

// Decides which goals count for the map's left panel and for marker numbering. The solar map
// layout and tintCompassMarkers() both go through it, so their counts of marked goals agree.
bool isMarkedGoal(const MissionRecord* goal)
{
    return goal->goalNotice == markerEvent || goal->goalNotice == pendingEvent;
}

// Planets come in the pool's active order. The solar map pairs its markers with them by index, so
// the order matters to buildSolarMap() and layOutSolarMap(). The list is empty without a planet
// manager.
std::vector<Element*> activePlanets()
{
    std::vector<Element*> planets;
    if (const PlanetManager* manager = Singleton<PlanetManager>::instance)
        for (const auto& entry : manager->getPool().getActive())
            planets.push_back(entry.object);
    return planets;
}

// A point in an anchor's frame (z ahead of the camera) moved inside the first camera's view with
// a margin, so that a text placed at the edge for a wider screen still shows whole.
Ogre::Vector3 keepInView(const Ogre::Vector3& point)
{
    Scene* scene = currentScene();
    const CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    // A depth of zero or less has no view width to clamp against, so such a point is returned
    // unchanged. That is also the path for texts hung at a z of zero on an anchor of their own, as
    // in the message area and hit slots 0 and 1.
    if (!rig || !rig->mount || point.z <= 0.0f)
        return point;
    // Half the view's height at this depth is z times the tangent of half the field of view. At z
    // 3 with 60 degrees and an aspect of 16:9 that gives 1.73 high and 3.08 wide, so y is held
    // within 1.52 and x within 2.83.
    const float halfHeight = point.z * std::tan(rig->mount->getFieldOfView() * 0.5f);
    const float halfWidth = halfHeight * rig->mount->getAspectRatio();
    Ogre::Vector3 kept = point;
    kept.y = std::clamp(kept.y, -0.88f * halfHeight, 0.88f * halfHeight);
    kept.x = std::clamp(kept.x, -0.92f * halfWidth, 0.92f * halfWidth);
    return kept;
}

}

// Makes only the message marker, and only when a scene exists; the other pieces wait for their
// create calls. The marker has no parent because it stands in the world, which is why
// shiftOrigin() has to move it.
HudManager::HudManager()
{
    scorePopups.reserve(6);
    levelRecords.reserve(6);
    messageFocus.startTime = gameNow();
    if (ModelObject::currentSceneManager())
    {
        messageMarker = makeModel("hudmessage.mesh", 24.0f, nullptr, Ogre::Vector3::ZERO);
        messageMarker->setAlpha(0.0f);
        const SessionManager* session = Singleton<SessionManager>::instance;
        const Ogre::ColourValue prime =
            atBrightness(session ? session->getPlayerColour() : Ogre::ColourValue::White, 0.8f);
        messageMarker->setPassColours(prime, prime, black, &altarLight, true);
    }
}

HudManager::~HudManager()
{
    // Functions handed to changeSceneNowOrLater() with this as owner hold raw overlay and scene
    // pointers. Anything still queued for this HUD is dropped first, before the overlay they would
    // touch is destroyed.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->discardFor(this);
    destroyPauseDim();
    // A HUD left while paused gives its scene's texts back (the scene may outlive it).
    if (textsHidden && textScene && textScene == ModelObject::currentSceneManager())
        textScene->setVisibilityMask(textScene->getVisibilityMask() | HudPrompters::textVisibilityFlag);
    delete cockpit;
    delete secondArmourLine;
    delete armourLine;
    // The map's markers are children of solarFilter, so they are deleted before it, and the hit
    // rings and bar likewise go before the hit anchors further down.
    for (ModelObject* marker : orbitMarkers)
        delete marker;
    for (ModelObject* marker : planetMarkers)
        delete marker;
    for (ModelObject* marker : routeMarkers)
        delete marker;
    for (ModelObject* marker : locationMarkers)
        delete marker;
    delete locationUnitMarker;
    delete planetUnitMarker;
    delete solarFilter;
    for (ModelObject* ring : itemRings)
        delete ring;
    for (ModelObject* icon : fastForwardIcons)
        delete icon;
    delete compass;
    delete messageTextPrompter;
    delete messageAnchor;
    delete echoPrompter;
    delete scorePrompter;
    delete sidePrompter;
    delete upperPrompter;
    delete pauseMenu;
    for (Prompter* prompter : hitPrompters)
        delete prompter;
    delete hitAxisBar;
    for (ModelObject* ring : hitRingsA)
        delete ring;
    for (ModelObject* ring : hitRingsB)
        delete ring;
    for (ModelObject* hitAnchor : hitAnchors)
        delete hitAnchor;
    // The carriers go last because the prompters deleted above were made with a carrier as their
    // parent.
    delete messageMarker;
    for (ModelObject* carrier : textCarriers)
        delete carrier;
}

// ---- Builders.

ModelObject* HudManager::anchor(int node) const
{
    return hudAnchor(node);
}

Prompter* HudManager::makePrompter(const std::string& font, const std::string& material, ModelObject* parent,
                                   const Ogre::Vector3& position, float characterHeight,
                                   const Ogre::ColourValue& colour, bool single, bool cursor)
{
    // Without an anchor or a scene the result is null. Builders store it as it comes, so code that
    // uses a prompter later has to allow for null.
    if (!parent || !ModelObject::currentSceneManager())
        return nullptr;
    // The text hangs on a carrier of its own at the clamped position, with the prompter at the
    // carrier's origin. textCarriers owns the carrier while the caller owns the prompter, and the
    // destructor relies on that split.
    ModelObject* carrier = makeModel("", 1.0f, parent, keepInView(position));
    textCarriers.push_back(carrier);
    auto* prompter = new Prompter(font, material, carrier, Ogre::Vector3::ZERO, characterHeight,
                                  finePrintColour(colour), black, single,
                                  cursor);
    // Keeps the text on game time, so it stands still with the rest of the HUD when the game clock
    // is stopped.
    prompter->useRealTime = false;
    HudPrompters::putOnTop(prompter);
    return prompter;
}

// One pause menu is made per HUD; a second call returns before it touches the backdrop or
// textScene. The set-up order runs from the entries and their labels to the overlay layers, then
// the backdrop that lies beneath them.
void HudManager::createMenuSelector(float characterHeight, const std::string& font, const std::string& material,
                                    int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                                    const std::vector<Ogre::UTFString>& labels,
                                    const std::vector<Ogre::UTFString>& secondTexts,
                                    const std::vector<std::string>& meshes, const std::vector<bool>& entryFlags,
                                    float spacing)
{
    if (pauseMenu)
        return;
    // The 3D list: entries that ask their question before they count (exit) do so here too.
    pauseMenu = new MenuSelector(characterHeight, font, material, anchor(node), position, colour, black, labels,
                                 secondTexts, meshes, entryFlags, spacing, Ogre::UTFString(), true, true, nullptr,
                                 std::string());
    pauseMenu->setKeepTitle(true);
    pauseMenu->setLogName("Pause menu");
    // Every tile says what it does, not only the selected one in the caption above; the caption
    // shows its cursor only while it is typed, as in every language.
    // The tiles' words keep a black rim all round on the tiles the scene lights.
    pauseMenu->outlineEntryLabels();
    pauseMenu->labelEntries();
    pauseMenu->setCaptionCursorAfterTyping(false);
    // The exit question's answers stand where the tiles are: the tiles and their words make
    // way for them.
    pauseMenu->setQuestionInPlaceOfEntries();
    // Drawn over the dimmed backdrop, which is an overlay (the render queue before the top one).
    // The labels are raised with the tiles they stand on.
    pauseMenu->raiseToOverlayLayers(MenuSelector::topLayer);
    createPauseDim();
    // Remembers the scene whose visibility mask showTexts() changes. Until this is set,
    // showTexts() only records the wanted state. The destructor compares it with the current scene
    // before using it, since the scene it was taken from may be gone.
    textScene = ModelObject::currentSceneManager();
}

void HudManager::createPrompter(const std::string& font, const std::string& material, int node,
                                const Ogre::Vector3& position, float characterHeight, const Ogre::ColourValue& colour)
{
    if (upperPrompter)
        return;
    upperPrompter = makePrompter(font, material, anchor(node), position, characterHeight, colour, true, true);
}

void HudManager::createSecondPrompter(const std::string& font, const std::string& material, int node,
                                      const Ogre::Vector3& position, float characterHeight,
                                      const Ogre::ColourValue& colour)
{
    if (sidePrompter)
        return;
    sidePrompter = makePrompter(font, material, anchor(node), position, characterHeight, colour, true, false);
}

// Builds the score text, its optional echo, and the slots that hit popups are shown in. Slot 0
// also carries the six rings and the axis bar, so moving or hiding that anchor concerns them as
// well.
void HudManager::createHitAxis(const std::string& font, const std::string& material, int node, int secondNode,
                               const Ogre::Vector3& point, float characterHeight, const Ogre::Vector3& secondPoint,
                               float size, const Ogre::ColourValue& colour, bool flag, const std::string& secondFont)
{
    // All three are tested because a call without a scene or axis anchor can stop part of the way.
    // Any piece that exists already means that the axis was built, and a second build would lose
    // the earlier pointers.
    if (scorePrompter || !hitAnchors.empty() || hitAxisBar)
        return;
    ModelObject* axis = anchor(node);
    ModelObject* prompterParent = anchor(secondNode);
    scorePrompter = makePrompter(font, material, prompterParent, point, characterHeight, colour, true, false);
    // The echo mirrors the score text below the centre line, a little closer in and smaller: a
    // score at y 1.0 with height 0.5 gets an echo at y -0.98 with height 0.3.
    if (flag)
        echoPrompter = makePrompter(secondFont, material, prompterParent,
                                    Ogre::Vector3(point.x, -0.98f * point.y, point.z),
                                    0.6f * characterHeight, colour, true, false);
    if (!axis || !ModelObject::currentSceneManager())
        return;
    for (int slot = 0; slot < hitSlotCount; ++slot)
    {
        // Slots 0 and 1 have their anchor at secondPoint. The later slots keep theirs at the
        // origin, and their texts take secondPoint as their own offset below, so all slots end up
        // around the same point.
        ModelObject* hitAnchor = makeModel("dummy0.mesh", 1.0f, axis, slot < 2 ? secondPoint : Ogre::Vector3::ZERO);
        hitAnchor->setAlpha(0.0f);
        hitAnchors.push_back(hitAnchor);
        // The speeds run parallel to hitAnchors, one for each slot, so the two lists have to grow
        // together.
        hitAnchorSpeeds.push_back(0.0f);
    }
    const Ogre::ColourValue bright = atBrightness(colour, 0.8f);
    // Loads hit0-1.mesh to hit2-2.mesh. Entry n of hitRingsA and entry n of hitRingsB are the two
    // halves of the same ring, so the pairing depends on this loop order.
    for (int n = 0; n < 3; ++n)
        for (int half = 1; half <= 2; ++half)
        {
            ModelObject* ring = makeModel("hit" + std::to_string(n) + "-" + std::to_string(half) + ".mesh", 1.0f,
                                          hitAnchors[0], Ogre::Vector3::ZERO);
            ring->setRenderLayer(6, true);
            ring->setPassColours(bright, bright, black, &altarLight, true);
            ring->setAlpha(0.0f);
            (half == 1 ? hitRingsA : hitRingsB).push_back(ring);
        }
    hitAxisBar = makeModel("hitaxis.mesh", 1.0f, hitAnchors[0], Ogre::Vector3::ZERO);
    hitAxisBar->setRenderLayer(5, true);
    hitAxisBar->setPassColours(bright, bright, black, &altarLight, true);
    hitAxisBar->setAlpha(0.0f);
    const float s = size;
    // Text offsets and heights follow from size. With size 2, slot 0 stands at (1.2, 2.0) with
    // height 2.0, slot 1 at (0.08, 0.16) with height 0.8, and the remaining slots at secondPoint
    // with height 0.6.
    for (int slot = 0; slot < hitSlotCount; ++slot)
    {
        Ogre::Vector3 offset = secondPoint;
        float height = 0.3f * s;
        if (slot == 0)
        {
            offset = Ogre::Vector3(0.6f * s, s, 0.0f);
            height = s;
        }
        else if (slot == 1)
        {
            offset = Ogre::Vector3(0.04f * s, 0.08f * s, 0.0f);
            height = 0.4f * s;
        }
        Prompter* prompter = makePrompter(font, material, hitAnchors[static_cast<size_t>(slot)], offset, height,
                                          colour, true, false);
        // One prompter is added for each slot in slot order, which is what lets getHitPrompter()
        // and getHitAnchor() take the same slot number.
        hitPrompters.push_back(prompter);
    }
}

// The text sits at the origin of an invisible anchor, so a message glides by moving the anchor and
// the text needs no position of its own. The glide's end points are stored by showMessage().
void HudManager::createMessageArea(const std::string& font, const std::string& material, int node,
                                   float characterHeight, const Ogre::ColourValue& colour)
{
    if (messageAnchor)
        return;
    ModelObject* parent = anchor(node);
    if (!parent || !ModelObject::currentSceneManager())
        return;
    messageAnchor = makeModel("dummy0.mesh", 1.0f, parent, Ogre::Vector3::ZERO);
    messageAnchor->setAlpha(0.0f);
    messageTextPrompter =
        makePrompter(font, material, messageAnchor, Ogre::Vector3::ZERO, characterHeight, colour, true, false);
}

void HudManager::createCockpit(const std::string& font, const std::string& material, int node, int secondNode,
                               const Ogre::Vector3& first, const Ogre::Vector3& second, const Ogre::Vector3& third,
                               float value, const Ogre::ColourValue& colour, bool flag)
{
    if (cockpit)
        return;
    // The cockpit hangs on the camera's anchors (without a scene its pieces keep their state only).
    cockpit = new HudCockpit(font, material, anchor(node), anchor(secondNode), first, second, third, value, colour, flag);
    // The armour line belongs with the armour and spirit model: a cockpit of weapon icons only (the
    // level selection's, whose showcase ship carries no armour) has none.
    if (ModelObject* parent = anchor(node); flag && parent && ModelObject::currentSceneManager())
    {
        armourLine = new HudArmourLine(font, parent, third, value, colour);
        // Kept so that showShipStatusLines() can later build a second line with the same font,
        // place, size and colour on another anchor.
        armourLineSetUp = {font, third, value, colour};
    }
}

// Works only when createCockpit() has made the first armour line, since the second copies its
// set-up. A repeated call switches the first line again but does not build another second line.
void HudManager::showShipStatusLines(ModelObject* secondAnchor)
{
    if (!armourLine)
        return;
    armourLine->showShipStatus();
    // With the ship's status shown on the line, the spirit model's own warning for missing armour
    // is turned off.
    if (cockpit && cockpit->spiritModel)
        cockpit->spiritModel->warnsWithoutArmour = false;
    if (!secondArmourLine && secondAnchor && ModelObject::currentSceneManager())
    {
        secondArmourLine = new HudArmourLine(armourLineSetUp.font, secondAnchor, armourLineSetUp.position,
                                             armourLineSetUp.size, armourLineSetUp.colour, true);
        secondArmourLine->showShipStatus();
    }
}

void HudManager::createFastForwardIcon(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour)
{
    ModelObject* parent = anchor(node);
    if (!parent || !ModelObject::currentSceneManager() || !fastForwardIcons.empty())
        return;
    ModelObject* icon = makeModel("iconfastforward.mesh", 1.0f, parent, position);
    icon->setAlpha(0.0f);
    fastForwardIcons.push_back(icon);
    const Ogre::ColourValue c = atBrightness(colour, 0.5f);
    for (ModelObject* each : fastForwardIcons)
    {
        each->setPassColours(c, c, black, &altarLight, true);
        each->setRenderLayer(8, true);
    }
}

void HudManager::createItemRings(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour)
{
    if (!itemRings.empty())
        return;
    ModelObject* parent = anchor(node);
    if (!parent || !ModelObject::currentSceneManager())
        return;
    const Ogre::ColourValue bright = atBrightness(colour, 0.8f);
    for (int index = 0; index < itemRingCount; ++index)
    {
        ModelObject* ring = makeModel("itemring.mesh", 4.0f, parent, position);
        ring->setPassColours(bright, bright, black, nullptr, true);
        ring->setRenderLayer(6, true);
        ring->setAlpha(0.0f);
        itemRings.push_back(ring);
        itemRingWeights.push_back(1.0f);
    }
}

// Builds the map flat and invisible: solarFilter is the root and the markers are its children,
// goals around x -0.7 and planets around x 0.7. Positions here are only placeholders at the panel
// centres; layOutSolarMap() gives the real ones.
void HudManager::buildSolarMap(int node, const Ogre::ColourValue& colour)
{
    if (solarFilter)
        return;
    ModelObject* parent = anchor(node);
    // Colour and opening state are set before the scene test, so they hold defined values even
    // when no model can be made.
    solarMapColour = colour;
    solarMapShown = false;
    solarMapFade = 0.0f;
    solarMapPulse = 0.0f;
    if (!parent || !ModelObject::currentSceneManager())
        return;
    solarFilter = makeModel("solarfilter.mesh", 1.0f, parent, Ogre::Vector3::ZERO);
    locationUnitMarker = makeModel("mapunit.mesh", 0.024f, solarFilter, Ogre::Vector3(-0.7f, 0.0f, 1.01f));
    planetUnitMarker = makeModel("mapunit.mesh", 0.024f, solarFilter, Ogre::Vector3(0.7f, 0.0f, 1.01f));
    const Ogre::ColourValue c = atBrightness(colour, 0.5f);
    // Goals are joined in a chain, so n goals need n - 1 routes: four goals give four location
    // markers and three routes, and a single goal gives no route.
    const int count = Compass::countMarkedGoals();
    for (int i = 0; i < count; ++i)
    {
        locationMarkers.push_back(makeModel("maplocation.mesh", 0.014f, solarFilter, Ogre::Vector3(-0.7f, 0.0f, 1.02f)));
        if (i + 1 < count)
            routeMarkers.push_back(makeModel("maproute.mesh", 0.02f, solarFilter, Ogre::Vector3(-0.7f, 0.0f, 1.02f)));
    }
    for (Element* planet : activePlanets())
    {
        const auto* asPlanet = dynamic_cast<const Planet*>(planet);
        // The marker's size follows the planet's scale in a straight line, held between 3000 and
        // 120000. The smallest gets 0.001, the largest 0.024, and a planet of 61500 lies halfway
        // at 0.0125.
        const float s = std::clamp(planet->getLargestScale(), 3000.0f, 120000.0f);
        const float k = (s - 3000.0f) / 117000.0f * 0.023f + 0.001f;
        // A planet with at least one corona counts as a sun. Its index is taken before the marker
        // is added, so it equals the place the marker is about to get in planetMarkers.
        const bool sun = asPlanet && asPlanet->getCoronaCount() > 0;
        if (sun)
            sunIndices.push_back(static_cast<int>(planetMarkers.size()));
        ModelObject* marker = makeModel(sun ? "mapsun.mesh" : "maplocation.mesh", k, solarFilter,
                                        Ogre::Vector3(0.7f, 0.0f, 1.02f));
        Ogre::ColourValue atmosphere = Ogre::ColourValue::White;
        if (asPlanet)
        {
            const Ogre::Vector3& a = asPlanet->getAtmosphereColour();
            atmosphere = Ogre::ColourValue(a.x, a.y, a.z, 1.0f);
        }
        atmosphere = atBrightness(atmosphere, 1.0f);
        marker->setPassColours(atmosphere, atmosphere, black, &altarLight, true);
        marker->setRenderLayer(6, true);
        planetMarkers.push_back(marker);
        // Each planet gets one orbit marker at the same index. It stays at the panel's centre, and
        // the layout turns the planet's distance into this marker's scale.
        orbitMarkers.push_back(makeModel("maplocation.mesh", 0.014f, solarFilter, Ogre::Vector3(0.7f, 0.0f, 1.02f)));
    }
    solarFilter->setPassColours(black, leaveAlone, leaveAlone, &solarFilterPrefix, true);
    solarFilter->setPassColours(c, c, black, &altarLight, true);
    // The filter's dark glass is see-through: drawn one layer below the HUD, so that its markers
    // and the HUD's texts are drawn over it rather than dimmed behind it.
    solarFilter->setRenderLayer(5, true);
    for (ModelObject* marker : {locationUnitMarker, planetUnitMarker})
    {
        marker->setPassColours(c, c, leaveAlone, &altarLight, true);
        marker->setRenderLayer(6, true);
    }
    for (auto* list : {&locationMarkers, &routeMarkers, &orbitMarkers})
        for (ModelObject* marker : *list)
        {
            marker->setPassColours(c, c, leaveAlone, &altarLight, true);
            marker->setRenderLayer(6, true);
        }
    // Lying flat and hidden until opened.
    solarFilter->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-halfPi), Ogre::Vector3::UNIT_X));
    for (ModelObject* part : {solarFilter, locationUnitMarker, planetUnitMarker})
        part->setAlpha(0.0f);
    for (auto* list : {&locationMarkers, &routeMarkers, &planetMarkers, &orbitMarkers})
        for (ModelObject* marker : *list)
            marker->setAlpha(0.0f);
}

// Sets the front text and the back text alike, since the two lie on each other and would drift
// apart with different alignments. "hitAxis.labels" covers all hit slots at once; an unknown name
// leaves everything as it is.
void HudManager::setTextAlignment(const std::string& piece, int horizontal, int vertical)
{
    std::vector<Prompter*> prompters;
    if (piece == "hitAxis.labels")
        prompters = hitPrompters;
    else if (Prompter* prompter = prompterOf(piece))
        prompters.push_back(prompter);
    for (Prompter* prompter : prompters)
        if (prompter)
            for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
                if (pair)
                    pair->setTextAlignment(horizontal, vertical);
}

// Null means either an unknown piece name or a piece that has not been built; the caller cannot
// tell which from the result.
Prompter* HudManager::prompterOf(const std::string& piece) const
{
    if (piece == "prompter")
        return upperPrompter;
    if (piece == "secondPrompter")
        return sidePrompter;
    if (piece == "hitAxis")
        return scorePrompter;
    if (piece == "hitAxis.second")
        return echoPrompter;
    if (piece == "messageArea")
        return messageTextPrompter;
    return nullptr;
}

// ---- Colours and layout.

void HudManager::applyAreaColours()
{
    const Ogre::ColourValue main = mainColour();
    const Ogre::ColourValue limbus = atBrightness(limbusColour(), 0.5f);
    if (pauseMenu)
        pauseMenu->setColour(main);
    if (upperPrompter)
        upperPrompter->setColour(finePrintColour(main), true);
    for (Prompter* prompter : {sidePrompter, scorePrompter, echoPrompter})
        if (prompter)
            prompter->setColour(finePrintColour(limbus), true);
    for (Prompter* prompter : hitPrompters)
        if (prompter)
            prompter->setColour(finePrintColour(limbus), true);
    if (compass)
        compass->setColours(main, main * 0.5f, compassPrefixes, true);
    for (HudArmourLine* line : {armourLine, secondArmourLine})
        if (line)
            line->setColour(limbus);
    const Ogre::ColourValue c = atBrightness(main, 0.5f);
    // Collects the parts that share the half-bright main colour. Planet markers are left out on
    // purpose of the list, so they keep the atmosphere colour that buildSolarMap() gave them.
    std::vector<ModelObject*> tinted = fastForwardIcons;
    for (ModelObject* part : {solarFilter, locationUnitMarker, planetUnitMarker})
        if (part)
            tinted.push_back(part);
    tinted.insert(tinted.end(), locationMarkers.begin(), locationMarkers.end());
    // Only routes between goals of the current layout are tinted: with locationCount 4 these are
    // the first three, with 0 or 1 none. Raising the count to at least 1 keeps a negative value
    // out of the unsigned conversion.
    for (size_t i = 0; i + 1 < static_cast<size_t>(std::max(1, locationCount)) && i < routeMarkers.size(); ++i)
        tinted.push_back(routeMarkers[i]);
    tinted.insert(tinted.end(), orbitMarkers.begin(), orbitMarkers.end());
    for (ModelObject* part : tinted)
        part->setPassColours(c, c, black, &altarLight, true);
    // The orbit display takes its colour from the shared colour of the lights.
    if (cockpit && cockpit->orbitDisplay)
        cockpit->orbitDisplay->recolour();
}

// Gives each pending goal's compass marker the colour of an area further along. It must run after
// the compass has refreshed its markers, as in rebuildCompass(), because it addresses them by
// index.
void HudManager::tintCompassMarkers()
{
    if (!compass)
        return;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    const int areaCount = catalogue ? catalogue->getAreaCount() : 0;
    const int currentArea = catalogue ? catalogue->currentArea : 0;
    int marked = 0;
    int pendingCount = 0;
    for (const MissionRecord* goal : currentMissionGoals())
    {
        if (!isMarkedGoal(goal))
            continue;
        // Two counters run here. m advances for each marked goal and is the marker's index;
        // pendingCount advances only for pending ones and picks the area. For marker, pending,
        // pending, the last two have m 1 and 2 but pendingCount 1 and 2.
        const size_t m = static_cast<size_t>(marked++);
        if (goal->goalNotice != pendingEvent)
            continue;
        ++pendingCount;
        Ogre::ColourValue colour = session ? session->primeColour : Ogre::ColourValue::White;
        const int area = pendingMarkerArea(pendingCount, currentArea, areaCount);
        // An area of 0 or more also proves that catalogue is not null, because without a catalogue
        // areaCount is 0 and pendingMarkerArea() returns -1.
        if (area >= 0)
            colour = catalogue->getAreaMainColour(area);
        if (m < compass->getMarkers().size() && m < compass->getPendings().size())
        {
            compass->getMarkers()[m]->setColours(colour, colour * 0.5f, &compassPrefixes, true);
            compass->getPendings()[m]->setColours(colour, colour * 0.5f, &compassPrefixes, true);
        }
    }
}

// Brings compass and map in line with the current mission. The markers are refreshed before they
// are tinted, so that the colours land on the new set, and the map is laid out even when there is
// no compass.
void HudManager::rebuildCompass()
{
    if (compass)
    {
        compass->refreshMarkers();
        tintCompassMarkers();
    }
    layOutSolarMap();
}

// Scales both panels so that the farthest point lies 0.45 from its panel's centre, then hides
// every marker again. Heights are ignored: world x runs across the map and world z runs up it.
void HudManager::layOutSolarMap()
{
    if (!solarFilter)
        return;
    // Right panel: the planets around the first one.
    const std::vector<Element*> planets = activePlanets();
    planetMapCentre = Ogre::Vector3::ZERO;
    // A radius of at least 1 keeps the divisions below defined when there is no planet, or only
    // the one that serves as the centre.
    planetMapRadius = 1.0f;
    if (!planets.empty())
    {
        planets.front()->getPosition(planetMapCentre);
        planetMapCentre.y = 0.0f;
        for (Element* planet : planets)
        {
            Ogre::Vector3 p;
            planet->getPosition(p);
            planetMapRadius = std::max(planetMapRadius, Ogre::Vector2(p.x - planetMapCentre.x, p.z - planetMapCentre.z).length());
        }
    }
    // Markers and planets are paired by index, with both lengths checked because the number of
    // active planets can differ from when the map was built. With a radius of 20000, a planet
    // 10000 away along x gets u 0.225 and stands at x 0.925.
    for (size_t i = 0; i < planetMarkers.size() && i < planets.size(); ++i)
    {
        Ogre::Vector3 p;
        planets[i]->getPosition(p);
        const float u = (p.x - planetMapCentre.x) * 0.45f / planetMapRadius;
        const float w = (p.z - planetMapCentre.z) * 0.45f / planetMapRadius;
        planetMarkers[i]->setNodePosition(Ogre::Vector3(0.7f + u, w, 1.02f));
        if (i < orbitMarkers.size())
        {
            // The orbit marker's scale is the planet's distance from the centre on the map. The
            // central planet itself has distance 0, so a floor of 0.01 keeps its scale from
            // collapsing to zero.
            const float d = std::max(0.01f, std::sqrt(u * u + w * w));
            orbitMarkers[i]->setScale(Ogre::Vector3(d, d, 0.01f), false);
        }
    }
    for (auto* list : {&planetMarkers, &orbitMarkers})
        for (ModelObject* marker : *list)
            marker->setAlpha(0.0f);
    planetUnitMarker->setAlpha(0.0f);
    planetUnitMarker->setNodePosition(Ogre::Vector3(0.7f, 0.0f, 1.01f));

    // Left panel: the current mission's marked goals.
    std::vector<Ogre::Vector3> points;
    for (const MissionRecord* goal : currentMissionGoals())
        if (isMarkedGoal(goal))
            points.push_back(Ogre::Vector3(goal->worldPosition.x, 0.0f, goal->worldPosition.z));
    // Kept for applyAreaColours(), which uses it to tell routes in use from spare ones left by an
    // earlier mission with more goals.
    locationCount = static_cast<int>(points.size());
    locationMapCentre = Ogre::Vector3::ZERO;
    locationMapRadius = 1.0f;
    // The left panel is centred on the average of the goals. For goals at x 0 and x 1000 the
    // centre is 500 and the radius 500, so they land at x -1.15 and -0.25. With no goals the loop
    // is skipped and nothing is divided.
    for (const Ogre::Vector3& point : points)
        locationMapCentre += point / static_cast<float>(points.size());
    for (const Ogre::Vector3& point : points)
        locationMapRadius = std::max(locationMapRadius, (point - locationMapCentre).length());
    // A later mission may have more goals than the one the map was built for: the markers grow.
    const Ogre::ColourValue c = atBrightness(mainColour(), 0.5f);
    while (locationMarkers.size() < points.size())
    {
        ModelObject* marker = makeModel("maplocation.mesh", 0.014f, solarFilter, Ogre::Vector3(-0.7f, 0.0f, 1.02f));
        marker->setPassColours(c, c, leaveAlone, &altarLight, true);
        marker->setRenderLayer(6, true);
        locationMarkers.push_back(marker);
    }
    while (routeMarkers.size() + 1 < points.size())
    {
        ModelObject* marker = makeModel("maproute.mesh", 0.02f, solarFilter, Ogre::Vector3(-0.7f, 0.0f, 1.02f));
        marker->setPassColours(c, c, leaveAlone, &altarLight, true);
        marker->setRenderLayer(6, true);
        routeMarkers.push_back(marker);
    }
    std::vector<Ogre::Vector3> placed;
    for (size_t d = 0; d < points.size(); ++d)
    {
        const Ogre::Vector3& point = points[d];
        // Each marker lies 0.001 further out than the one before, so goals close to each other on
        // the map do not share a plane and flicker.
        const Ogre::Vector3 at(-0.7f + (point.x - locationMapCentre.x) * 0.45f / locationMapRadius,
                               (point.z - locationMapCentre.z) * 0.45f / locationMapRadius,
                               1.02f + 0.001f * static_cast<float>(d));
        locationMarkers[d]->setNodePosition(at);
        placed.push_back(at);
    }
    for (ModelObject* marker : locationMarkers)
        marker->setAlpha(0.0f);
    // Each route is put at the midpoint of two neighbouring goals, stretched along its z axis to
    // half their distance and turned to point from one to the next. It relies on the loop above
    // having made at least one route fewer than there are goals.
    for (size_t i = 0; i + 1 < placed.size(); ++i)
    {
        ModelObject* route = routeMarkers[i];
        Ogre::Vector3 from = placed[i];
        Ogre::Vector3 to = placed[i + 1];
        from.z = to.z = 1.02f;
        route->setNodePosition((from + to) * 0.5f);
        const Ogre::Vector3 scale = route->getLocalScale();
        // Only the z scale is replaced, with an absolute value, so laying the map out again does
        // not add up. The small minimum avoids a zero scale when two goals share a spot; such a
        // route also keeps its old orientation, as there is no direction to turn to.
        route->setScale(Ogre::Vector3(scale.x, scale.y, std::max(0.0001f, (to - from).length() * 0.5f)), false);
        const Ogre::Vector3 direction = to - from;
        if (!direction.isZeroLength())
            route->setNodeOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(direction, Ogre::Vector3::UNIT_Y));
    }
    for (ModelObject* marker : routeMarkers)
        marker->setAlpha(0.0f);
    locationUnitMarker->setAlpha(0.0f);
    locationUnitMarker->setNodePosition(Ogre::Vector3(-0.7f, 0.0f, 1.01f));
}

// ---- Play-time operations.

void HudManager::showMessage(float glideSeconds, const Ogre::Vector3& from, const Ogre::Vector3& to,
                             float characterHeight, const Ogre::UTFString& text, float secondsPerCharacter,
                             float displaySeconds, float fadeSeconds)
{
    if (messageTextPrompter)
    {
        messageTextPrompter->setCharacterHeight(characterHeight);
        messageTextPrompter->setText(secondsPerCharacter, displaySeconds, text, true, fadeSeconds);
    }
    messageProgress = 0.0f;
    messageFrom = from;
    messageTo = to;
    messageGlideSeconds = glideSeconds;
    messageGlideStart = gameNow();
    logLine("HUD: showMessage(" + std::to_string(glideSeconds) + ", \"" + oneLine(text) + "\")", 3);
}

void HudManager::hideMessage()
{
    if (!messageTextPrompter)
        return;
    // Fades the text on show and also empties the queue, since otherwise the next queued text
    // would follow the faded one.
    messageTextPrompter->fadeOut();
    messageTextPrompter->clearQueue();
}

// Texts go straight to the compass once there is one. Before that they wait in ticker, up to
// tickerCapacity, until handTickerToCompass() passes them on. False tells the caller that the text
// was not taken.
bool HudManager::queueTickerText(const Ogre::UTFString& text)
{
    if (compass)
        return compass->queueText(text);
    if (ticker.size() >= tickerCapacity)
        return false;
    ticker.push_back(text);
    return true;
}

// Adds the waiting texts and the compass's own, so the capacity holds for both together whichever
// list a text is in.
size_t HudManager::countTickerTexts() const
{
    return ticker.size() + (compass ? compass->texts.size() : 0);
}

bool HudManager::addNotification(const Ogre::UTFString& text, bool idleOnly)
{
    if (countTickerTexts() >= tickerCapacity)
        return false;
    // An idle-only text is refused while any text waits, and also while the compass is still busy
    // with its list already empty. The count alone would miss that second case.
    if (idleOnly && (countTickerTexts() != 0 || (compass && !compass->isIdle())))
        return false;
    const bool queued = queueTickerText(text);
    if (queued)
        logLine("HUD: ticker \"" + oneLine(text) + "\"", 3);
    return queued;
}

void HudManager::appendTicker(const Ogre::UTFString& text)
{
    if (countTickerTexts() < tickerCapacity)
        addNotification(text, false);
}

// Passes the waiting texts on in the order they came. The list is cleared afterwards so that
// countTickerTexts() does not count the same texts in both places.
void HudManager::handTickerToCompass()
{
    if (!compass || ticker.empty())
        return;
    for (const Ogre::UTFString& text : ticker)
        compass->queueText(text);
    ticker.clear();
}

void HudManager::showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing)
{
    if (upperPrompter)
    {
        // The first showing replaces the text at once and the repeats queue up behind it. A
        // flashing warning of 2 seconds is therefore given three showings of 2 seconds each.
        upperPrompter->setText(0.0f, seconds, text, true, fadeSeconds);
        // A flashing warning shows twice more after the first.
        if (flashing)
            for (int repeat = 0; repeat < 2; ++repeat)
                upperPrompter->queueText(0.0f, seconds, text, true);
    }
    std::ostringstream call;
    call << "showWarning(\"" << oneLine(text) << "\", " << seconds << ", " << fadeSeconds << ", "
         << (flashing ? "flashing" : "steady") << ")";
    logLine("HUD: " + call.str(), 3);
}

void HudManager::showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text)
{
    setUpperPrompterColour(colour);
    if (upperPrompter)
        upperPrompter->setText(0.0f, -1.0f, text, true, 0.5f);
}

void HudManager::setUpperPrompterColour(const Ogre::ColourValue& colour)
{
    HudPrompters::recolour(upperPrompter, colour);
}

// Starts a ring by setting its weight to 0. It takes the first ring whose weight is exactly 1.0,
// the free state set at creation and by reset(); when none is free, chosen stays 0 and the first
// ring starts over.
void HudManager::consumeItemRing()
{
    if (itemRings.empty())
        return;
    size_t chosen = 0;
    for (size_t index = 0; index < itemRingWeights.size(); ++index)
        if (itemRingWeights[index] == 1.0f)
        {
            chosen = index;
            break;
        }
    itemRingWeights[chosen] = 0.0f;
}

// Clears the hit display and also switches hitAxisActive off, so more than the visible parts
// changes. reset() hides the same parts but switches it on again.
void HudManager::hidePanels()
{
    hitAxisActive = false;
    setAlphaOf(hitAxisBar, 0.0f);
    for (ModelObject* hitAnchor : hitAnchors)
        hitAnchor->setAlpha(0.0f);
    for (auto* rings : {&hitRingsA, &hitRingsB})
        for (ModelObject* ring : *rings)
            ring->setAlpha(0.0f);
    for (Prompter* prompter : hitPrompters)
        if (prompter)
            prompter->clear();
}

void HudManager::resetCompass()
{
    if (!compass)
        return;
    compass->position = Ogre::Vector3::ZERO;
    compass->reset();
}

// Each call replaces the opening time and the duration, so a map that is already open gets the
// full time anew rather than an added one. reset() clears these values.
void HudManager::openSolarMapFor(float seconds)
{
    if (!solarFilter)
        return;
    solarMapShown = true;
    solarMapTimed = true;
    solarMapOpened = gameNow();
    solarMapSeconds = seconds;
}

void HudManager::syncPauseMenu()
{
    if (!pauseMenu)
        return;
    // Only a time scale of exactly 0 counts as paused. Slow motion, for example at 0.2, closes the
    // menu just as normal speed does.
    if (timeScale() == 0.0f)
        pauseMenu->open();
    else
        pauseMenu->close();
}

// Input reaches the menu only in PauseIdle; in other states it is held back so that the menu
// cannot act in the middle of a change.
void HudManager::handleInput()
{
    if (pauseMenuState == PauseIdle && pauseMenu)
        pauseMenu->handleInput();
}

void HudManager::addScorePopup(const ScorePopup& popup)
{
    ScorePopup queued = popup;
    // The queued copy is marked for animation whatever the caller set, and the caller's own popup
    // stays unchanged.
    queued.animate = 1;
    scorePopups.push_back(queued);
}

void HudManager::queueMessageText(const Ogre::UTFString& text, float secondsPerCharacter, float displayTime,
                                  bool animated)
{
    if (messageTextPrompter)
        messageTextPrompter->queueText(secondsPerCharacter, displayTime, text, animated);
}

void HudManager::setPrompterText(int prompter, const Ogre::UTFString& text, float secondsPerCharacter,
                                 float displayTime, bool animated, float fadeTime)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    // Both end points at zero is the state reset() leaves, meaning that no glide has been given.
    // Text at that spot would be at the anchor parent's own origin, so the message is put 3 units
    // ahead with a glide of no duration.
    if (prompter == messagePrompter)
    {
        // A text shown before any glide stands at the message area's rest point.
        if (messageTo == Ogre::Vector3::ZERO && messageFrom == Ogre::Vector3::ZERO)
        {
            messageFrom = messageTo = Ogre::Vector3(0.0f, 0.0f, 3.0f);
            messageProgress = 0.0f;
            messageGlideSeconds = 0.0f;
        }
    }
    // After the range check, any index other than messagePrompter goes to the side prompter. The
    // target can still be null when that piece was never built.
    if (Prompter* target = prompter == messagePrompter ? messageTextPrompter : sidePrompter)
        target->setText(secondsPerCharacter, displayTime, text, animated, fadeTime);
}

void HudManager::setPrompterCharacterHeight(int prompter, float height)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    if (Prompter* target = prompter == messagePrompter ? messageTextPrompter : sidePrompter)
        target->setCharacterHeight(height);
}

// Takes the array by reference with its size, so a caller with a different number of values does
// not compile. The stamp comes from the caller and is not read from the clock here.
void HudManager::setMessageEmphasis(const float (&values)[8], uint32_t stamp)
{
    std::copy(std::begin(values), std::end(values), std::begin(messageEmphasis));
    messageEmphasisTime = stamp;
}

void HudManager::setSpiritState(int state)
{
    if (cockpit && cockpit->spiritModel)
        cockpit->spiritModel->requestState(state);
    logLine("HUD: spirit model state " + std::to_string(state), 3);
}

void HudManager::flashBonusRings(int kind)
{
    if (HudBonusRings* rings = cockpit ? cockpit->bonusRings : nullptr)
        rings->startFlash(kind < 0 ? rings->baseKind : kind);
}

// The weight is passed on without clamping, so callers must keep to the range described in
// HudCompassArrows, where 1.0 hides the arrow.
void HudManager::setBossArrowWeight(float weight)
{
    if (cockpit && cockpit->compassArrows)
        cockpit->compassArrows->bossArrowWeight = weight;
}

void HudManager::restartOrbitWarning()
{
    if (cockpit && cockpit->orbitDisplay)
        cockpit->orbitDisplay->restart();
}

void HudManager::boostOrbitWarning()
{
    if (cockpit && cockpit->orbitDisplay)
        cockpit->orbitDisplay->warningBoost = 1.0f;
}

void HudManager::startGeodomePulse()
{
    if (cockpit && cockpit->orbitDisplay)
    {
        // The start is stamped along with the flag, so a call during a running pulse begins it
        // again from now.
        cockpit->orbitDisplay->pulseStart = gameNow();
        cockpit->orbitDisplay->pulseActive = true;
    }
}

// The point is a world position, as the geodome does not hang on the camera; shiftOrigin() moves
// it along with the world afterwards.
void HudManager::placeGeodome(const Ogre::Vector3& point)
{
    if (cockpit && cockpit->orbitDisplay && cockpit->orbitDisplay->geodome)
        cockpit->orbitDisplay->geodome->setNodePosition(point);
}

void HudManager::startSpiritSparks()
{
    if (cockpit && cockpit->spiritModel)
        cockpit->spiritModel->sparkProgress = -1.0f;
}

void HudManager::setFrontPanelAlpha(float alpha)
{
    // frontPanelAlpha remembers the last value, and an unchanged one is not sent again. Code that
    // changes the panel's alpha by another way has to correct this copy too, as presentStage() and
    // reset() do, or the next request could be skipped.
    if (alpha == frontPanelAlpha)
        return;
    frontPanelAlpha = alpha;
    if (cockpit && cockpit->spiritModel && cockpit->spiritModel->frontPanel)
        cockpit->spiritModel->frontPanel->setAlpha(alpha);
}

// The two flags are kept as opposites. padsShownAt is stamped for hiding as well as for showing,
// so it is the time of the latest change.
void HudManager::showSpiritPads(bool shown)
{
    if (!cockpit || !cockpit->spiritModel)
        return;
    HudSpiritModel& spirit = *cockpit->spiritModel;
    spirit.showPads = shown;
    spirit.hidePads = !shown;
    spirit.padsShownAt = gameNow();
}

void HudManager::alignSpiritPads(const Ogre::Vector3& target1, const Ogre::Vector3& target2, bool leftSide)
{
    if (cockpit && cockpit->spiritModel)
        cockpit->spiritModel->alignToTarget(target1, target2, leftSide);
}

// Clears the HUD for a stage presentation. Unlike reset() it leaves cockpitActive and
// hitAxisActive off, and it does not touch the popups, the compass or the map; reset() switches
// both flags on again.
void HudManager::presentStage()
{
    hideMessage();
    hidePanels();
    if (cockpit)
        cockpit->reset();
    // The reset hid the front panel: the next aiming step shows it again when it should.
    frontPanelAlpha = 0.0f;
    cockpitActive = false;
}

// Keeps world-based HUD state in step when the world's coordinates are moved. The focus point is
// shifted even without a marker, because it is stored apart from the model.
void HudManager::shiftOrigin(const Ogre::Vector3& offset)
{
    messageFocus.point += offset;
    // The pieces that stand in the world rather than on the camera's anchors.
    if (messageMarker)
        messageMarker->translate(offset);
    if (cockpit && cockpit->orbitDisplay && cockpit->orbitDisplay->geodome)
        cockpit->orbitDisplay->geodome->translate(offset);
}

// Returns null for a slot outside the list. The sign is tested before the cast, because a negative
// number would become a huge unsigned one. The two getters below follow the same rule.
Prompter* HudManager::getHitPrompter(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < hitPrompters.size() ? hitPrompters[static_cast<size_t>(slot)] : nullptr;
}

ModelObject* HudManager::getHitAnchor(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < hitAnchors.size() ? hitAnchors[static_cast<size_t>(slot)] : nullptr;
}

ModelObject* HudManager::getItemRing(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < itemRings.size() ? itemRings[static_cast<size_t>(index)] : nullptr;
}

int64_t HudManager::saturatedProduct(int64_t value, int64_t factor)
{
    int64_t product = 0;
    // A product that does not fit is replaced by the nearest limit with the right sign:
    // 5000000000000000000 times 4 gives the largest int64_t, and the negative of it the smallest.
    // Zero cannot overflow, so comparing the signs is enough.
    if (__builtin_mul_overflow(value, factor, &product))
        return (value < 0) != (factor < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return product;
}

HudManager::PopupValues HudManager::popupValues(const ScorePopup& popup, int difficulty)
{
    // Difficulty 2 doubles the values, 3 multiplies them by four, and any other number leaves them
    // as they are. A score of 1500 at difficulty 3 becomes 6000.
    const int64_t k = difficulty == 2 ? 2 : difficulty == 3 ? 4 : 1;
    return {saturatedProduct(popup.score, k), saturatedProduct(popup.chainPoints, k), saturatedProduct(popup.points, k)};
}

// Up to five won trials are shown as that many stars and more as a number, so 3 gives "*** " and 7
// gives "*.7 ". The trailing space separates the stars from what follows; zero or less gives an
// empty text without one.
std::string HudManager::rankStars(int wonTrials)
{
    if (wonTrials <= 0)
        return std::string();
    if (wonTrials <= 5)
        return std::string(static_cast<size_t>(wonTrials), '*') + " ";
    return "*." + std::to_string(wonTrials) + " ";
}

int HudManager::pendingMarkerArea(int k, int currentArea, int areaCount)
{
    // With no areas there is nothing to step through (the step would divide by zero).
    if (areaCount <= 0)
        return -1;
    // Starts one before the current area, so the first step lands on the area itself, and skips
    // area 0 when wrapping. With 7 areas and current area 6, k 1 gives 6 and k 2 gives 1. When
    // there is only one area, 1 % areaCount brings the result back to 0.
    int v = std::max(0, currentArea - 1);
    for (int step = 0; step < k; ++step)
    {
        v = (v + 1) % areaCount;
        if (v == 0)
            v = 1 % areaCount;
    }
    return v;
}

// Wraps to slot 2 rather than 0, so once the rotation has begun at 2, slots 0 and 1 stay out of
// it. With five slots the order would be 2, 3, 4, 2.
int HudManager::nextPopupSlotAfter(int slot)
{
    const int next = (slot + 1) % hitSlotCount;
    return next == 0 ? 2 : next;
}

// ---- Reset.

void HudManager::reset()
{
    pauseMenuState = PauseIdle;
    if (pauseMenu)
    {
        pauseMenu->setOverlayHidden(false);
        pauseMenu->reset();
    }
    // The cockpit's reset below hides the front panel and the boss arrow.
    frontPanelAlpha = 0.0f;
    for (Prompter* prompter : {upperPrompter, sidePrompter, scorePrompter, echoPrompter})
        if (prompter)
            prompter->clear();
    hitAxisActive = true;
    if (messageTextPrompter)
    {
        // Zero at both ends is more than a neutral value: setPrompterText() reads it as "no glide
        // yet" and then uses its rest point.
        messageFrom = messageTo = Ogre::Vector3::ZERO;
        messageProgress = 0.0f;
        messageGlideSeconds = 0.0f;
        messageGlideStart = 0;
        setAlphaOf(messageAnchor, 0.0f);
        messageTextPrompter->clear();
    }
    resetCompass();
    for (ModelObject* icon : fastForwardIcons)
        icon->setAlpha(0.0f);
    for (size_t index = 0; index < itemRings.size(); ++index)
    {
        itemRings[index]->setAlpha(0.0f);
        // The scale of 4 matches the one createItemRings() gives, and the weight of 1.0 makes the
        // ring free again. Both have to change together with the builder.
        itemRings[index]->setScale(Ogre::Vector3(4.0f, 4.0f, 4.0f), false);
        itemRingWeights[index] = 1.0f;
    }
    if (solarFilter)
    {
        solarFilter->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-halfPi), Ogre::Vector3::UNIT_X));
        for (ModelObject* part : {solarFilter, locationUnitMarker, planetUnitMarker})
            part->setAlpha(0.0f);
        for (auto* list : {&locationMarkers, &routeMarkers, &planetMarkers, &orbitMarkers})
            for (ModelObject* marker : *list)
                marker->setAlpha(0.0f);
    }
    solarMapShown = false;
    solarMapFade = 0.0f;
    solarMapPulse = 0.0f;
    solarMapTimed = false;
    solarMapOpened = 0;
    solarMapSeconds = 0.0f;
    cockpitActive = true;
    if (cockpit)
        cockpit->reset();
    for (HudArmourLine* line : {armourLine, secondArmourLine})
        if (line)
            line->reset();
    // Slots 0 and 1 are not part of the popup rotation, so it begins again at 2, as
    // nextPopupSlotAfter() expects.
    nextPopupSlot = 2;
    chainTextGrowth = 0.0f;
    messageFocus = MessageFocus();
    messageFocus.startTime = gameNow();
    setAlphaOf(messageMarker, 0.0f);
    setAlphaOf(hitAxisBar, 0.0f);
    for (ModelObject* hitAnchor : hitAnchors)
        hitAnchor->setAlpha(0.0f);
    for (auto* rings : {&hitRingsA, &hitRingsB})
        for (ModelObject* ring : *rings)
            ring->setAlpha(0.0f);
    for (Prompter* prompter : hitPrompters)
        if (prompter)
            prompter->clear();
    scorePopups.clear();
    levelRecords.clear();
}

// ---- The dimmed backdrop of the pause menu.

void HudManager::createPauseDim()
{
    // Without an overlay system or a scene no backdrop is made and pauseDim stays null, which the
    // update and destroy functions accept.
    if (pauseDim || !Ogre::OverlayManager::getSingletonPtr() || !ModelObject::currentSceneManager())
        return;
    try
    {
        const std::string group = "General";
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // The material and texture outlive the HUD, as destroyPauseDim() removes only the overlay
        // and its panel. A later HUD finds them by name, and creating them a second time under the
        // same name would throw.
        if (!materials.resourceExists(pauseDimMaterial, group))
        {
            const std::string textureName = std::string(pauseDimMaterial) + "Texture";
            Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(textureName, group);
            if (!texture)
            {
                texture = Ogre::TextureManager::getSingleton().createManual(textureName, group, Ogre::TEX_TYPE_2D, 4,
                                                                            4, 0, Ogre::PF_A8R8G8B8);
                Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
                const Ogre::PixelBox& box = buffer->lock(Ogre::Box(0, 0, 4, 4), Ogre::HardwareBuffer::HBL_DISCARD);
                // The lock may return another pixel format than the one requested, so the texel
                // size and the packing both use box.format. rowPitch counts texels and not bytes,
                // which is why the multiplication by texelBytes comes after x is added.
                const size_t texelBytes = Ogre::PixelUtil::getNumElemBytes(box.format);
                for (uint32_t y = 0; y < 4; ++y)
                    for (uint32_t x = 0; x < 4; ++x)
                        Ogre::PixelUtil::packColour(black, box.format, box.data + (y * box.rowPitch + x) * texelBytes);
                buffer->unlock();
            }
            Ogre::MaterialPtr material = materials.create(pauseDimMaterial, group);
            Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
            pass->createTextureUnitState(textureName);
            // The texture is fully opaque black, so how dark the scene gets depends on the alpha
            // that updatePauseDim() sets on the first texture unit. Without alpha blending the
            // panel would cover the scene completely.
            pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            pass->setLightingEnabled(false);
            pass->setDepthCheckEnabled(false);
            pass->setDepthWriteEnabled(false);
        }
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        // Overlay names must be unique in the overlay manager. The object's address keeps them
        // apart when two HUDs exist at once, for example while one scene replaces another.
        const std::string name = "HudPauseDim" + std::to_string(reinterpret_cast<uintptr_t>(this));
        pauseDim = overlays.create(name + "_Overlay");
        pauseDimPanel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", name + "_Panel"));
        // Relative metrics measure in fractions of the screen, so a panel from 0 to 1 covers it at
        // any resolution.
        pauseDimPanel->setMetricsMode(Ogre::GMM_RELATIVE);
        pauseDimPanel->setPosition(0.0f, 0.0f);
        pauseDimPanel->setDimensions(1.0f, 1.0f);
        pauseDimPanel->setMaterialName(pauseDimMaterial, group);
        pauseDim->add2D(pauseDimPanel);
        // Under the pause menu's own overlay, over the scene and the HUD.
        pauseDim->setZOrder(0);
        pauseDim->hide();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("HUD: the pause menu's dimmed backdrop is not made (" + error.getDescription() +
                    "); the menu shows over the undimmed scene",
                1);
        // Null pointers make the other functions treat the backdrop as absent, so a failure here
        // costs the dimming and not the pause menu.
        pauseDim = nullptr;
        pauseDimPanel = nullptr;
    }
}

void HudManager::destroyPauseDim()
{
    if (!pauseDim)
        return;
    // The overlay manager may already be gone during shutdown. The pointers are cleared in either
    // case, so a second call does nothing.
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr())
    {
        overlays->destroyOverlayElement(pauseDimPanel);
        overlays->destroy(pauseDim);
    }
    pauseDim = nullptr;
    pauseDimPanel = nullptr;
}

void HudManager::updatePauseDim()
{
    // The backdrop follows the menu's own fade; during the hand-over to the controls screen the
    // screen is black anyway.
    // It stays while the exit question stands in the tiles' place: lit again behind the
    // question, the scene drowned its answers.
    const float wanted = pauseMenu ? std::clamp(pauseMenu->getShownAlpha(), 0.0f, 1.0f) * pauseDimStrength : 0.0f;
    if (wanted == pauseDimAlpha)
        return;
    // Stored before the change is carried out, so a change that has been put off is not queued
    // again on each update with the same value.
    pauseDimAlpha = wanted;
    if (!pauseDim)
        return;
    const float alpha = pauseDimAlpha;
    Ogre::Overlay* overlay = pauseDim;
    // The change may run later, so it holds copies of the overlay pointer and the alpha. The
    // material is looked up only when it runs, and each level is tested because it may have been
    // unloaded or altered by then.
    changeSceneNowOrLater(this, [overlay, alpha] {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(pauseDimMaterial, "General");
        if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0 &&
            material->getTechnique(0)->getPass(0)->getNumTextureUnitStates() > 0)
            material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setAlphaOperation(
                Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha);
        if (alpha > 0.0f)
            overlay->show();
        else
            overlay->hide();
    });
}

// A HUD without a pause menu keeps its texts shown at all times.
void HudManager::updateTextsShown()
{
    // The texts leave as the menu starts to open and come back once it has closed, during the
    // hand-over to the controls screen and back as well.
    showTexts(!pauseMenu || (pauseMenu->getMode() == MenuSelector::Closed && pauseMenuState == PauseIdle));
}

void HudManager::showTexts(bool shown)
{
    // Acts only on a change of state. The new state is recorded even without a scene, which the
    // destructor uses to know whether a scene's texts still have to be given back.
    if (shown == !textsHidden)
        return;
    textsHidden = !shown;
    Ogre::SceneManager* scene = textScene;
    if (!scene)
        return;
    changeSceneNowOrLater(this, [scene, shown] {
        // The mask is read when the change runs and only the text flag is altered, so other bits
        // set in the meantime survive. Reading it before queueing could bring back an outdated
        // mask.
        const uint32_t mask = scene->getVisibilityMask();
        scene->setVisibilityMask(shown ? mask | HudPrompters::textVisibilityFlag
                                       : mask & ~HudPrompters::textVisibilityFlag);
    });
}
