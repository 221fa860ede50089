#pragma once
// An owning list of controllers that asks all its members at once: a boolean query answers
// true at the first member answering true, a float query answers the largest member answer
// (never below 0). The out-index forms also tell which member answered.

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
};
