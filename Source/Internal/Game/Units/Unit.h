#pragma once
// A ship or creature of the game: a compound flown by a player or by the AI. Only the
// operations the players call exist so far.

#include "Game/World/Compound.h"

class UnitHuman;

class Unit : public Compound
{
public:
    // The unit itself for a human unit, null for every other unit.
    virtual UnitHuman* asHumanUnit() { return nullptr; }
    // A short highlight effect: in the unit's colour when true, in black when false.
    virtual void highlight(bool /*inOwnColour*/) {}
    // Whether the unit is the selected unit of its player.
    virtual void setSelected(bool selected) = 0;
    // Unit bodies never sleep.
    bool isUnitOrProjectile() const override { return true; }
};
