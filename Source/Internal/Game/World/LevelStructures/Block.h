#pragma once
// A cube of the block walls that the block manager builds from a level's block matrices. It
// leaves an item behind when it is destroyed, gas blocks ask for enemy units when their kill is
// reported, and while it is still materialising it clears the space it is placed into.

#include "Game/World/Elements/Element.h"

class Block : public Element
{
public:
    Block(const std::string& path, const Ogre::Vector3* position, const Ogre::Quaternion* orientation);
    ~Block() override;

    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void destroy(bool withEffects) override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    // Asks for 1 to 12 soul carriers by the block's mean scale (gas blocks only).
    void reportKillFirst() override;
    int getCollisionGroup() const override { return getMass() != 0.0f ? 11 : 12; }
    bool isSwallowable() override { return droppedItemKind != 2; }

    // Creates the dropped item for the session's player at the block (kind 2 also reports 2002).
    void dropItem();

    int32_t droppedItemKind = -1;
    bool spawnsEnemies = false;

private:
    void placementSetUp();
};
