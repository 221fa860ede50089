/*
 * Shows the globe with a milestone that plays its own animation, types at most one text about the
 * player's progress, and writes a backup before it finishes. Two chains of phases run side by
 * side: the view's own, stepped by the switch in update, and the milestone's, stepped by its
 * update at the end of the same call. The view starts the milestone in phase 2 and waits for it in
 * phase 3. Build makes the milestone, and without one the view still runs through, since each use
 * of it is guarded.
 */
#include "Game/Presentation/TourGlobeView.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/TextPair.h"

namespace
{
bool allComplete()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // A catalogue without areas does not count as complete.
    return catalogue && catalogue->getAreaCount() > 0 && catalogue->isAllComplete();
}
}

TourGlobeView::TourGlobeView()
{
    // One entry for each of the phases 0 to 8.
    phaseDurations = {1.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    if (ModelObject::currentSceneManager())
    {
        globe = makeModel("tourglobe.mesh", 9);
        prompter = makePrompter(globe);
    }
    reset();
}

TourGlobeView::~TourGlobeView()
{
    delete prompter;
    delete milestone;
    delete globe;
}

void TourGlobeView::build()
{
    ++buildCount;
    delete milestone;
    // The pointer is cleared at once, because the return below would otherwise leave it pointing
    // at the deleted milestone for reset and update to use.
    milestone = nullptr;
    if (!ModelObject::currentSceneManager())
        return;
    milestone = new Milestone(nullptr, Ogre::Vector3::ZERO, false);
    milestone->setRenderLayer(10, true);
    // The new milestone must not show before a tour, and reset sets it to idle with alpha 0.
    reset();
}

int32_t TourGlobeView::textIdFor(int completedLevels, int previousArea, int completedInPreviousArea)
{
    // This test comes first, so the very first completed level gives 145 whatever the area. After
    // that, the first level completed in area 2, 3 or 4 gives 146, 147 or 148.
    if (completedLevels == 1)
        return 145;
    if (previousArea >= 2 && previousArea <= 4 && completedInPreviousArea == 1)
        return 144 + previousArea;
    return -1;
}

void TourGlobeView::reset()
{
    finished = false;
    if (globe)
        globe->setAlpha(0.0f);
    if (milestone)
    {
        milestone->refresh();
        milestone->setPhase(Milestone::Idle);
        milestone->refresh();
        milestone->setAlpha(0.0f);
    }
    hidePrompter(prompter);
    speed = 1.0f;
    setPhase(0);
}

void TourGlobeView::start()
{
    restartPrompter(prompter, promptTextIds);
    reset();
    // Reset leaves phase 0, in which update does nothing, so the tour starts only with this call.
    setPhase(1);
}

void TourGlobeView::setHudPrompterLayer(int layer, int mainPriority, int secondPriority)
{
    const HudManager* hud = Singleton<HudManager>::instance;
    const Prompter* side = hud ? hud->getSidePrompter() : nullptr;
    if (!side)
        return;
    // Either side may be null, and so may the second text of a pair, so each is checked on its
    // own.
    for (TextPair* pair : {side->getFront(), side->getBack()})
        if (pair)
        {
            TextPair::setRenderLayer(pair->main, layer, mainPriority);
            if (pair->second)
                TextPair::setRenderLayer(pair->second, layer, secondPriority);
        }
}

void TourGlobeView::setUp()
{
    const Ogre::ColourValue colour = currentMainColour();
    tintAltarLight(globe, colour, false);
    if (globe)
    {
        globe->setAlpha(1.0f);
        globe->setNodePosition(cameraPosition());
        globe->setNodeOrientation(cameraOrientation());
    }
    if (milestone)
    {
        milestone->setAlpha(1.0f);
        if (ModelObject* centre = milestone->getCentreModel())
        {
            // The centre model stands 0.35 in front of the camera, along the same Z axis the other
            // tour view uses for its models.
            centre->setNodePosition(cameraPosition() +
                                    0.35f * (cameraOrientation() * Ogre::Vector3::UNIT_Z).normalisedCopy());
            centre->setNodeOrientation(facingCamera());
        }
    }
    // The HUD's side prompter joins the tour's layer 10 for as long as the view runs; phase 6
    // moves it to layer 8.
    setHudPrompterLayer(10, 65535, 65534);
    setPrompterAlpha(prompter, 1.0f);
    if (prompter)
        prompter->setTextOffset(prompterOffset(-0.5f));
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (catalogue)
    {
        const int previous = catalogue->getPreviousAreaIndex();
        const int32_t id = textIdFor(catalogue->countAllCompletedLevels(), previous,
                                     catalogue->countCompletedLevels(previous));
        if (id >= 0)
            promptTextIds.push_back(id);
    }
    // With no text to type the prompter is hidden, and phase 2 then leaves it so.
    if (promptTextIds.empty())
        setPrompterAlpha(prompter, 0.0f);
    renderTopQueuesOnly(true);
    if (ScreenEffects* effects = screenEffects())
    {
        // Effects still running are stopped first, so that the wait in phase 2 is for this flash
        // and not for older ones.
        if (!effects->isEmpty())
            effects->stopEffect(ScreenEffects::allKinds);
        effects->queueEffect(ScreenEffects::FadingFlash, 0.5f);
    }
}

void TourGlobeView::update()
{
    if (!renderStep())
        return;
    // The skip, refused while the milestone has not yet lit and when every area is complete.
    if (!allComplete() && milestone && milestone->phase > Milestone::Lighting && phase >= 1 && phase <= 4 &&
        (pressed(10) || pressed(0) || pressed(1)))
    {
        // Phase 5 is handled by the switch below in this same call, so the fade to black starts at
        // once.
        playSound(71);
        setPhase(5);
    }
    const float step = renderSeconds();
    phaseElapsed += speed * step;
    if (globe)
        globe->yaw(0.1f * step);
    const float p = progress();
    switch (phase)
    {
    case 1:
        setUp();
        setPhase(2);
        break;
    case 2:
        // Both conditions must hold: the phase has run its time and the flash is over.
        if (p < 1.0f || !effectsIdle())
            break;
        if (!promptTextIds.empty())
        {
            setPrompterAlpha(prompter, 1.0f);
            typeTexts(prompter, promptTextIds);
        }
        // Only an idle milestone is started, so one that is already under way is not set back.
        if (milestone && milestone->phase == Milestone::Idle)
            milestone->setPhase(Milestone::Gears);
        setPhase(3);
        break;
    case 3:
        // A view without its milestone (no level entered) has nothing to wait for.
        if (!milestone || milestone->phase == Milestone::Spinning)
            setPhase(4);
        break;
    case 4:
        // The phase lasts its full time and longer if the text is still being typed. When every
        // area is complete the skip is refused, so this is the only way on to phase 5.
        if (p >= 1.0f && (!prompter || prompter->isIdle()))
            setPhase(5);
        break;
    case 5:
        if (ScreenEffects* effects = screenEffects())
        {
            // The fade replaces what is still running, which matters after a skip in the middle of
            // the flash.
            if (!effects->isEmpty())
                effects->stopEffect(ScreenEffects::allKinds);
            effects->queueEffect(ScreenEffects::FadeToBlack, 0.5f);
        }
        setPhase(6);
        break;
    case 6:
        if (!effectsIdle())
            break;
        // This order relies on the black screen: the picture goes back to normal and the models
        // are hidden before anything fades in again. Phase 7 is set last, since reset sets phase
        // 0.
        renderTopQueuesOnly(false);
        reset();
        setHudPrompterLayer(8, 100, 99);
        // The backup is written while the screen is black.
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->save(false);
        ++backupsWritten;
        setPhase(7);
        break;
    case 7:
        if (!effectsIdle())
            break;
        // The flag is raised only after the reset in phase 6, which clears it.
        finished = true;
        if (allComplete())
        {
            const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
            const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
            // With every area complete the view hands over to event 14 and queues no fade of its
            // own.
            if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
                presenter->pushEvent(14, 0.0f, scene ? scene->getFirstCameraRig() : nullptr, nullptr);
        }
        else
            queueFade(2, false);
        setPhase(8);
        break;
    default:
        break;
    }
    if (prompter)
        prompter->update();
    if (milestone)
    {
        // The phase is read just before the milestone's update, so leaving Lighting is noticed in
        // the one call where it happens. The free backup is selected at that moment, and since the
        // skip is refused until the milestone is past Lighting, a skipped tour also reaches the
        // save in phase 6 after it.
        const int32_t before = milestone->phase;
        milestone->update();
        if (before == Milestone::Lighting && milestone->phase != before)
            if (BackupManager* backups = Singleton<BackupManager>::instance)
                backups->selectFreeBackup();
    }
}
