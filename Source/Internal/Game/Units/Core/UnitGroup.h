#pragma once
// The AI units of one unit type of one player, acting together: the group finds the nearest
// enemy unit, gathers near it, then attacks it in formation, every member flying to its own slot
// of a formation laid out around an anchor that runs ahead of the group towards the target and
// turns with it. The members are the units' agents; the group owns none of them and skips every
// member whose unit has no life. Logic thread only.

#include "GameEngine/Foundation/MathHelpers.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class Unit;
class UnitAgent;
class UnitGroupManager;

class UnitGroup
{
public:
    static constexpr size_t memberReserve = 128;
    // Formation kinds: -1 none, 0 to 8 a shape, 9 a shape rolled every rollSeconds.
    static constexpr int noFormation = -1;
    static constexpr int chainFormation = 8;
    static constexpr int randomFormation = 9;
    static constexpr float rollSeconds = 5.0f;
    static constexpr float gatheringDistance = 200.0f;
    static constexpr float gatheredSquared = 25600.004f;  // within about 160 units
    static constexpr float detachSquared = 900.0f;        // within 30 units of the anchor
    // States: -1 no target, 0 gathering, 1 gathered, 2 attacking.
    static constexpr int stateNoTarget = -1;
    static constexpr int stateGathering = 0;
    static constexpr int stateGathered = 1;
    static constexpr int stateAttacking = 2;

    // A formation type outside -1 to 9 counts as none.
    UnitGroup(UnitGroupManager* manager, int formationType, int groupBehaviourType, float groupBehaviourDistance);
    virtual ~UnitGroup() = default;
    UnitGroup(const UnitGroup&) = delete;
    UnitGroup& operator=(const UnitGroup&) = delete;

    // The per-step work after prepareStep and the manager's target search: anchor, the detached
    // attacker, every living member's slot order and weapon target; members on a launch run are left to it.
    virtual void update();
    // Recount, average and centre, state, formation roll.
    virtual void prepareStep();
    virtual void updateState();
    // Anchor, orientation and velocity from the target.
    virtual void updateAnchor();
    // Appends the agent (no duplicate check).
    virtual void addMember(UnitAgent* agent);
    virtual bool hasLivingMembers() const { return livingCount > 0.0f; }
    virtual float getLivingCount() const { return livingCount; }
    // A group of formation 9, or any group for the step it spends gathered, flies a rolled shape.
    virtual bool isRandomFormation() const { return formationType == randomFormation || state == stateGathered; }
    virtual int getFormation() const { return isRandomFormation() ? currentFormation : formationType; }
    virtual void setFormationType(int kind);
    virtual int getGroupBehaviourType() const { return groupBehaviourType; }
    virtual void setGroupBehaviourType(int kind) { groupBehaviourType = kind; }
    virtual float getGroupBehaviourDistance() const { return groupBehaviourDistance; }
    virtual void setGroupBehaviourDistance(float distance) { groupBehaviourDistance = distance; }
    virtual Ogre::Vector3 getCentre() const { return centre; }
    virtual Ogre::Vector3 getAnchor() const { return anchor; }
    virtual void setAnchor(const Ogre::Vector3& point) { anchor = point; }
    virtual Ogre::Vector3 getVelocity() const { return velocity; }
    virtual void setVelocity(const Ogre::Vector3& value) { velocity = value; }
    virtual Ogre::Quaternion getOrientation() const { return orientation; }
    virtual void setOrientation(const Ogre::Quaternion& value) { orientation = value; }
    // Near the target where the group gathers; the centre without a target.
    virtual Ogre::Vector3 getGatheringPoint();
    // Every rollSeconds of game time a random formation of the kinds 0, 2, 3 and 5.
    virtual void rollFormation();
    // The local offsets of the shape for n members at the clock's game time; none for kind -1,
    // the chain and kinds outside the shapes.
    virtual std::vector<Ogre::Vector3> computeSlots(int kind, size_t n) const;
    // One world point per agent of the list (reordered so that point i belongs to list[i]);
    // empty when the kind gives no slot for every member.
    virtual std::vector<Ogre::Vector3> assignTargets(int kind, std::vector<UnitAgent*>& list);
    // Mean squared distance of the living members from the average, in units of their size.
    virtual float getSpread() const;
    // Living units first; then nearest (or farthest) to point first; ties keep the list order.
    virtual void sortMembers(std::vector<UnitAgent*>& list, const Ogre::Vector3& point, bool nearestFirst) const;
    // Group behaviours 2, 3, 4 and 7 keep their distance from the target.
    virtual bool isStandOffBehaviour() const;

    // The offsets of the shapes at game time t in seconds.
    static std::vector<Ogre::Vector3> slotOffsets(int kind, size_t n, float seconds);
    // The order of sortMembers.
    static bool memberLess(const Unit* a, const Unit* b, const Ogre::Vector3& point, bool nearestFirst);
    // The game clock's game time in seconds (0 without a clock).
    static float gameSeconds();

    UnitGroupManager* getManager() const { return manager; }
    Unit* getTarget() const { return target; }
    void setTarget(Unit* unit) { target = unit; }
    int getState() const { return state; }
    int getFormationType() const { return formationType; }
    int getCurrentFormation() const { return currentFormation; }
    uint32_t getLastRollTime() const { return lastRollTime; }
    Ogre::Vector3 getAverage() const { return average; }
    const std::vector<UnitAgent*>& getMembers() const { return members; }

private:
    // The first member's unit, living or not; its values stand for the group.
    Unit* leader() const;

    UnitGroupManager* manager;  // not owned
    Unit* target = nullptr;     // not owned
    int state = stateNoTarget;
    int formationType = noFormation;
    int currentFormation = noFormation;
    int groupBehaviourType = -1;
    float groupBehaviourDistance = 0.0f;
    float livingCount = 0.0f;
    uint32_t lastRollTime = 0;
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    Ogre::Vector3 average = Ogre::Vector3::ZERO;
    Ogre::Vector3 anchor = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    std::vector<UnitAgent*> members;  // not owned
    FollowState follow;
    // The per-step list of living members, kept to avoid allocating every step.
    std::vector<UnitAgent*> living;
};
