#pragma once
// A readable sign in the world (kind 14): touched by the local player's ship it adds one
// game-language text to the HUD's notification list and points the HUD's orbit display at itself
// for a second. It is never used up.

#include "Game/World/Items/Item.h"

class ItemMessage : public Item
{
public:
    ItemMessage(Player* owner, const std::string& path, const Ogre::Vector3* position,
                const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void updateVisuals() override;
    void onCollected(Element* collector, btCollisionShape* part) override;
    void playCollectSound() override {}
    void afterCollected() override {}

    // The game-language text 0..999 shown on contact; -1 shows nothing.
    int32_t textId = -1;
    bool isShown() const { return shown; }
    uint32_t getShownTime() const { return shownTime; }

private:
    void startStep();

    bool shown = false;
    uint32_t shownTime = 0;
};
