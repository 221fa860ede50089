#pragma once
// What a component asks of the element it belongs to, beyond the contact questions: passing a hit
// on, and the hulls of the element's structure. The game's element class implements it.

#include "GameEngine/Physics/ContactElement.h"

class Component;

class ComponentOwner : public ContactElement
{
public:
    // A hit on part (hanging on hull) of this element, from source, with a damage factor.
    virtual void propagateHit(ContactElement* source, Component* part, Component* hull, float factor, int mode) = 0;
    // The hulls of the element's structure, hull 0 the main hull.
    virtual int getHullCount() const = 0;
    virtual Component* getHull(int index) = 0;
    // Whether a hull, or the hull of an index, is still connected to the main hull.
    virtual bool isHullConnected(const Component* hull) const = 0;
    virtual bool isHullIndexConnected(int index) const = 0;
};
