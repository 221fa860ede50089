#pragma once
// The simple collectables: picked up by the local player's ship they report a goal event, some
// award score, and they disappear. They differ in their start step (marker programs, lifetime),
// their reaction, their sound and whether they are pulled towards the ship.

#include "Game/World/Item.h"

// Kind 2: goal event 2001; no marker program, no expiry.
class ItemWeaponUp : public Item
{
public:
    using Item::Item;
    void onCollected(Element* collector, btCollisionShape* part) override;
};

// Kind 3: a relic of the thisauros table; its name is the record it stands for.
class ItemThisauros : public Item
{
public:
    ItemThisauros(Player* owner, const std::string& path, const Ogre::Vector3* position,
                  const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void onCollected(Element* collector, btCollisionShape* part) override;

    std::string name;
};

// Kinds 4, 5, 7 and 15 share a start step: program 14 and an expiry (none for 0 seconds).
class ItemTimedReward : public Item
{
public:
    ItemTimedReward(Player* owner, const std::string& path, const Ogre::Vector3* position,
                    const Ogre::Quaternion* orientation, float expirySeconds);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;

protected:
    void startStep();

    float expirySeconds;
};

// Kind 4: goal event 2004; lives 6 s.
class ItemSoulVial : public ItemTimedReward
{
public:
    ItemSoulVial(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
};

// Kind 5: goal event 2007 and the standard award; lives 20 s; pulled when it has mass.
class ItemArmourUp : public ItemTimedReward
{
public:
    ItemArmourUp(Player* owner, const std::string& path, const Ogre::Vector3* position,
                 const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
};

// Kind 7: goal event 2010 and the standard award; lives 10 s; pulled when it has mass.
class ItemGas : public ItemTimedReward
{
public:
    ItemGas(Player* owner, const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
};

// Kind 15: goal event 2016 + its add-on index and the standard award; lives 10 s.
class ItemAddOn1 : public ItemTimedReward
{
public:
    ItemAddOn1(Player* owner, const std::string& path, const Ogre::Vector3* position,
               const Ogre::Quaternion* orientation);
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    bool isAttracted() override { return getMass() > 0.0f; }
    virtual void setAddOnIndex(int n) { addOnIndex = n; }
    int getAddOnIndex() const { return addOnIndex; }

private:
    int32_t addOnIndex = 0;
};

// Kind 13: the key of a totem or dungeon; goal event 2014, the totem manager told, the standard
// award. A key without a keyed element still reports; the totem manager opens nothing for it.
class ItemKey : public ItemTimedReward
{
public:
    ItemKey(Player* owner, const std::string& path, const Ogre::Vector3* position,
            const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override;
    void setKey(Element* element, int32_t record, const Ogre::UTFString& text);
    Element* getKeyedElement() const { return keyedElement; }
    int32_t getRecordIndex() const { return recordIndex; }
    const Ogre::UTFString& getKeyText() const { return keyText; }

private:
    void clearKey();

    Element* keyedElement = nullptr;
    int32_t recordIndex = 0;
    Ogre::UTFString keyText;
};
