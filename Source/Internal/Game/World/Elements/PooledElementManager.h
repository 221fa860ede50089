#pragma once
// A pooled manager of one element family in one pool keyed by kind: the recycling update, the
// visual update on render steps, a clear that deletes every element, the floating-origin shift
// and the scaling of the active elements. Every pooled world manager builds on it.

#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/PoolManager.h"

#include <OgreVector.h>

#include <cstdint>

class PooledElementManager : public PoolManager
{
public:
    explicit PooledElementManager(int32_t capacity) : pool(capacity) {}
    ~PooledElementManager() override = default;
    PooledElementManager(const PooledElementManager&) = delete;
    PooledElementManager& operator=(const PooledElementManager&) = delete;

    // Each active element's logic step; finished ones go back to the free list.
    void update() override;
    // Each active element's frame work, on render steps only.
    void updateFrame() override;
    // Deletes every element.
    void clear() override;
    // Moves every active element by the offset.
    virtual void shiftOrigin(const Ogre::Vector3& offset);
    // Multiplies every active element's node scale by the factors.
    void scaleElements(const Ogre::Vector3& factors);

    const ElementPool& getPool() const { return pool; }
    ElementPool& getPool() { return pool; }

protected:
    ElementPool pool;
};
