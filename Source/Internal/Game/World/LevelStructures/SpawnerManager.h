#pragma once
// Builds and keeps the spawners (enemy nests) of a level, pooled by kind 0 to 2, coloured in the
// current area's colour and varied in size by their scale deviation factor.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class Spawner;

class SpawnerManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 48;

    SpawnerManager();
    ~SpawnerManager() override;
    SpawnerManager(const SpawnerManager&) = delete;
    SpawnerManager& operator=(const SpawnerManager&) = delete;

    // A spawner of kind 0..2 for the session's nest owner; null for another kind (nothing is
    // built or changed) or a template that builds no element.
    Spawner* createSpawner(int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    static std::string templatePath(int kind);
    // The bounds of the per-axis size factors of a scale deviation v (low never below 0.01).
    static void scaleBounds(float deviation, float& low, float& high);
};
