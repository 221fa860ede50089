#pragma once
// The cockpit's orbit display: the hit chain shown as spinning orbits around a globe, warning
// rings and a repeated warning text when a boss fight begins, a spiral ray fired across the view
// when a stage is presented, and a geodome that pulses around the scene when an item asks for it.
// Everything runs on game time, so it stands still while game time is frozen.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class ModelObject;

class HudOrbitDisplay
{
public:
    static constexpr int warningRingCount = 4;
    static constexpr int spiralRayCount = 10;
    static constexpr int orbitCount = 21;
    static constexpr int subOrbitCount = 25;

    HudOrbitDisplay(ModelObject* parent, const Ogre::Vector3& rayPoint, const Ogre::ColourValue& colour);
    ~HudOrbitDisplay();
    HudOrbitDisplay(const HudOrbitDisplay&) = delete;
    HudOrbitDisplay& operator=(const HudOrbitDisplay&) = delete;

    // Once per render step.
    void update();
    void reset();
    // Starts the boss warning: 3.5 s of game time.
    void restart();
    // Recolours the orbits, sub-orbits and globe from the shared colour.
    void recolour();
    void fireSpiralRay(const Ogre::Vector3& from, const Ogre::Vector3& to, float strength);

    bool full = true;
    std::vector<ModelObject*> warningRings; // owned
    std::vector<ModelObject*> spiralRays;   // owned
    float warningBoost = 0.0f;
    std::vector<ModelObject*> orbits;    // owned
    std::vector<ModelObject*> subOrbits; // owned
    ModelObject* globe = nullptr;        // owned
    ModelObject* geodome = nullptr;      // owned
    uint32_t pulseStart = 0;
    uint32_t warningStart = 0;
    bool pulseActive = false;
    float pulseLevel = 0.0f;
    float warningProgress = 1.0f;
    std::vector<float> rayProgress;
    Ogre::Vector3 rayFrom = Ogre::Vector3::ZERO;
    Ogre::Vector3 rayTo = Ogre::Vector3::ZERO;
    float rayStrength = 1.0f;
    std::vector<Ogre::Vector3> rayStarts;

private:
    void stepRays(float b);
    void stepWarning(float b);
    void stepPulse(float b);
};
