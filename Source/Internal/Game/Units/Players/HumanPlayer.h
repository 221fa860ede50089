#pragma once
// A human at the controls ("SelectionPlayer", "Dravik", "Corvel"). It reads two controller
// blocks of the input profile, starting at its controller index, flies one of its human units
// at a time (the others read the idle list) and points its camera rig at the selected unit.

#include "Game/Units/Players/Player.h"

#include <memory>
#include <vector>

class CameraRig;
class UnitGroupManager;

class HumanPlayer : public Player
{
public:
    // The fourth argument is not used.
    HumanPlayer(const std::string& name, int index, int team, int unused, int controllerIndex);
    ~HumanPlayer() override;

    // The controller lists, then the unit groups.
    void update() override;
    void addUnit(Unit* unit, UnitAgent* agent) override;
    HumanPlayer* asHumanPlayer() override { return this; }

    // Hands the assigned list to the next unit (wrapping) and points the camera at it.
    virtual void selectNextUnit();
    // Hands the assigned list to the given unit of this player; no camera change or feedback.
    virtual void selectUnit(Unit* unit);
    // Stores the rig (not owned) and points it at the selected unit.
    virtual void setCameraRig(CameraRig* rig, bool activate);
    virtual CameraRig* getCameraRig() const { return cameraRig; }

    // Set-up, run by the constructor: the unit-group manager and an assigned list of two human
    // controllers, for controller blocks n and n + 1.
    void createControllers();

    const std::vector<Unit*>& getUnits() const { return units; }
    int getControllerIndex() const { return controllerIndex; }
    int getSelectedUnitIndex() const { return selectedUnit; }
    Unit* getSelectedUnit() const;
    UnitGroupManager* getUnitGroupManager() const { return unitGroups.get(); }

private:
    void deselect(Unit* unit);
    void select(Unit* unit);

    std::unique_ptr<UnitGroupManager> unitGroups;
    std::vector<Unit*> units;  // not owned, in the order they were added
    int controllerIndex;
    int selectedUnit = 0;
    CameraRig* cameraRig = nullptr;
};
