#pragma once
// Keeps enemies coming. Shell until units and AI: a spawn request is logged and counted.

#include <OgreVector3.h>

class Element;

class PopulationController
{
public:
    PopulationController() = default;

    // Asks for count units of the unit type near the position.
    void requestSpawn(int count, int unitType, float value, const Ogre::Vector3& position, int extra);
    // The same request made by an element (a spawner), which the request keeps as its source.
    void requestSpawnFrom(int count, int unitType, float value, const Ogre::Vector3& position, Element* source);

    int requestCount = 0;
    int lastCount = 0;
    int lastUnitType = 0;
    float lastValue = 0.0f;
    Ogre::Vector3 lastPosition = Ogre::Vector3::ZERO;
    Element* lastSource = nullptr;
};
