#pragma once
// The areas and levels of the world and the current area and level. Shell until the game rules:
// the areas hold only their main colour and limbus flag, there is no current level, and every
// other question gets the answer the game gives without a loaded catalogue (a session colour,
// the asteroid drift defaults).

#include <OgreColourValue.h>
#include <OgreVector3.h>

#include <string>
#include <vector>

struct Area
{
    Ogre::ColourValue mainColour = Ogre::ColourValue::White;
    bool limbus = false;
    // One character per level: '1' completed, '0' not, 'X' not counted.
    std::string completion;

    // Every level done. Until levels are read: no level left at '0'.
    bool isComplete() const { return completion.find('0') == std::string::npos; }
};

class AreaCatalogue
{
public:
    AreaCatalogue() = default;

    bool hasCurrentLevel() const { return false; }
    int getAreaCount() const { return static_cast<int>(areas.size()); }
    // The current area's limbus flag, or the stand-in flag below.
    bool isCurrentAreaLimbus() const { return currentAreaLimbus || isAreaLimbus(currentArea); }
    // False out of range.
    bool isAreaLimbus(int index) const;
    // The session's current colour.
    Ogre::ColourValue getCurrentColour() const;
    // The current area's main colour; without areas the session's colour.
    Ogre::ColourValue getCurrentMainColour() const;
    // Area index's main colour; out of range the current main colour.
    Ogre::ColourValue getAreaMainColour(int index) const;
    // The main colour of the first limbus area; without one the session's prime colour brought to
    // brightness 0.7.
    Ogre::ColourValue getLimbusColour() const;
    // Levels completed over every area (none without levels).
    int countAllCompletedLevels() const { return 0; }
    bool hasPendingHandOver() const { return pendingHandOver >= 0; }
    // Stores the area as a pending hand-over (logged).
    void setPendingHandOver(int area);
    // The current level's asteroid drift ("MovementProbability", "MovementDirection"); without a
    // level 0.1 and no direction.
    float getMovementProbability() const { return 0.1f; }
    Ogre::Vector3 getMovementDirection() const { return Ogre::Vector3::ZERO; }
    bool isCurrentLevelSecondary() const { return currentLevelSecondary; }
    bool isCurrentLevelOneiric() const { return currentLevelOneiric; }
    int getPreviousAreaIndex() const { return previousArea; }
    int getPreviousLevelIndex() const { return previousLevel; }

    std::vector<Area> areas;
    int currentArea = 0;
    int pendingHandOver = -1; // -1: none
    // Set by whoever stands in for the level loader (tests, sandboxes).
    bool currentLevelSecondary = false;
    bool currentLevelOneiric = false;
    // Until areas are read, whoever stands in for the level set-up says whether the current area
    // is a limbus (the asteroid field then pre-builds the other areas' asteroids).
    bool currentAreaLimbus = false;
    int previousArea = -1;
    int previousLevel = -1;
};
