#pragma once
// A pooled manager of one element family in one pool keyed by kind: the recycling update, the
// visual update on render steps, a clear that deletes every element and the floating-origin
// shift of the active elements. The block, spawner and item managers build on it.

#include "Game/World/ElementPool.h"
#include "Game/World/PoolManager.h"

#include <OgreVector3.h>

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
    void shiftOrigin(const Ogre::Vector3& offset);

    const ElementPool& getPool() const { return pool; }

protected:
    ElementPool pool;
};
