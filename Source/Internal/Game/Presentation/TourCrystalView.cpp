/*
 * Runs a tour of the current area as a chain of numbered phases that update steps through, one
 * pass at a time. Phases 1 to 3 wait for the running effects, set up the models and texts and fade
 * the picture in. Phase 4 shows the icon, and phases 5 to 7 show the avatar in a loop until the
 * texts are typed. Phases 8 to 11 fade out, reset and mark the view finished. The icons and
 * avatars come from buildMarkers and are picked by the catalogue's current area, so a tour run
 * without them shows only the globe and the texts.
 */
#include "Game/Presentation/TourCrystalView.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <string>

namespace
{
using HudPlacement::setAlphaOf;

ModelObject* makeMarker(const std::string& mesh)
{
    ModelObject* model = TourView::makeModel(mesh, 10);
    const std::vector<std::string> names{"AltarLight", "ignition", "ruby"};
    const Ogre::ColourValue clear(0.0f, 0.0f, 0.0f, 0.0f);
    model->setColours(clear, clear, &names, false);
    return model;
}

int currentAreaIndex()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Without a catalogue the index is -1, which the icon and avatar lookups turn into null.
    return catalogue ? catalogue->currentArea : -1;
}
}

TourCrystalView::TourCrystalView()
{
    // One entry for each of the phases 0 to 11; the show phases 4 to 7 have 3, 4, 4 and 6.
    phaseDurations = {1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 4.0f, 4.0f, 6.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    if (ModelObject::currentSceneManager())
    {
        globe = makeModel("tourglobe.mesh", 9);
        prompter = makePrompter(globe);
    }
    reset();
}

TourCrystalView::~TourCrystalView()
{
    // The prompter was made with the globe, so it is deleted before it.
    delete prompter;
    deleteMarkers();
    delete globe;
}

void TourCrystalView::deleteMarkers()
{
    for (ModelObject* model : areaAvatars)
        delete model;
    for (ModelObject* model : areaIcons)
        delete model;
    areaAvatars.clear();
    areaIcons.clear();
}

void TourCrystalView::buildMarkers()
{
    ++buildCount;
    // The old models go even when no new ones can be built. The lists are then empty and the
    // lookups give null.
    deleteMarkers();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (!catalogue || !ModelObject::currentSceneManager())
        return;
    for (int i = 0; i < catalogue->getAreaCount(); ++i)
    {
        const Area& area = catalogue->areas[static_cast<size_t>(i)];
        areaIcons.push_back(makeMarker(area.iconFileName));
        areaAvatars.push_back(makeMarker(i == 0 ? std::string("dummy0.mesh") : area.avatarFileName));
    }
    for (ModelObject* model : areaIcons)
        setAlphaOf(model, 0.0f);
    for (ModelObject* model : areaAvatars)
        setAlphaOf(model, 0.0f);
}

std::vector<int32_t> TourCrystalView::textIdsFor(int areaIndex)
{
    if (areaIndex < 0 || areaIndex > 4)
        return {};
    // Area 0 takes 156 to 159 and area 4 takes 172 to 175.
    const int32_t first = 156 + 4 * areaIndex;
    return {first, first + 1, first + 2, first + 3};
}

float TourCrystalView::envelope(float p)
{
    // Progress 0.15 and 0.85 both give 0.5, and the value is back at 0 when progress reaches 1.
    if (p <= 0.3f)
        return p / 0.3f;
    if (p >= 0.7f)
        return 1.0f - (p - 0.7f) / 0.3f;
    return 1.0f;
}

ModelObject* TourCrystalView::currentIcon() const
{
    const int index = currentAreaIndex();
    // The size check matters because the lists may be empty or built from a shorter catalogue than
    // the current one.
    return index >= 0 && index < static_cast<int>(areaIcons.size()) ? areaIcons[static_cast<size_t>(index)]
                                                                    : nullptr;
}

ModelObject* TourCrystalView::currentAvatar() const
{
    const int index = currentAreaIndex();
    return index >= 0 && index < static_cast<int>(areaAvatars.size()) ? areaAvatars[static_cast<size_t>(index)]
                                                                      : nullptr;
}

void TourCrystalView::placeAt(ModelObject* model, float distance, bool pitched) const
{
    if (!model)
        return;
    const Ogre::Quaternion q = cameraOrientation();
    model->setNodePosition(cameraPosition() + distance * (q * Ogre::Vector3::UNIT_Z));
    Ogre::Quaternion facing = facingCamera();
    // The extra tilt of 0.2 radians, about 11 degrees, is multiplied from the left, so it turns
    // about the camera's sideways axis and not the model's own.
    if (pitched)
        facing = Ogre::Quaternion(Ogre::Radian(0.2f), q * Ogre::Vector3::NEGATIVE_UNIT_X) * facing;
    model->setNodeOrientation(facing);
}

void TourCrystalView::reset()
{
    finished = false;
    setAlphaOf(globe, 0.0f);
    for (ModelObject* model : areaIcons)
        setAlphaOf(model, 0.0f);
    for (ModelObject* model : areaAvatars)
        setAlphaOf(model, 0.0f);
    hidePrompter(prompter);
    speed = 1.0f;
    setPhase(0);
}

void TourCrystalView::start()
{
    restartPrompter(prompter, promptTextIds);
    reset();
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    const bool alreadyBlack = presenter && (presenter->lastKind == 11 || presenter->lastKind == 15);
    if (!alreadyBlack)
        queueFade(3, true);
    // This has to follow reset, which puts the phase back to 0, where update would leave the view
    // standing.
    setPhase(1);
}

void TourCrystalView::update()
{
    if (!renderStep())
        return;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const bool limbus = catalogue && catalogue->isCurrentAreaLimbus();
    // The skip is limited to phases 1 to 7, so a press during the closing phases cannot start them
    // again. Phase 8 is then handled in this same call, by the switch below.
    if (!limbus && phase >= 1 && phase <= 7 && (pressed(10) || pressed(0) || pressed(1)))
    {
        playSound(71);
        setPhase(8);
    }
    const float step = renderSeconds();
    phaseElapsed += speed * step;
    if (globe)
        globe->yaw(0.1f * step);
    const float p = progress();
    ModelObject* icon = currentIcon();
    ModelObject* avatar = currentAvatar();
    const Ogre::Vector3 x = cameraOrientation() * Ogre::Vector3::UNIT_X;
    const Ogre::Vector3 z = cameraOrientation() * Ogre::Vector3::UNIT_Z;
    switch (phase)
    {
    case 1:
        // The setup in phase 2 moves models and shows the globe, so it waits for the effects
        // queued by start.
        if (effectsIdle())
            setPhase(2);
        break;
    case 2:
        tintAltarLight(globe, currentMainColour(), false);
        setAlphaOf(globe, 1.0f);
        for (ModelObject* model : areaIcons)
            setAlphaOf(model, 0.0f);
        for (ModelObject* model : areaAvatars)
            setAlphaOf(model, 0.0f);
        setPrompterAlpha(prompter, 1.0f);
        if (globe)
        {
            globe->setNodePosition(cameraPosition());
            globe->setNodeOrientation(cameraOrientation());
        }
        if (icon)
            icon->setScale(Ogre::Vector3(6.0f), false);
        placeAt(icon, 17.0f, false);
        if (avatar)
            avatar->setScale(Ogre::Vector3(10.0f), false);
        placeAt(avatar, 17.0f, false);
        if (prompter)
            prompter->setTextOffset(prompterOffset(-0.5f));
        // The list is replaced, not extended, so a second tour does not repeat the texts of the
        // first.
        promptTextIds = textIdsFor(currentAreaIndex());
        typeTexts(prompter, promptTextIds);
        renderTopQueuesOnly(true);
        setPhase(3);
        break;
    case 3:
        if (!effectsIdle())
            break;
        queueFade(2, false);
        placeAt(icon, 17.0f, false);
        setPhase(4);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    {
        // Only phase 4 shows the icon. The loop back from phase 7 goes to phase 5, so the icon
        // appears once per tour.
        ModelObject* shown = phase == 4 ? icon : avatar;
        setAlphaOf(shown, envelope(p));
        if (phase == 4 || phase == 5)
            placeAt(shown, 17.0f - p, phase == 5);
        else if (phase == 6 && shown)
            shown->setNodePosition(cameraPosition() + (2.0f * p - 2.0f) * x + 17.0f * z);
        else if (phase == 7 && shown)
            shown->setNodePosition(cameraPosition() + 16.0f * z -
                                   10.0f * p * (shown->getNodeOrientation() * Ogre::Vector3::UNIT_Z));
        if (p < 1.0f)
            break;
        // The fade has run out by now, so the avatar can jump unseen to the scale and place where
        // the next phase starts.
        if (avatar)
        {
            switch (phase)
            {
            case 4:
            case 7:
                avatar->setScale(Ogre::Vector3(10.0f), false);
                placeAt(avatar, 17.0f, true);
                break;
            case 5:
                avatar->setScale(Ogre::Vector3(20.0f), false);
                placeAt(avatar, 17.0f, false);
                avatar->setNodePosition(cameraPosition() - 2.0f * x + 17.0f * z);
                break;
            default: placeAt(avatar, 16.0f, true); break;
            }
        }
        // The texts are checked only here, so a show phase plays to its end even when the typing
        // finishes early.
        const bool textsDone = !prompter || prompter->isIdle();
        setPhase(textsDone ? 8 : (phase == 7 ? 5 : phase + 1));
        break;
    }
    case 8:
        queueFade(3, true);
        setPhase(9);
        break;
    case 9:
        if (!effectsIdle())
            break;
        // The fade to black is over, so the models can be hidden unseen. Reset also sets phase 0,
        // so phase 10 must be set after it.
        renderTopQueuesOnly(false);
        reset();
        setPhase(10);
        break;
    case 10:
        if (!effectsIdle())
            break;
        // Reset clears this flag, so it is raised only now, after the reset in phase 9.
        finished = true;
        queueFade(2, false);
        setPhase(11);
        break;
    default:
        break;
    }
    if (prompter)
        prompter->update();
}
