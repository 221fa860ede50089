#pragma once
// One per player: keeps the agents of the player's AI units and will form them into groups.
// For now it only collects the agents it is handed.

#include <vector>

class Player;
class UnitAgent;

class UnitGroupManager
{
public:
    explicit UnitGroupManager(Player* player);
    virtual ~UnitGroupManager() = default;
    UnitGroupManager(const UnitGroupManager&) = delete;
    UnitGroupManager& operator=(const UnitGroupManager&) = delete;

    // Once per player update, after its controller lists.
    virtual void update() {}
    // Takes an agent of one of the player's units (not owned; no duplicate check).
    virtual void addUnit(UnitAgent* agent);

    Player* getPlayer() const { return player; }
    const std::vector<UnitAgent*>& getAgents() const { return agents; }

private:
    Player* player;  // not owned
    std::vector<UnitAgent*> agents;
};
