#pragma once
// Keeps enemies coming. Shell until units and AI: a spawn request is logged and counted.

#include <OgreVector3.h>

class PopulationController
{
public:
    PopulationController() = default;

    // Asks for count units of the unit type near the position.
    void requestSpawn(int count, int unitType, float value, const Ogre::Vector3& position, int extra);

    int requestCount = 0;
    int lastCount = 0;
};
