/*
 * Hands the calls made on a pooled manager on to its element pool: logic steps and clearing are
 * the pool's own work, while frame visuals, origin shifts and scaling go through the active
 * elements one by one.
 */
#include "Game/World/Elements/PooledElementManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

void PooledElementManager::update()
{
    pool.updateAndRecycle();
}

void PooledElementManager::updateFrame()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    // A gate's passage brings gates into play or frees them while this loop runs.
    pool.forEachActive([](Element* element) { element->updateVisuals(); });
}

void PooledElementManager::clear()
{
    pool.clear();
}

void PooledElementManager::shiftOrigin(const Ogre::Vector3& offset)
{
    for (const auto& entry : pool.getActive())
        entry.object->translate(offset);
}

void PooledElementManager::scaleElements(const Ogre::Vector3& factors)
{
    // The factors multiply the present scale, so calls compound: 2 and then 3 give 6 times the
    // first scale.
    for (const auto& entry : pool.getActive())
        entry.object->setNodeScale(entry.object->getScale() * factors);
}
