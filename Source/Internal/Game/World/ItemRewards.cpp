/*
 * Defines what the simple collectables do on pick-up: they check that the collector is the local
 * player's ship, then report a goal event and, for some kinds, tell a manager or award score.
 * Those with a start step run it in the constructor and again in reset, because reset prepares the
 * same object for another life. The timed kinds differ mainly in the expiry they pass to
 * ItemTimedReward; the key also carries data that has to be set after each reset.
 */
#include "Game/World/ItemRewards.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/World/ItemManager.h"
#include "Game/World/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/Prompter.h"

void ItemWeaponUp::onCollected(Element* collector, btCollisionShape*)
{
    if (isSessionPlayerUnit(collector))
        sendGoalEvent(2001);
}

ItemThisauros::ItemThisauros(Player* owner, const std::string& path, const Ogre::Vector3* position,
                             const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation)
{
    // The marker programs need the main hull, which the base constructor has set up by now.
    startPrograms14To13();
}

void ItemThisauros::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    // Follows the base reset, so the programs start on the item in its new state.
    startPrograms14To13();
}

void ItemThisauros::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    // The item manager gets the item itself, since its name tells which record was found.
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->collectThisauros(this);
    sendGoalEvent(2003);
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->registerHit(1000, true);
}

ItemTimedReward::ItemTimedReward(Player* owner, const std::string& path, const Ogre::Vector3* position,
                                 const Ogre::Quaternion* orientation, float expirySeconds)
    : Item(owner, path, position, orientation), expirySeconds(expirySeconds)
{
    // Reads expirySeconds, which the initialiser list has already set.
    startStep();
}

void ItemTimedReward::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemTimedReward::startStep()
{
    startProgram14();
    // A lifetime of 0, as the key uses, sets no expiry here, so the item is not timed out by this
    // step.
    if (expirySeconds > 0.0f)
        setExpiry(expirySeconds);
}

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

ItemArmourUp::ItemArmourUp(Player* owner, const std::string& path, const Ogre::Vector3* position,
                           const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 20.0f)
{
}

void ItemArmourUp::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2007);
    // The amount depends on the goal manager's mode and columns advanced at the moment of pick-up.
    registerScore(standardAward());
}

void ItemArmourUp::playCollectSound()
{
    playEffect(73, 1.0f, 0.0f);
}

ItemGas::ItemGas(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 10.0f)
{
}

void ItemGas::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2010);
    registerScore(standardAward());
}

void ItemGas::playCollectSound()
{
    playEffect(72, 1.0f, 0.0f);
}

ItemAddOn1::ItemAddOn1(Player* owner, const std::string& path, const Ogre::Vector3* position,
                       const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 10.0f)
{
}

void ItemAddOn1::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    // Each add-on has its own event: index 0 reports 2016 and index 3 reports 2019.
    sendGoalEvent(2016 + addOnIndex);
    registerScore(standardAward());
}

void ItemAddOn1::playCollectSound()
{
    playEffect(72, 1.0f, 0.0f);
}

ItemKey::ItemKey(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation)
    : ItemTimedReward(owner, path, position, orientation, 0.0f)
{
    clearKey();
}

void ItemKey::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    ItemTimedReward::reset(newOwner, position, orientation);
    // A reused key must not refer to its former element, so setKey has to be called after reset,
    // not before.
    clearKey();
}

void ItemKey::clearKey()
{
    // The key only refers to the element and never deletes it.
    keyedElement = nullptr;
    recordIndex = 0;
    keyText.clear();
}

void ItemKey::setKey(Element* element, int32_t record, const Ogre::UTFString& text)
{
    keyedElement = element;
    recordIndex = record;
    // Stored even without a prompter, so getKeyText still returns the text.
    keyText = text;
    if (prompter)
        prompter->setText(0.0f, -1.0f, text, true, 0.0f);
}

void ItemKey::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    sendGoalEvent(2014);
    // Passes the keyed element as it stands, which is null if setKey was not called since the last
    // reset.
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->collectKey(this, keyedElement);
    registerScore(standardAward());
}

void ItemKey::playCollectSound()
{
    // The only sound of these items with a pitch spread, so repeated pick-ups can vary slightly.
    playEffect(74, 1.0f, 0.05f);
}
