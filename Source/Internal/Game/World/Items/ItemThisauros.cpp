/*
 * Starts the item's marker programs at construction and at reset, and turns a pick-up by a session
 * player unit into a call to the item manager, a goal event and a score.
 */
#include "Game/World/Items/ItemThisauros.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/Singleton.h"

ItemThisauros::ItemThisauros(Player* owner, const std::string& path, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation)
{
    startPrograms14To13();
}

void ItemThisauros::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    // The base reset comes first, so the programs start in the same order as at construction.
    Item::reset(newOwner, position, orientation);
    startPrograms14To13();
}

void ItemThisauros::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->collectThisauros(this);
    sendGoalEvent(2003);
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(1000, true);
}
