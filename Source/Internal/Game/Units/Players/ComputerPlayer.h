#pragma once
// The computer opponent ("AIPlayer", "Enigma"): its units read the idle list and its AI units
// join its unit groups.

#include "Game/Units/Players/Player.h"

#include <memory>

class UnitGroupManager;

class ComputerPlayer : public Player
{
public:
    ComputerPlayer(const std::string& name, int index, int team, int adversary);
    ~ComputerPlayer() override;

    // The controller lists, then the unit groups.
    void update() override;
    // A unit that comes with an agent joins the unit groups and reads the idle list; a unit
    // without one is left alone.
    void addUnit(Unit* unit, UnitAgent* agent) override;

    // Set-up, called once by the creator: the unit-group manager and an assigned list holding
    // one idle controller.
    void createControllers();

    UnitGroupManager* getUnitGroupManager() const { return unitGroups.get(); }

private:
    std::unique_ptr<UnitGroupManager> unitGroups;
};
