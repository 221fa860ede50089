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

    // The owner chain comes with element attachment; until then every element is its own root.
    ContactElement* getRootOwner() override { return this; }
    // Elements and compounds in general, units included.
    int getCollisionGroup() const override { return 1; }
    bool isUnitOrProjectile() const override { return false; }
    // The hull queries and hits on hulls are the component owner's: its structure answers them.
};
