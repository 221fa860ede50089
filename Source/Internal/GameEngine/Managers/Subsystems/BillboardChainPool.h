#pragma once
// Types of the graphics manager's billboard-chain pool: the ribbon kinds with their chain
// settings, the element type users write, and the deferred pool commands that run once the
// render thread is idle.

#include "GameEngine/DelayedFunction.h"

#include <OgreBillboardChain.h>

#include <vector>

// One element of a pooled chain: position, width, texture coordinate, colour, orientation.
struct ChainElement : public Ogre::BillboardChain::Element
{
    ChainElement() : Ogre::BillboardChain::Element(Ogre::Vector3::ZERO, 0.0f, 0.0f, Ogre::ColourValue::ZERO,
                                                   Ogre::Quaternion::IDENTITY)
    {
    }
    ChainElement(const Ogre::BillboardChain::Element& element) : Ogre::BillboardChain::Element(element) {}
};

using ChainElementList = std::vector<ChainElement>;

namespace RibbonTrailKind
{
enum : int
{
    Short = 0,
    Long = 1,
    ShortTurbulence = 2,
    LongTurbulence = 3,
    Count = 4
};

struct Settings
{
    const char* name;
    const char* material;
    size_t initialChains;
    size_t elementsPerChain;
};

// Indexed by kind.
const Settings& settings(int kind);
}

// Kind 20: destroys a replaced or retired chain object through the current scene's manager.
class DestroyChainObjectFunction : public DelayedFunction
{
public:
    explicit DestroyChainObjectFunction(Ogre::BillboardChain* chainObject) : chainObject(chainObject) {}
    int getType() const override { return 20; }
    void* getObject() const override { return chainObject; }
    void execute() override;

private:
    Ogre::BillboardChain* chainObject;
};

// Builds a kind's object anew with as many chains as its mask holds, once the render thread is
// idle and the GL context is at hand; queues itself anew until then.
class GrowChainSetFunction : public DelayedFunction
{
public:
    explicit GrowChainSetFunction(int kind) : kind(kind) {}
    void execute() override;

private:
    int kind;
};

// Kind 21: releases a chain again; queues itself anew while the render thread still draws.
class ReleaseChainFunction : public DelayedFunction
{
public:
    ReleaseChainFunction(int kind, int chainIndex) : kind(kind), chainIndex(chainIndex) {}
    int getType() const override { return 21; }
    void execute() override;

private:
    int kind;
    int chainIndex;
};

// Kind 22: writes a copy of a chain's elements; queues itself anew while the render thread draws.
class UpdateChainFunction : public DelayedFunction
{
public:
    UpdateChainFunction(int kind, int chainIndex, const ChainElementList& elements)
        : kind(kind), chainIndex(chainIndex), elements(elements)
    {
    }
    int getType() const override { return 22; }
    void execute() override;

private:
    int kind;
    int chainIndex;
    ChainElementList elements;
};
