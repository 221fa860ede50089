#pragma once
// Stand-in for the play state's drivers of the world managers until the play states exist: the
// logic step, the pass, the clear step, the resume step and the floating-origin shift, each one
// ordered table. Managers that do not exist yet are left out of the tables; the play state's
// own drivers take them over in the same orders.

#include <OgreVector.h>

#include <functional>
#include <vector>

class PoolManager;

class WorldDrivers
{
public:
    // The point the altar backdrop follows is brought back to the origin once it lies farther
    // than this.
    static constexpr float originShiftDistance = 1000.0f;

    // In the logic-step order (player, unit, projectile, affector, debris, asteroid, ...); the
    // pass runs the same order.
    std::vector<PoolManager*> updateOrder;
    // In the clear order (player, unit, black hole, totem, shrine, debris, affector, ...).
    std::vector<PoolManager*> clearOrder;
    // After the managers' frame updates on every pass: clouds, then ether.
    std::vector<std::function<void()>> afterFrame;
    // When control returns to the players.
    std::vector<std::function<void()>> resumeSteps;
    // Every shift of the floating origin, in the shift order, with the offset.
    std::vector<std::function<void(const Ogre::Vector3&)>> shiftSteps;

    void update();
    // The managers' frame updates, the steps after them, and on render steps the origin shift.
    void updateFrame();
    void clear();
    void resume();
    // Shifts by minus the followed point when it lies beyond 1000 units; answers whether it did.
    bool shiftOriginIfFar();

    // The accumulated world origin (the sum of every shift).
    const Ogre::Vector3& getWorldOrigin() const { return worldOrigin; }

private:
    Ogre::Vector3 worldOrigin = Ogre::Vector3::ZERO;
};
