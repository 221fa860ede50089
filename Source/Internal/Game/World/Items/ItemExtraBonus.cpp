/*
 * Keeps a score item going for 20 seconds: startStep arms the timer on construction and reset, the
 * visual update polls it for expiry, and a pickup hands it an event code.
 */
#include "Game/World/Items/ItemExtraBonus.h"

#include <algorithm>

ItemExtraBonus::ItemExtraBonus(Player* owner, const std::string& path, const Ogre::Vector3* position,
                               const Ogre::Quaternion* orientation, int32_t variant)
    : Item(owner, path, position, orientation), variant(variant)
{
    startStep();
}

void ItemExtraBonus::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemExtraBonus::startStep()
{
    // Programs 0, 1 and 2 get time multipliers 2, 3 and 4, so their speeds differ.
    for (size_t index = 0; index < markerProgramCount(); ++index)
        startMarkerProgram(index, 14, static_cast<int>(index) + 2, 1);
    timer.score = 1;
    timer.restart(20.0f);
}

void ItemExtraBonus::updateVisuals()
{
    Item::updateVisuals();
    if (timer.step())
        vanish(1.0f);
}

void ItemExtraBonus::onCollected(Element* collector, btCollisionShape*)
{
    // The clamp keeps the index inside the table: variant 1 gives 2012, and 5 would give 2013.
    static const int events[3] = {2011, 2012, 2013};
    timer.collect(*this, collector, events[std::clamp(variant, 0, 2)]);
}

void ItemExtraBonus::playCollectSound()
{
    playEffect(95, 1.0f, 0.0f);
}
