/*
 * Forwards requests to the item and spawner manager singletons, which are looked up again at each
 * request and may be absent. Creation then logs the request and returns null, while the record
 * queries fall back to plain answers. Callers reach all this through current(), so services given
 * to install() take over from the next call.
 */
#include "Game/World/LevelStructures/DropServices.h"

#include "Game/LogText.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemKey.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/LevelStructures/Spawner.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <string>

namespace
{
DropServices* installed = nullptr;

// Null without an item manager or for an index outside the list. The result points into the
// manager's own list, so use it at once and do not keep it.
const ItemManager::ThisaurosRecord* findRecord(int index)
{
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items || index < 0 || index >= static_cast<int>(items->getThisaurosRecords().size()))
        return nullptr;
    return &items->getThisaurosRecords()[static_cast<size_t>(index)];
}
}

DropServices& DropServices::current()
{
    static DropServices defaults;
    return installed ? *installed : defaults;
}

void DropServices::install(DropServices* services)
{
    installed = services;
}

Element* DropServices::createItem(Player* owner, int kind, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, int index)
{
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items)
    {
        logLine("Item manager: createItem(" + describe(owner) + ", " + std::to_string(kind) + ", " +
                                         describe(position) + ", " + describe(orientation) + ", " +
                                         std::to_string(index) + ", 1): no item manager",
                3);
        return nullptr;
    }
    // The manager reports only success, so the new item is fetched with getLastItem() straight
    // away, before another creation can replace it.
    return items->createItem(owner, kind, &position, &orientation, index, true) ? items->getLastItem() : nullptr;
}

bool DropServices::hasRecord(int index) const
{
    // Without an item manager the indices 0 to 11 still count as records, though they read as not
    // collected and have empty text.
    if (!Singleton<ItemManager>::instance)
        return index >= 0 && index < defaultRecordCount;
    return findRecord(index) != nullptr;
}

bool DropServices::isRecordCollected(int index) const
{
    const ItemManager::ThisaurosRecord* record = findRecord(index);
    return record && record->collected;
}

Ogre::UTFString DropServices::getRecordText(int index) const
{
    const ItemManager::ThisaurosRecord* record = findRecord(index);
    return record ? record->displayText : Ogre::UTFString();
}

void DropServices::setKey(Element* key, Element* target, int recordIndex, const Ogre::UTFString& text)
{
    // A null key, or an element that is not an ItemKey, is ignored.
    if (ItemKey* item = dynamic_cast<ItemKey*>(key))
        item->setKey(target, recordIndex, text);
}

Element* DropServices::createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    SpawnerManager* spawners = Singleton<SpawnerManager>::instance;
    if (!spawners)
    {
        logLine("Spawner manager: createSpawner(" + std::to_string(kind) + ", " + describe(position) + ", " +
                                            describe(orientation) + "): no spawner manager",
                3);
        return nullptr;
    }
    return spawners->createSpawner(kind, position, orientation);
}

void DropServices::setSpawnerUnits(Element* spawner, int unitType, int count, float activationDistanceSquared)
{
    // A negative count becomes 0 first, since casting -1 directly would ask for 4294967295 units.
    if (Spawner* nest = dynamic_cast<Spawner*>(spawner))
        nest->setUnits(unitType, count > 0 ? static_cast<uint32_t>(count) : 0u, activationDistanceSquared);
}
