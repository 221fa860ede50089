/*
 * Credits a gas pickup by the session's player unit with goal event 2010, then the standard award;
 * the check comes first, so other collectors earn nothing.
 */
#include "Game/World/Items/ItemGas.h"

ItemGas::ItemGas(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 10.0f)
{
}

void ItemGas::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2010);
    registerScore(standardAward());
}

void ItemGas::playCollectSound()
{
    playEffect(72, 1.0f, 0.0f);
}
