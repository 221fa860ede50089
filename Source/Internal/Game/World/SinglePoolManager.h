#pragma once
// A pooled world manager that keeps its elements in one element pool: the recycling update, the
// visual update on render steps, the clear, the floating-origin shift and the scaling of the
// active elements are the same for all of them.

#include "Game/World/Element.h"
#include "Game/World/ElementPool.h"
#include "Game/World/PoolManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <OgreVector3.h>

#include <cstdint>

class SinglePoolManager : public PoolManager
{
public:
    explicit SinglePoolManager(int32_t capacity) : pool(capacity) {}

    void update() override { pool.updateAndRecycle(); }
    void updateFrame() override
    {
        const GameClock* clock = Singleton<GameClock>::instance;
        if (!clock || !clock->renderStep)
            return;
        for (const auto& entry : pool.getActive())
            entry.object->updateVisuals();
    }
    void clear() override { pool.clear(); }
    virtual void shiftOrigin(const Ogre::Vector3& offset)
    {
        for (const auto& entry : pool.getActive())
            entry.object->translate(offset);
    }
    void scaleElements(const Ogre::Vector3& factors)
    {
        for (const auto& entry : pool.getActive())
            entry.object->setNodeScale(entry.object->getScale() * factors);
    }

    const ElementPool& getPool() const { return pool; }
    ElementPool& getPool() { return pool; }

protected:
    ElementPool pool;
};
