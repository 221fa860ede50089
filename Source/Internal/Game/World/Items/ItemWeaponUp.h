#pragma once
// The weapon-up (kind 2): collected by the local player's ship it reports goal event 2001 and
// disappears; it has no marker program and no expiry, so it waits until collected or recycled.

#include "Game/World/Items/Item.h"

class ItemWeaponUp : public Item
{
public:
    using Item::Item;
    void onCollected(Element* collector, btCollisionShape* part) override;
};
