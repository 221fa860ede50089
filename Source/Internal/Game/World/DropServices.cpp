/*
 * Gives the game one access point for items, records, keys and spawners. Callers go through
 * current, which returns the installed object or, when there is none, a built-in default. The
 * methods here log the call or give a fixed answer, and both create methods return null, so
 * callers must cope with getting no element.
 */
#include "Game/World/DropServices.h"

#include "Game/ShellLog.h"

#include <string>

namespace
{
DropServices* installed = nullptr;
}

DropServices& DropServices::current()
{
    static DropServices defaults;
    return installed ? *installed : defaults;
}

void DropServices::install(DropServices* services)
{
    // The pointer is not owned: the object must stay alive while installed, and installing null
    // brings the default back.
    installed = services;
}

Element* DropServices::createItem(Player* owner, int kind, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, int index)
{
    logShellCall("Item manager", "createItem(" + describe(owner) + ", " + std::to_string(kind) + ", " +
                                     describe(position) + ", " + describe(orientation) + ", " +
                                     std::to_string(index) + ", 1)");
    return nullptr;
}

bool DropServices::hasRecord(int index) const
{
    // Valid records run from 0 to defaultRecordCount - 1.
    return index >= 0 && index < defaultRecordCount;
}

bool DropServices::isRecordCollected(int) const
{
    return false;
}

Ogre::UTFString DropServices::getRecordText(int index) const
{
    // Builds the text from the number alone, without a range check: index 3 gives "EXTRA 3".
    return "EXTRA " + std::to_string(index);
}

void DropServices::setKey(Element* key, Element* target, int recordIndex, const Ogre::UTFString& text)
{
    logShellCall("Item key", "setKey(" + describe(key) + ", " + describe(target) + ", " +
                                 std::to_string(recordIndex) + ", \"" + text.asUTF8() + "\")");
}

Element* DropServices::createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    logShellCall("Spawner manager", "createSpawner(" + std::to_string(kind) + ", " + describe(position) + ", " +
                                        describe(orientation) + ")");
    return nullptr;
}

void DropServices::setSpawnerUnits(Element* spawner, int unitType, int count, float activationDistanceSquared)
{
    logShellCall("Spawner", "setUnits(" + describe(spawner) + ", " + std::to_string(unitType) + ", " +
                                std::to_string(count) + ", " + std::to_string(activationDistanceSquared) + ")");
}
