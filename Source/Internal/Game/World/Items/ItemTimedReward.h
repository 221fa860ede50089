#pragma once
// The reward kinds that run marker program 14 and live a limited time (none for 0 seconds): their
// shared start step, run at construction and at every reset.

#include "Game/World/Items/Item.h"

class ItemTimedReward : public Item
{
public:
    ItemTimedReward(Player* owner, const std::string& path, const Ogre::Vector3* position,
                    const Ogre::Quaternion* orientation, float expirySeconds);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;

protected:
    void startStep();

    float expirySeconds;
};
