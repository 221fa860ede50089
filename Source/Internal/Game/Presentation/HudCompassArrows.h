#pragma once
// The cockpit's compass arrows: a ring, an arrow and a long axis line that point at the nearest
// item the HUD may point at, with the item's name, through the phases idle, appear, shown and
// disappear; and the boss arrow, which points from the followed point towards the current
// mission target and blinks while a boss fight runs. Stepped once per render step on game time.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class Item;
class ModelObject;
class Prompter;

class HudCompassArrows
{
public:
    enum Phase
    {
        Idle = 0,
        Appearing = 1,
        Shown = 2,
        Disappearing = 3
    };

    HudCompassArrows(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                     const Ogre::Vector3& position, float size, const Ogre::ColourValue& colour);
    ~HudCompassArrows();
    HudCompassArrows(const HudCompassArrows&) = delete;
    HudCompassArrows& operator=(const HudCompassArrows&) = delete;

    void update();
    void reset();
    // Seconds a phase lasts.
    static float durationOf(int phase) { return phase == Idle ? 2.0f : 1.0f; }

    Item* target = nullptr;
    int targetKind = -1;
    int phase = Idle;
    // 1.0 hidden; [0, 0.5) blinking; [0.5, 1) the last fade. Written by the goal handlers.
    float bossArrowWeight = 1.0f;
    float phaseProgress = 0.0f;
    float size = 0.0f;
    uint32_t phaseStart = 0;
    uint32_t lastSearch = 0;
    ModelObject* bossArrow = nullptr;    // owned
    ModelObject* compassRing = nullptr;  // owned
    ModelObject* axisModel = nullptr;    // owned
    ModelObject* compassArrow = nullptr; // owned
    Prompter* nameText = nullptr;        // owned

private:
    void enterPhase(int newPhase);
    void stepBossArrow(float dt);
    Ogre::Vector3 targetPoint() const;
};
