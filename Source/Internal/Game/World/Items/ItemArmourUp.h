#pragma once
// The armour-up (kind 5): goal event 2007 and the standard award when collected; it lives 20 s
// and is pulled towards the ship when it has mass.

#include "Game/World/Items/ItemTimedReward.h"

class ItemArmourUp : public ItemTimedReward
{
public:
    ItemArmourUp(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
};
