#pragma once
// The world read from one levels file: its areas (each with its levels), which area and level
// are current, which area's ship the player flies, and one completion string per area (kept with
// the area) telling which areas' ships completed it. Enters areas and levels, switches the
// player between the areas' ships, answers the colour and progress questions of the whole game,
// unseals gates as areas are completed, and holds the boss table of the selection screen.
// Logic thread only.

#include "Game/Rules/Area.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <utility>
#include <vector>

class Gate;

class AreaCatalogue
{
public:
    AreaCatalogue();
    ~AreaCatalogue();
    AreaCatalogue(const AreaCatalogue&) = delete;
    AreaCatalogue& operator=(const AreaCatalogue&) = delete;

    // Appends the areas of a levels file and rebuilds the completion strings. A file that cannot
    // be read, or has no "AREAS", changes nothing (logged); an "AREA" without "AreaData" or
    // "LEVELS" is dropped (logged) and takes no index.
    void load(const std::string& path);
    // Enters area a and then its level l. An area index out of range enters nothing and a level
    // index out of range keeps the area's level (both logged).
    void setCurrent(int area, int level);
    void unsealGates(bool includeLimbus);
    void recordUnitCompletion();
    void announceUnsealing();
    Gate* findGateToUnseal() const;
    void restoreCompletions();
    void placeAltarItems();
    void selectAreaUnit(int index);
    void cycleAreaUnit(int steps);
    void placeAreaUnits(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    void chooseColourMode(const Area* area);
    // Rebuilds every completion string from the areas' limbus flags ('0' and 'X').
    void buildCompletions();

    int getAreaCount() const { return static_cast<int>(areas.size()); }
    Area* getCurrentArea();
    const Area* getCurrentArea() const;
    // The current area's current level; null without one.
    const Level* getCurrentLevel() const;
    bool hasCurrentLevel() const { return getCurrentLevel() != nullptr; }
    bool isCurrentAreaLimbus() const;
    // False out of range.
    bool isAreaLimbus(int index) const;
    // Whether the area's level is a secondary level; false out of range.
    bool isLevelSecondary(int area, int level) const;
    // Colours: without areas the session's colours answer.
    Ogre::ColourValue getCurrentMainColour() const;
    Ogre::ColourValue getCurrentColour() const;
    // Area index's main colour; out of range the current main colour.
    Ogre::ColourValue getAreaMainColour(int index) const;
    // The main colour of the first limbus area; without one the session's prime colour brought to
    // brightness 0.7.
    Ogre::ColourValue getLimbusColour() const;
    // The boss table of the selection screen (any other file: a blank text and 0.5).
    static int getBossText0(const std::string& bossFile);
    static int getBossText1(const std::string& bossFile);
    static int getBossText2(const std::string& bossFile);
    static float getBossRating0(const std::string& bossFile);
    static float getBossRating1(const std::string& bossFile);
    static float getBossRating2(const std::string& bossFile);
    int countLevels() const;
    int countLimbusLevels() const;
    int countSecondaryLevels() const;
    int countAllCompletedLevels() const;
    // The '1's of the area's completion string; 0 out of range.
    int countCompletedLevels(int areaIndex) const;
    // The share of done among the counted (not 'X') characters of the area's completion string;
    // 1.0 without a '0', for an empty string or an index out of range.
    float getCompletionRatio(int index) const;
    bool isCurrentLevelOneiric() const;
    bool isCurrentLevelSecondary() const;
    bool wasPreviousLevelSecondary() const { return isLevelSecondary(previousArea, previousLevel); }
    // (area, level) of the first dream level; (-1, -1) when none.
    std::pair<int, int> findFirstOneiricLevel() const;
    bool isAtGameStart() const;
    // Every area complete and no completion string holding a '0'.
    bool isAllComplete() const;
    bool areCompletionsFull() const;
    bool isFlyingFinalUnit() const;
    // The index of the area whose ship the player flies; -1 when none.
    int findPlayerUnitArea() const;
    // The current level's asteroid drift; without a level 0.1 and no direction.
    float getMovementProbability() const;
    Ogre::Vector3 getMovementDirection() const;
    int getPreviousAreaIndex() const { return previousArea; }
    int getPreviousLevelIndex() const { return previousLevel; }
    // The marker item's remembered ship area (saved while nothing is saved yet).
    bool hasPendingHandOver() const { return unitAreaSaved; }
    void setPendingHandOver(int area);

    // The list readers of the menu screens: unit (or avatar) file names and main colours of the
    // kept areas, without building them.
    static void readAreaUnitsAndColours(const std::string& path, std::vector<std::string>& names,
                                        std::vector<Ogre::ColourValue>& colours);
    static void readAreaAvatarsAndColours(const std::string& path, std::vector<std::string>& names,
                                          std::vector<Ogre::ColourValue>& colours);

    int currentArea = 0;
    int previousArea = 0;
    int previousLevel = 0;
    int unitArea = 0;
    bool pendingUnitRestore = false;
    bool unitAreaSaved = false;
    int savedUnitArea = 0;
    bool mainColourMode = false;
    std::vector<Area> areas;

private:
    template <typename Counted>
    int countLevelsWhere(Counted counted) const;
    void switchToAreaUnit(int index);
};
