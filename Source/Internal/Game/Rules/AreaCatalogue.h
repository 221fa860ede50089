#pragma once
// The areas and levels of the world and the current area and level. Shell until the game rules:
// the areas hold their main colour, limbus flag, completion text and levels (flags, goals and
// icon file names) as whoever stands in for the level loader sets them, there is no current
// level, and every other question gets the answer the game gives without a loaded catalogue (a
// session colour, the asteroid drift defaults).

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <vector>

struct Level
{
    bool secondary = false;
    bool oneiric = false;
    std::string goalsFile; // the key of the level's mission group
    std::string iconFile;  // mesh shown at the end of the level's spoke on a progress wheel
};

struct Area
{
    Area(const Ogre::ColourValue& colour = Ogre::ColourValue::White, bool isLimbus = false,
         const std::string& completionText = "", const std::vector<Level>& levelList = {})
        : mainColour(colour), limbus(isLimbus), completion(completionText), levels(levelList)
    {
    }

    Ogre::ColourValue mainColour;
    bool limbus;
    // One character per level: '1' completed, '0' not, 'X' not counted.
    std::string completion;
    std::vector<Level> levels;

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
    // Whether the area's level is a secondary level; false out of range.
    bool isLevelSecondary(int area, int level) const;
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
    // Levels over all areas, over the limbus areas, and secondary levels over the other areas.
    int countLevels() const;
    int countLimbusLevels() const;
    int countSecondaryLevels() const;
    // The share of done ('1') levels among the counted (not 'X') ones of the area's completion
    // text; 1.0 without a '0', for an empty text or an index out of range.
    float getCompletionRatio(int index) const;
    // Every area complete and no completion text holding a '0'.
    bool isAllComplete() const;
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

private:
    // The levels over all areas for which counted(area, level) holds.
    template <typename Counted>
    int countLevelsWhere(Counted counted) const;
};
