/*
 * Pays out an add-on only to the session's player unit: index 3, for example, sends goal event
 * 2019, followed by the standard award.
 */
#include "Game/World/Items/ItemAddOn1.h"

ItemAddOn1::ItemAddOn1(Player* owner, const std::string& path, const Ogre::Vector3* position,
                       const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 10.0f)
{
}

void ItemAddOn1::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2016 + addOnIndex);
    registerScore(standardAward());
}

void ItemAddOn1::playCollectSound()
{
    playEffect(72, 1.0f, 0.0f);
}
