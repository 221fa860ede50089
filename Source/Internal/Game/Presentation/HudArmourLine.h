#pragma once
// The HUD's armour line: the player ship's armour as one line of text under the score (the pieces
// left, full and empty), refreshed when the armour changes. It reads beside the cockpit's spirit
// model, which shows the same armour as rings and icons.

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
    HudArmourLine(const std::string& font, ModelObject* parent, const Ogre::Vector3& spiritPosition, float size,
                  const Ogre::ColourValue& colour);
    ~HudArmourLine();
    HudArmourLine(const HudArmourLine&) = delete;
    HudArmourLine& operator=(const HudArmourLine&) = delete;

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
