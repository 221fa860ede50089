#pragma once
// The score-attack bonus (kind 6): a timed score item whose score and timer the light columns of
// score attack set (the timer starts at once, 30 s, in the session's run modes). Collected by the
// local player's ship before the time runs out it pays its score; running out it vanishes and
// reports goal event 2009.

#include "Game/World/Items/BonusTimer.h"
#include "Game/World/Items/Item.h"

class ItemBonus : public Item
{
public:
    ItemBonus(Player* owner, const std::string& path, const Ogre::Vector3* position,
              const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void updateVisuals() override;
    void onCollected(Element* collector, btCollisionShape* part) override;
    void startBonusTimer(float seconds) override { timer.restart(seconds); }

    // Written directly by the light columns of score attack.
    BonusTimer timer;

private:
    void startStep();
};
