#pragma once
// One goal of a goals file: the goal event that completes it, the object it is bound to (and the
// element it follows for boss goals), where it lies and the enemies it asks for. The mission
// runner plays the records one at a time and moves their status 0 → 1 → (2) → 3 → 4.

#include <OgreVector.h>

#include <cstdint>
#include <utility>
#include <vector>

class Element;

struct MissionRecord
{
    // Fills the record: status 0, no target, no enemies; the world position follows at once.
    void init(bool main, int32_t mission, int32_t notice, int32_t reference, Element* element,
              const Ogre::Vector3& local);
    // The target's position; else the object's pose applied to the local position scaled by the
    // object's scale; else the local position.
    void updatePosition();
    // The activation of a record of some reference types (1008, 1084, 1110); the status is the
    // caller's to set.
    void activate();
    // Done: status 3 (finish pending) or 4 (finished).
    bool isDone() const { return status == 3 || status == 4; }
    // Waiting for its goal event: status 1 (active) or 2 (the runner's own action taken).
    bool isWaiting() const { return status == 1 || status == 2; }

    bool mainFlag = false;         // the goal is a main goal ("MAINGOAL")
    int32_t missionIndex = 0;      // the mission the goal came from, renumbered after loading
    int32_t status = 0;            // 0 not started, 1 active, 2 waiting, 3 done, 4 finished
    int32_t goalNotice = -1;       // the goal event that completes the record
    int32_t referenceType = 0;     // the reference type of the cell that made the object
    Element* object = nullptr;     // the cell's element (not owned), may be null
    Element* target = nullptr;     // an element the goal follows (the boss of a boss goal)
    Ogre::Vector3 localPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 worldPosition = Ogre::Vector3::ZERO;
    // The enemies the record asks for, (unit type, count) in file order.
    std::vector<std::pair<int, int>> enemies;
};
