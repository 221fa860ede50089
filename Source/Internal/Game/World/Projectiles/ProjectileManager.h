#pragma once
// The pooled manager and factory of every projectile in play: a weapon asks for a projectile of a
// type, launched by a unit at a pose with a power and a colour, and gets one that already flies.
// A finished projectile waits in the pool and is launched again for the next request of the same
// type, so each element file is read only when no free projectile of the type exists.

#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/PoolManager.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <set>
#include <string>

class Compound;
class Projectile;

typedef int ProjectileType;

// Appends a material-name filter of the parts that take a projectile's colour.
void registerProjectileName(const std::string& name);

class ProjectileManager : public PoolManager
{
public:
    static constexpr int32_t capacity = 1000;
    static constexpr float preloadPower = 100.0f;

    ProjectileManager();
    ~ProjectileManager() override;
    ProjectileManager(const ProjectileManager&) = delete;
    ProjectileManager& operator=(const ProjectileManager&) = delete;

    // Null (the type logged once) for a type that names no projectile class, and for a file that
    // builds no element.
    Projectile* createProjectile(Compound* launcher, ProjectileType type, const Ogre::Vector3& position,
                                 const Ogre::Quaternion& orientation, float power, const Ogre::ColourValue& colour);
    // Two projectiles of each common type with power 100, then all of them back in the pool.
    void preload(Compound* launcher);
    void recycleAll();

    // Every active projectile's logic step; finished ones go back to the pool.
    void update() override;
    // Render steps only: every active projectile's visual step.
    void updateFrame() override;
    void clear() override;
    void shiftOrigin(const Ogre::Vector3& offset);

    // The type's name ("Impact" ...), empty when it names nothing.
    static std::string typeName(ProjectileType type);
    // "..//XML//Projectiles//Projectile<name>.xml", empty when the type names nothing.
    static std::string typePath(ProjectileType type);
    // The colours a request applies: diffuse (red, green, blue, 1) and the emissive.
    static void requestColours(ProjectileType type, const Ogre::ColourValue& colour, Ogre::ColourValue& diffuse,
                               Ogre::ColourValue& emissive);

    ElementPool& getPool() { return pool; }
    // Projectiles built from files and handed out again so far.
    int getBuiltCount() const { return built; }
    int getReusedCount() const { return reused; }

private:
    // A new projectile of the type's class, with the type's steps after construction.
    Projectile* build(Compound* launcher, ProjectileType type, const Ogre::Vector3& position,
                      const Ogre::Quaternion& orientation, float power);

    ElementPool pool;
    std::set<ProjectileType> reportedTypes;
    int built = 0;
    int reused = 0;
};
