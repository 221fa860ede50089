/*
 * Turns a pickup by the session's player unit into goal event 2007 and then a standard award; any
 * other collector gets neither.
 */
#include "Game/World/Items/ItemArmourUp.h"

ItemArmourUp::ItemArmourUp(Player* owner, const std::string& path, const Ogre::Vector3* position,
                           const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 20.0f)
{
}

void ItemArmourUp::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2007);
    registerScore(standardAward());
}

void ItemArmourUp::playCollectSound()
{
    playEffect(73, 1.0f, 0.0f);
}
