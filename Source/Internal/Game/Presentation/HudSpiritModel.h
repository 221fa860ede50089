#pragma once
// The cockpit's armour and spirit model: armour rings and spheres on the player's ship, a row of
// armour icons, a shockwave, the spirit figure with its wings and hair, a spark burst, two pads,
// a front panel and a warning text. One animation per armour event (state 1 refilled, 2 a piece
// added, 3 already full, 4 a piece lost), each lasting as long as the ship's timed effect; a
// request made while one runs waits one step and finishes the running one at once.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;
class Prompter;
class Unit;

class HudSpiritModel
{
public:
    static constexpr int ringCount = 4;
    static constexpr int sphereCount = 8;
    static constexpr int hairCount = 20;

    HudSpiritModel(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                   const Ogre::Vector3& spiritPosition, float size, const Ogre::ColourValue& colour);
    ~HudSpiritModel();
    HudSpiritModel(const HudSpiritModel&) = delete;
    HudSpiritModel& operator=(const HudSpiritModel&) = delete;

    void setState(int newState);
    // Asks for a state: at once while idle, else at the next update (the requesters' pattern).
    void requestState(int newState);
    // Once per render step.
    void update();
    void reset();
    // The human unit's aim: the pads' targets beside the two aim points.
    void alignToTarget(const Ogre::Vector3& target1, const Ogre::Vector3& target2, bool leftSide);

    int state = 0;
    int pendingState = -1;
    uint32_t stateStart = 0;
    float stateFade = 1.0f;
    Ogre::Vector3 spiritPosition = Ogre::Vector3::ZERO;
    uint32_t sparkStart = 0;
    // 1.0 idle, negative: a burst requested, 0..0.9 running.
    float sparkProgress = 1.0f;
    std::vector<ModelObject*> sparks;
    std::vector<ModelObject*> armourIcons;
    std::vector<ModelObject*> armourRings;
    std::vector<ModelObject*> armourSpheres;
    bool showPads = false;
    bool hidePads = false;
    bool aimPads = false;
    Ogre::Vector3 pad1Target = Ogre::Vector3::ZERO;
    Ogre::Vector3 pad2Target = Ogre::Vector3::ZERO;
    uint32_t padsShownAt = 0;
    ModelObject* pad1 = nullptr;
    ModelObject* pad2 = nullptr;
    ModelObject* frontPanel = nullptr;
    ModelObject* shockwave = nullptr;
    ModelObject* spiritBody = nullptr;
    ModelObject* spiritLeft = nullptr;
    ModelObject* spiritRight = nullptr;
    std::vector<ModelObject*> hairs;
    std::vector<float> hairPhase;
    std::vector<float> hairWeight;
    std::vector<Ogre::Vector3> hairBase;
    bool spiritActive = false;
    float spiritProgress = 1.0f;
    uint32_t spiritStart = 0;
    std::vector<Ogre::Vector3> iconHome;
    Prompter* warningText = nullptr;
    // Whether a ship without armour pieces is warned of it ("NO ARMOUR" and its sound); off in
    // versus, whose ships carry none and show their hulls' life instead.
    bool warnsWithoutArmour = true;
    float iconSpacing = 0.0f;

private:
    // The session's player ship and what the steps read of it.
    static Unit* ship();
    static int armourCount();
    static float shipSize();
    static float effectProgress();
    // Puts the model on the ship, in its parent's frame.
    void placeOnShip(ModelObject* model) const;
    void spinRings(int count, float dt);
    void stepIdle(float dt);
    void stepRefilled(float dt);
    void stepAdded(float dt);
    void stepFull(float dt);
    void stepLost(float dt);
    void stepSpirit(float dt);
    void stepSparks(float dt);
    void stepSpheres(float p, float dt, bool flash);
    void stepShockwaveGrowth(float p);
    void rememberIcons(int below);
    void showArmourMessage(int text, float displaySeconds, float fadeSeconds, bool sound);
    void finishState();
};
