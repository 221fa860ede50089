#pragma once
// A cloth link: the common link data and its effects, nothing joined.

#include "GameEngine/Physics/Link.h"

class LinkCloth : public Link
{
public:
    LinkCloth(ComponentOwner* owner, Structure* structure, XmlElement* element) : Link(owner, structure, element) {}

    // Also writes the empty "LinkClothData".
    void save(XmlElement* element) override;
    bool isConnected() const override { return false; }
    void connect() override {}
    void disconnect(bool withEffects) override
    {
        if (withEffects)
            playBreakEffects();
    }
    void connectIfNeeded() override {}
    void disconnectIfConnected() override {}
};
