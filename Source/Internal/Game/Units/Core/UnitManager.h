#pragma once
// Owns every unit of the running scene: one pool per player (pool i belongs to the player whose
// index is i), the unit-type table that maps unit types to unit files, the spawn table the
// population controller draws on, the nearest-unit and counting queries of weapons, AI and game
// rules, the placing of the units a level's missions ask for, and the unit factory (the second
// source file), which reuses a recycled unit of the same type or tints the unit's materials with
// its player's colour and loads it from its file. Logic thread only.
//
// Elements that are not units (the sandbox's target dummies) can be registered as targets: the
// nearest queries weigh them beside the pooled units.

#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/PoolManager.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CameraRig;
class Component;
class Element;
class Player;
class Unit;
class UnitAI;
class UnitHuman;
struct SpawnRequest;

// One tint step of a builder: every material of the group gets the diffuse factor times the
// colour, and (when emissive is not negative) the emissive factor times the colour.
struct TintStep
{
    std::vector<std::string> group;
    float diffuse = 1.0f;
    float emissive = -1.0f;
};

class UnitManager : public PoolManager
{
public:
    static constexpr int32_t poolCount = 2;
    static constexpr int32_t poolCapacity = 170;
    static constexpr const char* unitFolder = "..//XML//Units//";
    static constexpr const char* typeTablePath = "..//XML//Units//UnitTypesZOR.xml";

    explicit UnitManager(const std::string& tablePath = typeTablePath);
    ~UnitManager() override;
    UnitManager(const UnitManager&) = delete;
    UnitManager& operator=(const UnitManager&) = delete;

    // Each active unit's logic step; a finished unit that is not materialising goes to the free
    // list in the same pass.
    void update() override;
    // Each active unit's frame work.
    void updateFrame() override;
    // Deletes every unit and discards the pools.
    void clear() override;
    void shiftOrigin(const Ogre::Vector3& offset);

    // Reads the unit-type table. A missing "Number" or one past the "UnitData" entries stops at
    // the last entry; a negative one reads nothing.
    void loadUnitTypes(const std::string& path);
    void setSpawnEntry(int type, int amount) { spawnTable[type] = amount; }

    // Queries. Team is the asking player's team: only pools of other teams are searched.
    Unit* findUnitOfType(int type) const;
    Unit* findNearestUnit(int team, const Ogre::Vector3& point, bool armedOnly) const;
    Component* findNearestTarget(int team, const Ogre::Vector3& point, bool armedOnly = false) const;
    // Hulls within maxAngle (radians) of direction; scored by squared distance x (10 angle + 1)^2.
    Component* findNearestTargetFrom(int team, const Ogre::Vector3& point, const Ogre::Vector3& direction,
                                     float maxAngle, bool armedOnly) const;
    // The nearest unit or registered target element of another team.
    Element* findNearestUnitElement(int team, const Ogre::Vector3& point) const;
    void collectUnits(std::vector<Unit*>& out) const;
    int countLivingUnitsOfType(const Player* player, int type) const;
    int countEnabledUnitsOfType(const Player* player, int type) const;
    int countUnitsOfType(const Player* player, int type) const;
    int countUnitsOfRequest(const Player* player, const SpawnRequest* request) const;
    void removeUnitsOfRequest(const Player* player, const SpawnRequest* request);
    // The value of the first pooled unit of the type (each pool's free list, then its active
    // list); 0 when no pool holds one.
    float getUnitValue(int type) const;
    void recycleUnits();
    // Destroys every living AI unit whose type is not listed (any type with a null or empty list).
    void destroyUnitsExcept(const std::vector<int>* keptTypes);
    // The weaponry of every human unit let go of what it aimed at or held: the level's units are
    // gone (a gate travel).
    void notifyOwnedUnits();
    // Places the units the level's missions ask for (out of the world), and the trial boss and
    // the seasonal guests where they belong.
    void spawnLevelUnits();

    // The camera feed, on render steps: for every rig of the current scene, the track points and
    // look points of its framing handlers from the active units (lookAhead: the rolling and
    // active handlers look 1000 units ahead of their targets).
    void updateCameraTracks(bool lookAhead);
    // The feed of one rig.
    void feedCameraRig(CameraRig& rig, bool lookAhead) const;

    // The unit type of a file name; -1 when the table does not list it.
    int findUnitType(const std::string& fileName) const;
    // The file name of a unit type; empty when the table does not list it.
    std::string findUnitFile(int type) const;

    // Factory. Every builder answers null when the unit could not be built.
    UnitAI* createUnit(int type, Player* player, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                       float scale, bool hidden);
    UnitAI* createUnitDefault(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                              const Ogre::Quaternion& orientation, float scale, bool hidden);
    UnitAI* createUnitType9(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                            const Ogre::Quaternion& orientation, float scale, bool hidden);
    UnitAI* createUnitType16(const std::string& fileName, Player* player, const Ogre::Vector3& position,
                             const Ogre::Quaternion& orientation, float scale, bool hidden);
    UnitAI* loadUnitAI(const std::string& fileName, const std::vector<std::string>& groups, Player* player,
                       const Ogre::Vector3& position, const Ogre::Quaternion& orientation, int type);
    UnitHuman* loadUnitHuman(const std::string& fileName, const std::vector<std::string>& groups, Player* player,
                             const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // The colours of the current area on an AI unit, at every reset.
    void recolourUnit(Unit* unit, int type);
    UnitHuman* createPlayerShip(Player* player, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                const Ogre::Vector3& direction, const std::string& fileName);
    // The versus file: the name up to its first "." (or the whole name) + "Versus.xml".
    UnitHuman* createVersusShip(Player* player, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                const Ogre::Vector3& direction, const std::string& fileName);
    // A ship for a menu's show: built as a player's ship, but it does not sweep its path for
    // triggers.
    Unit* createPlayerShipForMenu(Player* player, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& direction,
                                  const std::string& fileName);
    static std::string versusFileName(const std::string& fileName);
    // The tint steps of a unit type's builder, for the player's colour.
    static std::vector<TintStep> builderTints(int type);

    // Target elements are not owned; callers remove them before deleting them.
    void addTarget(Element* element);
    void removeTarget(Element* element);
    void clearTargets() { targets.clear(); }
    const std::vector<Element*>& getTargets() const { return targets; }

    std::vector<ElementPool>& getPools() { return pools; }
    const std::vector<ElementPool>& getPools() const { return pools; }
    const std::map<std::string, int>& getFileTypes() const { return fileToType; }
    const std::map<int, std::string>& getTypeFiles() const { return typeToFile; }
    const std::map<int, int>& getSpawnTable() const { return spawnTable; }

    // Units loaded while it is false report no kills (the ship-selection screens clear it).
    bool killRewards = true;

private:
    // The pool of the player; null without one.
    ElementPool* poolOf(const Player* player);
    const ElementPool* poolOf(const Player* player) const;
    // Whether pool i belongs to a player of another team than team.
    bool searchesPool(size_t index, int team) const;
    // The common procedure of the AI builders.
    UnitAI* build(int type, const std::string& fileName, Player* player, const Ogre::Vector3& position,
                  const Ogre::Quaternion& orientation, float scale, bool hidden, bool fixedScale,
                  const Ogre::Vector3& givenScale);
    // A free ship of the player's pool reset, or a new one tinted and loaded.
    UnitHuman* buildPlayerShip(Player* player, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const std::string& fileName, bool versus);
    // The same, then turned towards direction unless it is zero, sweeping its path.
    UnitHuman* placePlayerShip(Player* player, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const Ogre::Vector3& direction, const std::string& fileName, bool versus);
    // Runs the tint steps with colour; answers the last step's group.
    static std::vector<std::string> tint(const std::vector<TintStep>& steps, const Ogre::ColourValue& colour);
    // Every unit of another team's pool that a nearest query may answer: targetable, alive, not
    // a soul (type 9), and armed when armedOnly is set.
    template <typename Visit>
    void forEachCandidateUnit(int team, bool armedOnly, Visit visit) const;
    // Their hulls that count as targets (all, or the vital ones), then the registered targets.
    template <typename Visit>
    void forEachHullCandidate(int team, bool armedOnly, Visit visit) const;

    std::vector<ElementPool> pools;
    std::map<std::string, int> fileToType;
    std::map<int, std::string> typeToFile;
    std::map<int, int> spawnTable;
    std::vector<Element*> targets;
    bool missingTypeLogged = false;
};

// The hand-over from one player ship to another: pose, velocities, armour, invulnerability and
// life.
void transferPlayerUnitState(Unit* from, Unit* to);
