#pragma once
// The areas and levels of the world and the current area and level. Shell until the game rules:
// no area is loaded, so every question gets the answer the game gives without one (a session
// colour, not a limbus, no current level, the asteroid drift defaults).

#include <OgreColourValue.h>
#include <OgreVector3.h>

class AreaCatalogue
{
public:
    AreaCatalogue() = default;

    bool hasCurrentLevel() const { return false; }
    bool isCurrentAreaLimbus() const { return currentAreaLimbus; }
    bool isAreaLimbus(int) const { return false; }
    // The session's current colour.
    Ogre::ColourValue getCurrentColour() const;
    // Without a limbus area: the session's prime colour brought to brightness 0.7.
    Ogre::ColourValue getLimbusColour() const;
    // The current level's asteroid drift ("MovementProbability", "MovementDirection"); without a
    // level 0.1 and no direction.
    float getMovementProbability() const { return 0.1f; }
    Ogre::Vector3 getMovementDirection() const { return Ogre::Vector3::ZERO; }

    // Until areas are read, whoever stands in for the level set-up says whether the current area
    // is a limbus (the asteroid field then pre-builds the other areas' asteroids).
    bool currentAreaLimbus = false;
};
