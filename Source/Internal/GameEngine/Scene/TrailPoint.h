#pragma once
// The points of a trail. A kind 1 point stays where it was left; a kind 2 point drifts along
// its drift velocity and slows down under its damping; a kind 3 point rides a physics-only
// anchor that the physics world moves.

#include <OgreVector.h>

#include <memory>

class PhysicalObjectWithoutGraphics;

class TrailPoint
{
public:
    TrailPoint() = default;
    virtual ~TrailPoint() = default;
    TrailPoint(const TrailPoint&) = delete;
    TrailPoint& operator=(const TrailPoint&) = delete;

    // Sets the point to the blend of previous and the given values at t (0 previous, 1 given).
    virtual void place(float width, const Ogre::Vector3& position, const Ogre::Vector3& drift, float value, float t,
                       const TrailPoint& previous);
    virtual void set(float width, const Ogre::Vector3& position, const Ogre::Vector3& drift, float value);
    // Once per logic step.
    virtual void update() {}
    virtual void frameUpdate() {}
    virtual float getWidth() const { return width; }
    virtual void setWidth(float w) { width = w; }
    virtual Ogre::Vector3 getPosition() const { return position; }
    virtual void setPosition(const Ogre::Vector3& p) { position = p; }
    virtual Ogre::Vector3 getOrigin() const { return position; }
    virtual Ogre::Vector3 getDrift() const { return Ogre::Vector3::ZERO; }
    virtual Ogre::Vector3 getDirection() const { return Ogre::Vector3::ZERO; }
    virtual Ogre::Vector3 getVelocity() const { return Ogre::Vector3::ZERO; }
    virtual float getValue() const { return 0.0f; }
    virtual void translate(const Ogre::Vector3& v) { position += v; }
    virtual void setDamping(float linear, float angular)
    {
        (void)linear;
        (void)angular;
    }

protected:
    float width = 0.0f;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
};

class MovingTrailPoint : public TrailPoint
{
public:
    // The fourth value is the point's age in seconds; a positive age moves the point at once.
    void set(float width, const Ogre::Vector3& position, const Ogre::Vector3& drift, float age) override;
    // Ages the point by the logic step and moves it.
    void update() override;
    Ogre::Vector3 getOrigin() const override { return origin; }
    Ogre::Vector3 getDrift() const override { return drift; }
    Ogre::Vector3 getDirection() const override { return direction; }
    Ogre::Vector3 getVelocity() const override { return velocity; }
    float getValue() const override { return age; }
    void translate(const Ogre::Vector3& v) override
    {
        position += v;
        origin += v;
    }
    void setDamping(float linear, float) override { damping = linear; }
    // Position after age seconds: it slows uniformly and stops at age 1 / damping.
    virtual void move();

private:
    Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    Ogre::Vector3 drift = Ogre::Vector3::ZERO;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    float damping = 0.0f;
    float age = 0.0f;
};

class PhysicalTrailPoint : public TrailPoint
{
public:
    PhysicalTrailPoint();
    ~PhysicalTrailPoint() override;

    void set(float width, const Ogre::Vector3& position, const Ogre::Vector3& drift, float value) override;
    // Puts the anchor into the physics world when the point gets width, takes it out at width 0.
    void setWidth(float w) override;
    Ogre::Vector3 getPosition() const override;
    void setPosition(const Ogre::Vector3& p) override;
    Ogre::Vector3 getOrigin() const override { return origin; }
    Ogre::Vector3 getDrift() const override { return drift; }
    Ogre::Vector3 getDirection() const override { return direction; }
    Ogre::Vector3 getVelocity() const override;
    float getValue() const override { return value; }
    void translate(const Ogre::Vector3& v) override { setPosition(getPosition() + v); }
    void setDamping(float linear, float angular) override;

    bool isInWorld() const;
    PhysicalObjectWithoutGraphics* getAnchor() const { return anchor.get(); }

private:
    // A sphere of negligible size and mass that touches nothing.
    std::unique_ptr<PhysicalObjectWithoutGraphics> anchor;
    Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    Ogre::Vector3 drift = Ogre::Vector3::ZERO;
    Ogre::Vector3 direction = Ogre::Vector3::ZERO;
    float value = 0.0f;
};
