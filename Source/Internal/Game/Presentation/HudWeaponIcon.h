#pragma once
// One weapon-charge icon of the cockpit's column: when the charge of the ship's boost or of one
// of its weapons drops from full, the icon slides into the column, shows its name and its charge
// in percent while it recharges, announces when it is full and fades away. The cockpit drives it
// once per render step through the step of its state.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;
class Prompter;

// One slide of the icon's anchor.
struct HudIconMove
{
    Ogre::Vector3 from = Ogre::Vector3::ZERO;
    Ogre::Vector3 to = Ogre::Vector3::ZERO;
    float duration = 0.0f;
    uint32_t start = 0; // game ms, set again when the move becomes the first of the queue
};

class HudWeaponIcon
{
public:
    enum State
    {
        Finished = 0,
        Begin = 1,
        Charging = 2,
        Recharging = 3,
        Full = 4,
        FadingOut = 5
    };
    static constexpr int typeCount = 7;

    HudWeaponIcon(int type, const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                  const Ogre::Vector3& columnPosition, float size, const Ogre::ColourValue& colour);
    ~HudWeaponIcon();
    HudWeaponIcon(const HudWeaponIcon&) = delete;
    HudWeaponIcon& operator=(const HudWeaponIcon&) = delete;

    // Every render step while shown: progress, the running slide, the axis line, the texts.
    void update();
    // Back to hidden, idle, without slides; tinted in the ship owner's colour (but type 0).
    void reset();
    // The state steps, with the charge read this step (negative: taken as full).
    void begin();
    void showCharging(float charge);
    void showRecharging(float charge);
    void showFull();
    void fadeOut();
    void enterState(int newState);

    // The mesh and the name text of an icon type.
    static const char* meshOf(int type);
    static int nameTextOf(int type);
    // The seconds a state lasts.
    static float durationOf(int state);

    int type = 0;
    float progress = 0.0f;
    uint32_t stateStart = 0;
    int state = Finished;
    ModelObject* anchor = nullptr;
    ModelObject* iconModel = nullptr;
    ModelObject* barModel = nullptr;
    ModelObject* axisModel = nullptr;
    Prompter* nameText = nullptr;
    Prompter* valueText = nullptr;
    Ogre::Vector3 basePosition = Ogre::Vector3::ZERO;
    std::vector<HudIconMove> moves;

private:
    void showCharge(float charge);
    Ogre::ColourValue colour;
};
