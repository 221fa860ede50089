/*
 * Sorts a player's agents into groups by unit type and steps those groups when the player is a
 * computer player. addUnit files an agent and builds its type's group on first need; update then
 * passes over the groups twice, first for count and target, then for orders.
 */
#include "Game/Units/Core/UnitGroupManager.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitGroup.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/Singleton.h"

UnitGroupManager::UnitGroupManager(Player* player) : player(player)
{
    agents.reserve(agentReserve);
}

UnitGroupManager::~UnitGroupManager() = default;

void UnitGroupManager::addUnit(UnitAgent* agent)
{
    if (!agent)
        return;
    agents.push_back(agent);
    const Unit* unit = agent->unit;
    if (!unit || unit->getGroupBehaviourType() == -1)
        return;
    // The lookup inserts an empty entry for a new type, and the reference lets the next lines fill
    // it in place.
    std::unique_ptr<UnitGroup>& group = groups[unit->getUnitType()];
    if (!group)
        group = std::make_unique<UnitGroup>(this, unit->getFormationType(), unit->getGroupBehaviourType(),
                                            unit->getGroupBehaviourDistance());
    group->addMember(agent);
}

UnitGroup* UnitGroupManager::findGroup(int unitType) const
{
    const auto found = groups.find(unitType);
    return found == groups.end() ? nullptr : found->second.get();
}

void UnitGroupManager::update()
{
    // The adversary value is the computer-player flag.
    if (!player || player->getAdversary() == 0)
        return;
    const UnitManager* units = Singleton<UnitManager>::instance;
    for (auto& entry : groups)
    {
        UnitGroup* group = entry.second.get();
        // This recounts the living and moves the centre, both of which are read just below.
        group->prepareStep();
        if (group->hasLivingMembers())
            group->setTarget(units ? units->findNearestUnit(player->getTeam(), group->getCentre(), false) : nullptr);
        else
            // A group with nobody left forgets its target, which may leave play before the
            // group's members come back.
            group->setTarget(nullptr);
    }
    // By now each group has its new target, so no group gives orders while another still holds
    // last step's.
    for (auto& entry : groups)
        if (entry.second->hasLivingMembers())
            entry.second->update();
}
