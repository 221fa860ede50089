/*
 * Runs one start step after the base constructor and after the base reset, so that a reused item
 * gets marker program 14 and a fresh expiry like a new one.
 */
#include "Game/World/Items/ItemTimedReward.h"

ItemTimedReward::ItemTimedReward(Player* owner, const std::string& path, const Ogre::Vector3* position,
                                 const Ogre::Quaternion* orientation, float expirySeconds)
    : Item(owner, path, position, orientation), expirySeconds(expirySeconds)
{
    startStep();
}

void ItemTimedReward::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemTimedReward::startStep()
{
    startProgram14();
    if (expirySeconds > 0.0f)
        setExpiry(expirySeconds);
}
