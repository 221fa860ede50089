#pragma once
// Base of every world object of a level. Only what the players and the physics layer use exists
// so far: the main hull, the model object that cameras follow, the contact questions and what
// components ask of their element.

#include "GameEngine/Physics/ComponentOwner.h"

class ModelObject;

class Element : public ComponentOwner
{
public:
    Element() = default;

    // The element's main hull; null while the element has no structure.
    virtual ModelObject* getMainHull() { return nullptr; }

    // What the pools and pooled managers ask of every element; the element core gives them
    // their work (structure refresh, vanishing, the logic and visual steps, the finished test).
    virtual void refresh() {}
    virtual void vanish(float) {}
    virtual void update() {}
    virtual void updateVisuals() {}
    virtual bool isFinished() { return false; }

    // The owner chain comes with element attachment; until then every element is its own root.
    ContactElement* getRootOwner() override { return this; }
    // Elements and compounds in general, units included.
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }

    // Hits on parts and the structure's hulls come with element hits and structures; until then
    // a hit goes no further and an element has no hulls.
    void propagateHit(ContactElement*, Component*, Component*, float, int) override {}
    int getHullCount() const override { return 0; }
    Component* getHull(int) override { return nullptr; }
    bool isHullConnected(const Component*) const override { return true; }
    bool isHullIndexConnected(int) const override { return true; }
};
