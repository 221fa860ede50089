/*
 * Keeps a ring of points behind a moving owner and turns it into the elements of a billboard
 * chain. On logic steps, step shrinks the points and emits new ones by the distance covered; on
 * render steps, frameUpdate copies the ring from newest to oldest into elements and hands them to
 * the graphics manager. The two meet in started: step sets it and acquires the chain, frameUpdate
 * recomputes it and returns the chain once no point has width. The head index runs downwards, so
 * the slot after it holds the point laid before it.
 */
#include "GameEngine/Scene/Trail.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/TrailManager.h"
#include "GameEngine/Scene/TrailPoint.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
GraphicsManager* graphics()
{
    return Singleton<GraphicsManager>::instance;
}
}

// At least one point is kept because the ring arithmetic takes indices modulo pointCount. The base
// constructor makes no points; each subclass adds its own kind and then calls reset.
Trail::Trail(ModelObject* owner, int kind, int chainPoolIndex, unsigned pointCount, float length, float width,
             const Ogre::ColourValue& colour, const Ogre::Vector3& offset)
    : owner(owner), kind(kind), chainPoolIndex(chainPoolIndex), pointCount(std::max(pointCount, 1u)),
      length(length), width(width), offset(offset), colour(colour)
{
    points.reserve(128);
}

Trail::~Trail()
{
    for (TrailPoint* point : points)
        delete point;
    points.clear();
    giveChainBack();
}

void Trail::reinitialise(ModelObject* newOwner, unsigned, float newLength, float newWidth,
                         const Ogre::ColourValue& newColour, const Ogre::Vector3& newOffset)
{
    // The point objects are those made at creation: every request of one pool key asks for the
    // same number of points, so the count made then stays.
    owner = newOwner;
    length = newLength;
    width = newWidth;
    colour = newColour;
    offset = newOffset;
    reset();
}

// A chain of -1 means that none is held, so calling this repeatedly is harmless. The elements go
// too; start fills them again.
void Trail::giveChainBack()
{
    if (chain != -1)
        if (GraphicsManager* manager = graphics())
            manager->releaseBillboardChain(chainPoolIndex, chain);
    chain = -1;
    elements.clear();
}

// Puts the trail back to the state before its first emission. The head may stay where it is: with
// all widths at zero, step begins a new ribbon from any slot.
void Trail::reset()
{
    started = false;
    giveChainBack();
    widthFactor = 0.1f;
    fade = 0.0f;
    speedBias = 0.0f;
    fading = true;
    drift = Ogre::Vector3::ZERO;
    lastOwnerPosition = owner ? owner->getWorldPosition() : Ogre::Vector3::ZERO;
    // Called only to store the present render-step count, so that the first step does not count
    // render steps taken before the reset.
    renderStepSinceLastLook();
    unobservedSeconds = 0.0f;
    for (TrailPoint* point : points)
        point->setWidth(0.0f);
}

bool Trail::renderStepSinceLastLook()
{
    const TrailManager* manager = Singleton<TrailManager>::instance;
    if (!manager)
        return true;
    const bool taken = manager->getRenderStepCount() != lastRenderStepCount;
    lastRenderStepCount = manager->getRenderStepCount();
    return taken;
}

void Trail::release()
{
    started = false;
    giveChainBack();
    // The owner is cleared last, because isFree tests it: a trail still in use is moved to the
    // free list here, and a second release does not enter it twice.
    if (!isFree())
        if (TrailManager* manager = Singleton<TrailManager>::instance)
            manager->releaseTrail(this);
    owner = nullptr;
}

void Trail::setDrift(const Ogre::Vector3& v)
{
    drift = v;
    // A non-zero bias keeps step from treating a still owner as resting, so a drifting trail goes
    // on emitting.
    speedBias = v.length();
}

Ogre::Vector3 Trail::anchor() const
{
    return owner->getWorldPosition() + owner->getWorldOrientation() * offset;
}

void Trail::setPointAt(unsigned index, float w, const Ogre::Vector3& position, const Ogre::Vector3& pointDrift)
{
    points[index]->set(w, position, pointDrift, 0.0f);
}

// Runs in a fixed order: judge the owner's motion, update fade and widthFactor, shrink all points,
// then emit. Shrinking comes before emission so that new points start at the full fade value.
void Trail::step()
{
    if (!owner || points.empty())
        return;
    const GameClock* clock = Singleton<GameClock>::instance;
    const float dt = clock ? clock->logicStepSeconds : 0.05f;
    const unsigned n = pointCount;

    const Ogre::Vector3 ownerPosition = owner->getWorldPosition();
    const Ogre::Vector3 emitAt = anchor();
    const bool moved = ownerPosition != lastOwnerPosition;
    const bool resting = !moved && speedBias == 0.0f;
    // Owners move through their scene nodes, which change only on render steps, and a busy frame
    // lets several logic steps pass before the next one. A step with no render step since the
    // previous one could not see the owner move: taking it for rest would drop the fade to 0
    // between every two frames and leave a thin, dark ribbon. Such a step only lets time pass;
    // the next step that sees the owner accounts for the whole time since it was last seen.
    const bool seen = renderStepSinceLastLook();
    if (resting && !seen)
    {
        unobservedSeconds += dt;
    }
    else if (resting)
    {
        unobservedSeconds = 0.0f;
        // The loss is per step, not per second. As widthFactor is at least 0.1, a full fade is
        // gone after about ten resting steps.
        if (fading && fade > 0.0f)
            fade = std::max(0.0f, fade - widthFactor);
    }
    else
    {
        // With steps of 0.05 s and two unseen ones before this, elapsed is 0.15 s; a distance of
        // 0.3 then gives a speed of 2 rather than 6.
        const float elapsed = dt + unobservedSeconds;
        unobservedSeconds = 0.0f;
        const float speed =
            (elapsed > 0.0f ? lastOwnerPosition.distance(ownerPosition) / elapsed : 0.0f) + speedBias;
        widthFactor = 1.0f;
        if (fade > 0.0f)
        {
            const float f = n <= 10 ? 1.0f : static_cast<float>(n - 10);
            // Faster owners make their points shrink sooner. With n = 20, length 2 and speed 10, f
            // is 10 and the factor is 1 + 0.1 / (2 * 10 / 20) = 1.1.
            widthFactor = 1.0f + (speed * 0.01f) / (length * f / n);
        }
        widthFactor = std::max(widthFactor, 0.1f);
        if (fading && fade < 1.0f)
            fade = std::min(1.0f, fade + speed * 0.1f * elapsed);
        lastOwnerPosition = ownerPosition;
    }

    // At a factor of 1 and steps of 0.05 s, a point of width 1 lasts 20 steps.
    const float shrink = widthFactor * dt;
    for (TrailPoint* point : points)
    {
        point->update();
        if (point->getWidth() > 0.0f)
            point->setWidth(std::max(0.0f, point->getWidth() - shrink));
    }

    if (fade <= 0.0f && points[(head + 1) % n]->getWidth() <= 0.0f)
        return;
    // A resting owner emits nothing, while the points already laid keep shrinking above. This also
    // covers the unseen steps.
    if (resting)
        return;

    // The head point is provisional and follows the emitter; the one after it is the last point
    // fixed in the ribbon, from which spacing is measured.
    TrailPoint* previous = points[(head + 1) % n];
    if (points[head]->getWidth() == 0.0f || previous->getWidth() == 0.0f)
    {
        // A new or interrupted ribbon.
        setPointAt(head, 0.0f, emitAt, drift);
        advance();
        setPointAt(head, fade, emitAt, drift);
        advance();
        setPointAt(head, fade, emitAt, drift);
    }
    else
    {
        // With length 2 and n = 20 the spacing is 0.1. A distance of 0.35 gives k = 3, with points
        // blended at 1/3, 2/3 and 1 of the way, the last one on the emitter. The lower bound keeps
        // the division below from running into zero.
        const float spacing = std::max(length / n, 0.01f);
        const float d = emitAt.distance(previous->getPosition());
        bool following = true;
        if (d > spacing)
        {
            // At most n - 1 points per step, so the ring never overwrites the previous point
            // while the points are blended from it (a jump far beyond the trail's length).
            const unsigned k = std::min(static_cast<unsigned>(std::floor(d / spacing)), n - 1);
            for (unsigned s = 1; s <= k; ++s)
            {
                points[head]->place(fade, emitAt, drift, 0.0f, static_cast<float>(s) / k, *previous);
                advance();
            }
            if (fade == 0.0f)
            {
                const Ogre::Vector3 previousDrift = previous->getDrift();
                setPointAt(head, 0.0f, emitAt, previousDrift);
                advance();
                setPointAt(head, 0.0f, emitAt, previousDrift);
                following = false;
            }
        }
        if (following)
            setPointAt(head, fade, emitAt, drift);
    }

    if (!started)
    {
        started = true;
        start();
    }
}

void Trail::start()
{
    ChainElement blank;
    // Blank elements hold the chain's place until frameUpdate fills them from the points.
    elements.assign(pointCount, blank);
    GraphicsManager* manager = graphics();
    if (!manager)
        return;
    chain = manager->acquireBillboardChain(chainPoolIndex);
    manager->updateBillboardChain(chainPoolIndex, chain, elements);
}

void Trail::pushElements()
{
    if (chain == -1)
        return;
    if (GraphicsManager* manager = graphics())
        manager->updateBillboardChain(chainPoolIndex, chain, elements);
}

void Trail::frameUpdate()
{
    if (!started)
        return;
    // Cleared and then set again by the first point that still has width, so it ends up telling
    // whether anything is left to draw.
    started = false;
    for (TrailPoint* point : points)
        point->frameUpdate();

    const unsigned n = pointCount;
    if (elements.size() != n)
        elements.resize(n);
    for (unsigned s = 0; s < n; ++s)
    {
        const unsigned e = (head + s) % n;
        const TrailPoint* point = points[e];
        if (!started && point->getWidth() > 0.0f)
            started = true;
        // This comes to e / n: slot 5 of 20 gives 0.25. It follows the slot, not the age, so the
        // texture stays with a point while the head moves on.
        const float u = ((e / (n / 2.0f)) - 1.0f) * 0.5f + 0.5f;
        const float a = static_cast<float>(s) / n;
        // The cap tapers the tail even where points are still wide: at s = 15 of 20, a is 0.75 and
        // f at most 0.25.
        const float f = std::min(point->getWidth(), 1.0f - a);
        Ogre::Quaternion q = Ogre::Quaternion::IDENTITY;
        if (!point->getDrift().isZeroLength())
        {
            // Winds the ribbon around its drift direction. A quaternion made from the cosine and
            // sine of an angle turns by twice that angle, and the offset it turns grows with a,
            // from nothing at the newest point to nearly 0.15 at the oldest.
            const float angle = 4.0f * Ogre::Math::TWO_PI * u * (1.0f + a) * 0.5f;
            const Ogre::Vector3 axis = point->getDirection() * std::sin(angle);
            q = Ogre::Quaternion(std::cos(angle), axis.x, axis.y, axis.z);
        }
        ChainElement& element = elements[s];
        element.position = point->getPosition() + q * Ogre::Vector3(0.0f, 0.15f * a, 0.0f);
        element.width = width * f;
        element.colour = colour * f;
        element.texCoord = u;
    }

    if (started)
        pushElements();
    else
        giveChainBack(); // idle until the next emission starts it again
}

void Trail::limitWidth(float w)
{
    if (!started)
        return;
    bool changed = false;
    for (unsigned i = 0; i < pointCount; ++i)
    {
        if (points[i]->getWidth() <= w)
            continue;
        points[i]->setWidth(w);
        // The inverse of the slot formula in frameUpdate: with 20 points and head 18, slot 2 is
        // element 4. Adding pointCount first keeps the unsigned difference from wrapping below
        // zero.
        const unsigned s = (i + pointCount - head) % pointCount;
        if (s < elements.size())
            elements[s].colour = colour * w;
        changed = true;
    }
    if (changed)
        pushElements();
}

// Moves points and finished elements together, so the chain is right before the next frameUpdate.
// The remembered owner position shifts as well, for an owner with alpha above zero, so that the
// shift is not taken for movement.
void Trail::shiftOrigin(const Ogre::Vector3& shift)
{
    if (!started)
        return;
    for (TrailPoint* point : points)
        point->translate(shift);
    for (ChainElement& element : elements)
        element.position += shift;
    pushElements();
    if (owner && owner->getAlpha() > 0.0f)
        lastOwnerPosition += shift;
}

SimpleTrail::SimpleTrail(ModelObject* owner, int chainPoolIndex, unsigned pointCount, float length, float width,
                         const Ogre::ColourValue& colour, const Ogre::Vector3& offset)
    : Trail(owner, 1, chainPoolIndex, pointCount, length, width, colour, offset)
{
    // The member is meant, not the parameter of the same name: it has been raised to at least 1,
    // and the ring needs exactly that many points.
    for (unsigned i = 0; i < this->pointCount; ++i)
        points.push_back(new TrailPoint());
    reset();
}

MovingTrail::MovingTrail(ModelObject* owner, int kind, int chainPoolIndex, unsigned pointCount, float length,
                         float width, const Ogre::ColourValue& colour, const Ogre::Vector3& offset)
    : Trail(owner, kind, chainPoolIndex, pointCount, length, width, colour, offset)
{
    // The cast gives both arms of the conditional a common pointer type.
    for (unsigned i = 0; i < this->pointCount; ++i)
        points.push_back(kind == 3 ? static_cast<TrailPoint*>(new PhysicalTrailPoint()) : new MovingTrailPoint());
    reset();
}

// Neither reinitialise nor reset calls this, so a caller that relies on a certain damping sets it
// after each acquireTrail.
void MovingTrail::setDamping(float linear, float angular)
{
    for (TrailPoint* point : points)
        point->setDamping(linear, angular);
}
