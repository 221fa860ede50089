#pragma once
// What the large static kinds (black holes, planets, gates) answer alike: hits do nothing, they
// are never swallowed, and they collide in group 11, or 12 while massless.

#include "Game/World/Elements/Element.h"

class StaticElement : public Element
{
public:
    using Element::Element;

    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override { return 0.0f; }
    bool isSwallowable() override { return false; }
    int getCollisionGroup() const override { return getMass() != 0.0f ? 11 : 12; }
};
