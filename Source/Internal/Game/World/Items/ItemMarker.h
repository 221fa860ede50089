#pragma once
// The goal markers of a level's missions and the area markers that lead the player to another
// area: kinds 0 (plain goal marker), 1 (alternative marker) and 18 (omega marker). A plain marker
// reports goal event 2000 and disappears; a marker with a target area reports 3000, hands the
// player unit to that area and, when it respawns, fades away and comes back 12 seconds later.

#include "Game/World/Items/Item.h"

class ItemMarker : public Item
{
public:
    ItemMarker(Player* owner, const std::string& path, const Ogre::Vector3* position,
               const Ogre::Quaternion* orientation);
    void reset(Player* owner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation) override;
    void onCollected(Element* collector, btCollisionShape* part) override;
    ItemMarker* asItemMarker() override { return this; }
    bool isAttracted() override { return attracted; }
    virtual void setAttracted(bool flag) { attracted = flag; }
    virtual void setMarksArea(bool flag) { marksArea = flag; }

    // Makes the marker lead to the area and starts the area marker programs.
    void setTargetArea(int area, bool respawning);
    // The target area of an alternative marker: as many areas past the one before the current
    // area as there are goals completed by event 3000 up to the current mission record; coloured
    // in that area's main colour.
    void assignNextArea();

    int getTargetArea() const { return targetArea; }
    bool getRespawns() const { return respawns; }
    bool getMarksArea() const { return marksArea; }

private:
    void startStep();

    int32_t targetArea = -1;
    bool respawns = true;
    bool attracted = false;
    bool marksArea = false;
};
