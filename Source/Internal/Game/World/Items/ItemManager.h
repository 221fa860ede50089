#pragma once
// The pooled manager of the items: builds an item of any of the 19 kinds from its item file or
// hands out a pooled one, places it for a player and colours it, keeps the pool updated and
// recycled, owns the table of the twelve thisauros records, answers the HUD's questions about
// the nearest items, gives each kind its display text, queues item requests for the next render
// step, and creates the message items that carry a text.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class Item;
class Player;

class ItemManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 100;

    struct ThisaurosRecord
    {
        bool collected = false;
        std::string name;
        Ogre::UTFString displayText;
    };

    struct ItemRequest
    {
        Player* owner = nullptr;
        int kind = 0;
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        int32_t index = 0;
        bool create = true;
    };

    ItemManager();
    ~ItemManager() override;
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    // A pooled item of the kind reset for the owner, or (with create) a new one built from its
    // file; placed, set up by kind and coloured. False when nothing was handed out.
    bool createItem(Player* owner, int kind, const Ogre::Vector3* position, const Ogre::Quaternion* orientation,
                    int32_t index, bool create);
    // Queues an extra bonus (kind 10) for the next render step.
    void requestExtraBonus(Player* owner, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // A message item showing the game text of textId (clamped to 4000..4999, then modulo 4000).
    bool createMessageItem(int textId, Player* owner, const Ogre::Vector3& position,
                           const Ogre::Quaternion& orientation);
    // One pooled item per goal whose completing event is 2000 (kind 0), 3000 (1), 2001 or 2002 (2).
    void createGoalItems();
    // The active item of the kind nearest to the point the altar backdrop follows; null when none.
    Item* findNearestItem(int kind) const;
    // The same over the kinds the compass tracks; kind receives the item's kind or -1.
    Item* findNearestTrackedItem(int& kind) const;
    Ogre::UTFString getItemText(int kind) const;
    void collectThisauros(Item* item);
    void restoreCollectedThisauros();
    float getCollectedRatio() const;
    // Every active message item (kind 14), last to first, expires after the seconds.
    void expireMessageItems(float seconds);

    // The items' frame work, then the pending requests, last first (render steps only).
    void updateFrame() override;
    // Recycles every item (they wait in the free list) and empties the pending requests.
    void clear() override;
    // A change of level: every item of the level left behind goes to the free list, and the last
    // item handed out is no longer the current one.
    void recycleLevelItems();

    // Colours the parts of an item's models that use the light materials.
    static void applyKindColour(Item& item, const Ogre::ColourValue& colour);
    // The colour an item of the kind takes when it is handed out.
    static Ogre::ColourValue kindColour(int kind);

    Item* getLastItem() const { return lastItem; }
    // Game time of the last armour drop of a dungeon boss; 0 before the first.
    uint32_t armourDropStamp = 0;
    // Game time at which the player's ship last used an armour piece while a ship hand-over was
    // pending; 0 before the first.
    uint32_t hitStamp = 0;
    int32_t getLastThisaurosIndex() const { return lastThisaurosIndex; }
    const std::vector<uint32_t>& getLastCreationTimes() const { return lastCreationTimes; }
    std::vector<ThisaurosRecord>& getThisaurosRecords() { return thisaurosRecords; }
    const std::vector<ItemRequest>& getPendingRequests() const { return pendingRequests; }

private:
    static Item* buildItem(int kind, Player* owner, const Ogre::Vector3* position,
                           const Ogre::Quaternion* orientation);
    void setUpByKind(Item& item, int kind, int32_t index);
    void buildThisaurosTable();
    void stampCreationTimes();
    template <typename Accept>
    Item* findNearest(Accept accept, int* kind) const;

    std::vector<uint32_t> lastCreationTimes;
    Item* lastItem = nullptr;
    int32_t lastThisaurosIndex = 0;
    std::vector<ThisaurosRecord> thisaurosRecords;
    std::vector<ItemRequest> pendingRequests;
};
