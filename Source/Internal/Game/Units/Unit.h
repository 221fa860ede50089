#pragma once
// A ship or creature of the game: a compound flown by a player or by the AI. For now a shell
// with the casts and the operations the players call.

#include "Game/World/Compound.h"

class Unit : public Compound
{
public:
    using Compound::Compound;

    Unit* asUnit() override { return this; }
    // A short highlight effect: in the unit's colour when true, in black when false.
    virtual void highlight(bool /*inOwnColour*/) {}
    // Whether the unit is the selected unit of its player.
    virtual void setSelected(bool selected) = 0;
};
