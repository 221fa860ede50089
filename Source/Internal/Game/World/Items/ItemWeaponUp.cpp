/*
 * Sends goal event 2001 for a session player unit and ignores other collectors.
 */
#include "Game/World/Items/ItemWeaponUp.h"

void ItemWeaponUp::onCollected(Element* collector, btCollisionShape*)
{
    if (isSessionPlayerUnit(collector))
        sendGoalEvent(2001);
}
