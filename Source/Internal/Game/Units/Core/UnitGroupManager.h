#pragma once
// One per player: keeps every agent of the player's AI units and forms the agents of one unit
// type into one group (its values taken from the first unit of the type that has a group
// behaviour). Once per logic step it steps the groups of a computer player: each group counts
// its members, then finds the nearest enemy unit to its centre, then gives its orders. Units
// without a group behaviour stay on their own. Owns its groups; the agents belong to their units.
// Logic thread only.

#include <map>
#include <memory>
#include <vector>

class Player;
class UnitAgent;
class UnitGroup;

class UnitGroupManager
{
public:
    static constexpr size_t agentReserve = 170;

    explicit UnitGroupManager(Player* player);
    virtual ~UnitGroupManager();
    UnitGroupManager(const UnitGroupManager&) = delete;
    UnitGroupManager& operator=(const UnitGroupManager&) = delete;

    // Once per player update, after its controller lists. The groups of human players are never
    // stepped.
    virtual void update();
    // Takes an agent of one of the player's units (not owned; no duplicate check) and puts it in
    // the group of its unit type, creating the group for the first one.
    virtual void addUnit(UnitAgent* agent);

    Player* getPlayer() const { return player; }
    const std::vector<UnitAgent*>& getAgents() const { return agents; }
    // The group of a unit type; null when there is none.
    UnitGroup* findGroup(int unitType) const;
    const std::map<int, std::unique_ptr<UnitGroup>>& getGroups() const { return groups; }

private:
    Player* player;  // not owned
    std::vector<UnitAgent*> agents;
    std::map<int, std::unique_ptr<UnitGroup>> groups;  // by unit type
};
