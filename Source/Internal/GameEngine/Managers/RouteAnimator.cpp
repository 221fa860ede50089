/*
 * Moves cameras along queued routes by real time and animates two marker models on the first rig's
 * camera. startRoute hangs the markers and sets running, then each update turns elapsed time into
 * progress, writes the pose to the rigs' camera handlers and sets finishing at the end. update
 * never removes a route: stop returns to ready, and finish called in that state, or reset, deletes
 * what is queued.
 */
#include "GameEngine/Managers/RouteAnimator.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <cmath>

namespace
{
uint32_t realMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

float renderStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Outside a render step this is 0, so the spiral does not roll.
    return clock && clock->renderStep ? clock->renderStepSeconds : 0.0f;
}

ModelObject* makeMarker(const char* mesh)
{
    ModelObject* marker =
        new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    marker->setRenderLayer(9, true);
    marker->setColours(Ogre::ColourValue::White, Ogre::ColourValue::White, nullptr, false);
    return marker;
}

// Takes the marker off whatever it hangs on (an anchor of a camera), keeping its world pose.
void detach(ModelObject* marker)
{
    if (!marker)
        return;
    if (ModelObject* parent = marker->getParent())
        parent->detachChild(marker);
}
}

Ogre::Vector3 RouteAnimator::Route::positionAt(float t) const
{
    if (points.empty())
        return Ogre::Vector3::ZERO;
    const size_t last = points.size() - 1;
    // Each segment takes equal time whatever its length. With three points, t = 0.25 gives c =
    // 0.5, halfway along the first segment; t = 1 gives c = 2, which is the last index, so the
    // final point is returned without reading past it. t must not be negative.
    const float c = static_cast<float>(last) * t;
    const size_t i = static_cast<size_t>(c);
    if (i < last)
        return points[i] + (points[i + 1] - points[i]) * (c - static_cast<float>(i));
    return points[last];
}

Ogre::Quaternion RouteAnimator::Route::orientationAt(float t) const
{
    if (orientations.empty())
        return Ogre::Quaternion::IDENTITY;
    const size_t last = orientations.size() - 1;
    // Orientations are spread by their own count, which may differ from the number of points. The
    // false passed to Slerp turns off the shortest-path correction, so the signs of neighbouring
    // quaternions matter.
    const float g = static_cast<float>(last) * t;
    const size_t j = static_cast<size_t>(g);
    if (j < last)
        return Ogre::Quaternion::Slerp(g - static_cast<float>(j), orientations[j], orientations[j + 1], false);
    return orientations[last];
}

void RouteAnimator::Marker::setColours(const Ogre::ColourValue& first, const Ogre::ColourValue& second)
{
    colour = first;
    secondColour = second;
    if (model)
        model->setColours(first, second, nullptr, false);
}

RouteAnimator::RouteAnimator()
{
    markers[0].model = makeMarker("spiral.mesh");
    markers[1].model = makeMarker("gear0.mesh");
    reset();
}

RouteAnimator::~RouteAnimator()
{
    // Takes the markers off the camera anchors before they are deleted, so no anchor keeps a
    // deleted child.
    reset();
    for (Marker& marker : markers)
    {
        delete marker.model;
        marker.model = nullptr;
    }
}

void RouteAnimator::shiftOrigin(const Ogre::Vector3& offset)
{
    for (Route* route : routes)
        route->shiftOrigin(offset);
}

void RouteAnimator::queueRoute(CameraRig* rig, const std::vector<Ogre::Vector3>& points,
                               const std::vector<Ogre::Quaternion>& orientations, float duration)
{
    if (points.empty() || orientations.empty())
        return;
    Route* route = new Route();
    // Time runs from queueing, not from startRoute: a 5 s route that waits 2 s begins at t = 0.4.
    route->startTime = realMs();
    route->duration = duration;
    route->points = points;
    route->orientations = orientations;
    route->rigs.push_back(rig);
    routes.push_back(route);
}

void RouteAnimator::finish()
{
    if (state != ready)
    {
        state = finishing;
        // Only the front route survives, because it is the one in flight; it is deleted by a later
        // finish in the ready state or by reset.
        while (routes.size() > 1)
        {
            delete routes.back();
            routes.pop_back();
        }
        return;
    }
    for (Route* route : routes)
        delete route;
    routes.clear();
}

void RouteAnimator::hideMarkers()
{
    for (Marker& marker : markers)
        if (marker.model)
        {
            marker.model->setAlpha(0.0f);
            // A marker left on an anchor would already have a parent when the next route hangs it
            // on its camera.
            detach(marker.model);
        }
}

void RouteAnimator::reset()
{
    hideMarkers();
    state = ready;
    lastProgress = 0.0f;
    for (Route* route : routes)
        delete route;
    routes.clear();
}

void RouteAnimator::startRoute(Route* route)
{
    CameraRig* rig = route && !route->rigs.empty() ? route->rigs.front() : nullptr;
    CameraMount* mount = rig ? rig->mount : nullptr;
    // Without both anchors the route still runs, but the markers are not hung.
    if (mount && mount->anchors[1] && mount->anchors[2])
    {
        hideMarkers();
        if (ModelObject* spiral = markers[0].model)
            mount->anchors[1]->attachChild(spiral, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        if (ModelObject* gear = markers[1].model)
            mount->anchors[2]->attachChild(gear, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    }
    state = running;
}

// Leaves the queue untouched, unlike reset.
void RouteAnimator::stop()
{
    hideMarkers();
    state = ready;
    lastProgress = 0.0f;
}

void RouteAnimator::update(Route* route)
{
    if (!route)
    {
        state = finishing;
        return;
    }
    // The unsigned subtraction stays right when the millisecond counter wraps round.
    const float elapsed = static_cast<float>(realMs() - route->startTime) / 1000.0f;
    // A duration of zero or less counts as complete at once, which also avoids the division.
    const float t = route->duration > 0.0f ? std::clamp(elapsed / route->duration, 0.0f, 1.0f) : 1.0f;
    // No pose is written on this last step, so the handlers keep the one from the step before.
    if (t >= 1.0f)
    {
        hideMarkers();
        state = finishing;
    }
    else
    {
        const Ogre::Vector3 position = route->positionAt(t);
        const Ogre::Quaternion orientation = route->orientationAt(t);
        for (CameraRig* rig : route->rigs)
            if (CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr)
            {
                handler->position = position;
                handler->orientation = orientation;
                handler->applyToCamera();
            }
    }
    // Skipped once finishing, or the markers just hidden would become visible again.
    if (state != finishing && !route->rigs.empty())
    {
        // The markers run on the previous step's progress: the gear starts at (0, 0, 20), unseen.
        const float s = std::fmod(routes.empty() ? 0.0f : routes.front()->duration * lastProgress, 0.5f);
        // s is the seconds flown, wrapped at 0.5. A 4 s route at progress 0.3125 has flown 1.25 s,
        // so s = 0.25 and the gear sits at z = 9.5 with alpha 0.125 and scale 0.51.
        if (ModelObject* gear = markers[1].model)
        {
            gear->setNodePosition(Ogre::Vector3(0.0f, 0.0f, 20.0f - 42.0f * s));
            gear->setAlpha(0.5f * s);
            const float scale = 2.0f * s + 0.01f;
            gear->setScale(Ogre::Vector3(scale, scale, scale), false);
        }
        if (ModelObject* spiral = markers[0].model)
        {
            spiral->roll(3.0f * renderStepSeconds());
            spiral->setAlpha(0.07f);
        }
    }
    // Stored last because the gear above still needs the previous step's value.
    lastProgress = t;
}
