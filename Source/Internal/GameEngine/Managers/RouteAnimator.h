#pragma once
// Flies a camera along queued routes: each route is a list of points and a list of orientations
// passed through evenly over its duration on the real clock, so that freezing game time does not
// stop a flight. While a route runs two markers hang in front of the camera: a rolling spiral on
// the upper anchor and a gear on the panel anchor that rushes towards the viewer twice a second.
// The graphics manager owns the one animator and steps it once per render step; the first queued
// route is the one running.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <deque>
#include <vector>

class CameraRig;
class ModelObject;

class RouteAnimator
{
public:
    enum State
    {
        ready = 0,
        running = 1,
        finishing = 2
    };
    // One queued route.
    struct Route
    {
        uint32_t startTime = 0; // the clock's real milliseconds when it was queued
        float duration = 0.0f;  // seconds
        std::vector<Ogre::Vector3> points;
        std::vector<Ogre::Quaternion> orientations;
        std::vector<CameraRig*> rigs; // not owned

        // The floating origin moves a queued route with the world.
        void shiftOrigin(const Ogre::Vector3& offset)
        {
            for (Ogre::Vector3& point : points)
                point += offset;
        }
        // The pose at progress t (0..1): points and orientations passed through evenly.
        Ogre::Vector3 positionAt(float t) const;
        Ogre::Quaternion orientationAt(float t) const;
    };
    // A marker and the colour pair a game mode gives it (the first colour diffuse, the second
    // emissive).
    struct Marker
    {
        ModelObject* model = nullptr; // owned by the animator
        Ogre::ColourValue colour = Ogre::ColourValue::White;
        Ogre::ColourValue secondColour = Ogre::ColourValue::White;
        void setColours(const Ogre::ColourValue& first, const Ogre::ColourValue& second);
    };

    RouteAnimator();
    ~RouteAnimator();
    RouteAnimator(const RouteAnimator&) = delete;
    RouteAnimator& operator=(const RouteAnimator&) = delete;

    // Moves every queued route by the offset.
    void shiftOrigin(const Ogre::Vector3& offset);
    // Queues a route for one rig that starts now (real time). A route without a point or an
    // orientation is refused: there is no pose to fly to.
    void queueRoute(CameraRig* rig, const std::vector<Ogre::Vector3>& points,
                    const std::vector<Ogre::Quaternion>& orientations, float duration);
    // Running: ends the running route on the next step and drops the queued ones; idle: drops
    // every route.
    void finish();
    // Markers hidden and taken off the camera, idle, every route deleted.
    void reset();
    // Hangs the markers on the camera of the route's first rig and runs the route.
    void startRoute(Route* route);
    // Markers hidden and taken off the camera, idle.
    void stop();
    // One render step of the running route.
    void update(Route* route);

    bool isBusy() const { return state != ready || !routes.empty(); }
    float getProgress() const { return lastProgress; }
    ModelObject* getSpiral() const { return markers[0].model; }
    ModelObject* getGear() const { return markers[1].model; }

    State state = ready;
    float lastProgress = 0.0f;
    Marker markers[2]; // the spiral, the gear
    std::deque<Route*> routes; // owned, first route first

private:
    void hideMarkers();
};
