#include "Game/Units/Core/UnitGroupManager.h"

UnitGroupManager::UnitGroupManager(Player* player) : player(player)
{
    agents.reserve(170);
}

void UnitGroupManager::addUnit(UnitAgent* agent)
{
    if (agent)
        agents.push_back(agent);
}
