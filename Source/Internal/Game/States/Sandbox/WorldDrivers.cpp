/*
 * Runs the tables its owner has filled, each in stored order, and keeps the followed point near
 * the origin by shifting the world. The entries are used without a null check, so a manager has to
 * leave the tables before it is deleted.
 */
#include "Game/States/Sandbox/WorldDrivers.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Elements/PoolManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

void WorldDrivers::update()
{
    for (PoolManager* manager : updateOrder)
        manager->update();
}

void WorldDrivers::updateFrame()
{
    for (PoolManager* manager : updateOrder)
        manager->updateFrame();
    for (const auto& step : afterFrame)
        step();
    // The shift comes last, so all frame updates of this pass work in the same origin.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        shiftOriginIfFar();
}

void WorldDrivers::clear()
{
    for (PoolManager* manager : clearOrder)
        manager->clear();
}

void WorldDrivers::resume()
{
    for (const auto& step : resumeSteps)
        step();
}

bool WorldDrivers::shiftOriginIfFar()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    if (!backdrop || backdrop->getFollowedPoint().length() <= originShiftDistance)
        return false;
    // A followed point of (1200, 0, 0) gives (-1200, 0, 0). The copy keeps the offset the same for
    // each step, even if one moves the followed point.
    const Ogre::Vector3 offset = -backdrop->getFollowedPoint();
    worldOrigin += offset;
    for (const auto& step : shiftSteps)
        step(offset);
    return true;
}
