#pragma once
// The add-on (kind 15): goal event 2016 plus its add-on index and the standard award when
// collected; it lives 10 s and is pulled towards the ship when it has mass.

#include "Game/World/Items/ItemTimedReward.h"

class ItemAddOn1 : public ItemTimedReward
{
public:
    ItemAddOn1(Player* owner, const std::string& path, const Ogre::Vector3* position,
               const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
    virtual void setAddOnIndex(int n) { addOnIndex = n; }
    int getAddOnIndex() const { return addOnIndex; }

private:
    int32_t addOnIndex = 0;
};
