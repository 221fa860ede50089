#pragma once
// An owning list of controllers that asks all its members at once: a boolean query answers
// true at the first member answering true, a float query answers the largest member answer
// (never below 0). The out-index forms also tell which member answered. Queries and holds name
// a slot: slot k reads controller action k until two slots are exchanged (swapSlots), which moves
// what the list's unit does with two actions without touching their bindings.

#include "GameEngine/Managers/Subsystems/Input/Controller.h"

#include <memory>
#include <vector>

class ControllerList
{
public:
    ControllerList() { members.reserve(1); }
    virtual ~ControllerList() = default;
    ControllerList(const ControllerList&) = delete;
    ControllerList& operator=(const ControllerList&) = delete;

    virtual void update();
    virtual void add(Controller* controller);
    virtual void clear() { members.clear(); }
    virtual int count() const { return static_cast<int>(members.size()); }
    virtual Controller* get(int i) const;
    virtual void reset(int k);
    virtual void swapActions(int k1, int k2);
    // Slots a and b read each other's controller action from now on (a second exchange of the
    // same pair undoes it). The bindings, the profile and its reload keep what they are.
    void swapSlots(int a, int b);
    // The controller action slot k reads.
    int slotAction(int k) const;
    virtual unsigned int getTrailingCount(int k);
    virtual void setTrailingCount(int k, unsigned int n);
    virtual void setTrailingCount(int k, unsigned int n, int i);
    virtual void setTrailingCountExcept(int k, unsigned int n, int i);

#define CONTROLLER_LIST_QUERY(type, name)   \
    virtual type name(int k, int* index);   \
    virtual type name(int k);
    CONTROLLER_LIST_QUERY(bool, wasPressed)
    CONTROLLER_LIST_QUERY(bool, wasPressedTrailing)
    CONTROLLER_LIST_QUERY(bool, wasDoublePressed)
    CONTROLLER_LIST_QUERY(bool, wasDoublePressedTrailing)
    CONTROLLER_LIST_QUERY(bool, wasReleased)
    CONTROLLER_LIST_QUERY(bool, wasReleasedTrailing)
    CONTROLLER_LIST_QUERY(bool, isHeld)
    CONTROLLER_LIST_QUERY(bool, isHeldTrailing)
    CONTROLLER_LIST_QUERY(bool, isDoubleHeld)
    CONTROLLER_LIST_QUERY(bool, isDoubleHeldTrailing)
    CONTROLLER_LIST_QUERY(float, getHeldTime)
    CONTROLLER_LIST_QUERY(float, getHeldGameTime)
    CONTROLLER_LIST_QUERY(float, getDoubleHeldTime)
    CONTROLLER_LIST_QUERY(float, getDoubleHeldGameTime)
    CONTROLLER_LIST_QUERY(float, getValue)
    CONTROLLER_LIST_QUERY(bool, isActiveTrailing)
    CONTROLLER_LIST_QUERY(float, getValueTime)
    CONTROLLER_LIST_QUERY(float, getValueGameTime)
#undef CONTROLLER_LIST_QUERY

    virtual bool isActive();

private:
    std::vector<std::unique_ptr<Controller>> members;
    // The action each slot reads, grown as far as an exchange reached; slots beyond read their own.
    std::vector<int> slots;
};
