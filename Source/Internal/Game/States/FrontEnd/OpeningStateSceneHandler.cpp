/*
 * Plays the intro in numbered phases along two tracks: phaseStep() decides when to move on and
 * drives the flashes and fades, while animate() moves whatever is visible. animate() picks its
 * scene by alpha, the figure first, then the tunnel, then the logo, so a phase must hide the old
 * models before the next ones can move. Phases 1 to 7 are handled here and the rest by the base
 * class. Both cuts between scenes happen while the flash is at full white, which covers the swap.
 */
#include "Game/States/FrontEnd/OpeningStateSceneHandler.h"

#include "Game/Presentation/TextColour.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>

namespace
{
constexpr int flakeCount = 20;
constexpr int levelSelectionState = 37;
// Indexes into engine, engineMeshes and engineDepths, so the three must keep one order. The lights
// must stay contiguous from Light0 to Light5, because animateFlight() loops over that range and
// uses the same index for lightWindows.
enum EnginePart
{
    Light0 = 0,
    Light5 = 5,
    Gate = 6,
    Wheel = 7,
    Folder = 8,
    Glyph = 9,
    Eyes = 10
};
const char* const engineMeshes[11] = {"enginelight0.mesh", "enginelight1.mesh", "enginelight2.mesh",
                                      "enginelight3.mesh", "enginelight4.mesh", "enginelight5.mesh",
                                      "enginegate.mesh",   "enginewheel0.mesh", "enginefolder.mesh",
                                      "engineglyph.mesh",  "engineeyes.mesh"};
// Places along the tunnel's z axis. The camera flies from z -5 to 4.5, so it passes the lights,
// gate, wheel and glyph; the eyes at 4.99 stay just ahead of it, and the folder is moved on before
// it is reached.
const float engineDepths[11] = {-3.2f, -3.2f, -3.2f, -3.2f, -2.4f, -2.0f, -1.0f, 0.0f, 2.5f, 2.0f, 4.99f};
// Each light fades in over its own window of the flight.
const float lightWindows[6][2] = {{0.0f, 0.025f},  {0.025f, 0.05f}, {0.05f, 0.075f},
                                  {0.075f, 0.1f}, {0.175f, 0.2f},  {0.2f, 0.225f}};

RandomGenerator& rng()
{
    return RandomGenerator::shared();
}

float clampTo(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// Null when there is no graphics manager, so callers test the result before use.
CompositorController* compositors()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->compositorController : nullptr;
}
}

bool OpeningStateSceneHandler::voicesOn()
{
    // A missing session counts as an ordinary run, with sound on.
    const SessionManager* session = Singleton<SessionManager>::instance;
    return !session || !session->attractLoop || session->attractKeepsMusic;
}

OpeningStateSceneHandler::OpeningStateSceneHandler()
    : DemoEndStateSceneHandler(Settings{"Opening", ScreenConstants::OpeningFlashMaterial, 0.5f, {73, 74, 75}})
{
    mainModel = keep(new ModelObject("grays.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                     Ogre::Vector3(0.0f, 0.2f, depth - 4.0f), Ogre::Quaternion::IDENTITY));
    mainModel->setAlpha(0.0f);
    for (int index = 0; index < flakeCount; ++index)
    {
        const float r1 = rng().uniform(0.0f, 1.0f);
        const float r2 = rng().uniform(0.0f, 1.0f);
        const float r3 = rng().uniform(0.0f, 1.0f);
        const float r4 = rng().uniform(0.0f, 1.0f);
        // Flakes start 1 to 3 units above the figure and up to 0.3 to either side, so the first
        // fall is already spread out in height.
        const Ogre::Vector3 at =
            mainModel->getWorldPosition() + Ogre::Vector3(0.6f * r1 - 0.3f, 1.0f + 2.0f * r2, 0.0f);
        ModelObject* flake = keep(new ModelObject("flake.mesh", Ogre::Vector3(0.003f + 0.012f * r3), nullptr, at,
                                                  Ogre::Quaternion::IDENTITY));
        flake->setNodeOrientation(rng().randomOrientation());
        flakes.push_back(flake);
        // flakeSpeeds runs parallel to flakes: animate() reads both with one index, so a flake
        // must never be added without its speed.
        flakeSpeeds.push_back(1.0f + 0.5f * r4);
    }
    tunnel = keep(new ModelObject("tunnel.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                                  Ogre::Quaternion::IDENTITY));
    // The tunnel has to exist before this loop, since each part takes it as parent and so rolls
    // and shifts with it.
    for (size_t part = 0; part < engine.size(); ++part)
        engine[part] = keep(new ModelObject(engineMeshes[part], Ogre::Vector3::UNIT_SCALE, tunnel,
                                            Ogre::Vector3(0.0f, 0.0f, engineDepths[part]), Ogre::Quaternion::IDENTITY));
    engine[Eyes]->setAlpha(0.0f);
    logo[0] = keep(new ModelObject("vantora0.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                                   Ogre::Quaternion::IDENTITY));
    logo[1] = keep(new ModelObject("vantora1.mesh", Ogre::Vector3::UNIT_SCALE, logo[0], Ogre::Vector3::ZERO,
                                   Ogre::Quaternion::IDENTITY));
    logo[2] = keep(new ModelObject("vantora2.mesh", Ogre::Vector3::UNIT_SCALE, logo[0], Ogre::Vector3::ZERO,
                                   Ogre::Quaternion::IDENTITY));
    prompter = makePrompter(mainModel, Ogre::Vector3(0.0f, -0.5f, 0.0f), 0.1f,
                            readableTextColour(playerColour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f),
                            true, voicesOn());
    finishSetUp();
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(musicTrack, false);
}

OpeningStateSceneHandler::~OpeningStateSceneHandler()
{
    // Phase 6 turns the noise on and phase 7 turns it off; this covers a handler destroyed between
    // the two, which would otherwise leave the noise over the next screen.
    if (CompositorController* controller = compositors())
        controller->disableOldTV();
}

bool OpeningStateSceneHandler::isSkipRequested() const
{
    return ScreenSteps::isSkipActionPressed();
}

int OpeningStateSceneHandler::nextState() const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->attractLoop)
        return levelSelectionState;
    return DemoEndStateSceneHandler::nextState();
}

void OpeningStateSceneHandler::shiftModels(const Ogre::Vector3& shift)
{
    // Only parents are moved here. The engine parts follow the tunnel and the other two logo
    // pieces follow logo[0]; shifting them as well would move them twice.
    mainModel->translate(shift);
    for (ModelObject* flake : flakes)
        flake->translate(shift);
    tunnel->translate(shift);
    logo[0]->translate(shift);
}

void OpeningStateSceneHandler::setFlash(float alpha)
{
    // The clamp lets callers pass plain ramps that run past their ends, as flashIn() does when a
    // step lands beyond its last moment.
    if (ScreenEffects* effects = ScreenSteps::effects())
        effects->setFlashAlpha(clampTo(alpha, 0.0f, 1.0f));
}

// ---- Animation.

void OpeningStateSceneHandler::animate(float seconds)
{
    // While the figure shows at all, even at the faint 0.04 of waitForStart(), this branch runs
    // alone and returns, so nothing of the flight or logo moves.
    if (mainModel->getAlpha() > 0.0f)
    {
        mainModel->yaw(0.05f * seconds);
        const Ogre::Vector3 base = mainModel->getWorldPosition();
        for (size_t index = 0; index < flakes.size(); ++index)
        {
            ModelObject* flake = flakes[index];
            flake->yaw(1.5f * seconds);
            flake->translate(Ogre::Vector3(0.0f, -0.2f * seconds * flakeSpeeds[index], 0.0f));
            // A flake falls 0.2 to 0.3 units a second and starts to fade one unit above the
            // figure's origin. From full alpha the fade takes five seconds, so it sinks another 1
            // to 1.5 units before it vanishes.
            if (flake->getWorldPosition().y < base.y + 1.0f)
                flake->setAlpha(std::max(0.0f, flake->getAlpha() - 0.2f * seconds));
            if (flake->getAlpha() <= 0.0f)
            {
                // A vanished flake is used again: new speed and size, a new place sideways, and
                // always 2 units above the figure, with full alpha so that it does not restart on
                // the next step.
                flakeSpeeds[index] = 1.0f + 0.5f * rng().uniform(0.0f, 1.0f);
                flake->setLocalScale(Ogre::Vector3(0.003f + 0.012f * rng().uniform(0.0f, 1.0f)));
                flake->setNodePosition(base + Ogre::Vector3(0.6f * rng().uniform(0.0f, 1.0f) - 0.3f, 2.0f, 0.0f));
                flake->setAlpha(1.0f);
            }
        }
        return;
    }
    if (phase >= 1 && phase <= 3)
        return;
    // Testing the phase as well as the alpha lets the flight begin while the tunnel is still fully
    // transparent; animateFlight() is what raises that alpha.
    if (tunnel->getAlpha() > 0.0f || phase == 4)
    {
        animateFlight(seconds);
        return;
    }
    if (logo[0]->getAlpha() > 0.0f && rig)
    {
        const CameraHandler* handler = rig->getCurrentHandler();
        const float f5 = secondsInPhase() / logoSeconds;
        // The logo is placed afresh from the camera on each step, so it stays centred in view
        // however the camera moves. During phase 5 f5 goes from 0 to 1 and the logo recedes by
        // half a unit.
        const Ogre::Vector3 ahead = (handler->orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
        logo[0]->setNodePosition(handler->position + ahead * (depth + 0.5f * f5));
    }
}

void OpeningStateSceneHandler::animateFlight(float seconds)
{
    const float s = secondsInPhase();
    const float f4 = s / flightSeconds;
    // These parts come in together over the first half second: at 0.25 s the alpha is 0.5, at 0.5
    // s it is 1 and the block is skipped from then on. The lights, wheel and eyes are left out
    // because they have ramps of their own below.
    if (tunnel->getAlpha() < 1.0f)
        for (ModelObject* model : {tunnel, engine[Gate], engine[Folder], engine[Glyph]})
            model->setAlpha(2.0f * std::min(s, 0.5f));
    if (rig)
    {
        CameraHandler* handler = rig->getCurrentHandler();
        const Ogre::Vector3 position(0.0f, 0.0f, -5.0f + 9.5f * f4);
        // The velocity is taken from the old position, so it must be set before the position is
        // overwritten. A step of zero length gives zero velocity instead of a division by zero.
        handler->velocity = seconds > 0.0f ? (position - handler->position) / seconds : Ogre::Vector3::ZERO;
        handler->position = position;
    }
    tunnel->roll(0.256f * seconds);
    for (int light = Light0; light <= Light5; ++light)
    {
        ModelObject* model = engine[static_cast<size_t>(light)];
        if (model->getAlpha() >= 1.0f)
            continue;
        // Light 4 has the window 0.175 to 0.2, which is 1.05 s to 1.2 s of the six-second flight;
        // at f4 = 0.19 its alpha is 0.015 / 0.025 = 0.6.
        const float from = lightWindows[light][0];
        const float to = lightWindows[light][1];
        model->setAlpha(clampTo((f4 - from) / (to - from), 0.0f, 1.0f));
    }
    if (f4 >= 0.2f)
    {
        // The gate grows to three times its size by f4 = 0.4, just before the camera reaches it at
        // about 0.42. The wheel's fade and spin share m and build up more slowly: at f4 = 0.3 the
        // gate's scale is 2 while m is 0.25. The clamps hold the end values afterwards.
        const float k = (clampTo(f4, 0.2f, 0.4f) - 0.2f) / 0.2f;
        engine[Gate]->setLocalScale(Ogre::Vector3(1.0f + 2.0f * k));
        const float m = (clampTo(f4, 0.2f, 0.6f) - 0.2f) / 0.4f;
        engine[Wheel]->setAlpha(m);
        engine[Wheel]->roll(120.0f * 0.256f * m * seconds);
    }
    // The folder slides from z 2.5 to 5.95 between f4 0.5 and 0.8, faster than the camera, which
    // is only at 2.6 by then.
    if (f4 >= 0.5f)
        engine[Folder]->setNodePosition(
            Ogre::Vector3(0.0f, 0.0f, 2.5f + 3.45f * (clampTo(f4, 0.5f, 0.8f) - 0.5f) / 0.3f));
    if (f4 >= 0.8f)
        engine[Eyes]->setAlpha((clampTo(f4, 0.8f, 0.9f) - 0.8f) / 0.1f);
}

// ---- Phases.

void OpeningStateSceneHandler::phaseStep()
{
    switch (phase)
    {
    case 1:
        waitForStart();
        break;
    case 2:
        if (typeNextText(1.0f))
        {
            stampPhase();
            setPhase(3);
        }
        break;
    case 3:
        flashIn();
        break;
    case 4:
        runTunnel();
        break;
    case 5:
        revealLogo();
        break;
    case 6:
        beginOpeningFadeOut();
        break;
    case 7:
        // The noise stays on until the fade to black has run out, so that its end is not seen.
        if (ScreenSteps::effectsIdle())
            if (CompositorController* controller = compositors())
                controller->disableOldTV();
        waitFadeOut();
        break;
    default:
        DemoEndStateSceneHandler::phaseStep();
        break;
    }
}

void OpeningStateSceneHandler::waitForStart()
{
    // Both conditions must hold: the black time has passed and no earlier effect is still running,
    // so the fade-in starts from a settled screen.
    if (secondsInPhase() < blackSeconds || !ScreenSteps::effectsIdle())
        return;
    mainModel->setAlpha(0.04f);
    for (ModelObject* flake : flakes)
        flake->setAlpha(1.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 1.0f);
    // The stamp goes with the change of phase, because the following phases measure their length
    // with secondsInPhase().
    stampPhase();
    setPhase(2);
}

void OpeningStateSceneHandler::flashIn()
{
    const float t = secondsInPhase() / flashSeconds;
    // White rises only in the last 5% of the phase, roughly the final 0.04 s of 0.75 s, so it
    // reads as a sudden flash.
    if (t >= 0.95f)
        setFlash((t - 0.95f) / 0.05f);
    if (t <= 1.0f)
        return;
    setFlash(1.0f);
    // The figure's alpha must reach zero here: animate() tests it first, and the flight would
    // stand still while any of it remained.
    mainModel->setAlpha(0.0f);
    for (ModelObject* flake : flakes)
        flake->setAlpha(0.0f);
    stampPhase();
    setPhase(4);
}

void OpeningStateSceneHandler::runTunnel()
{
    const float a = secondsInPhase() / flightSeconds;
    // White clears over the first tenth, 0.6 s, and the min() holds the flash at zero after that.
    // It returns over the last 0.3 s to cover the change to the logo.
    if (a < 0.5f)
        setFlash(1.0f - std::min(a, 0.1f) / 0.1f);
    else if (a >= 0.95f)
        setFlash((a - 0.95f) / 0.05f);
    if (a < 1.0f)
        return;
    // Hiding comes before showing: animate() looks at the tunnel before the logo, and the logo's
    // alpha has to be set after the general hiding.
    hideModels();
    logo[0]->setAlpha(1.0f);
    stampPhase();
    setPhase(5);
}

void OpeningStateSceneHandler::revealLogo()
{
    const float b = secondsInPhase() / logoSeconds;
    if (b <= 0.5f)
        setFlash(1.0f - std::min(b, 0.2f) / 0.2f);
    // Times in seconds of the seven: the white is gone at 1.4, the second piece fades in from 1.4
    // to 2.1 and the third from 2.8 to 3.5; the rest is a hold.
    if (b >= 0.2f)
        logo[1]->setAlpha((clampTo(b, 0.2f, 0.3f) - 0.2f) / 0.1f);
    if (b >= 0.4f)
    {
        const float k = (clampTo(b, 0.4f, 0.5f) - 0.4f) / 0.1f;
        logo[2]->setAlpha(k);
        const Ogre::Vector3 scale = logo[2]->getLocalScale();
        // The third piece stretches along x from 1 to 47 while its origin slides left to -28.55.
        // Both use the same k, so at k = 0.5 the scale is 24 and x is -14.275; changing one alone
        // would break the unrolling.
        logo[2]->setLocalScale(Ogre::Vector3(1.0f + 46.0f * k, scale.y, scale.z));
        const Ogre::Vector3 at = logo[2]->getNodePosition();
        logo[2]->setNodePosition(Ogre::Vector3(-28.55f * k, at.y, at.z));
    }
    if (b < 1.0f)
        return;
    stampPhase();
    setPhase(6);
}

void OpeningStateSceneHandler::beginOpeningFadeOut()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    // Stopping must come before queueing, since stopping all kinds afterwards would also take away
    // the new fade.
    ScreenSteps::stopEffect(ScreenEffects::allKinds);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, fadeOutSeconds);
    if (CompositorController* controller = compositors())
        controller->enableOldTV();
    if (voicesOn())
        ScreenSteps::playSound(78);
    setPhase(7);
}
