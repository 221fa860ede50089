/*
 * Advances the HUD by one render step, with update() as the entry point that calls the other
 * methods in a fixed order. The pause hand-over is a small state machine, and prompters, item
 * rings and solar map advance only while it is idle, whereas compass, marker, hit axis and message
 * glide run in its other states too. Score pop-ups and level records wait in queues that give up
 * one entry per step to the show methods, whose texts and slots the same step then animates. Most
 * motion is the render step multiplied by the time scale, so it stands still when that scale is
 * zero.
 */
#include "Game/Presentation/HudManager.h"

#include "Game/Presentation/Compass.h"
#include "Game/Presentation/HudArmourLine.h"
#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/MenuSelector.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/World/Elements/Element.h"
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

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// The HUD's per-frame update: the pause menu's hand-over, the prompters, item rings, solar map,
// compass, world marker, hit axis with its pop-ups and rank announcements, and the message glide.

namespace
{
constexpr float returnFadeSeconds = 0.5f;
constexpr int controlsState = 13;
constexpr float halfPi = 1.57079632679f;
constexpr int rankLabelText = 314;

using HudPlacement::gameNow;
using HudPlacement::renderStep;
using HudPlacement::setAlphaOf;
using HudPlacement::timeScale;

// Real seconds of this render step, before any time scale; without a clock it is 0, so whatever is
// driven by it stays where it is.
float renderSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds : 0.0f;
}

// The fallback of 1 reads as the play state alone, so without a game the hand-over can still leave
// PauseControlsShown.
size_t handlerCount()
{
    Game* game = Game::getSingletonPtr();
    return game ? game->getHandlers().size() : 1;
}

// Null when there is no graphics manager; the hand-over takes that as a fade that has already
// ended, so it cannot wait forever.
ScreenEffects* screenEffects()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

// Restricts the current scene's drawing to the top render queues, or lifts the restriction.
void renderOnlyTopQueues(bool only)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene)
        return;
    // The change may run after this function has returned, so the scene pointer and the flag are
    // captured by value.
    changeSceneNowOrLater(scene, [scene, only] {
        if (only)
            scene->renderOnlyTopQueues();
        else
            scene->renderAllQueues();
    });
}
}

// ---- The per-frame update.

void HudManager::update()
{
    // Everything below counts on running once per render step: timers add the step's length and
    // the queues drop one entry per call.
    if (!renderStep())
        return;
    handTickerToCompass();
    updatePauseDim();
    updatePauseHandOver();
    updateTextsShown();
    // Comes after the hand-over so that the layout follows the pause state and menu mode as they
    // stand at the end of this step.
    updatePauseLayout();
    if (compass)
        compass->update();
    updateMarker();
    if (hitAxisActive && scorePrompter)
        updateHitAxis();
    else if (hitAxisActive && !scorePopups.empty())
    {
        // Without the hit axis's parts (no scene) the queue still drains one per render step.
        scorePopups.erase(scorePopups.begin());
    }
    // A progress of exactly 1 marks a finished glide; the glide clamps to that value, which makes
    // the exact comparison reliable.
    if (messageTextPrompter && messageProgress != 1.0f)
        updateMessageGlide();
    // While the cockpit is switched off (a stage being presented) only its orbit display runs.
    if (cockpit)
    {
        if (cockpitActive)
            cockpit->update();
        else if (cockpit->orbitDisplay)
            cockpit->orbitDisplay->update();
    }
    if (cockpitActive)
        for (HudArmourLine* line : {armourLine, secondArmourLine})
            if (line)
                line->update();
}

// Switches between one full-window view and the split views, acting only when the wanted layout
// differs from pauseFillsWindow. With fewer than two camera rigs there is nothing to switch.
void HudManager::updatePauseLayout()
{
    // The menu counts as shown during the whole hand-over, even if its own mode is Closed, so the
    // split views do not flash up between menu and controls screen.
    const bool menuShown =
        pauseMenu && (pauseMenu->getMode() != MenuSelector::Closed || pauseMenuState != PauseIdle);
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    // Returning here leaves pauseFillsWindow untouched, so a change that could not be made for
    // want of a scene is tried again on the next step.
    if (menuShown == pauseFillsWindow || !scene || scene->cameraRigs.size() < 2)
        return;
    pauseFillsWindow = menuShown;
    logLine(menuShown ? "HUD: the first view fills the window under the pause menu"
                      : "HUD: the split views are back after the pause menu",
            2);
    changeSceneNowOrLater(this, [scene, menuShown] {
        if (menuShown)
            scene->setFullScreenCameraRig(scene->getFirstCameraRig());
        else
            scene->layoutViewports();
    });
}

// Walks from PauseIdle through fading out, controls requested, controls shown and restoring, then
// back to idle, at most one state per step. The number of state handlers tells when the controls
// screen has arrived (2) and when it has gone again (1).
void HudManager::updatePauseHandOver()
{
    switch (pauseMenuState)
    {
    case PauseIdle:
        if (pauseMenu)
            pauseMenu->update();
        for (Prompter* prompter : {upperPrompter, sidePrompter, scorePrompter})
            if (prompter)
                prompter->update();
        if (scorePrompter && echoPrompter)
            echoPrompter->update();
        if (messageTextPrompter)
            messageTextPrompter->update();
        updateItemRings();
        updateSolarMap();
        break;
    case PauseFadingOut:
        // The fade to black has ended: the controls screen goes over the running play state,
        // which meanwhile draws only the top render queues.
        if (ScreenEffects* effects = screenEffects(); !effects || effects->isEmpty())
        {
            renderOnlyTopQueues(true);
            // This is only a request, so the screen is not up yet; the next state waits for the
            // handler count to confirm it.
            if (Game* game = Game::getSingletonPtr())
                game->requestedStateId = controlsState;
            pauseMenuState = PauseControlsRequested;
        }
        break;
    case PauseControlsRequested:
        // The controls screen stands in front of the pause menu's overlay: the menu is hidden
        // (asked again each step: it changes only while the renderer is idle).
        if (pauseMenu)
            pauseMenu->setOverlayHidden(true);
        if ((countStateHandlers ? countStateHandlers() : handlerCount()) == 2)
            pauseMenuState = PauseControlsShown;
        break;
    case PauseControlsShown:
        if (pauseMenu)
            pauseMenu->setOverlayHidden(true);
        // The count must have reached 2 before this test is made. Testing for 1 straight after the
        // request would restore the HUD before the controls screen had opened.
        if ((countStateHandlers ? countStateHandlers() : handlerCount()) == 1)
            pauseMenuState = PauseRestoring;
        break;
    case PauseRestoring:
        if (pauseMenu)
        {
            // Undoes the hiding repeated in the two controls states; the menu comes back with its
            // first entry selected.
            pauseMenu->setOverlayHidden(false);
            pauseMenu->setSelectedIndex(0);
        }
        // All queues are drawn again before the fade-in is queued, so that the fade uncovers the
        // complete picture.
        renderOnlyTopQueues(false);
        if (ScreenEffects* effects = screenEffects())
            effects->queueEffect(ScreenEffects::FadeIn, returnFadeSeconds);
        pauseMenuState = PauseIdle;
        break;
    // An unknown state value falls back to idle, since otherwise the prompters, rings and solar
    // map would stay frozen.
    default:
        pauseMenuState = PauseIdle;
        break;
    }
}

// Plays one expanding ring per item. itemRings and itemRingWeights are parallel, and a weight runs
// from 0 at the start to 1 when the ring is done.
void HudManager::updateItemRings()
{
    const float scale = timeScale();
    for (size_t index = 0; index < itemRings.size(); ++index)
    {
        float& weight = itemRingWeights[index];
        if (weight == 1.0f)
            continue;
        // A ring lasts 1 / 1.75, about 0.57 game seconds. The clamp makes the weight land on
        // exactly 1, which the skip above tests for.
        weight = std::clamp(weight + renderSeconds() * 1.75f * scale, 0.0f, 1.0f);
        // The scale grows from 0.1 at weight 0 to 4.0 at weight 1.
        const float size = weight * 3.9f + 0.1f;
        itemRings[index]->setScale(Ogre::Vector3(size, size, size), false);
        // Opacity climbs to 1 at weight 0.3 and then falls to 0; at weight 0.65 it is 1 - 0.35 /
        // 0.7 = 0.5. With time stopped the ring is hidden but keeps its weight, so it resumes
        // where it was.
        float alpha = 0.0f;
        if (scale != 0.0f)
            alpha = std::clamp(weight <= 0.3f ? weight / 0.3f : 1.0f - (weight - 0.3f) / 0.7f, 0.0f, 1.0f);
        itemRings[index]->setAlpha(alpha);
    }
}

// Opens or closes the map, then moves the player's two markers on it. The fade part runs only
// while solarMapFade is on its way to the end that solarMapShown asks for.
void HudManager::updateSolarMap()
{
    if (!solarFilter)
        return;
    const float gameSeconds = renderSeconds() * timeScale();
    // gameNow() counts milliseconds, hence the 0.001. Expiry only clears the flags; the block
    // below then fades the map out.
    if (solarMapTimed && static_cast<float>(gameNow() - solarMapOpened) * 0.001f > solarMapSeconds)
    {
        solarMapShown = false;
        solarMapTimed = false;
    }
    if ((solarMapShown && solarMapFade < 1.0f) || (!solarMapShown && solarMapFade > 0.0f))
    {
        // A full fade takes one game second in either direction, and a reversal halfway continues
        // from the current value.
        solarMapFade = std::clamp(solarMapFade + (solarMapShown ? gameSeconds : -gameSeconds), 0.0f, 1.0f);
        // Eases out: at fade 0.5 this is 1 - 0.5^4 = 0.9375, so the map is nearly open after half
        // the time.
        const float e = std::clamp(1.0f - std::pow(1.0f - solarMapFade, 4.0f), 0.0f, 1.0f);
        // Swings the map about X from -90 degrees when closed to 0 when open, in step with its
        // opacity.
        solarFilter->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(e * halfPi - halfPi), Ogre::Vector3::UNIT_X));
        solarFilter->setAlpha(e);
        for (size_t i = 0; i < locationMarkers.size(); ++i)
            locationMarkers[i]->setAlpha(static_cast<int>(i) < locationCount ? e : 0.0f);
        // There is one route fewer than there are locations: with a locationCount of 3, routes 0
        // and 1 show and the rest stay at 0.
        for (size_t i = 0; i < routeMarkers.size(); ++i)
            routeMarkers[i]->setAlpha(static_cast<int>(i) + 1 < locationCount ? e : 0.0f);
        for (size_t i = 0; i < planetMarkers.size(); ++i)
        {
            planetMarkers[i]->setAlpha(e);
            // Orbits are very faint and grow slightly stronger with the index: 0.005 for the
            // first, 0.013 for the fifth, at full fade.
            if (i < orbitMarkers.size())
                orbitMarkers[i]->setAlpha((0.002f * static_cast<float>(i) + 0.005f) * e);
        }
        locationUnitMarker->setAlpha(0.4f * e);
        planetUnitMarker->setAlpha(0.4f * e);
    }
    if (solarMapFade <= 0.0f)
        return;
    float size = 0.024f;
    const bool running = timeScale() > 0.0f;
    if (running)
    {
        // The first half of the pulse runs three times as fast as the second: the size goes from
        // 0.024 to 0.03 in about 0.17 game seconds and back in 0.5. The clamp to 1 lets the
        // equality test below restart the cycle.
        solarMapPulse = std::clamp(solarMapPulse + (solarMapPulse <= 0.5f ? gameSeconds * 3.0f : gameSeconds), 0.0f, 1.0f);
        size = solarMapPulse <= 0.5f ? 0.024f + 2.0f * solarMapPulse * 0.006f
                                     : 0.03f - 2.0f * (solarMapPulse - 0.5f) * 0.006f;
        if (solarMapPulse == 1.0f)
            solarMapPulse = 0.0f;
    }
    const Element* player = hudPlayerUnit();
    if (!player)
        return;
    Ogre::Vector3 p;
    player->getPosition(p);
    // Maps world x and z onto a map centred at side. A player one radius from the centre lands
    // 0.45 from the map's middle.
    const auto place = [&](ModelObject* marker, const Ogre::Vector3& centre, float radius, float side) {
        const float f = (p.x - centre.x) * 0.45f / radius;
        const float g = (p.z - centre.z) * 0.45f / radius;
        // Beyond 0.5 from the middle, about 1.11 radii, the marker is not moved and stays at its
        // last valid place. The squared comparison (0.25) saves a square root.
        if (f * f + g * g > 0.25f)
            return;
        marker->setNodePosition(Ogre::Vector3(side + f, g, 1.01f));
        if (running)
            marker->setScale(Ogre::Vector3(size, size, size), false);
    };
    place(locationUnitMarker, locationMapCentre, locationMapRadius, -0.7f);
    for (int index : sunIndices)
        if (index >= 0 && static_cast<size_t>(index) < planetMarkers.size())
            planetMarkers[static_cast<size_t>(index)]->roll(gameSeconds * 100.0f);
    // The floor of 1 keeps the division in place() defined when the planet map has no extent.
    place(planetUnitMarker, planetMapCentre, std::max(planetMapRadius, 1.0f), 0.7f);
}

// Pulses a marker at a world position. messageFocus.size holds the duration in seconds, and 0
// means no marker is active.
void HudManager::updateMarker()
{
    float& seconds = messageFocus.size;
    if (seconds <= 0.0f)
        return;
    if (const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
    {
        // The marker ends early in limbus once the game is past its start, and elsewhere as soon
        // as the current area has any completion.
        const bool limbus = catalogue->isCurrentAreaLimbus();
        if ((limbus && !catalogue->isAtGameStart()) ||
            (!limbus && catalogue->getCompletionRatio(catalogue->currentArea) > 0.0f))
        {
            seconds = 0.0f;
            setAlphaOf(messageMarker, 0.0f);
            return;
        }
    }
    if (!messageMarker)
        return;
    // The flag is consumed here, so each new focus places the marker once and later steps touch
    // only its opacity.
    if (messageFocus.on)
    {
        messageFocus.on = false;
        messageMarker->setWorldPosition(messageFocus.point);
        messageMarker->setWorldOrientation(messageFocus.orientation);
    }
    // Opacity falls by 0.7 per game second, so a pulse starting at 0.7 lasts one second.
    float w = messageMarker->getAlpha() - renderSeconds() * timeScale() * 0.7f;
    if (w <= 0.0f)
    {
        // The duration is checked only when a pulse has faded out, so the last pulse is finished:
        // with 2.5 seconds the marker goes at about 3.
        if (static_cast<float>(gameNow() - messageFocus.startTime) * 0.001f >= seconds)
        {
            seconds = 0.0f;
            w = 0.0f;
        }
        else
            w = 0.7f;
    }
    messageMarker->setAlpha(std::min(w, 1.0f));
}

// Shows at most one queued pop-up and one rank record, moves the texts, then poses the three ring
// pairs and the bar from the score's charge, stage and transition.
void HudManager::updateHitAxis()
{
    if (!scorePopups.empty())
    {
        // Copied before the erase, because a reference to the front entry would no longer refer to
        // it afterwards.
        const ScorePopup popup = scorePopups.front();
        scorePopups.erase(scorePopups.begin());
        showScorePopup(popup);
    }
    if (!levelRecords.empty())
    {
        const LevelRecord record = levelRecords.front();
        levelRecords.erase(levelRecords.begin());
        showRankAnnouncement(record);
    }
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    const float c = score ? score->charge : 0.0f;
    // The stage indexes the ring pairs, so it is held within 0 to 2.
    const int n = score ? std::clamp(score->multiplierStage, 0, 2) : 0;
    const int mode = score ? score->transition : 0;
    const float t = score ? score->transitionProgress : 0.0f;
    const float gameSeconds = renderSeconds() * timeScale();
    if (c > 0.0f && !hitPrompters.empty() && hitPrompters[0])
    {
        // A new chain count resets the growth to 0; the text then grows from height 0.1 to 0.5
        // within a tenth of a game second.
        chainTextGrowth = std::min(1.0f, chainTextGrowth + 10.0f * gameSeconds);
        hitPrompters[0]->setCharacterHeight(chainTextGrowth * 0.4f + 0.1f);
    }
    for (size_t i = 0; i < hitAnchors.size() && i < hitPrompters.size(); ++i)
    {
        Prompter* prompter = hitPrompters[i];
        if (prompter)
            prompter->update();
        ModelObject* hitAnchor = hitAnchors[i];
        if (hitAnchor->getAlpha() <= 0.0f)
            continue;
        const MovableText* text = prompter ? prompter->getFront()->main : nullptr;
        if (text && text->getColour().a > 0.0f)
            hitAnchor->setNodePosition(hitAnchor->getNodePosition() +
                                       Ogre::Vector3::UNIT_Y * hitAnchorSpeeds[i] * gameSeconds);
        // Slot 0 is exempt: it carries the chain count, which this loop does not hide when its
        // prompter goes idle.
        if (i > 0 && (!prompter || prompter->isIdle()))
            hitAnchor->setAlpha(0.0f);
    }
    // All three pairs must exist because the current stage can be 2. The pop-ups and texts above
    // are handled even without them.
    if (hitAnchors.empty() || hitRingsA.size() < 3 || hitRingsB.size() < 3 || !hitAxisBar)
        return;
    // Base size from the window width: 0.075 at 640 pixels, 0.1 at 1920.
    const float l = static_cast<float>(hudWindowWidth() - 640) * 0.025f / 1280.0f + 0.075f;
    const float full = 5.0f * l;
    // Grows from 2 to 5 base sizes with the charge, so a fully charged pair matches the size of a
    // completed one; at 1920 pixels and half charge it is 0.35.
    const float charging = 2.0f * l + 3.0f * l * std::clamp(c, 0.0f, 1.0f);
    const float bar = 0.2f * l;
    const float h = 10.0f * gameSeconds;
    const float g = 10.0f * c * gameSeconds;
    // The distance between stages is read from where the first anchor sits, so moving that anchor
    // rescales the whole axis.
    const float spacing = std::abs(hitAnchors[0]->getNodePosition().y);
    // The two rings of a pair turn in opposite directions by the same angle.
    const auto turnPair = [&](size_t i, float x) {
        hitRingsA[i]->roll(x);
        hitRingsB[i]->roll(-x);
    };
    const auto pairAlphaScale = [&](size_t i, float alpha, float scale) {
        for (ModelObject* ring : {hitRingsA[i], hitRingsB[i]})
        {
            ring->setAlpha(alpha);
            ring->setScale(Ogre::Vector3(scale, scale, scale), false);
        }
    };
    // Stages below the current one are complete: full size, fixed opacity and full turning speed,
    // whatever the charge.
    for (int i = 0; i < n; ++i)
    {
        pairAlphaScale(static_cast<size_t>(i), 0.7f, full);
        turnPair(static_cast<size_t>(i), h);
    }
    const size_t current = static_cast<size_t>(n);
    // Runs from 1 to 0 as the transition progresses, fast at first: at t = 0.5 it is already
    // 0.0625.
    const float e = std::pow(1.0f - t, 4.0f);
    pairAlphaScale(current, 0.7f * c, charging);
    turnPair(current, g);
    if (mode == 0)
    {
        if (n == 0 && hitAxisBar->getAlpha() > 0.0f)
            hitAxisBar->setAlpha(0.0f);
    }
    else if (mode == 1)
    {
        // Stepping up, the current pair slides from the previous stage's level to its own. For n =
        // 1 at t = 0.5 it is 0.9375 spacings below the origin.
        const Ogre::Vector3 level = -static_cast<float>(n - 1) * spacing * Ogre::Vector3::UNIT_Y +
                                    (1.0f - e) * (-spacing * Ogre::Vector3::UNIT_Y);
        for (ModelObject* ring : {hitRingsA[current], hitRingsB[current]})
            ring->setNodePosition(level);
        // The bar follows the sliding pair but is never shorter than it is thick.
        const float length = std::max(bar, static_cast<float>(n - 1) * spacing + spacing * (1.0f - e));
        hitAxisBar->setScale(Ogre::Vector3(bar, length, bar), false);
        if (n == 1)
            hitAxisBar->setAlpha(0.7f * c);
    }
    else if (mode == 2)
    {
        // Stepping down, pairs beyond the current stage are hidden and the bar shrinks by one
        // spacing. At stage 2 no pair lies beyond, so nothing changes.
        bool above = false;
        for (size_t i = current + 1; i < 3; ++i)
        {
            above = true;
            if (hitRingsA[i]->getAlpha() > 0.0f)
            {
                hitRingsA[i]->setAlpha(0.0f);
                hitRingsB[i]->setAlpha(0.0f);
                turnPair(i, g);
            }
        }
        if (above)
        {
            const float top = static_cast<float>(n + 1) * spacing;
            // Goes from n + 1 spacings to n: for n = 1 at t = 0.5 the length is 1.0625 spacings.
            const float length = (1.0f - e) * (static_cast<float>(n) * spacing - top) + top;
            if (n == 0)
                hitAxisBar->setAlpha(1.0f - std::clamp(length, 0.0f, spacing) / std::max(spacing, 1e-6f));
            hitAxisBar->setScale(Ogre::Vector3(bar, std::max(bar, length), bar), false);
        }
    }
}

// Writes one queued pop-up into the score text, then into a gain slot and the chain slots when it
// has such values.
void HudManager::showScorePopup(const ScorePopup& popup)
{
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    const PopupValues values = popupValues(popup, score ? score->difficulty : 1);
    const int64_t s = values.score;
    const int64_t c = values.chainPoints;
    const int64_t p = values.points;
    if (scorePrompter)
        scorePrompter->setText(popup.values[0], popup.values[1], std::to_string(s), popup.animate != 0,
                               popup.values[2]);
    // The slots below are indexed without further checks, so the full set of anchors must exist;
    // the score text has been set by then regardless.
    if (hitAnchors.size() < static_cast<size_t>(hitSlotCount))
        return;
    if (p > 0)
    {
        const int j = nextPopupSlot;
        ModelObject* hitAnchor = hitAnchors[static_cast<size_t>(j)];
        // The gain starts one character height below the score text, and its speed of -1.2 carries
        // it further down.
        const float height = scorePrompter ? scorePrompter->getCharacterHeight() : 0.0f;
        hitAnchor->setNodePosition(-Ogre::Vector3::UNIT_Y * height);
        hitAnchor->setAlpha(1.0f);
        hitAnchorSpeeds[static_cast<size_t>(j)] = -1.2f;
        // A gain of 150 with multiplier 3 reads "+150 x3"; a multiplier of 1 is left out.
        std::string text = "+" + std::to_string(p);
        if (popup.multiplier > 1)
            text += " x" + std::to_string(popup.multiplier);
        if (Prompter* prompter = hitPrompters[static_cast<size_t>(j)])
            prompter->setText(0.0f, 0.5f, text, true, 0.24f);
        nextPopupSlot = nextPopupSlotAfter(j);
    }
    if (popup.chainCount != 0)
    {
        // Restarts the growth in updateHitAxis(), so every new chain count swells up again from
        // its smallest height.
        chainTextGrowth = 0.0f;
        hitAnchors[0]->setAlpha(1.0f);
        if (hitPrompters[0])
            hitPrompters[0]->setText(0.0f, 0.5f, "x" + std::to_string(popup.chainCount), true, 0.3f);
        hitAnchors[1]->setAlpha(1.0f);
        if (hitPrompters[1])
            hitPrompters[1]->setText(0.0f, 0.5f, std::to_string(c), true, 0.3f);
    }
}

Ogre::UTFString HudManager::rankAnnouncementText(uint32_t wonTrials, uint32_t level)
{
    // One star per trial the session has won (a count above five is written out).
    Ogre::UTFString text(rankStars(static_cast<int>(std::min<uint32_t>(wonTrials, std::numeric_limits<int32_t>::max()))));
    text.append(hudText(rankLabelText, "Level"));
    text.append(Ogre::UTFString("." + std::to_string(level)));
    return text;
}

void HudManager::showRankAnnouncement(const LevelRecord& record)
{
    // The caller has already taken the record off the queue, so without this prompter the
    // announcement is dropped rather than kept.
    if (!echoPrompter)
        return;
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::UTFString text = rankAnnouncementText(session ? session->zizirLevel : 0u, record.level);
    HudPrompters::recolour(echoPrompter, Ogre::ColourValue(0.41f, 0.37f, 0.195f, 1.0f)); // gold
    echoPrompter->setText(record.secondsPerCharacter, record.displayTime, text, record.animated, record.fadeTime);
}

void HudManager::updateMessageGlide()
{
    // A glide of zero seconds counts as finished at once, which also avoids dividing by zero.
    // Progress is updated before the anchor check, so it reaches 1 even without an anchor.
    messageProgress = messageGlideSeconds == 0.0f
                          ? 1.0f
                          : std::min(1.0f, static_cast<float>(gameNow() - messageGlideStart) * 0.001f / messageGlideSeconds);
    if (!messageAnchor)
        return;
    messageAnchor->setAlpha(messageProgress);
    // Squaring the progress makes the text start slowly and speed up, while its opacity rises
    // evenly: halfway through a glide from z 3 to 2.5 it has covered a quarter, at z 2.875.
    messageAnchor->setNodePosition(messageFrom + (messageTo - messageFrom) * messageProgress * messageProgress);
}

