#pragma once
// The HUD's armour line: the player ship's armour as one line of text under the score (the pieces
// left, full and empty), refreshed when the armour changes. It reads beside the cockpit's spirit
// model, which shows the same armour as rings and icons. In versus each half of the screen has a
// line of its own ship's status: its armour (its hull's life when it carries no armour pieces,
// as the versus ships do) and its boost's charge.

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <string>

class ModelObject;
class Prompter;

class HudArmourLine
{
public:
    // Parent: the axis anchor; the text stands at the given position (the cockpit's spirit position).
    // The line of the session's player unit, or with the second flag of its second player's.
    HudArmourLine(const std::string& font, ModelObject* parent, const Ogre::Vector3& spiritPosition, float size,
                  const Ogre::ColourValue& colour, bool secondPlayer = false);
    ~HudArmourLine();
    HudArmourLine(const HudArmourLine&) = delete;
    HudArmourLine& operator=(const HudArmourLine&) = delete;

    // Render steps: the line of its ship, when it changed.
    void update();
    // The ship's status (armour or hull, and boost) instead of its armour pieces alone.
    void showShipStatus();
    // Forgets the line shown, so the next update writes it again.
    void reset();
    void setColour(const Ogre::ColourValue& colour);

    // "Armour  [#][#][ ]": the label, then one box per piece of the maximum, filled for each left.
    static Ogre::UTFString armourText(const Ogre::UTFString& label, unsigned count, unsigned maximum);
    // "Armour  [#][ ]  Boost  [###  ]": the armour pieces, or the hull's life in percent for a ship
    // without armour pieces, then the boost's charge (0 to 1) in five steps.
    static Ogre::UTFString statusText(const Ogre::UTFString& armourLabel, unsigned count, unsigned maximum,
                                      float life, float maximumLife, const Ogre::UTFString& boostLabel,
                                      float boostCharge);

    Prompter* getPrompter() const { return prompter; }
    ModelObject* getTextCarrier() const { return textCarrier; }
    const Ogre::UTFString& getShownText() const { return shown; }

private:
    Prompter* prompter = nullptr;
    ModelObject* textCarrier = nullptr;
    Ogre::UTFString shown;
    bool secondPlayer = false;
    bool shipStatus = false;
};
