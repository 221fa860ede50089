#pragma once
// A thisauros (kind 3): a relic of the item manager's table of twelve, whose name it carries;
// collected it marks its record, reports goal event 2003 and scores 1000 with charge.

#include "Game/World/Items/Item.h"

class ItemThisauros : public Item
{
public:
    ItemThisauros(Player* owner, const std::string& path, const Ogre::Vector3* position,
                  const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void onCollected(Element* collector, btCollisionShape* part) override;

    std::string name;
};
