#pragma once
// The gameplay managers the ship-showing screens (level selection, ship selection) stand up for
// their own show: the ten made in a fixed order and taken down in the reverse one (the unit
// manager before the projectile manager: the ships hand their shots back), their logic and frame
// steps, and the warm-up that makes the projectile and affector pools build their objects before
// the screen is shown. Each manager is made only when no other owner made it. Logic thread only.

#include <OgreColourValue.h>

#include <utility>
#include <vector>

class Unit;

namespace ShowManagers
{
void create();
void destroy();
// Population controller, players, units, projectiles, affectors and debris.
void fixedStep();
// The frame work of players, units, projectiles, affectors and debris, the altar backdrop, and
// the trails (their logic step too on logic steps).
void frameStep();
// A debris burst of kind 2; projectiles of the listed kinds (kind, count) made with power 100 and
// recycled; affectors of the listed kinds made silently and released at once.
void warmUpPools(Unit* owner, const Ogre::ColourValue& colour, const std::vector<std::pair<int, int>>& projectiles,
                 const std::vector<std::pair<int, int>>& affectors);
}
