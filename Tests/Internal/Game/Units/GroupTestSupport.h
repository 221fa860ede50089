#pragma once
// What the group, agent and population tests share: AI units whose behaviour values the test
// sets, a movement module whose behaviour records the orders it is given, and a fixture that
// places such units in the players' pools and gives each its own agent.

#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Modules/ModuleMovement.h"

#include "Internal/Game/Units/UnitTestSupport.h"

#include <memory>
#include <vector>

namespace
{
// A movement behaviour that keeps the last order and tells whether it is done as the test says.
class RecordingBehaviour : public MovementBehaviour
{
public:
    Ogre::Vector3 getPosition() const override { return point; }
    void setTargetPoint(const Ogre::Vector3& target, const Ogre::Vector3& targetVelocity, bool full,
                        bool dead) override
    {
        point = target;
        velocity = targetVelocity;
        fullSpeed = full;
        untilDead = dead;
        ++orders;
    }
    bool isTargetDone() const override { return done; }
    Ogre::Vector3 getTargetPosition() const override { return point; }

    Ogre::Vector3 point = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
    bool fullSpeed = false;
    bool untilDead = false;
    bool done = true;
    int orders = 0;
};

class RecordingMovement : public ModuleMovement
{
public:
    explicit RecordingMovement(Compound* owner) : ModuleMovement(owner, "MOVEMENTAI") {}
    MovementBehaviour* getBehaviour() const override { return &behaviour; }
    mutable RecordingBehaviour behaviour;
};

// A drone whose behaviour values and unit value the test sets; its movement records orders.
class TunedDrone : public UnitAI
{
public:
    TunedDrone(Player* owner, const Ogre::Vector3& position, int type)
        : UnitAI(owner, unitFile("Drone.xml"), &position, &Ogre::Quaternion::IDENTITY, type)
    {
        movement = new RecordingMovement(this);
        setMovement(movement);
    }
    int getFormationType() const override { return formation; }
    int getGroupBehaviourType() const override { return groupBehaviour; }
    int getBehaviourType() const override { return behaviour; }
    int getGroupAttackBehaviourType() const override { return groupAttack; }
    float getGroupAttackSpeed() const override { return groupAttackSpeed; }
    float getAttackSpeed() const override { return attackSpeed; }
    float getFormationSeparationMultiplier() const override { return separation; }
    float getGroupBehaviourDistance() const override { return groupDistance; }
    float getBehaviourDistance() const override { return behaviourDistance; }
    float getUnitValue() const override { return value; }

    RecordingBehaviour& orders() { return movement->behaviour; }
    Ogre::Vector3 position() const
    {
        Ogre::Vector3 out;
        return getPosition(out);
    }

    int formation = -1;
    int groupBehaviour = -1;
    int behaviour = -1;
    int groupAttack = -1;
    float groupAttackSpeed = 1000.0f;
    float attackSpeed = 1000.0f;
    float separation = 1.0f;
    float groupDistance = 0.0f;
    float behaviourDistance = 0.0f;
    float value = -1.0f;

private:
    RecordingMovement* movement = nullptr;  // owned by the compound
};

class GroupWorldTest : public UnitWorldTest
{
protected:
    // A tuned drone of the type at the position in the owner's pool (the adversary's by default).
    TunedDrone* place(int type, const Ogre::Vector3& position, Player* owner = nullptr)
    {
        Player* player = owner ? owner : adversary;
        auto* unit = new TunedDrone(player, position, type);
        units->getPools()[static_cast<size_t>(player->getIndex())].add(unit, type);
        return unit;
    }
    // The same, with its own agent (kept by the fixture).
    UnitAgent* placeWithAgent(int type, const Ogre::Vector3& position, Player* owner = nullptr)
    {
        agents.push_back(std::make_unique<UnitAgent>(place(type, position, owner)));
        return agents.back().get();
    }
    static TunedDrone& drone(const UnitAgent* agent) { return *static_cast<TunedDrone*>(agent->unit); }

    std::vector<std::unique_ptr<UnitAgent>> agents;
};
}
