#pragma once
// The cockpit's bonus rings: a pair of rings and a texts anchor that swing round the HUD towards
// the nearest bonus item (or marker, in the run modes), its name and its remaining bonus time or
// the mission count beside it, a save icon that blinks on checkpoint missions, and a short flash
// of rings or squares for each collection the goal manager reports.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class Item;
class ModelObject;
class Prompter;

class HudBonusRings
{
public:
    enum Phase
    {
        Idle = 0,
        Appearing = 1,
        Shown = 2,
        Disappearing = 3
    };

    HudBonusRings(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                  const Ogre::Vector3& position, float size, const Ogre::ColourValue& colour);
    ~HudBonusRings();
    HudBonusRings(const HudBonusRings&) = delete;
    HudBonusRings& operator=(const HudBonusRings&) = delete;

    void update();
    void reset();
    // A collection flash of the item kind (the goal handlers' write).
    void startFlash(int kind);
    static float durationOf(int phase);

    bool modeFlags = false;
    Item* trackedItem = nullptr;
    int phase = Idle;
    int baseKind = 6;
    int flashKind = 6;
    float flashProgress = 1.0f;
    float phaseProgress = 0.0f;
    float size = 0.0f;
    uint32_t phaseStart = 0;
    uint32_t lastSearch = 0;
    uint32_t flashStart = 0;
    int missionTotal = 0;
    ModelObject* outerRing = nullptr;
    ModelObject* innerRing = nullptr;
    ModelObject* flashRing = nullptr;
    ModelObject* flashRing2 = nullptr;
    ModelObject* flashSquare0 = nullptr;
    ModelObject* flashSquare1 = nullptr;
    ModelObject* saveIcon = nullptr;
    ModelObject* anchor = nullptr;
    Prompter* valueText = nullptr;
    Prompter* nameText = nullptr;
    // Other HUD texts the rings' texts must not cover (the compass's name and the cockpit's shown
    // weapon icons' texts), given before each update, and whether the rings' texts are hidden for
    // them.
    std::vector<Prompter*> textsToClear;
    bool textsHidden = false;

private:
    void enterPhase(int newPhase);
    void stepFlash(float dt);
    void showValue(bool changed);
    void keepTextsClear();
    int countMissions() const;
};
