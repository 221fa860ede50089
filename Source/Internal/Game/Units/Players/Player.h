#pragma once
// A participant of a game or screen: the human at the controls, a second human in versus play,
// or the computer opponent. A player owns the controller lists its units and cameras read:
// the assigned list (set once by the subclass's set-up), an idle list and a scripted list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Controller;
class ControllerList;
class HumanPlayer;
class Unit;
class UnitAgent;

class Player
{
public:
    Player(const std::string& name, int index, int team, int adversary);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Steps the assigned, idle and scripted lists, in this order.
    virtual void update();
    // The frame work of the player; plain players have none.
    virtual void updateFrame() {}
    virtual ControllerList* getControllers() const { return controllers.get(); }
    virtual ControllerList* getIdleControllers() const { return idleControllers.get(); }
    virtual ControllerList* getScriptedControllers() const { return scriptedControllers.get(); }
    virtual Controller* getIdleController() const;
    virtual Controller* getScriptedController() const;
    // Makes the list the assigned list (owned from here on). A list it replaces stays alive
    // with the player, since units may still read it.
    virtual void setControllers(ControllerList* list);
    // Tells the player about a unit of its own; agent may be null.
    virtual void addUnit(Unit* unit, UnitAgent* agent) = 0;
    virtual HumanPlayer* asHumanPlayer() { return nullptr; }

    // Builds the idle list (one idle controller) and the scripted list (one scripted
    // controller) and clears the user values.
    void buildControllers();

    const std::string& getName() const { return name; }
    int getIndex() const { return index; }
    int getTeam() const { return team; }
    int getAdversary() const { return adversary; }

    // Red, green, blue, alpha; white until the creator sets the colour of the game in progress.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Values kept for users of the player; the player itself never reads them.
    uint32_t userValues[8] = {};

private:
    std::string name;
    int index;
    int team;
    int adversary;  // 1 for computer opponents, 0 for humans
    std::unique_ptr<ControllerList> controllers;
    std::unique_ptr<ControllerList> idleControllers;
    std::unique_ptr<ControllerList> scriptedControllers;
    std::vector<std::unique_ptr<ControllerList>> replacedControllers;
};
