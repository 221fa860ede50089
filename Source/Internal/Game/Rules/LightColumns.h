#pragma once
// The bonus trail of the level mode: 17 column totems laid 1500 units apart along a gently
// bending path ahead of the player. The current column carries a bonus item and shows a running
// number; each pick-up or expiry moves the trail on, the column left furthest behind is recycled
// to the far end, and every fifth, then sixth, seventh ... pick-up calls a trial boss, announced
// by a big light column that rises over the column whose pick-up will call it. Owned by the goal
// manager; logic thread only.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <vector>

class Element;
class ModelObject;
class RandomGenerator;
class Totem;

class LightColumns
{
public:
    static constexpr int columnCount = 17;
    static constexpr float legLength = 1500.0f;
    static constexpr float bendHalfAngle = 0.0872665f;
    static constexpr int columnTotemKind = 15;
    static constexpr int bonusItemKind = 6;
    static constexpr float totemSink = 150.0f;
    static constexpr int firstBossInterval = 5;
    static constexpr float activationGuardSeconds = 2.0f;
    static constexpr float timerCheckSeconds = 0.3f;
    static constexpr float bonusSeconds = 60.0f;
    static constexpr float approachSquared = 2250000.0f;
    static constexpr float fadeNearSquared = 1.5e8f;
    static constexpr float fadeFarSquared = 3e8f;

    LightColumns();
    ~LightColumns();
    LightColumns(const LightColumns&) = delete;
    LightColumns& operator=(const LightColumns&) = delete;

    void reset();
    // A pick-up (1) or an expiry or restart (0).
    void setActive(bool pickUp);
    // Per pass in the level mode; acts on render steps only.
    void update();
    void shiftPositions(const Ogre::Vector3& offset);
    // The midpoint of the current column point and the next column's (the trial boss's spawn
    // point); the current column point when there is no next column.
    Ogre::Vector3 getBossSpawnPoint() const;

    // The rotation between two legs: half-angle 5 degrees about the axis (identity for a zero axis).
    static Ogre::Quaternion makeBend(const Ogre::Vector3& axis);
    // The 17 column points and orientations from start along forward, each leg turned by bend.
    static void layPath(const Ogre::Vector3& start, const Ogre::Vector3& forward, const Ogre::Quaternion& bend,
                        std::vector<Ogre::Vector3>& points, std::vector<Ogre::Quaternion>& orientations);
    // A column totem's alpha at squared distance s from the player.
    static float fadeAlpha(float squaredDistance);
    // Lights a column stone as the one that carries the bonus: its first two links move without
    // end, the first marker program of its main hull blinks and every other program is lit.
    // Light stones that a goals file places for the story and arcade runs look the same.
    static void lightAsCurrent(Element& column);
    // The reverse for a column left behind: its first two links stop, the first marker program of
    // its main hull is lit and every other program blinks.
    static void lightAsReached(Element& column);

    int32_t state = 0; // 0 idle, 1 build pending, 2 running
    uint32_t checkStamp = 0;
    uint32_t activationStamp = 0;
    bool pendingAdvance = false;
    bool pickUpFlag = false;
    uint64_t advancedCount = 0;
    uint64_t bossCalls = 0;
    int32_t currentIndex = 0;
    int32_t bossInterval = firstBossInterval;
    int32_t pickUpsLeft = firstBossInterval;
    Ogre::Quaternion bend = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 currentColumnPoint = Ogre::Vector3::ZERO;
    std::vector<Ogre::Vector3> columnPoints;
    std::vector<Ogre::Quaternion> columnOrientations;
    std::vector<Totem*> columnTotems; // in the totem manager's pool; not owned
    int32_t columnPhase = 0;          // 0 hidden, 1 rising, 2 standing, 3 sinking
    uint32_t phaseStamp = 0;

    ModelObject* getBigColumn() const { return bigColumn.get(); }
    const std::vector<std::unique_ptr<ModelObject>>& getStreaks() const { return streaks; }

private:
    void advance();
    void build();
    void restart();
    void fadeAndCheckTimer();
    void createBonusItem();
    void markCurrent(Totem* column) const;
    void markReached(Totem* column) const;
    void raiseBigColumn();
    void animateBigColumn();
    void placeStreak(ModelObject* streak, float yHigh) const;
    Ogre::Vector3 playerPosition() const;

    std::unique_ptr<ModelObject> bigColumn;
    std::vector<std::unique_ptr<ModelObject>> streaks;
};
