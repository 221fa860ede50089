#pragma once
// One area of the world: its names, its main and anti colours, its fog, whether it is a limbus,
// its own player ship and its levels. Read from an "AREA" element of a levels file; entering it
// colours the whole scene, sets the fog and puts the player in the right ship.

#include "Game/Rules/Level.h"

#include <OgreColourValue.h>

#include <string>
#include <vector>

class Player;
class Unit;
class XmlElement;

class Area
{
public:
    // An area from values alone (no element, no ship, no materials, no fog): what stands in for
    // a levels file where a scene or a test sets its areas up itself.
    Area(const Ogre::ColourValue& colour = Ogre::ColourValue::White, bool isLimbus = false,
         const std::string& completionText = "", const std::vector<Level>& levelList = {});
    // Read from the element, then its materials and its ship built.
    Area(int index, const XmlElement* element);

    // Reads the area; false when "AreaData" or "LEVELS" is missing (the caller drops the area).
    bool parse(const XmlElement* element);
    // Material names and colour textures, the area's own ship (inactive), the fog clamps.
    void buildMaterials();
    void enter();
    // Makes this area's ship the one the player flies.
    void activatePlayerUnit(bool resetMotion);
    // Scene fog from the area's fog and main colour; blend >= 0 fades it toward black and opens
    // it, a negative blend applies it as it is.
    void applyFog(float blend) const;
    void clearFog() const;
    void applyScreenMaterials() const;
    // Every primary level's saved run finished at least once (an area without levels is).
    bool isComplete() const;
    // The level's saved run finished at least once (false for an index out of range).
    bool isLevelComplete(int levelIndex) const;
    // Where the story goes on in this area when it comes back from the limbus: the given level
    // while its run is not finished, else the next level after it, neither secondary nor a dream,
    // whose run is not; the given level when every one after it is finished.
    int findStoryLevel(int fromLevel) const;
    bool isAtStart() const;
    int findFirstOneiricLevel() const;
    int countSecondaryLevels() const;
    // Whether the fog values ask for fog at all.
    bool hasFog() const { return fogDensity > 0.0f || (fogStart >= 0.0f && fogEnd > 0.0f); }
    // The current level, null when the area has none.
    Level* getCurrentLevel();
    const Level* getCurrentLevel() const;

    static std::string readUnitFileName(const XmlElement* element);
    static std::string readAvatarFileName(const XmlElement* element);
    static Ogre::ColourValue readMainColour(const XmlElement* element);
    // Density into 0..1, start and end at least 0, and linear fog's end past its start.
    static void clampFog(float& density, float& start, float& end);

    int index = 0;
    std::string name;
    std::string iconFileName;
    std::string avatarFileName;
    std::string unitFileName;
    Ogre::ColourValue mainColour = Ogre::ColourValue::Black;
    Ogre::ColourValue antiColour = Ogre::ColourValue::Black;
    std::string flashMaterial;
    std::string adMaterial;
    std::string extraAdMaterial;
    std::vector<Level> levels;
    int currentLevel = 0;
    Player* player = nullptr; // the session's player when the area was built; not owned
    Unit* unit = nullptr;     // the area's own ship, in the unit manager's pools
    bool limbus = false;
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    // The catalogue's completion string of this area: one character per area, '1' when that
    // area's ship completed this one, '0' when not yet, 'X' for a limbus (never counted).
    std::string completion;
};
