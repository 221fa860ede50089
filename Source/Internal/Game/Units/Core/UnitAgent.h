#pragma once
// The small per-unit AI object of an AI unit, handed to its player's unit groups. Only the link
// to its unit exists so far.

class Unit;

class UnitAgent
{
public:
    explicit UnitAgent(Unit* unit = nullptr) : unit(unit) {}
    virtual ~UnitAgent() = default;

    Unit* unit;  // not owned
};
