/*
 * Runs light and motion patterns over a set of small models hung from one owning model: blinking,
 * running lights, swinging, rising, growing, fading and spinning. An XML element gives the models
 * and, optionally, a forced pattern that no other kind can replace. A call of step turns clock
 * time into dt, lets update advance the cycle and apply the current kind, then lets fadeMarkers
 * ease the markers that are plainly on or off; animated markers are left to their pattern.
 * Markers, poses and states share one index, and the patterns compute from the poses, so they
 * move, turn and scale markers through the helpers at the end.
 */
#include "GameEngine/Scene/MarkerProgram.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/MarkerOwner.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
// Alpha per second of dt: a full fade in takes a quarter of a second and a full fade out half a
// second, when the parent is opaque.
constexpr float fadeInPerSecond = 4.0f;
constexpr float fadeOutPerSecond = 2.0f;

// A fresh uniform number in [0, 1): one value of the game's generator after two steps.
float unitDraw()
{
    return RandomGenerator::shared().uniform(0.0f, 1.0f);
}

float clampUnit(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// The roll angle in degrees of an orientation (its turn about the z axis).
float rollDegrees(const Ogre::Quaternion& q)
{
    // For a pure turn by a about z this reduces to atan2(sin a, cos a), so the result lies between
    // -180 and 180 degrees and a small backward turn reads as negative.
    const float roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    return roll * Ogre::Math::fRad2Deg;
}

// The axis is 0, 1 or 2 for x, y or z; it indexes the array unchecked.
const Ogre::Vector3& axisVector(int axis)
{
    static const Ogre::Vector3 axes[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};
    return axes[axis];
}

// Quaternion order is w, x, y, z. Its w is exactly 0 where identity has exactly 1, which is how
// shuttle tells the two directions apart.
const Ogre::Quaternion halfTurnAboutY(0.0f, 0.0f, 1.0f, 0.0f);
}

// The order matters: loadData fills the names and positions that the loop walks, and states must
// have its full size before restart, because a forced pattern may write to it at once.
MarkerProgram::MarkerProgram(XmlElement* setElement, ModelObject* owner)
{
    loadData(setElement);
    for (size_t i = 0; i < modelNames.size(); ++i)
    {
        markers.push_back(
            new ModelObject(modelNames[i], Ogre::Vector3::UNIT_SCALE, owner, localPositions[i], Ogre::Quaternion::IDENTITY));
        Pose pose;
        pose.position = localPositions[i];
        poses.push_back(pose);
    }
    states.assign(markers.size(), stateOff);
    restart();
}

// The program owns its marker models, created with new in the constructor.
MarkerProgram::~MarkerProgram()
{
    for (ModelObject* marker : markers)
        delete marker;
}

void MarkerProgram::loadData(XmlElement* setElement)
{
    if (!setElement)
        return;
    if (XmlElement* forced = setElement->firstChildElement("ForcedProgram"))
    {
        forced->queryIntAttribute("ProgramId", &forcedKind);
        forced->queryFloatAttribute("CycleDuration", &forcedCycleSeconds);
        forced->queryIntAttribute("TimeMultiplier", &forcedSpeed);
    }
    XmlElement* list = setElement->firstChildElement("Markers");
    if (!list)
    {
        logFileLine(setElement, "marker set without \"Markers\": the program has no markers");
        return;
    }
    // A missing count reads as none; a list shorter than its count ends at its last child.
    const int count =
        readListCount(list, countElements(list->firstChildElement("MarkerData"), "MarkerData"), "marker list", "markers");
    // The loop stops at the count or at the last child, whichever comes first.
    for (XmlElement* data = list->firstChildElement("MarkerData"); data && static_cast<int>(modelNames.size()) < count;
         data = data->nextSiblingElement("MarkerData"))
    {
        std::string name;
        data->queryStringAttribute("ModelFileName", &name);
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        data->queryVector3Attribute("LocalPosition", &position);
        // Name and position are pushed together, so both lists keep the same length and index; the
        // constructor relies on that.
        modelNames.push_back(name);
        localPositions.push_back(position);
    }
}

// Written in the shape loadData reads, so a written set reads back with its forced program and
// its markers.
void MarkerProgram::saveData(XmlElement* setElement)
{
    if (!setElement)
        return;
    XmlElement* forced = new XmlElement("ForcedProgram");
    forced->setIntAttribute("ProgramId", forcedKind);
    forced->setFloatAttribute("CycleDuration", forcedCycleSeconds);
    forced->setUnsignedAttribute("TimeMultiplier", static_cast<unsigned>(forcedSpeed));
    setElement->linkEndChild(forced);
    XmlElement* list = new XmlElement("Markers");
    list->setIntAttribute("Number", static_cast<int>(modelNames.size()));
    for (size_t i = 0; i < modelNames.size(); ++i)
    {
        XmlElement* item = new XmlElement("MarkerData");
        item->setAttribute(std::string("ModelFileName"), modelNames[i]);
        item->setVector3Attribute("LocalPosition", localPositions[i]);
        list->linkEndChild(item);
    }
    setElement->linkEndChild(list);
}

// restart comes after the models' own reset, so its zero alpha and its forced pattern have the
// last word.
void MarkerProgram::resetMarkers()
{
    for (ModelObject* marker : markers)
        marker->reset();
    restart();
}

void MarkerProgram::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                          const std::vector<std::string>* names, bool makeDefault)
{
    for (ModelObject* marker : markers)
        marker->setColours(diffuse, emissive, names, makeDefault);
}

void MarkerProgram::setMaterialColour(float factor, float red, float green, float blue,
                                      const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    for (ModelObject* marker : markers)
        marker->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

void MarkerProgram::setQueryFlags(std::uint32_t flags)
{
    for (ModelObject* marker : markers)
        marker->setQueryFlags(flags);
}

// A marker that is on gets exactly v, even if it was still fading in. One that is off or animated
// has its current alpha multiplied by v, so a dark marker stays dark.
void MarkerProgram::setAlpha(float v)
{
    for (size_t i = 0; i < markers.size(); ++i)
        markers[i]->setAlpha((states[i] == stateOn ? 1.0f : markerAlpha(i)) * v);
}

void MarkerProgram::setAlphaDepthWrite(float v)
{
    for (size_t i = 0; i < markers.size(); ++i)
        markers[i]->setAlphaKeepDepth((states[i] == stateOn ? 1.0f : markerAlpha(i)) * v);
}

void MarkerProgram::setScale(const Ogre::Vector3& value)
{
    for (size_t i = 0; i < markers.size(); ++i)
    {
        markers[i]->setScale(value, false);
        // A pose holds one uniform scale, so only x is remembered; a pattern that scales later
        // starts from that and sets all three axes alike.
        poses[i].scale = value.x;
    }
}

// The angle is in radians and turns each marker about its own x axis, on top of the orientation it
// already has.
void MarkerProgram::rotateX(float angle)
{
    for (size_t i = 0; i < markers.size(); ++i)
        turnMarker(i, 0, angle);
}

void MarkerProgram::rotateY(float angle)
{
    for (size_t i = 0; i < markers.size(); ++i)
        turnMarker(i, 1, angle);
}

void MarkerProgram::rotateZ(float angle)
{
    for (size_t i = 0; i < markers.size(); ++i)
        turnMarker(i, 2, angle);
}

// Gives the number of cycles for startKind: -1 runs without end, and 0 makes start finish in
// reset, so nothing keeps running.
int MarkerProgram::defaultRepetitions(int kind)
{
    if (kind == 12)
        return 1;
    if (kind == 0 || (kind >= 4 && kind <= 6) || kind > highestKind)
        return 0;
    return -1;
}

// Continuous kinds are applied on every update, because they move or fade with dt or elapsed. The
// others are applied only when a cycle ends.
bool MarkerProgram::isContinuous(int kind)
{
    return (kind >= 7 && kind <= 12) || (kind >= 17 && kind <= 20);
}

// The number of gaps between the markers, held to at least 1 so that a single marker causes no
// division or modulo by zero.
int MarkerProgram::spacingDivisor() const
{
    return std::max(1, markerCount() - 1);
}

// Sets the counters first and the opening states after them. Kinds 9, 17 and 20 start with the
// markers off on purpose: their first update takes that as the sign to set up scales, positions or
// alphas.
void MarkerProgram::start(float seconds, int newKind, int newRepetitions, int newSpeed)
{
    if (forcedKind >= 0 && forcedKind <= highestKind && newKind != forcedKind)
        return; // a forced program cannot be replaced
    if (markers.empty())
    {
        // Without markers no pattern has anything to light (and some would divide by zero).
        reset();
        return;
    }
    repetitions = newRepetitions;
    kind = newKind;
    cycleCount = -1;
    cycleSeconds = seconds;
    elapsed = 0.0f;
    speed = newSpeed;
    phase = 0;

    const int n = markerCount();
    const int half = n / 2;
    switch (kind)
    {
    case 1:
        setAllMarkers(stateOff);
        states[RandomGenerator::shared().advance() % static_cast<uint32_t>(n)] = stateOn;
        break;
    case 2:
    case 9:
    case 17:
    case 20:
        setAllMarkers(stateOff);
        break;
    case 3:
        setAllMarkers(stateOff);
        states[0] = stateOn;
        break;
    case 4:
    case 5:
        // With five markers half is 2, so kind 4 lights markers 0 and 1 and kind 5 lights markers
        // 2, 3 and 4.
        for (int i = 0; i < n; ++i)
            states[i] = ((i < half) == (kind == 4)) ? stateOn : stateOff;
        break;
    case 6:
        setAllMarkers(stateOff);
        // The middle marker: index 2 of five, and also index 2 of four.
        states[half] = stateOn;
        break;
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 18:
    case 19:
        setAllMarkers(stateAnimated);
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        setAllMarkers(stateOn);
        break;
    default:
        break;
    }
    // A request for no repetitions ends here, with the states just set switched off again.
    if (repetitions == 0)
        reset();
}

// The forced speed applies only to the forced kind; any other kind runs at normal speed.
void MarkerProgram::startKind(int newKind, float seconds)
{
    start(seconds, newKind, defaultRepetitions(newKind), newKind == forcedKind ? forcedSpeed : 1);
}

// Leaves the alphas alone: markers that were showing are now off, and fadeMarkers takes them down
// over the next steps instead of cutting them at once.
void MarkerProgram::reset()
{
    kind = 0;
    cycleCount = -1;
    repetitions = 0;
    cycleSeconds = 0.0f;
    elapsed = 0.0f;
    speed = 1;
    phase = 0;
    setAllMarkers(stateOff);
}

// Unlike reset, this darkens the markers immediately and then starts the forced pattern again if
// its kind is in range. reset does not call back into this method, so a forced pattern that runs
// out stays ended until the next restart.
void MarkerProgram::restart()
{
    for (size_t i = 0; i < markers.size(); ++i)
        setMarkerAlpha(i, 0.0f);
    reset();
    if (forcedKind >= 0 && forcedKind <= highestKind)
        startKind(forcedKind, forcedCycleSeconds);
}

void MarkerProgram::setAllMarkers(int value)
{
    std::fill(states.begin(), states.end(), value);
}

// Without a clock, or outside a render step, dt is 0 and nothing advances by time. update runs
// before fadeMarkers, so a marker switched in this step begins to fade in the same step, and one
// just made animated is no longer touched by the fade.
void MarkerProgram::step()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    float dt = 0.0f;
    if (clock && clock->renderStep)
        dt = static_cast<float>(speed) * clock->renderStepSeconds * clock->timeScale;
    if (kind != 0)
        update(dt);
    fadeMarkers(dt);
}

void MarkerProgram::fadeMarkers(float dt)
{
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const ModelObject* parent = markers[i]->getParent();
        const float parentAlpha = parent ? parent->getAlpha() : 1.0f;
        const float alpha = markerAlpha(i);
        if (states[i] == stateOn && alpha < 1.0f)
            setMarkerAlpha(i, std::min(alpha + dt * fadeInPerSecond, 1.0f) * parentAlpha);
        else if (states[i] == stateOff && alpha > 0.0f)
            setMarkerAlpha(i, std::max(alpha - dt * fadeOutPerSecond, 0.0f) * parentAlpha);
    }
}

void MarkerProgram::update(float dt)
{
    // Capped at the cycle length, so the last step of a cycle sees a progress of exactly 1 however
    // long the frame was. The time beyond it is dropped, not carried into the next cycle.
    elapsed = std::min(elapsed + dt, cycleSeconds);
    const bool cycleEnd = elapsed >= cycleSeconds;
    if (cycleEnd)
    {
        // An endless program wraps its counter after one trip there and back: with four markers it
        // runs from 0 to 5. A counted one must not wrap, since ranAllCycles compares the counter
        // with the repetitions.
        if (repetitions != -1)
            ++cycleCount;
        else
            cycleCount = (cycleCount + 1) % (2 * spacingDivisor());
    }
    const bool continuous = isContinuous(kind);
    if (cycleEnd || continuous)
        applyKind(cycleEnd, dt);
    // Done after applyKind, which still needs the full elapsed time; the last cycle thus shows its
    // end state before reset clears the kind.
    if (cycleEnd)
    {
        elapsed = 0.0f;
        if (ranAllCycles())
            reset();
    }
    else if (!continuous && ranAllCycles())
        reset();
}

bool MarkerProgram::ranAllCycles() const
{
    // The counter stands at -1 from the start until the first cycle ends, so a counted program
    // has run its cycles when the counter reaches one less than their number: a program of one
    // repetition (kind 12's single fade) ends with its first cycle.
    return repetitions != -1 && cycleCount + 1 == repetitions;
}

void MarkerProgram::applyKind(bool cycleEnd, float dt)
{
    if (markers.empty())
        return;
    switch (kind)
    {
    case 1:
        rotateStates(true);
        break;
    case 2:
        // All markers follow the first one, so they blink together.
        setAllMarkers(states[0] == stateOff ? stateOn : stateOff);
        break;
    case 3:
        // The light runs up and back. With four markers, counts 0 to 2 carry it from marker 0 to
        // 3, and counts 3 to 5 bring it back to 0.
        rotateStates(cycleCount % (2 * spacingDivisor()) <= markerCount() / 2);
        break;
    case 7:
        swingWings(dt);
        break;
    case 8:
        riseSparks(dt, 1.0f);
        break;
    case 19:
        riseSparks(dt, 1.3f);
        break;
    case 9:
    case 20:
        growRings(dt, kind == 20);
        break;
    case 10:
        breathe(cycleEnd);
        break;
    case 11:
        spinIn(dt);
        break;
    case 12:
        for (size_t i = 0; i < markers.size(); ++i)
            setMarkerAlpha(i, cycleSeconds > 0.0f ? clampUnit(1.0f - elapsed / cycleSeconds) : 0.0f);
        break;
    case 13:
    case 14:
    case 15:
        for (size_t i = 0; i < markers.size(); ++i)
            turnMarker(i, kind - 13, static_cast<float>(i + 1) * dt);
        break;
    case 16:
        for (size_t i = 0; i < markers.size(); ++i)
            turnMarker(i, 1, static_cast<float>(i + 1) * (i % 2 == 0 ? 1.0f : -1.0f) * 0.3f * dt);
        break;
    case 17:
        shuttle(dt);
        break;
    case 18:
        for (size_t i = 0; i < markers.size(); ++i)
            setMarkerAlpha(i, 0.5f);
        break;
    default:
        break;
    }
}

// Towards higher, each state moves one index up and the last wraps to the front: on, off, off
// becomes off, on, off. The other way, the first wraps to the end.
void MarkerProgram::rotateStates(bool towardHigher)
{
    if (towardHigher)
        std::rotate(states.rbegin(), states.rbegin() + 1, states.rend());
    else
        std::rotate(states.begin(), states.begin() + 1, states.end());
}

// Pairs of markers swing like opposite wings: the even one turns about z and back, the odd one
// after it mirrors its roll; both show only in the middle of the swing.
void MarkerProgram::swingWings(float dt)
{
    // Roll and alpha carry over from an even marker to the odd one after it, so the loop must
    // visit them in rising order.
    float roll = 0.0f;
    float alpha = 0.0f;
    for (size_t i = 0; i < markers.size(); ++i)
    {
        if (i % 2 == 1)
        {
            orientMarker(i, Ogre::Quaternion(Ogre::Degree(-roll), Ogre::Vector3::UNIT_Z));
            setMarkerAlpha(i, alpha);
            continue;
        }
        // Here cycleSeconds serves as the swing speed in radians per second, not as a duration.
        turnMarker(i, 2, dt * cycleSeconds * (phase == 0 ? 1.0f : -1.0f));
        roll = rollDegrees(poses[i].orientation);
        // The opening rises from 0 to 1 between 3 and 6 degrees, then drops towards 0 at 20. At 13
        // degrees it is 1 - 10/17, about 0.41, which gives an alpha of about 0.14.
        float opening = 0.0f;
        if (roll > 6.0f)
            opening = 1.0f - (std::min(roll, 20.0f) - 3.0f) / 17.0f;
        else if (roll > 3.0f)
            opening = (roll - 3.0f) / 3.0f;
        alpha = 0.35f * opening;
        setMarkerAlpha(i, alpha);
        // The swing turns back at 30 degrees and at -3, both outside the visible range, so the
        // reversal is not seen. The phase is shared by all pairs.
        if (roll >= 30.0f)
            phase = 1;
        else if (roll <= -3.0f)
            phase = 0;
    }
}

// Sparks rise through the parent, fading in below its centre and out above it, and start again
// from a random point of the lower half of the unit sphere.
void MarkerProgram::riseSparks(float dt, float rise)
{
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const Ogre::Vector3 position = poses[i].position + Ogre::Vector3(0.0f, rise * dt, 0.0f);
        placeMarker(i, position);
        // With a rise of 1, a spark starting dark at y = -1 is fully visible after two thirds of a
        // second, passes the centre after one second and goes out two seconds later, near y = 2.
        const float alpha = clampUnit(markerAlpha(i) + (position.y < 0.0f ? 1.5f : -0.5f) * dt);
        setMarkerAlpha(i, alpha);
        turnMarker(i, 2, 3.0f * dt);
        turnMarker(i, 1, 3.0f * dt);
        // A spark below the centre is kept even at zero alpha, since it is just about to fade in.
        // Only one that has gone out at or above the centre is reborn.
        if (alpha > 0.0f || position.y < 0.0f)
            continue;
        RandomGenerator& random = RandomGenerator::shared();
        scaleMarker(i, 0.05f + 0.15f * unitDraw());
        orientMarker(i, random.randomOrientation());
        Ogre::Vector3 start = random.randomVector(1.0f);
        // A zero vector has no direction, so it is left as it is and the spark starts at the
        // centre.
        if (start.length() > 0.0f)
            start.normalise();
        start.y = -std::fabs(start.y);
        placeMarker(i, start);
    }
}

// Rings grow by five per cent while they fade, each reborn just inside the next; with
// followBody they take the owner's body alpha instead of fading.
void MarkerProgram::growRings(float dt, bool followBody)
{
    // The rings share the range from 1 to 1.05 evenly: six of them are 0.01 apart.
    const float spacing = 0.05f / static_cast<float>(spacingDivisor());
    // Runs once per start: it makes the states animated, so the test fails on later steps.
    if (states[0] == stateOff)
        for (size_t i = 0; i < markers.size(); ++i)
        {
            states[i] = stateAnimated;
            if (!followBody)
                setMarkerAlpha(i, 1.0f);
            scaleMarker(i, 1.0f + spacing * static_cast<float>(i));
        }
    float bodyAlpha = 1.0f;
    if (followBody)
    {
        const ModelObject* parent = markers[0]->getParent();
        bodyAlpha = listOwner ? listOwner->getMarkerBodyAlpha() : parent ? parent->getAlpha() : 1.0f;
    }
    // Going from the last ring down means the ring at i + 1 has already grown in this step when
    // ring i is placed against it. The last ring wraps to ring 0, which has not.
    for (size_t i = markers.size(); i-- > 0;)
    {
        float scale = poses[i].scale + 0.3f * dt;
        if (scale > 1.05f)
        {
            scale = poses[(i + 1) % markers.size()].scale - spacing;
            orientMarker(i, followBody ? RandomGenerator::shared().randomOrientation()
                                       : Ogre::Quaternion(Ogre::Radian(Ogre::Math::TWO_PI * unitDraw()),
                                                          Ogre::Vector3::UNIT_Y));
        }
        else
            turnMarker(i, 1, (i % 2 == 0 ? 0.6f : -0.6f) * dt);
        scaleMarker(i, scale);
        // Fades from 1 at scale 1 to 0 at scale 1.05, so a scale of 1.025 gives 0.5. A ring reborn
        // below scale 1 is clamped to full alpha.
        setMarkerAlpha(i, followBody ? bodyAlpha
                                     : 1.0f - (std::min(std::max(scale, 1.0f), 1.05f) - 1.0f) / 0.05f);
    }
}

// The alpha follows the cycle up and, after the next cycle end, down again.
void MarkerProgram::breathe(bool cycleEnd)
{
    float alpha = 0.0f;
    if (cycleSeconds > 0.0f)
    {
        const float progress = elapsed / cycleSeconds;
        alpha = clampUnit(phase == 0 ? progress : 1.0f - progress);
    }
    for (size_t i = 0; i < markers.size(); ++i)
        setMarkerAlpha(i, alpha);
    // The phase flips only after the alphas are set; flipped earlier, the last rising step would
    // show 0 instead of 1. A full breath takes two cycles.
    if (cycleEnd)
        phase = 1 - phase;
}

// The markers shrink from four times their size while they fade in over the first cycle, then
// keep spinning.
void MarkerProgram::spinIn(float dt)
{
    if (phase == 0)
    {
        float progress = cycleSeconds > 0.0f ? clampUnit(elapsed / cycleSeconds) : 1.0f;
        for (size_t i = 0; i < markers.size(); ++i)
        {
            // Detects that the first cycle is over: elapsed has started again, so progress is
            // below the alpha already reached. Progress then stays 1 for the remaining markers
            // too, and all end at full alpha and normal scale.
            if (progress != 1.0f && markerAlpha(i) > progress)
            {
                phase = 1;
                progress = 1.0f;
            }
            setMarkerAlpha(i, progress);
            // Halfway through the cycle the scale is 2.5 and the alpha 0.5.
            scaleMarker(i, 4.0f - 3.0f * progress);
            turnMarker(i, 2, 8.0f * dt);
        }
        return;
    }
    for (size_t i = 0; i < markers.size(); ++i)
        turnMarker(i, 2, 8.0f * dt);
}

// The markers shuttle along their z axis between -1 and 1 and fade near both ends; a marker
// facing forward (identity) travels up, a half-turned one down.
void MarkerProgram::shuttle(float dt)
{
    if (states[0] == stateOff)
        for (size_t i = 0; i < markers.size(); ++i)
        {
            states[i] = stateAnimated;
            setMarkerAlpha(i, 1.0f);
            scaleMarker(i, 0.8f + 0.4f * unitDraw());
            const bool odd = i % 2 == 1;
            placeShuttle(i, odd ? 1.0f : -1.0f);
            orientMarker(i, odd ? halfTurnAboutY : Ogre::Quaternion::IDENTITY);
        }
    for (size_t i = markers.size(); i-- > 0;)
    {
        // The exact comparison works because this pattern stores only the identity or the half
        // turn. Any other turn given to a marker would make it count as travelling down.
        const bool forward = poses[i].orientation.w == 1.0f;
        Ogre::Vector3 position = poses[i].position;
        position.z += (forward ? 1.0f : -1.0f) * dt * forcedCycleSeconds * poses[i].scale;
        // Clamped so that the end tests below meet exactly 1 or -1.
        position.z = std::min(std::max(position.z, -1.0f), 1.0f);
        placeMarker(i, position);
        const float depth = std::fabs(position.z);
        // Full alpha up to a depth of 0.8, then down to 0 at the end: a depth of 0.9 gives 0.5.
        setMarkerAlpha(i, depth < 0.8f ? 1.0f : 1.0f - (std::min(depth, 1.0f) - 0.8f) / 0.2f);
        if ((position.z >= 1.0f && forward) || (position.z <= -1.0f && !forward))
        {
            // The alpha is 0 at the end, so the jump to a new x, y, scale and direction is not
            // visible.
            placeShuttle(i, position.z);
            scaleMarker(i, 0.8f + 0.4f * unitDraw());
            orientMarker(i, position.z > 0.0f ? halfTurnAboutY : Ogre::Quaternion::IDENTITY);
        }
    }
}

void MarkerProgram::placeShuttle(size_t i, float z)
{
    // Both offsets fall between -0.25 and 0.25, so the tracks stay close to the z axis.
    const float x = 0.5f * unitDraw() - 0.25f;
    const float y = 0.5f * unitDraw() - 0.25f;
    placeMarker(i, Ogre::Vector3(x, y, z));
}

// The new turn is multiplied on the right, so it acts about the marker's own axis as already
// turned, not the parent's.
void MarkerProgram::turnMarker(size_t i, int axis, float angle)
{
    orientMarker(i, poses[i].orientation * Ogre::Quaternion(Ogre::Radian(angle), axisVector(axis)));
}

// This and the next two helpers write the pose and the node together. Setting the node alone would
// be undone by the next pattern step, which starts from the pose.
void MarkerProgram::placeMarker(size_t i, const Ogre::Vector3& position)
{
    poses[i].position = position;
    markers[i]->setNodePosition(position);
}

void MarkerProgram::orientMarker(size_t i, const Ogre::Quaternion& orientation)
{
    poses[i].orientation = orientation;
    markers[i]->setNodeOrientation(orientation);
}

void MarkerProgram::scaleMarker(size_t i, float scale)
{
    poses[i].scale = scale;
    markers[i]->setScale(Ogre::Vector3(scale), false);
}

void MarkerProgram::setMarkerAlpha(size_t i, float alpha)
{
    markers[i]->setAlpha(alpha);
}

// Alpha has no copy in the poses; it is read back from the model, so a change made through
// setAlpha affects the next fade.
float MarkerProgram::markerAlpha(size_t i) const
{
    return markers[i]->getAlpha();
}
