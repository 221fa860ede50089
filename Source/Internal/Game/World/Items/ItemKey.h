#pragma once
// The key of a totem or dungeon (kind 13): collected it reports goal event 2014, tells the totem
// manager which element it opens and pays the standard award. A key without a keyed element
// still reports; the totem manager opens nothing for it.

#include "Game/World/Items/ItemTimedReward.h"

#include <OgreUTFString.h>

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
