#pragma once
// Builds and keeps the totems: markers before exit gates, guardians of extras that keys open,
// the stones of dungeons laid along a pattern with knockers, nests, a boss nest and an exit
// gate, and watchers that raise a nest when the players come near. It reads a mission's dungeon
// and extras blocks, builds dungeons on request and counts the keys collected.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Element;
class Totem;
class XmlElement;

struct Dungeon
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    int bossType = -1;
    std::vector<std::pair<int, int>> enemies; // (unit type, number)
    std::string pattern;
};

class TotemManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 1000;
    // The most enemies of one kind a dungeon, and the most keys a guarded totem, may ask for.
    static constexpr int maximumDungeonEnemies = 100;
    static constexpr int maximumKeys = 32;
    static constexpr int highestBuiltType = 131;
    static constexpr int highestStoredType = 132;
    static constexpr uint32_t checkMilliseconds = 40;
    static constexpr float farSquared = 1e10f;
    static constexpr int limbusExtraType = 3;
    static constexpr int extraType = 10;
    static constexpr int exitGateType = 3;

    // The stone kinds of a dungeon, in the order of their totem types.
    enum StoneKind
    {
        Single = 0,
        ForwardEntrance,
        Forward,
        ForwardUp,
        ForwardLeftAndRight,
        ForwardEnd,
        StoneKindCount
    };

    TotemManager();
    ~TotemManager() override;
    TotemManager(const TotemManager&) = delete;
    TotemManager& operator=(const TotemManager&) = delete;

    // A totem of the type (0 to 131; any other type builds nothing) for the session's nest owner,
    // coloured by its flags; null (logged) when none is built.
    Totem* createTotem(int type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    void readDungeons(XmlElement* dungeons, const Ogre::Vector3& referencePosition);
    void readExtras(XmlElement* extras, const Ogre::Vector3& referencePosition,
                    const Ogre::Quaternion& referenceOrientation, float scale, const Ogre::Vector3& keyBasePosition,
                    Element* guarded);
    void buildDungeon(int index);
    // Every stone of the last dungeon loses its puzzles and is destroyed at once.
    void destroyDungeonTotems();
    // A key of the guarded element was collected; the last one opens its barrier.
    void collectKey(Element* key, Element* guarded);
    void addKeyPair(Totem* key, Element* guarded);
    Totem* getLastTotem() const { return dungeonTotems.empty() ? nullptr : dungeonTotems.back(); }

    // Visual updates on render steps; at most every 0.04 s of game time, the far and the
    // activation checks against the point the altar backdrop follows.
    void updateFrame() override;
    void clear() override;
    // Gate travel to another level.
    void recycleAll();

    const std::vector<Totem*>& getDungeonTotems() const { return dungeonTotems; }
    const std::vector<Dungeon>& getDungeons() const { return dungeons; }
    const std::vector<std::pair<Totem*, Element*>>& getKeyPairs() const { return keyPairs; }
    float getStepDistance() const { return stepDistance; }
    float getActivationDistance() const { return activationDistance; }
    int getStoneType(StoneKind kind) const { return stoneTypes[kind]; }
    // A secondary level that is left takes its single stones with it (type -1: none are built).
    void setStoneType(StoneKind kind, int type) { stoneTypes[kind] = type; }
    int getCurrentBossType() const { return currentBossType; }
    void setCurrentBossType(int type) { currentBossType = type; }

private:
    void restoreDefaults();
    // The stone with its entrance knocker; enemy is the (unit type, number) of its puzzle.
    void placeKnocker(Totem* stone, const std::pair<int, int>& enemy);
    void placeBossNest(Totem* stone, const Dungeon& dungeon);
    void checkTotems();

    std::vector<Totem*> dungeonTotems; // pooled, not owned
    std::vector<Dungeon> dungeons;
    // The goals file the dungeons were read from: what building one says later names it.
    std::string dungeonsSource;
    float stepDistance = 1.0f;
    float activationDistance = 1.0f;
    int currentBossType = -1;
    int stoneTypes[StoneKindCount] = {-1, -1, -1, -1, -1, -1};
    Ogre::Vector3 referencePosition = Ogre::Vector3::ZERO;
    uint32_t lastCheck = 0;
    std::vector<std::pair<Totem*, Element*>> keyPairs;
};
