#pragma once
// One programmed movement of a movable link ("LinkMovableData"): a value that swings between two
// limits with an easing curve (or grows forever for a free-running rotation), read as an angle
// about, a distance along or a scale amount along an axis. A counted movement runs only while it
// has iterations left; every swing to a limit uses one. Rotations are degrees in the file and
// radians in memory. Pure maths: the link applies the value changes to its hull.

#include <OgreVector.h>

class XmlElement;

class LinkMovement
{
public:
    enum Type : int
    {
        rotation = 0,
        translation = 1,
        scale = 2
    };
    enum ControlState : int
    {
        freeRunning = 0,
        counted = 1
    };

    static constexpr float degreesToRadians = 0.017453292f;
    static constexpr float radiansToDegrees = 57.295776f;

    LinkMovement() = default;
    // Built from values instead of a file element (distances and speed in file units), then prepared.
    LinkMovement(int type, int function, int controlState, float distancePositive, float distanceNegative,
                 float speed, float initialOffset, const Ogre::Vector3& axis);
    virtual ~LinkMovement() = default;

    // Back to the start position; a counted movement waits for iterations again.
    virtual void reset();
    // Reads the "LinkMovableData" attributes (missing ones keep their defaults), then prepares.
    virtual void load(XmlElement* element);
    // Writes the attributes, distances and speed of rotations back in degrees.
    virtual void save(XmlElement* element) const;
    // One logic step of the clock's logic-step length.
    virtual void update();
    virtual bool isFreeRunning() const { return halfRange < 0.0f; }
    virtual int getType() const { return type; }
    virtual Ogre::Vector3 getAxis() const { return axis; }
    virtual float getValue() const { return value; }
    virtual float getPreviousValue() const { return previousValue; }
    virtual float getDelta() const { return value - previousValue; }
    virtual bool isActive() const;
    virtual bool hasIterationsLeft() const { return iterations > 0 || iterations == -1; }
    virtual bool hasPositiveIterations() const { return iterations > 0; }
    virtual void setIterations(int n) { iterations = n; }

    // One step of the given seconds (update with the logic-step length).
    void advance(float seconds);

    // The easing curves: ease maps the time position b in [-1, 1] to the eased position, inverse
    // back. 1 sine, 2..5 powers 0.9, 0.75, 0.5 and 0.4, any other linear.
    static float ease(int function, float b);
    static float inverseEase(int function, float n);

    float getNormalised() const { return normalised; }
    float getPhase() const { return phase; }
    float getHalfRange() const { return halfRange; }
    float getHalfPeriod() const { return halfPeriod; }
    int getIterations() const { return iterations; }
    int getFunction() const { return function; }
    int getControlState() const { return controlState; }
    float getDistancePositive() const { return distancePositive; }
    float getDistanceNegative() const { return distanceNegative; }
    float getSpeed() const { return speed; }

private:
    // Axis normalised (not for scale), rotations to radians, range and period, then reset.
    void prepare();

    float previousValue = 0.0f;
    float value = 0.0f;
    float phase = 0.0f;
    float normalised = 0.0f;
    float direction = 1.0f;
    int iterations = 0;
    float halfRange = 0.0f;
    float halfPeriod = 0.0f;
    int type = -1;
    int function = -1;
    int controlState = -1;
    float distancePositive = 0.0f;
    float distanceNegative = 0.0f;
    float speed = 0.0f;
    float initialOffset = 0.0f;
    Ogre::Vector3 axis = Ogre::Vector3::UNIT_Z;
};
