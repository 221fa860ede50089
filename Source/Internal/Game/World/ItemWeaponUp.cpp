/*
 * Reports goal event 2001 when the local player's ship collects the item.
 */
#include "Game/World/ItemWeaponUp.h"

void ItemWeaponUp::onCollected(Element* collector, btCollisionShape*)
{
    if (isSessionPlayerUnit(collector))
        sendGoalEvent(2001);
}
