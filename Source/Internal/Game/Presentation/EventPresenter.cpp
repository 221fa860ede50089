/*
 * Plays queued events one at a time, each as a run of numbered steps advanced on render steps.
 * Starting an event picks its first step from its kind and saves the camera's and the clock's
 * state. The step methods then do the work and finish by setting the end step, and the next update
 * gives the saved state back and clears it. Progress is measured in real milliseconds, so a film
 * goes on while it holds the game's time scale at zero. A milestone film can pass straight into a
 * queued unsealing film without going idle between them.
 */
#include "Game/Presentation/EventPresenter.h"

#include "Game/Presentation/HudCockpit.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <limits>
#include <string>

namespace
{
GameClock* gameClock()
{
    return Singleton<GameClock>::instance;
}

Scene* currentScene()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}

ScreenEffects* screenEffects()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

// Starts and ends are ordinary lines; an event that cannot be shown is a fault worth flagging.
void log(const std::string& line, int level = 2)
{
    logLine("Event presenter: " + line, level);
}

// An object's local X and Z axes from its orientation (not normalised, as the films use them).
Ogre::Vector3 axisX(const Ogre::Quaternion& q)
{
    // This is the first column of the rotation matrix; the identity gives (1, 0, 0).
    return Ogre::Vector3(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                         2.0f * (q.x * q.z - q.w * q.y));
}

Ogre::Vector3 axisZ(const Ogre::Quaternion& q)
{
    return Ogre::Vector3(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                         1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// The point the unsealing and milestone films look at: ten units from the subject along its
// local axes, x along X and three quarters back along Z.
Ogre::Vector3 filmPoint(const ModelObject* subject, float x)
{
    // With the subject at the origin and unrotated, an x of 0.25 gives the point (2.5, 0, -7.5),
    // and -0.25 gives (-2.5, 0, -7.5).
    const Ogre::Quaternion q = subject->getWorldOrientation();
    return subject->getWorldPosition() + 10.0f * (x * axisX(q) - 0.75f * axisZ(q));
}

// A zero vector is returned unchanged, which avoids a division by zero.
Ogre::Vector3 normalisedIfLong(Ogre::Vector3 v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : v;
}

}

EventPresenter::EventPresenter()
{
    mapView = new TourMapView();
    gridView = new TourGridView();
    crystalView = new TourCrystalView();
    globeView = new TourGlobeView();
    // The pivot is an empty node without a parent. Films use it as their subject when an event
    // brings no object, and the milestone film aims at it throughout.
    pivot = new ModelObject("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    resetState();
}

EventPresenter::~EventPresenter()
{
    delete pivot;
    delete globeView;
    delete crystalView;
    delete gridView;
    delete mapView;
}

// The result is not capped: 2 of 8 seconds give 0.25, and 10 of 8 give 1.25. Callers that blend
// positions or distances must cap it, above all because it can be infinite.
float EventPresenter::progressOf(float elapsedSeconds, float durationSeconds)
{
    // A duration of 0 has passed as soon as any time has: every threshold is reached.
    if (durationSeconds <= 0.0f)
        return elapsedSeconds > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    return elapsedSeconds / durationSeconds;
}

// These are the kinds whose steps run in stepCounted(), stepStage(), stepUnsealing() and
// stepMilestone(), which aim the camera through aimAt().
bool EventPresenter::needsCameraTargets(int32_t kind)
{
    return kind == 5 || kind == 7 || kind == 8 || kind == 9;
}

// The rig may be null, and the scene's first rig is then used. The object is held as a bare
// pointer, so whoever deletes it while it is queued or shown must call replaceObject().
void EventPresenter::pushEvent(int32_t kind, float eventDuration, CameraRig* eventRig, ModelObject* eventObject)
{
    queue.push_back({kind, eventDuration, eventRig, eventObject});
}

bool EventPresenter::hasQueuedKind(int32_t kind) const
{
    return std::any_of(queue.begin(), queue.end(), [kind](const Event& event) { return event.kind == kind; });
}

// Besides the running event this covers the waiting ones and the saved camera targets, which
// endEvent() hands back to the camera. A null replacement is allowed, since the films then use the
// pivot.
void EventPresenter::replaceObject(ModelObject* old, ModelObject* replacement)
{
    // Null must not match, or each event that was queued without an object would be given the
    // replacement.
    if (!old)
        return;
    if (object == old)
        object = replacement;
    for (Event& event : queue)
        if (event.object == old)
            event.object = replacement;
    if (savedTarget0 == old)
        savedTarget0 = replacement;
    if (savedTarget1 == old)
        savedTarget1 = replacement;
}

void EventPresenter::shiftOrigin(const Ogre::Vector3& shift)
{
    // The saved camera position is a world position. If it stayed behind, endEvent() would put the
    // camera back where it stood before the shift.
    savedPosition += shift;
    if (pivot)
        pivot->setNodePosition(pivot->getNodePosition() + shift);
}

void EventPresenter::update()
{
    const GameClock* clock = gameClock();
    if (!clock || !clock->renderStep)
        return;
    if (const Game* game = Game::getSingletonPtr(); game && game->windowSuspended)
        return;
    // resetState() clears both the current and the last kind, so the kind is kept here to be
    // recorded as the last one afterwards.
    const int32_t kindAtStart = currentKind;
    switch (step)
    {
    case idleStep:
    {
        // While a gate travel runs only the map tour it asks for may start.
        const GateManager* gates = Singleton<GateManager>::instance;
        if (gates && !gates->noneFlagged() && (queue.empty() || queue.front().kind != 11))
            return;
        if (queue.empty())
            return;
        // The event is copied and removed before it starts, so an event that startEvent() drops is
        // gone from the queue as well. The first step of an accepted event runs on the next render
        // step.
        const Event event = queue.front();
        queue.erase(queue.begin());
        startEvent(event);
        return;
    }
    // Kind 3 has no sequence of its own: it waits until its duration has passed and then ends.
    case 11:
        if (progress() >= 1.0f)
            step = endStep;
        return;
    case endStep:
        // This has to run before resetState(), which wipes the saved values it gives back.
        endEvent();
        resetState();
        lastKind = kindAtStart;
        log("event of kind " + std::to_string(lastKind) + " ended");
        return;
    default:
        break;
    }
    if (step >= 16 && step <= 19)
        stepCounted();
    else if (step >= 24 && step <= 28)
        stepStage();
    else if (step >= 29 && step <= 33)
        stepUnsealing();
    else if (step >= 34 && step <= 38)
        stepMilestone();
    else if (step >= 41 && step <= 49)
        stepTour();
    else if (step >= 57 && step <= 74)
        stepClosing();
}

// Both reasons for dropping an event are checked before any state is changed. After a drop the
// presenter is therefore as idle as before and can take the next event.
void EventPresenter::startEvent(const Event& event)
{
    int32_t firstStep = 0;
    // A first step must lie in one of the ranges update() dispatches. With any other number no
    // method would move the step on, and the queue behind it would wait forever.
    switch (event.kind)
    {
    case 3: firstStep = 11; break;
    case 5: firstStep = 16; break;
    case 7: firstStep = 24; break;
    case 8: firstStep = 29; break;
    case 9: firstStep = 34; break;
    case 11: firstStep = 41; break;
    case 12: firstStep = 43; break;
    case 13: firstStep = 44; break;
    case 14: firstStep = 46; break;
    case 15: firstStep = 48; break;
    case 19: firstStep = 57; break;
    case 20: firstStep = 61; break;
    case 21: firstStep = 65; break;
    case 22: firstStep = 68; break;
    case 23: firstStep = 72; break;
    default:
        ++droppedEvents;
        log("an event of kind " + std::to_string(event.kind) + " has no sequence and was dropped", 1);
        return;
    }
    CameraRig* eventRig = event.rig;
    if (!eventRig)
        if (Scene* scene = currentScene())
            eventRig = scene->getFirstCameraRig();
    CameraHandler* handler = eventRig ? eventRig->getCurrentHandler() : nullptr;
    // The cast relies on a rule of the camera modes: a handler that is not targetless is an
    // AdvancedCameraHandler.
    auto* advanced = handler && !handler->isTargetless() ? static_cast<AdvancedCameraHandler*>(handler) : nullptr;
    // The films aim the rig's camera and need a handler with targets to give back; every other
    // kind runs on whatever rig there is, since the closings hand the game on and must not be
    // lost.
    if (needsCameraTargets(event.kind) && !advanced)
    {
        ++droppedEvents;
        log("an event of kind " + std::to_string(event.kind) + " was dropped: " +
                (eventRig ? "its rig's camera mode has no targets" : "there is no camera rig"),
            1);
        return;
    }
    // endEvent() reads this flag, so that it writes targets back only if they were read here.
    targetsSaved = advanced != nullptr;
    if (advanced)
    {
        savedTarget0 = advanced->getTarget(0);
        savedTarget1 = advanced->getTarget(1);
        savedDistance = advanced->distanceFactor;
    }
    if (handler)
    {
        savedPosition = handler->position;
        savedOrientation = handler->orientation;
        savedHandlerIndex = eventRig->currentIndex;
    }
    if (const GameClock* clock = gameClock())
    {
        // The time scale is saved before any step freezes time, and thawTime() and endEvent() both
        // give this value back. The start time is in real milliseconds, as elapsed() expects.
        savedTimeScale = clock->timeScale;
        savedSpeedFactor = static_cast<int32_t>(clock->speedFactor);
        startTime = clock->realMs;
    }
    pivot->setNodePosition(Ogre::Vector3::ZERO);
    pivot->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    duration = event.duration;
    rig = eventRig;
    object = event.object;
    hideAxisAnchors = true;
    step = firstStep;
    currentKind = event.kind;
    // A value of -1 leaves the rig in the camera mode it has.
    int switchTo = -1;
    switch (event.kind)
    {
    case 3:
        // The pose saved above is not put back for this kind, so the camera stays wherever it has
        // moved to during the wait.
        restorePose = false;
        hideAxisAnchors = false;
        break;
    case 7: switchTo = CameraRig::fixed; break;
    case 11:
        restorePose = false;
        switchTo = CameraRig::bare;
        break;
    case 19:
    case 21:
    case 22:
    case 23: hideAxisAnchors = false; break;
    default: break;
    }
    // endEvent() tests the same flag, so the anchors are shown again only after events that hid
    // them.
    if (hideAxisAnchors)
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            graphics->hideAxisAnchors();
    // The switch comes after the saving above, so the saved index still names the mode the rig had
    // before the event.
    if (rig && switchTo >= 0)
        rig->setCameraHandler(switchTo);
    // The handler is fetched again because the switch may have replaced the one read earlier.
    if (rig)
        rig->getCurrentHandler()->velocity = Ogre::Vector3::ZERO;
    log("event of kind " + std::to_string(currentKind) + " started");
}

void EventPresenter::endEvent()
{
    if (rig)
    {
        CameraHandler* handler = rig->getCurrentHandler();
        // The camera mode may have changed since the start, so the handler is tested again before
        // the cast.
        if (targetsSaved && !handler->isTargetless())
        {
            auto* advanced = static_cast<AdvancedCameraHandler*>(handler);
            advanced->setTarget(0, savedTarget0);
            advanced->setTarget(1, savedTarget1);
            advanced->distanceFactor = savedDistance;
        }
        if (restorePose)
        {
            handler->position = savedPosition;
            handler->orientation = savedOrientation;
        }
        // The index is -1 when no handler was found at the start; the mode is then left alone.
        if (savedHandlerIndex >= 0)
            rig->setCameraHandler(savedHandlerIndex);
    }
    if (hideAxisAnchors)
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            graphics->showAxisAnchors();
    if (GameClock* clock = gameClock())
    {
        clock->timeScale = savedTimeScale;
        // A speed factor of 1 is left as it is, even if a higher one was saved. Any other is set
        // to the saved value but at least 1: with 0 saved and 2 running, it becomes 1.
        if (clock->speedFactor != 1)
            clock->speedFactor = static_cast<uint32_t>(std::max(savedSpeedFactor, 1));
    }
    // Input is released whether or not this event blocked it, so a step that leaves the block in
    // place is covered here.
    unblockInput();
}

// The queue and the count of dropped events are kept. The last kind is cleared as well, so callers
// who want it recorded must set it after this call.
void EventPresenter::resetState()
{
    rig = nullptr;
    object = nullptr;
    currentKind = -1;
    lastKind = -1;
    step = idleStep;
    startTime = 0;
    duration = 0.0f;
    restorePose = true;
    hideAxisAnchors = false;
    targetsSaved = false;
    savedTarget0 = nullptr;
    savedTarget1 = nullptr;
    savedDistance = 1.0f;
    savedPosition = Ogre::Vector3::ZERO;
    savedOrientation = Ogre::Quaternion::IDENTITY;
    savedHandlerIndex = -1;
    savedTimeScale = 1.0f;
    savedSpeedFactor = 1;
    if (pivot)
    {
        pivot->setNodePosition(Ogre::Vector3::ZERO);
        pivot->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    }
}

// ---- Shared steps.

float EventPresenter::elapsed() const
{
    // With a start at 2000 ms and the clock at 3500 ms this gives 1.5 seconds. Without a clock it
    // stays 0 and timed steps do not advance.
    const GameClock* clock = gameClock();
    return clock ? static_cast<float>(clock->realMs - startTime) * 0.001f : 0.0f;
}

float EventPresenter::progress() const
{
    return progressOf(elapsed(), duration);
}

// The handler is looked up on each call, since the films switch the rig's mode between steps.
// Callers must expect null.
AdvancedCameraHandler* EventPresenter::advancedHandler() const
{
    CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    return handler && !handler->isTargetless() ? static_cast<AdvancedCameraHandler*>(handler) : nullptr;
}

void EventPresenter::freezeTime()
{
    if (GameClock* clock = gameClock())
        clock->timeScale = 0.0f;
}

// Time goes back to the scale saved at the start rather than to 1, so a game that ran slowed goes
// on slowed.
void EventPresenter::thawTime()
{
    if (GameClock* clock = gameClock())
        clock->timeScale = savedTimeScale;
}

void EventPresenter::blockInput()
{
    if (InputManager* input = Singleton<InputManager>::instance)
        input->playerInputBlocked = true;
}

void EventPresenter::unblockInput()
{
    if (InputManager* input = Singleton<InputManager>::instance)
        input->playerInputBlocked = false;
}

bool EventPresenter::fullWhite()
{
    const ScreenEffects* effects = screenEffects();
    // Without screen effects there is no flash to wait for. Answering true lets the films go on,
    // where false would leave them stuck at their waiting step. effectsIdle() follows the same
    // rule.
    return !effects || effects->isFlashAtPeak();
}

bool EventPresenter::effectsIdle()
{
    const ScreenEffects* effects = screenEffects();
    return !effects || effects->isEmpty();
}

void EventPresenter::whiteFlash(float seconds)
{
    if (ScreenEffects* effects = screenEffects())
    {
        // A flash that is still running is stopped first, so the new one starts from its
        // beginning.
        effects->stopEffect(ScreenEffects::WhiteFlash);
        effects->startEffect(seconds, ScreenEffects::WhiteFlash, false);
    }
}

void EventPresenter::fade(int kind, float seconds)
{
    if (ScreenEffects* effects = screenEffects())
    {
        // Effects of all kinds are stopped, a white flash included, so a later wait on
        // effectsIdle() waits for this fade.
        effects->stopEffect(ScreenEffects::allKinds);
        effects->startEffect(seconds, kind, false);
    }
}

void EventPresenter::playSound(int id, float volume, const Ogre::Vector3& position)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, position, volume);
}

void EventPresenter::silencePlayerUnit()
{
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        if (session->playerUnit)
            session->playerUnit->playOwnSound();
}

void EventPresenter::completeMission(int code)
{
    if (GoalManager* goals = Singleton<GoalManager>::instance)
        goals->completeMissionStep(code);
}

void EventPresenter::makeFullScreen()
{
    if (Scene* scene = currentScene())
        if (rig)
            scene->setFullScreenCameraRig(rig);
}

void EventPresenter::layoutViewports()
{
    if (Scene* scene = currentScene())
        scene->layoutViewports();
}

// releasePlay() undoes the freeze and the input block; endEvent() does so too if a film ends
// without it.
void EventPresenter::holdPlay(int sound)
{
    playSound(sound);
    silencePlayerUnit();
    freezeTime();
    blockInput();
}

// Called on each step until the flash is at its peak, so that the cut to the fixed camera and the
// full screen happens behind the white. It acts and returns true on that step, and the caller must
// then move on.
bool EventPresenter::enterFilmAtWhite(float distance)
{
    if (!fullWhite())
        return false;
    if (rig)
        rig->setCameraHandler(CameraRig::fixed);
    if (AdvancedCameraHandler* handler = advancedHandler())
        handler->distanceFactor = distance;
    makeFullScreen();
    return true;
}

bool EventPresenter::aimUntil(ModelObject* target, float distance, const Ogre::Vector3& point, float t, float cue)
{
    // The aim is renewed on each call, before the cue is tested, so the camera keeps moving up to
    // and including the step that reaches the cue.
    aimAt(target, distance, point);
    return t >= cue;
}

// Aims until the event's time is over, then starts the flash that hides the way back. The next
// step has to keep aiming until that flash is white.
void EventPresenter::flashAtEnd(ModelObject* target, float distance, const Ogre::Vector3& point, float t,
                                int32_t next)
{
    aimAt(target, distance, point);
    if (t < 1.0f)
        return;
    whiteFlash(2.0f);
    step = next;
}

bool EventPresenter::endFilmAtWhite(ModelObject* target, float distance, const Ogre::Vector3& point)
{
    aimAt(target, distance, point);
    if (!fullWhite())
        return false;
    // The normal viewports come back while the screen is white, which hides the change.
    layoutViewports();
    return true;
}

void EventPresenter::releasePlay()
{
    thawTime();
    unblockInput();
}

void EventPresenter::fadeOutAt(float t, float at, float seconds)
{
    if (t < at)
        return;
    fade(ScreenEffects::FadeToBlack, seconds);
    // The follow-on step is simply the next number, so the steps that call this must be numbered
    // directly before the one that waits.
    ++step;
}

// A null target leaves the camera's first target as it is. Without a handler that takes targets
// nothing happens, and the film runs on by time alone.
void EventPresenter::aimAt(ModelObject* target, float distance, const Ogre::Vector3& point)
{
    AdvancedCameraHandler* handler = advancedHandler();
    if (!handler)
        return;
    handler->distanceFactor = distance;
    if (target)
        handler->setTarget(0, target);
    handler->setTargetPosition(1, point);
}

// ---- Camera films.

void EventPresenter::stepCounted()
{
    ModelObject* subject = object ? object : pivot;
    const Ogre::Vector3 position = subject->getWorldPosition();
    const Ogre::Quaternion q = subject->getWorldOrientation();
    const float t = progress();
    const Ogre::Vector3 nearPoint = position + 2.0f * Ogre::Vector3::UNIT_Y + 10.0f * axisX(q);
    const Ogre::Vector3 farPoint = position - 2.0f * Ogre::Vector3::UNIT_Y - 10.0f * axisZ(q);
    // The point slides from beside the subject to behind it. For an unrotated subject at the
    // origin it goes from (10, 2, 0) to (0, -2, -10) and passes (5, 0, -5) halfway. The cap holds
    // it at the far end once the time is over.
    const Ogre::Vector3 point = nearPoint + (farPoint - nearPoint) * std::min(t, 1.0f);
    switch (step)
    {
    case 16:
        playSound(79);
        whiteFlash(2.0f);
        step = 17;
        break;
    case 17:
        if (!enterFilmAtWhite(10.0f))
            break;
        // Time is frozen only once the screen is white, so play goes on while the flash builds up.
        freezeTime();
        step = 18;
        break;
    case 18:
        flashAtEnd(subject, 10.0f, point, t, 19);
        break;
    default:
        if (endFilmAtWhite(subject, 10.0f, point))
            step = endStep;
        break;
    }
}

void EventPresenter::stepStage()
{
    ModelObject* subject = object ? object : pivot;
    AdvancedCameraHandler* handler = advancedHandler();
    if (handler)
        handler->setTarget(0, subject);
    const Ogre::Vector3 position = subject->getWorldPosition();
    const Ogre::Quaternion q = subject->getWorldOrientation();
    const Ogre::Vector3 below = position - 2.0f * Ogre::Vector3::UNIT_Y;
    // For an unrotated subject at the origin the point moves from (0, -2, 10) to (10, -2, 0),
    // while the distance factor grows from 1 to 10. Both follow the capped progress, so they stop
    // together.
    const Ogre::Vector3 from = below + 10.0f * normalisedIfLong(axisZ(q));
    const Ogre::Vector3 to = below + 10.0f * normalisedIfLong(axisX(q));
    const float c = std::min(progress(), 1.0f);
    const Ogre::Vector3 point = from + (to - from) * c;
    const float distance = 1.0f + 9.0f * c;
    switch (step)
    {
    case 24:
        makeFullScreen();
        step = 25;
        break;
    case 25:
        // The target is null because it was already set above. The message, the spiral ray, the
        // sound and the music start together at 30 percent of the time, when the distance factor
        // is about 3.7.
        if (aimUntil(nullptr, distance, point, c, 0.3f))
        {
            HudManager* hud = Singleton<HudManager>::instance;
            if (HudCockpit* cockpit = hud ? hud->getCockpit() : nullptr)
                if (cockpit->orbitDisplay)
                    cockpit->orbitDisplay->fireSpiralRay(Ogre::Vector3(4, 0, 3), Ogre::Vector3(-4, 0, 3), 1.0f);
            if (hud)
            {
                const GameLanguage* language = Singleton<GameLanguage>::instance;
                hud->showMessage(6.0f, Ogre::Vector3(0, 0, 6), Ogre::Vector3::ZERO, 0.8f,
                                 language ? language->getText(310) : Ogre::UTFString(), 0.02f, 1.0f, 2.4f);
            }
            playSound(47, 3.0f, handler ? handler->position : Ogre::Vector3::ZERO);
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->crossfadeMusic(121, true, 3.0f);
            step = 26;
        }
        break;
    case 26:
        // The fade starts at 60 percent and has a length of its own, so it may outlast the film;
        // the last step waits for it.
        if (aimUntil(nullptr, distance, point, c, 0.6f))
        {
            fade(ScreenEffects::FadeToBlack, 2.0f);
            step = 27;
        }
        break;
    case 27:
        if (aimUntil(nullptr, distance, point, c, 1.0f))
            step = 28;
        break;
    default:
        if (!effectsIdle())
        {
            // The aim is kept up while the fade finishes, so the view does not change before the
            // screen is dark.
            aimAt(nullptr, distance, point);
            break;
        }
        layoutViewports();
        completeMission(32);
        if (GoalManager* goals = Singleton<GoalManager>::instance)
        {
            goals->subState = 5;
            // The stage is reported closed last, when the mission step is completed and the
            // sub-state is already 5.
            goals->onStageClosed();
        }
        step = endStep;
        break;
    }
}

void EventPresenter::stepUnsealing()
{
    ModelObject* subject = object ? object : pivot;
    const float t = progress();
    const Ogre::Vector3 point = filmPoint(subject, 0.25f);
    // The distance factor grows by 20 per full duration: 30 at the start, 40 halfway and 50 at the
    // end. The cap at 1000 keeps it finite when a duration of 0 makes the progress infinite.
    const float distance = 30.0f + 20.0f * std::min(t, 1000.0f);
    switch (step)
    {
    case 29:
        whiteFlash(2.0f);
        holdPlay(66);
        step = 30;
        break;
    case 30:
        // A resume from a suspended window thaws time: freeze it again.
        if (const GameClock* clock = gameClock(); clock && clock->timeScale != 0.0f)
            holdPlay(66);
        // This step is also the entry point for an unsealing that follows a milestone film, which
        // is why it must be able to hold play by itself.
        if (enterFilmAtWhite(distance))
            step = 31;
        break;
    case 31:
        if (aimUntil(subject, distance, point, t, 0.4f))
        {
            playSound(79);
            // The gates are unsealed at 40 percent of the film, while the camera is on the
            // subject. Moving to the next step keeps this from happening twice.
            if (AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
                catalogue->unsealGates(true);
            step = 32;
        }
        break;
    case 32:
        flashAtEnd(subject, distance, point, t, 33);
        break;
    default:
        if (endFilmAtWhite(subject, distance, point))
        {
            // Play is released while the screen is still white, one step before endEvent() gives
            // the rest back.
            releasePlay();
            step = endStep;
        }
        break;
    }
}

void EventPresenter::stepMilestone()
{
    const float t = progress();
    // The film uses the pivot rather than the object. At step 34 this point is still the old one,
    // but it is not used until step 36, when the pivot has been placed.
    const Ogre::Vector3 point = filmPoint(pivot, -0.25f);
    const float distance = 160.0f + 30.0f * std::min(t, 1000.0f);
    switch (step)
    {
    case 34:
        if (object)
        {
            // The object's pose is copied once, so the film keeps its spot even if the object
            // moves or is replaced later.
            pivot->setNodePosition(object->getWorldPosition());
            pivot->setNodeOrientation(object->getWorldOrientation());
        }
        whiteFlash(2.0f);
        holdPlay(80);
        step = 35;
        break;
    case 35:
        if (enterFilmAtWhite(distance))
            step = 36;
        break;
    case 36:
        if (aimUntil(pivot, distance, point, t, 0.2f))
        {
            if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
                shrines->startCentrepieces();
            step = 37;
        }
        break;
    case 37:
        flashAtEnd(pivot, distance, point, t, 38);
        break;
    default:
        if (!endFilmAtWhite(pivot, distance, point))
            break;
        if (!queue.empty() && queue.front().kind == 8)
        {
            // The unsealing film goes on under the flash that is already white. Time is frozen
            // now, so the time scale and speed factor the milestone's film saved are handed on:
            // the unsealing's end gives back what the game had before either film.
            const float timeScaleBefore = savedTimeScale;
            const int32_t speedFactorBefore = savedSpeedFactor;
            // The milestone gives the camera targets and mode back first. startEvent() then saves
            // the game's own camera state for the unsealing and not the film's.
            endEvent();
            resetState();
            lastKind = 9;
            const Event next = queue.front();
            queue.erase(queue.begin());
            startEvent(next);
            // startEvent() may have dropped the event. The current kind is then still -1 and the
            // presenter is idle, so the step must not be forced.
            if (currentKind == 8)
            {
                savedTimeScale = timeScaleBefore;
                savedSpeedFactor = speedFactorBefore;
                // Step 29 and its second flash are skipped. If endEvent() has set time running
                // again, step 30 notices and holds play, which blocks input once more.
                step = 30;
            }
            return;
        }
        releasePlay();
        step = endStep;
        break;
    }
}

// ---- Tours.

void EventPresenter::stepTour()
{
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Area* area = catalogue ? catalogue->getCurrentArea() : nullptr;
    // This can be true only if there is a catalogue, so the steps below use the catalogue without
    // testing it again.
    const bool areaComplete = area && area->isComplete();
    switch (step)
    {
    case 41:
        makeFullScreen();
        freezeTime();
        blockInput();
        mapView->start();
        mapView->mode = true;
        step = 42;
        break;
    case 42:
        mapView->update();
        if (!mapView->finished)
            break;
        // With another event waiting, the tour leaves the rig full screen for it. endEvent()
        // restores time and input in either case, but it does not lay out the viewports.
        if (queue.empty())
        {
            releasePlay();
            layoutViewports();
        }
        if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
            shrines->refreshCentrepieces();
        if (areaComplete)
            catalogue->unsealGates(catalogue->isCurrentAreaLimbus());
        step = endStep;
        break;
    case 43:
        // The grid, crystal and globe tours freeze time without blocking input or taking the full
        // screen. They leave the thaw to endEvent().
        freezeTime();
        gridView->start();
        step = 45;
        break;
    case 44:
        freezeTime();
        // The mode is set both before and after start(), so it holds while start() runs and
        // whatever start() does to it.
        gridView->mode = true;
        gridView->start();
        gridView->mode = true;
        step = 45;
        break;
    case 45:
        gridView->update();
        if (gridView->finished)
            step = endStep;
        break;
    case 46:
        freezeTime();
        crystalView->start();
        step = 47;
        break;
    case 47:
        crystalView->update();
        if (!crystalView->finished)
            break;
        if (HudManager* hud = Singleton<HudManager>::instance; hud && hud->getSolarFilter())
        {
            hud->solarMapShown = true;
            hud->solarMapTimed = true;
            const GameClock* clock = gameClock();
            // The opening is stamped in game time, which has been frozen since step 46 and runs
            // again when endEvent() restores the time scale.
            hud->solarMapOpened = clock ? clock->gameMs : 0;
            hud->solarMapSeconds = 4.0f;
        }
        step = endStep;
        break;
    case 48:
        freezeTime();
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->travelFlag = true;
        globeView->start();
        step = 49;
        break;
    case 49:
        globeView->update();
        if (!globeView->finished)
            break;
        if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
            shrines->startCentrepieces();
        if (areaComplete)
            catalogue->unsealGates(true);
        step = endStep;
        break;
    default:
        break;
    }
}

// ---- Closings.

void EventPresenter::stepClosing()
{
    // Most closings share one shape: start a fade at a set share of the time, wait until the time
    // is over, wait until the effects are idle, and only then hand the game on.
    const float t = progress();
    GoalManager* goals = Singleton<GoalManager>::instance;
    switch (step)
    {
    case 57:
    case 61:
        // Two closings share this code. The increment takes 57 to 58 and 61 to 62, so each stays
        // in its own run of steps.
        whiteFlash(0.75f);
        playSound(step == 57 ? 70 : 80);
        ++step;
        break;
    case 58:
    // With a duration of 10 seconds the fade starts at 9.5 and lasts 2, so it ends after the
    // event's own time. That is why the last step waits for the effects as well.
    case 62: fadeOutAt(t, 0.95f, 2.0f); break;
    case 59:
    case 63:
    case 66:
    case 73:
        // The event's time is over: the last step waits for the fade's end.
        if (t >= 1.0f)
            ++step;
        break;
    case 60:
        if (!effectsIdle())
            break;
        completeMission(19);
        if (goals)
            goals->returnControl();
        step = endStep;
        break;
    case 64:
        if (!effectsIdle())
            break;
        completeMission(30);
        if (goals)
            goals->showWinnerScreen();
        step = endStep;
        break;
    // This fade takes 10 seconds: in an event of 8 seconds it starts at 6 and ends at about 16.
    case 65: fadeOutAt(t, 0.75f, 10.0f); break;
    case 67:
        if (!effectsIdle())
            break;
        if (goals)
        {
            const SessionManager* session = Singleton<SessionManager>::instance;
            // Without a session the mode test counts as false and event 32 is sent.
            goals->onEvent(session && session->checkModeFlags() ? 31 : 32);
        }
        step = endStep;
        break;
    case 68:
        step = 69;
        break;
    case 69:
        // The picture and the music fade together over the whole duration, counted from this step.
        fade(ScreenEffects::FadeToBlack, duration);
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->crossfadeMusic(-1, false, duration);
        step = 70;
        break;
    case 70:
        // A fifth of the duration is added as a pause: 10 seconds lead on at 12. The first test
        // matters for a duration of 0, where the second is met before any time has passed.
        if (t >= 1.0f && elapsed() - duration >= duration / 5.0f)
            step = 71;
        break;
    case 71:
    {
        if (!effectsIdle())
            break;
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        const SessionManager* session = Singleton<SessionManager>::instance;
        const std::pair<int, int> dream = catalogue ? catalogue->findFirstOneiricLevel() : std::make_pair(-1, -1);
        // A pair of -1 means that no level was found. The journey is then left out, but the fade,
        // the notifications and the closing still follow.
        if (dream.first != -1 && dream.second != -1 && session && session->playerUnit)
            if (GateManager* gates = Singleton<GateManager>::instance)
                gates->travelToArea(session->playerUnit, dream.first, dream.second);
        // The travel is asked for while the screen is black. This fade then opens the picture over
        // 12 seconds, and the event ends without waiting for it.
        fade(ScreenEffects::FadeIn, 12.0f);
        if (HudManager* hud = Singleton<HudManager>::instance)
        {
            hud->resetCompass();
            hud->addNotification("...", false);
            const GameLanguage* language = Singleton<GameLanguage>::instance;
            for (int id : {204, 205, 206})
                hud->addNotification(language ? language->getText(id) : Ogre::UTFString(), false);
        }
        if (goals)
            goals->onStageClosed();
        step = endStep;
        break;
    }
    case 72: fadeOutAt(t, 0.75f, 3.0f); break;
    case 74:
        if (!effectsIdle())
            break;
        completeMission(41);
        // The sub-state is set after the mission step is completed, so it ends up as 4 whatever
        // completing the step does to it.
        if (goals)
            goals->subState = 4;
        step = endStep;
        break;
    default:
        break;
    }
}
