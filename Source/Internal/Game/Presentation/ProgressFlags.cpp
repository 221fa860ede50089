/*
 * Latches a progress flag once the player, in area 0, has covered enough of the way to the current
 * goal's target; update() gathers the live state, remainingRatio() measures the distance and
 * flagFor() picks the flag, or -1 for none.
 */
#include "Game/Presentation/ProgressFlags.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/Singleton.h"

#include <limits>

namespace
{
constexpr float nearRatio = 0.5f;
constexpr int markerEvent = 2000;
constexpr int secondEvent = 2001;
}

int ProgressFlags::flagFor(int eventCode, int goalIndex, int areaIndex, float ratio)
{
    // Written as a negation so that a NaN ratio is refused too. Exactly half is not near enough:
    // with a span of 40, a player 19 away gives 0.475 and passes, 20 away gives 0.5 and fails.
    if (!(ratio < nearRatio) || areaIndex != 0)
        return -1;
    // Goal 2 gets nothing here because its flag, 4, answers to the other event.
    if (eventCode == markerEvent)
        return goalIndex == 0 ? 2 : goalIndex == 1 ? 3 : goalIndex == 3 ? 5 : -1;
    if (eventCode == secondEvent && goalIndex == 2)
        return 4;
    return -1;
}

float ProgressFlags::remainingRatio(const Ogre::Vector3& reference, const Ogre::Vector3& target,
                                    const Ogre::Vector3& player)
{
    const float span = (reference - target).length();
    // Avoids dividing by zero; the huge ratio then fails the nearness test.
    if (span <= 0.0f)
        return std::numeric_limits<float>::max();
    return (target - player).length() / span;
}

void ProgressFlags::update()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Element* player = hudPlayerUnit();
    if (!goals || !catalogue || !player || catalogue->currentArea != 0)
        return;
    const MissionManager& missions = goals->missionManager;
    const MissionRecord* goal = missions.getCurrentRecord();
    if (!goal)
        return;
    // The goal's index within its own mission.
    int goalIndex = 0;
    // Counts earlier records of the same mission: for missions 0, 0, 1, 1 and currentIndex 3, the
    // result is 1.
    for (int32_t index = 0; index < missions.currentIndex; ++index)
        if (missions.records[static_cast<size_t>(index)].missionIndex == goal->missionIndex)
            ++goalIndex;
    Ogre::Vector3 target;
    goals->getTargetPosition(target);
    Ogre::Vector3 position;
    player->getPosition(position);
    const int flag = flagFor(goal->goalNotice, goalIndex, catalogue->currentArea,
                             remainingRatio(goals->guideOrigin, target, position));
    // Test before the cast, as -1 would become a huge index.
    if (flag >= 0)
        flags[static_cast<size_t>(flag)] = true;
}
