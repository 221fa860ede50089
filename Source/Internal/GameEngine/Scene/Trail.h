#pragma once
// A ribbon of light behind a moving model object: a ring of points the owner leaves behind,
// whose widths shrink with time, drawn as one chain of the graphics manager's billboard-chain
// pool. Trails are owned by the trail manager; owners release them and never delete them.

#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <vector>

class ModelObject;
class TrailPoint;

class Trail
{
public:
    // The manager creates trails; the subclass constructors make the points and reset.
    Trail(ModelObject* owner, int kind, int chainPoolIndex, unsigned pointCount, float length, float width,
          const Ogre::ColourValue& colour, const Ogre::Vector3& offset);
    // Deletes the points and gives the chain back. It never touches the manager's lists: only
    // the manager deletes trails, and it has taken them out of its lists first.
    virtual ~Trail();
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;

    virtual void reinitialise(ModelObject* owner, unsigned pointCount, float length, float width,
                              const Ogre::ColourValue& colour, const Ogre::Vector3& offset);
    virtual void reset();
    // Gives the trail back to the manager's free list; it keeps its points for reuse.
    virtual void release();
    virtual bool isFree() const { return owner == nullptr; }
    // Logic step: shrink the points and emit new ones behind the owner.
    virtual void step();
    // Render step: rebuild the chain's elements, or give the chain back once nothing shows.
    virtual void frameUpdate();
    virtual void limitWidth(float w);
    virtual void shiftOrigin(const Ogre::Vector3& offset);
    virtual void setColour(const Ogre::ColourValue& c) { colour = c; }
    virtual Ogre::Vector3 getDrift() const { return drift; }
    virtual void setDrift(const Ogre::Vector3& v);
    virtual TrailPoint* getPoint(unsigned i) const = 0;
    virtual void setDamping(float linear, float angular) = 0;

    ModelObject* getOwner() const { return owner; }
    bool isStarted() const { return started; }
    int getChain() const { return chain; }
    unsigned getHead() const { return head; }
    int getKind() const { return kind; }
    int getChainPoolIndex() const { return chainPoolIndex; }
    int getPoolKey() const { return kind + 100 * chainPoolIndex; }
    unsigned getPointCount() const { return pointCount; }
    float getFade() const { return fade; }
    float getWidthFactor() const { return widthFactor; }
    float getSpeedBias() const { return speedBias; }
    const ChainElementList& getElements() const { return elements; }

    // The chain pool index of a request: long when above 20 points, turbulent with the flag.
    static int chainPoolIndexFor(unsigned pointCount, bool turbulence)
    {
        return (pointCount > 20 ? 1 : 0) + (turbulence ? 2 : 0);
    }

protected:
    void start();
    void giveChainBack();
    void pushElements();
    Ogre::Vector3 anchor() const;
    // Whether the trail manager took a render step since the previous call (always true
    // without a manager); remembers the count for the next call.
    bool renderStepSinceLastLook();
    void advance() { head = (head + pointCount - 1) % pointCount; }
    void setPointAt(unsigned index, float w, const Ogre::Vector3& position, const Ogre::Vector3& pointDrift);

    ModelObject* owner = nullptr;
    bool started = false;
    int chain = -1;
    unsigned head = 0;
    int kind = 1;
    int chainPoolIndex = 0;
    unsigned pointCount = 0;
    float length = 0.0f;
    float width = 0.0f;
    float widthFactor = 0.1f;
    float fade = 0.0f;
    float speedBias = 0.0f;
    bool fading = true;
    Ogre::Vector3 drift = Ogre::Vector3::ZERO;
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
    Ogre::Vector3 lastOwnerPosition = Ogre::Vector3::ZERO;
    // The manager's render-step count at the previous step, and the logic time of the steps
    // since the owner was last seen (moving or at rest) that could not see it move.
    unsigned lastRenderStepCount = 0;
    float unobservedSeconds = 0.0f;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    ChainElementList elements;
    std::vector<TrailPoint*> points; // owned
};

// Kind 1: points stay where they were left.
class SimpleTrail : public Trail
{
public:
    SimpleTrail(ModelObject* owner, int chainPoolIndex, unsigned pointCount, float length, float width,
                const Ogre::ColourValue& colour, const Ogre::Vector3& offset);
    void setDrift(const Ogre::Vector3&) override {}
    TrailPoint* getPoint(unsigned i) const override { return points[i]; }
    void setDamping(float, float) override {}
};

// Kind 2 (drifting points) and kind 3 (physical points).
class MovingTrail : public Trail
{
public:
    MovingTrail(ModelObject* owner, int kind, int chainPoolIndex, unsigned pointCount, float length, float width,
                const Ogre::ColourValue& colour, const Ogre::Vector3& offset);
    TrailPoint* getPoint(unsigned i) const override { return points[i]; }
    void setDamping(float linear, float angular) override;
};
