#pragma once
// The pool of every world-element family: an object pool over Element whose add also refreshes
// the element (its vital layers and initial scale) as it enters play.

#include "Game/World/Elements/Element.h"
#include "Game/World/Elements/ObjectPool.h"

class ElementPool : public ObjectPool<Element>
{
public:
    explicit ElementPool(int32_t capacity) : ObjectPool<Element>(capacity) {}
    ~ElementPool() override = default;

    void add(Element* object, int32_t typeId) override
    {
        ObjectPool<Element>::add(object, typeId);
        object->refresh();
    }
};
