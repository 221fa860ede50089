/*
 * Shared helpers for timed 3D sequences: a phase timer, reads of the camera, plus prompters,
 * models, tints and screen fades. setPhase restarts the timing and progress turns the elapsed time
 * into a 0 to 1 fraction. Nearly everything else is static and keeps no state, fetching its
 * manager from a singleton at each call and doing without it when it is null. Changes to the
 * render queues go through a deferred queue while scene changes are held back, and straight to the
 * scene otherwise.
 */
#include "Game/Presentation/TourView.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

#include <algorithm>

namespace
{
Scene* currentScene()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}

// Switches the scene between drawing only its top render-queue groups and drawing all of them;
// the scene manager is the render thread's while it draws, so the switch waits for it then.
class RenderQueueSwitch : public DelayedFunction
{
public:
    explicit RenderQueueSwitch(bool only) : only(only) {}
    // The current scene is looked up when the queue runs this, not when it is pushed, so the
    // switch lands on whichever scene is current by then.
    void execute() override { TourView::applyRenderQueues(only); }

private:
    bool only;
};
}

void TourView::applyRenderQueues(bool only)
{
    if (Scene* scene = currentScene())
    {
        if (only)
            scene->renderOnlyTopQueues();
        else
            scene->renderAllQueues();
    }
}

void TourView::setPhase(int32_t next)
{
    phase = next;
    // The start time and the elapsed seconds restart together with the phase; a phaseElapsed left
    // over from the last phase would make progress jump ahead at once.
    phaseStart = realNow();
    phaseElapsed = 0.0f;
}

float TourView::progress() const
{
    // A negative phase is read as phase 0, which keeps the cast to size_t from wrapping. With a
    // duration of 2.0 and 0.5 elapsed the result is 0.25; the test on the duration below also
    // keeps the division away from zero.
    const size_t index = static_cast<size_t>(std::max(phase, 0));
    if (index >= phaseDurations.size() || phaseDurations[index] <= 0.0f)
        return 1.0f;
    return std::min(1.0f, phaseElapsed / phaseDurations[index]);
}

CameraHandler* TourView::presenterCamera()
{
    CameraRig* rig = nullptr;
    if (const EventPresenter* presenter = Singleton<EventPresenter>::instance)
        rig = presenter->rig;
    // A presenter without a rig falls through to the scene's first rig just as a missing presenter
    // does.
    if (!rig)
        if (Scene* scene = currentScene())
            rig = scene->getFirstCameraRig();
    return rig ? rig->getCurrentHandler() : nullptr;
}

Ogre::Vector3 TourView::cameraPosition()
{
    const CameraHandler* camera = presenterCamera();
    return camera ? camera->position : Ogre::Vector3::ZERO;
}

Ogre::Quaternion TourView::cameraOrientation()
{
    const CameraHandler* camera = presenterCamera();
    return camera ? camera->orientation : Ogre::Quaternion::IDENTITY;
}

Ogre::Quaternion TourView::facingCamera()
{
    // The half turn is multiplied on the right so that it happens in the camera's own frame; on
    // the left it would turn about the world's Y axis and go wrong for a pitched camera.
    return cameraOrientation() * Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
}

ScreenEffects* TourView::screenEffects()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

bool TourView::effectsIdle()
{
    const ScreenEffects* effects = screenEffects();
    // Without screen effects there is nothing to wait for, so the answer is idle.
    return !effects || effects->isEmpty();
}

void TourView::queueFade(int kind, bool stopFirst)
{
    ScreenEffects* effects = screenEffects();
    if (!effects)
        return;
    if (stopFirst && !effects->isEmpty())
        effects->stopEffect(ScreenEffects::allKinds);
    effects->queueEffect(kind, 0.5f);
}

bool TourView::renderStep()
{
    return HudPlacement::renderStep();
}

float TourView::renderSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds : 0.0f;
}

uint32_t TourView::realNow()
{
    return HudPlacement::realNow();
}

void TourView::playSound(int id)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, 1.0f);
}

bool TourView::pressed(int action)
{
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(action).wasPressedSinceFrame();
}

Ogre::Vector3 TourView::prompterOffset(float y)
{
    const CameraHandler* camera = presenterCamera();
    const float aspect = camera && camera->mount ? camera->mount->getAspectRatio() : 1.0f;
    const float wide = 2.0f - static_cast<float>(hudWindowWidth()) / 1920.0f;
    // The lower bound is capped at 2 because std::clamp needs its low end no greater than its high
    // end. A 1920 wide window gives wide = 1, so an aspect of 1.6 wins and z is -(0.8 + 0.5) =
    // -1.3; a 192 wide one gives 1.9 and z = -1.45.
    const float a = std::clamp(wide, std::min(aspect, 2.0f), 2.0f);
    return Ogre::Vector3(0.0f, y, -(0.5f * a + 0.5f));
}

void TourView::setPrompterAlpha(Prompter* prompter, float alpha)
{
    if (prompter)
        prompter->setAlpha(alpha);
}

void TourView::colourPrompter(Prompter* prompter, const Ogre::ColourValue& colour)
{
    // The main texts take the tint at 0.6 with their alpha kept, lifted as the HUD's texts are so
    // that they read on the black the views are shown on, whatever the area's colour. The
    // prompter keeps the colour: clearing it between texts would otherwise bring back white.
    if (prompter)
        prompter->setColour(readableTextColour(colour), true);
}

Prompter* TourView::makePrompter(ModelObject* anchor)
{
    auto* prompter = new Prompter(hudFont(), "Glow", anchor, Ogre::Vector3::ZERO, 0.1f, Ogre::ColourValue::White,
                                  Ogre::ColourValue::Black, true, true);
    prompter->applyRenderLayer(10, 65535);
    // The views' texts are voiced while they type.
    prompter->typingSound = true;
    return prompter;
}

ModelObject* TourView::makeModel(const std::string& mesh, int layer, ModelObject* parent)
{
    auto* model = new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, parent, Ogre::Vector3::ZERO,
                                  Ogre::Quaternion::IDENTITY);
    model->setRenderLayer(layer, true);
    return model;
}

void TourView::hidePrompter(Prompter* prompter)
{
    if (!prompter)
        return;
    prompter->clear();
    prompter->setAlpha(0.0f);
}

void TourView::restartPrompter(Prompter* prompter, std::vector<int32_t>& textIds)
{
    colourPrompter(prompter, currentMainColour());
    textIds.clear();
}

void TourView::typeTexts(Prompter* prompter, const std::vector<int32_t>& ids)
{
    // The empty test guards front() below. Three ids make one setText, which starts the run, and
    // two queueText calls behind it.
    if (!prompter || ids.empty())
        return;
    prompter->setText(0.05f, 4.0f, hudText(ids.front(), ""), true, 0.5f);
    for (size_t i = 1; i < ids.size(); ++i)
        prompter->queueText(0.05f, 4.0f, hudText(ids[i], ""), true);
}

void TourView::tintAltarLight(ModelObject* model, const Ogre::ColourValue& colour, bool toggleAlpha)
{
    if (!model)
        return;
    // The model ends at alpha 0 whatever its alpha was before, so toggleAlpha suits models that
    // are hidden at this point.
    if (toggleAlpha)
        model->setAlpha(1.0f);
    Ogre::ColourValue half = colour * 0.5f;
    // Multiplying an OGRE colour scales its alpha too, so the alpha is put back: (0.8, 0.4, 0.2,
    // 1) gives a second colour of (0.4, 0.2, 0.1, 1).
    half.a = colour.a;
    model->setColours(colour, half, HudPlacement::altarLight(), false);
    if (toggleAlpha)
        model->setAlpha(0.0f);
}

Ogre::ColourValue TourView::currentMainColour()
{
    // The catalogue is asked for a colour only once it holds an area; before that the session's
    // fallback serves, and white without a session.
    if (const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance)
        if (catalogue->getAreaCount() > 0)
            return catalogue->getCurrentMainColour();
    if (const SessionManager* session = Singleton<SessionManager>::instance)
        return session->fallbackColour;
    return Ogre::ColourValue::White;
}

void TourView::renderTopQueuesOnly(bool only)
{
    // When changes are deferred but no queue exists, control falls through and the switch is made
    // at once rather than lost.
    if (ModelObject::sceneChangesDeferred())
    {
        if (DelayedFunctionQueue* queue = ModelObject::changeQueue())
        {
            queue->push(new RenderQueueSwitch(only));
            return;
        }
    }
    applyRenderQueues(only);
}
