#pragma once
// The player the unit benchmarks give their units to: it keeps no agents, so the benchmarks time
// the units and their managers alone.

#include "Game/Units/Players/Player.h"

class BenchmarkPlayer : public Player
{
public:
    BenchmarkPlayer(int index, int team, int adversary) : Player("BenchmarkPlayer", index, team, adversary) {}
    void addUnit(Unit*, UnitAgent*) override {}
};
