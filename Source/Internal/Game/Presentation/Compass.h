#pragma once
// The HUD compass that points the player at the current goal and types the ticker texts. Shell
// until the in-game presentation: it keeps its owner, its colour and its ticker, and logs.

#include <OgreColourValue.h>
#include <OgreUTFString.h>

#include <vector>

class Element;

class Compass
{
public:
    static constexpr size_t tickerCapacity = 10;

    // The owner is the element the compass is carried by (the player's unit), not owned.
    Compass(Element* owner, const Ogre::ColourValue& colour);

    // Restarts the compass: markers and ticker emptied.
    void reset();
    void setColour(const Ogre::ColourValue& value) { colour = value; }

    Element* getOwner() const { return owner; }
    const Ogre::ColourValue& getColour() const { return colour; }
    std::vector<Ogre::UTFString> ticker;

private:
    Element* owner;
    Ogre::ColourValue colour;
};
