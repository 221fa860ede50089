#pragma once
// Base of every world object of a level. Only what the players use exists so far: the main
// hull, the model object that cameras follow.

class ModelObject;

class Element
{
public:
    Element() = default;
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The element's main hull; null while the element has no structure.
    virtual ModelObject* getMainHull() { return nullptr; }
};
