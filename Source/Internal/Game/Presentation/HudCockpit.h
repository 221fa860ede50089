#pragma once
// The HUD's group of ship-state pieces. Until its spirit model, weapon icons and orbit display
// stand, it shows the player ship's armour as one line of text under the score (the pieces left,
// full and empty), refreshed when the armour changes.

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <string>

class ModelObject;
class Prompter;

class HudCockpit
{
public:
    // Parent: the axis anchor; the text stands at the spirit position.
    HudCockpit(const std::string& font, ModelObject* parent, const Ogre::Vector3& spiritPosition, float size,
               const Ogre::ColourValue& colour);
    ~HudCockpit();
    HudCockpit(const HudCockpit&) = delete;
    HudCockpit& operator=(const HudCockpit&) = delete;

    // Render steps: the armour line of the session's player unit, when it changed.
    void update();
    // Forgets the line shown, so the next update writes it again.
    void reset();
    void setColour(const Ogre::ColourValue& colour);

    // "Armour  [#][#][ ]": the label, then one box per piece of the maximum, filled for each left.
    static Ogre::UTFString armourText(const Ogre::UTFString& label, unsigned count, unsigned maximum);

    Prompter* getPrompter() const { return prompter; }
    const Ogre::UTFString& getShownText() const { return shown; }

private:
    Prompter* prompter = nullptr;
    ModelObject* textCarrier = nullptr;
    Ogre::UTFString shown;
};
