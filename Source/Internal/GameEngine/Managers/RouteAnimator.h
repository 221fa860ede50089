#pragma once
// Animates two markers along queued routes. Minimal for now: the state and the queue the
// graphics manager steps through; routes and markers come with the in-game presentation.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <deque>

class RouteAnimator
{
public:
    enum State
    {
        ready = 0,
        running = 1,
        finishing = 2
    };
    struct Route
    {
        virtual ~Route() = default;
        // The floating origin moves a queued route with the world.
        virtual void shiftOrigin(const Ogre::Vector3& offset) { (void)offset; }
    };
    // Moves every queued route by the offset.
    void shiftOrigin(const Ogre::Vector3& offset)
    {
        for (Route* route : routes)
            route->shiftOrigin(offset);
    }

    RouteAnimator() { reset(); }
    ~RouteAnimator() { reset(); }
    RouteAnimator(const RouteAnimator&) = delete;
    RouteAnimator& operator=(const RouteAnimator&) = delete;

    void reset()
    {
        state = ready;
        for (Route* route : routes)
            delete route;
        routes.clear();
    }
    void startRoute(Route* route) { (void)route, state = running; }
    void update(Route* route) { (void)route, state = finishing; }
    void stop() { state = ready; }

    // The two markers that run along the routes; a game mode colours them (a colour and its
    // darker partner).
    struct Marker
    {
        Ogre::ColourValue colour = Ogre::ColourValue::White;
        Ogre::ColourValue secondColour = Ogre::ColourValue::White;
        void setColours(const Ogre::ColourValue& first, const Ogre::ColourValue& second)
        {
            colour = first;
            secondColour = second;
        }
    };

    State state = ready;
    Marker markers[2];
    std::deque<Route*> routes; // owned, first route first
};
