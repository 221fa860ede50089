#pragma once
// Timed score items: each carries a score and a timer that counts down on scaled render time;
// collected by the local player's ship before it runs out, it adds its score and shows "+" and
// the score in the HUD. ItemBonus (kind 6) takes its score and timer from the light columns of
// score attack; ItemExtraBonus (kinds 10 to 12) gets its score from the item manager and lives
// 20 seconds.

#include "Game/World/Item.h"

// The countdown both bonus classes carry.
struct BonusTimer
{
    bool armed = false;
    uint32_t start = 0;
    int64_t score = 0;
    float remainingSeconds = -1.0f;
    float durationSeconds = 0.0f;

    // Remaining and duration = seconds, started now; armed when seconds > 0.
    void restart(float seconds);
    // Counts down by the scaled render step (nothing on other passes or while never started);
    // true on the pass on which it runs out.
    bool step();
};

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
