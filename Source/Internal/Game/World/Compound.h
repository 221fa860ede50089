#pragma once
// An element that carries systems driven by a controller list. Only the controller hook that
// the players use exists so far.

#include "Game/World/Element.h"

class ControllerList;

class Compound : public Element
{
public:
    // Stores the list the compound reads its controls from (not owned; players pass their
    // assigned or idle list).
    virtual void setControllers(ControllerList* list) { controllers = list; }
    ControllerList* getControllers() const { return controllers; }

protected:
    ControllerList* controllers = nullptr;
};
