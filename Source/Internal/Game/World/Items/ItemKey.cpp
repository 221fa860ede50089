/*
 * Ties a pickup to an element, a record number and a text. Construction and reset clear all three,
 * so setKey has to come after them; on collection the element goes to the totem manager.
 */
#include "Game/World/Items/ItemKey.h"

#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/Prompter.h"

ItemKey::ItemKey(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 0.0f)
{
    clearKey();
}

void ItemKey::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    ItemTimedReward::reset(newOwner, position, orientation);
    clearKey();
}

void ItemKey::clearKey()
{
    keyedElement = nullptr;
    recordIndex = 0;
    keyText.clear();
}

void ItemKey::setKey(Element* element, int32_t record, const Ogre::UTFString& text)
{
    keyedElement = element;
    recordIndex = record;
    keyText = text;
    // The text is stored even without a prompter, but shown only when there is one.
    if (prompter)
        prompter->setText(0.0f, -1.0f, text, true, 0.0f);
}

void ItemKey::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2014);
    // The element passed on is null if no key was set since the last reset. Without a totem
    // manager the goal event and award still happen.
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->collectKey(this, keyedElement);
    registerScore(standardAward());
}

void ItemKey::playCollectSound()
{
    playEffect(74, 1.0f, 0.05f);
}
