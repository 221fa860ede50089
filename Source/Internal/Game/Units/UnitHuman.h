#pragma once
// The unit a human player flies. Only the selection state the player sets exists so far.

#include "Game/Units/Unit.h"

class UnitHuman : public Unit
{
public:
    UnitHuman* asHumanUnit() override { return this; }
    void setSelected(bool value) override { selected = value; }
    bool isSelected() const { return selected; }

protected:
    bool selected = false;
};
