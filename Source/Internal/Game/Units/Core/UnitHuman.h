#pragma once
// The unit a human player flies. For now a shell: its cast, the selection state the player sets,
// its area index and a contact answer that lets every contact count.

#include "Game/Units/Core/Unit.h"

class UnitHuman : public Unit
{
public:
    using Unit::Unit;

    UnitHuman* asUnitHuman() override { return this; }
    void setSelected(bool value) override { selected = value; }
    bool isSelected() const { return selected; }

    // The area whose unit the player flies; an area marker hands the unit to its target area.
    int32_t areaIndex = 0;
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    int getCollisionGroup() const override { return 2; }
    // Black holes leave human units alone; planets swallow them all the same.
    bool isSwallowable() override { return false; }

protected:
    bool selected = false;
};
