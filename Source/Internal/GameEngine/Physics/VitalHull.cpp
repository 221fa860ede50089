/*
 * Runs a hull whose inner core model beats while exposed. The core is built once from the loaded
 * model name; afterwards activateCore and deactivateCore switch a flag and the hull's query flags,
 * and updateCore turns that flag, the hull's life and the clock into the core's alpha and scale.
 * The heartbeat lives in one signed phase whose sign gives the direction. A hull without a core
 * model still keeps its layer and query flags.
 */
#include "GameEngine/Physics/VitalHull.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// Heartbeat phase: 1..3.5 while the core swells, -3.5..-1 while it shrinks.
constexpr float pulseLow = 1.0f;
constexpr float pulseHigh = 3.5f;
constexpr float pulseSpan = 2.5f;
constexpr float swellRate = 24.0f;
constexpr float shrinkRate = 4.0f;
}

VitalHull::VitalHull(XmlElement* element, ComponentOwner* owner) : Hull(element, owner)
{
    // Loading comes first because createCore reads the model name; without a "HullVitalData" block
    // the name stays empty and no core is made.
    loadHullVitalData(element);
    createCore();
    deactivateCore();
}

VitalHull::~VitalHull()
{
    delete core;
    core = nullptr;
}

void VitalHull::loadHullVitalData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("HullVitalData") : nullptr;
    if (!data)
        return;
    data->queryStringAttribute("VitalCoreModelFileName", &coreModelFileName);
    data->queryIntAttribute("VitalHullLayer", &vitalLayer);
}

void VitalHull::saveHullVitalData(XmlElement* element)
{
    if (!element)
        return;
    // The call must stay qualified: saveHullType is overridden to call this method, so a virtual
    // call would recurse without end.
    Hull::saveHullType(element);
    XmlElement* data = new XmlElement("HullVitalData");
    data->setAttribute(std::string("VitalCoreModelFileName"), coreModelFileName);
    data->setIntAttribute("VitalHullLayer", vitalLayer);
    element->linkEndChild(data);
}

void VitalHull::createCore()
{
    if (coreModelFileName.empty())
        return;
    core = new ModelObject(coreModelFileName, getLocalScale() * coreScale, this, Ogre::Vector3::ZERO,
                           Ogre::Quaternion::IDENTITY);
    corePulse = pulseLow;
}

void VitalHull::reset()
{
    Hull::reset();
    resetCore();
    deactivateCore();
}

void VitalHull::resetCore()
{
    if (!core)
        return;
    core->reset();
    core->scaleNode(core->getLocalScale(), false);
    corePulse = pulseLow;
}

void VitalHull::activateCore()
{
    coreActive = true;
    // A dead hull records the flag but does not become a lock-on target.
    if (isAlive())
        setQueryFlags(exposedCoreFlags);
}

void VitalHull::deactivateCore()
{
    coreActive = false;
    setQueryFlags(aliveFlags);
}

void VitalHull::setLife(float value)
{
    Hull::setLife(value);
    if (value == 0.0f)
        setQueryFlags(aliveFlags);
}

void VitalHull::setAlpha(float a)
{
    if (!isAlive() && !(getAlpha() > 0.0f))
        return;
    Hull::setAlpha(a);
    // This lasts only until the next updateCore, which forces 1 on an exposed live core and 0 on
    // one that is hidden or dead.
    if (core)
        core->setAlpha(a);
}

void VitalHull::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                           const std::vector<std::string>* names, bool makeDefault)
{
    Hull::setColours(diffuse, emissive, names, makeDefault);
    if (core)
        core->setColours(diffuse, emissive, names, makeDefault);
}

void VitalHull::blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                             bool skipDiffuse, bool skipEmissive)
{
    Hull::blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
    if (core)
        core->blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
}

void VitalHull::updateCore()
{
    if (!core)
        return;
    if (!coreActive || !isAlive())
    {
        if (core->getAlpha() > 0.0f)
            core->setAlpha(0.0f);
        return;
    }
    if (core->getAlpha() < 1.0f)
        core->setAlpha(1.0f);
    const GameClock* clock = Singleton<GameClock>::instance;
    const float dt = clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
    // The ratio answers 1 without a maximum life, so a core without one beats at rest pace.
    const float h = std::clamp(getLifeRatio(), 0.1f, 1.0f);
    // The beat quickens as life falls: pace is 1 at full life, 2 at half, and 2.8 at a tenth or
    // below.
    const float pace = 3.0f - 2.0f * h;
    float u = 0.0f;
    if (corePulse >= 0.0f)
    {
        // At full life a step of 0.05 s adds 1.2, so phase 1 becomes 2.2 and the scale 0.666. The
        // clamp drops any overshoot, and reaching 3.5 flips the phase to -3.5.
        const float t = std::clamp(corePulse + pace * swellRate * dt, pulseLow, pulseHigh);
        u = (t - pulseLow) / pulseSpan * coreScale + coreScale;
        corePulse = t >= pulseHigh ? -pulseHigh : t;
    }
    else
    {
        const float t = std::clamp(corePulse + pace * shrinkRate * dt, -pulseHigh, -pulseLow);
        // Runs from 0.9 at phase -3.5 back to 0.45 at -1, meeting the swelling half at both ends;
        // -2.25 gives 0.675.
        u = std::fabs((t + pulseHigh) / pulseSpan * coreScale - coreScale) + coreScale;
        corePulse = t >= -pulseLow ? pulseLow : t;
    }
    core->setLocalScale(Ogre::Vector3(u, u, u));
}
