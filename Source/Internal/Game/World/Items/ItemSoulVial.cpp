/*
 * Sends goal event 2004 when a session player unit collects the vial, and leaves the 6 s expiry to
 * the base class.
 */
#include "Game/World/Items/ItemSoulVial.h"

ItemSoulVial::ItemSoulVial(Player* owner, const std::string& path, const Ogre::Vector3* position,
                           const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 6.0f)
{
}

void ItemSoulVial::onCollected(Element* collector, btCollisionShape*)
{
    if (isSessionPlayerUnit(collector))
        sendGoalEvent(2004);
}
