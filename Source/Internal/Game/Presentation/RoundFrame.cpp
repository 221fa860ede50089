/*
 * Keeps a frame model centred between the first two camera rigs, with two rows of six small
 * markers attached to it as children. The markers are placed once, relative to the frame, so
 * moving, turning or scaling the frame carries them along. Each update first needs a render step,
 * two rigs and a current handler on both, and changes nothing if one is missing. Placement comes
 * first and needs no goal manager; only the lighting of the markers does.
 */
#include "Game/Presentation/RoundFrame.h"

#include "Game/Presentation/HudPlacement.h"
#include "Game/Rules/GoalManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
constexpr int markersPerRow = 6;
}

RoundFrame::RoundFrame()
{
    frame = new ModelObject("frame.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                            Ogre::Quaternion::IDENTITY);
    frame->setRenderLayer(4, true);
    const Ogre::Vector3 markerScale(0.1f, 0.1f, 0.1f);
    for (int index = 0; index < markersPerRow; ++index)
    {
        // The rows start 1.5 from the centre and go outwards in steps of 0.5, so index 0 sits at
        // 1.5 and index 5 at 4.0. The main row takes the negative side.
        const float x = 1.5f + 0.5f * static_cast<float>(index);
        mainMarkers.push_back(new ModelObject("roundmain.mesh", markerScale, frame, Ogre::Vector3(-x, 0.0f, 0.0f),
                                              Ogre::Quaternion::IDENTITY));
        antagonistMarkers.push_back(new ModelObject("roundantagonist.mesh", markerScale, frame,
                                                    Ogre::Vector3(x, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY));
    }
}

RoundFrame::~RoundFrame()
{
    // The markers are children of the frame, so they are deleted before it.
    for (ModelObject* marker : mainMarkers)
        delete marker;
    for (ModelObject* marker : antagonistMarkers)
        delete marker;
    delete frame;
}

void RoundFrame::update()
{
    if (!HudPlacement::renderStep())
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene || scene->cameraRigs.size() < 2)
        return;
    const CameraHandler* first = scene->cameraRigs[0]->getCurrentHandler();
    const CameraHandler* second = scene->cameraRigs[1]->getCurrentHandler();
    if (!first || !second)
        return;
    const Ogre::Vector3 p0 = first->position;
    const Ogre::Vector3 p1 = second->position;
    const Ogre::Vector3 middle = (p0 + p1) * 0.5f;
    frame->setNodePosition(middle);
    const Ogre::Vector3 facing = middle - p0;
    // Two cameras at the same point give no direction to turn to, so the frame then keeps its
    // orientation.
    if (!facing.isZeroLength())
    {
        // The turn is measured from where the frame's Z axis points now, so it corrects only what
        // changed since the last step. The Y axis is the one to turn about when the two directions
        // are opposite.
        const Ogre::Vector3 axis = frame->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
        frame->rotate(axis.getRotationTo(facing, Ogre::Vector3::UNIT_Y));
    }
    frame->roll(0.5f * HudPlacement::scaledStep());
    // The scale grows with the squared distance, from 1 at 2 or less to 10 at 100000 or more.
    // Cameras 100 apart give 10000, hence a scale of about 1.9.
    const float squared = std::clamp(p0.squaredDistance(p1), 2.0f, 100000.0f);
    const float scale = 1.0f + 9.0f * (squared - 2.0f) / 99998.0f;
    frame->setScale(Ogre::Vector3(scale, scale, scale), false);

    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return;
    // A marker once lit stays lit, also when the counts go back to 0.
    for (size_t index = 0; index < mainMarkers.size() && index < goals->versusRoundsA; ++index)
        if (mainMarkers[index]->getAlpha() < 1.0f)
            mainMarkers[index]->setAlpha(1.0f);
    for (size_t index = 0; index < antagonistMarkers.size() && index < goals->versusRoundsB; ++index)
        if (antagonistMarkers[index]->getAlpha() < 1.0f)
            antagonistMarkers[index]->setAlpha(1.0f);
}

void RoundFrame::translate(const Ogre::Vector3& offset)
{
    frame->translate(offset);
}
