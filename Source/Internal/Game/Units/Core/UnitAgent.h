#pragma once
// The small per-unit AI object of an AI unit, handed to its player's unit groups: the link to
// its unit and the agent's state (1 on its own, 2 launch run, 3 in formation, 4 detached
// attacker).

class Unit;

class UnitAgent
{
public:
    explicit UnitAgent(Unit* unit = nullptr) : unit(unit) {}
    virtual ~UnitAgent() = default;

    Unit* unit;  // not owned
    int state = 1;
};
