#pragma once
// The extra bonus (kinds 10, 11 and 12, told apart by their variant): a timed score item whose
// score the item manager sets; it lives 20 seconds and is pulled towards the ship when it has mass.

#include "Game/World/Items/BonusTimer.h"
#include "Game/World/Items/Item.h"

class ItemExtraBonus : public Item
{
public:
    // variant: 0 for kind 10, 2 for kind 11, 1 for kind 12.
    ItemExtraBonus(Player* owner, const std::string& path, const Ogre::Vector3* position,
                   const Ogre::Quaternion* orientation, int32_t variant);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void updateVisuals() override;
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
    int32_t getVariant() const { return variant; }

    // The item manager writes the score.
    BonusTimer timer;

private:
    void startStep();

    int32_t variant;
};
