#pragma once
// A ship or creature of the game: a compound flown by a player or by the AI. For now a shell
// with the casts and the operations the players call.

#include "Game/World/Elements/Compound.h"

class Unit : public Compound
{
public:
    using Compound::Compound;

    Unit* asUnit() override { return this; }
    // A short highlight effect: in the unit's colour when true, in black when false.
    virtual void highlight(bool /*inOwnColour*/) {}
    // Whether the unit is the selected unit of its player.
    virtual void setSelected(bool selected) = 0;

    // Black holes and planet fields. Shell until units: the unit only remembers which black
    // hole holds it and which planet's atmosphere it is in, and logs the calls.
    virtual bool isInsideBlackHole(const Element* hole) const { return hole && blackHole == hole; }
    // The unit is drawn in.
    virtual void enterBlackHole(Element* hole);
    // The unit is released.
    virtual void leaveBlackHole();
    // Marks the unit inside the planet's atmosphere, remembering the planet when not marked yet.
    virtual void enterPlanetField(Element* planet);
    virtual void leavePlanetField();
    virtual bool isInPlanetField(const Element* planet) const { return planet && planetField == planet; }

private:
    Element* blackHole = nullptr;
    Element* planetField = nullptr;
};
