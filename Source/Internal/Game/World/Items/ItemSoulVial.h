#pragma once
// The soul vial (kind 4): goal event 2004 when collected; left alone it disappears after 6 s.

#include "Game/World/Items/ItemTimedReward.h"

class ItemSoulVial : public ItemTimedReward
{
public:
    ItemSoulVial(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
};
