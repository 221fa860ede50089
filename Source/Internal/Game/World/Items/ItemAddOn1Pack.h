#pragma once
// The add-on packs (kinds 16 and 17): gauges on the player's ship with their percentage and ring,
// without streams.

#include "Game/World/Items/ItemGauge.h"

class ItemAddOn1Pack : public ItemGauge
{
public:
    using ItemGauge::ItemGauge;
};
