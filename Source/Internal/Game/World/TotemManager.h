#pragma once
// Builds the totems and dungeons and keeps their keys. Shell until the knockers and totems: a
// collected key is logged and recorded; a null keyed element means nothing to open.

#include <vector>

class Element;

class TotemManager
{
public:
    TotemManager() = default;

    void collectKey(Element* keyedElement);

    std::vector<Element*> collectedKeys;
};
