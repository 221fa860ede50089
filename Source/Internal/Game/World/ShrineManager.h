#pragma once
// Builds the shrines and their centrepieces. Shell until the shrines: no centrepiece is ever busy.

class ShrineManager
{
public:
    ShrineManager() = default;

    // Whether an active shrine's centrepiece has a pending value above 0 (the final boss fight).
    bool hasBusyCentrepiece() const { return busyCentrepiece; }

    bool busyCentrepiece = false;
};
