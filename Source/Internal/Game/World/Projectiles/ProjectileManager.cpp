/*
 * Turns a numeric projectile type into a projectile in flight and keeps it pooled between shots. A
 * request is first checked against the name tables, then served by relaunching a free projectile
 * of that type, and only failing that by constructing one from its element file. Both routes meet
 * again to apply power and colour, so callers cannot tell them apart. The logic step recycles
 * finished projectiles, while the frame step only touches visuals.
 */
#include "Game/World/Projectiles/ProjectileManager.h"

#include "Game/World/Projectiles/ProjectileCapturingKinds.h"
#include "Game/World/Projectiles/ProjectileHomingKinds.h"
#include "Game/World/Projectiles/ProjectileImpactKinds.h"
#include "Game/World/Projectiles/ProjectileMeleeKinds.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// The index is the type number, so the order must not change: entry 6 is the missile, entry 27 the
// mine. Slot 0 is null and must never become a std::string, which the lower bound of 1 in typeName
// ensures.
const char* const lowNames[] = {nullptr,        "Impact", "Explosive",       "Singularity", "BlackHole",
                                "WhiteHole",    "Missile", "WhiteHoleLoad",  "Intangible",  "Unstoppable",
                                "ImpactSoft",   "Sword",  "Shield",          "Laser",       "MissileImproved",
                                "Pellet",       "Blade",  "BladeLoad",       "Spike",       "BladeLoadAI",
                                "Pendulum",     "Roller", "CubeInvisible",   "Hook",        "LaserBar",
                                "SphereInvisible", "Trident", "Mine"};
// Indexed by type minus 100. Types 100, 101 and 102 are built with the same classes as 1, 2 and 6
// and differ only in the element file they load.
const char* const aiNames[] = {"ImpactAI", "ExplosiveAI", "MissileAI"};

// Seventeen types, two copies each: a preload into an empty pool builds up to 34 projectiles, well
// under the capacity of 1000.
const int preloadTypes[] = {1, 2, 3, 5, 6, 7, 8, 27, 10, 11, 12, 13, 14, 15, 100, 101, 102};

// Serves the kinds that need no further step after construction. Kind must offer this exact
// five-argument constructor.
template <typename Kind>
Projectile* make(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                 const Ogre::Quaternion& orientation, float power)
{
    return new Kind(launcher, path, position, orientation, power);
}
}

void registerProjectileName(const std::string& name)
{
    // The list is static and shared by all projectiles; a name registered twice is stored twice.
    Projectile::partNames.push_back(name);
}

ProjectileManager::ProjectileManager() : pool(capacity) {}

ProjectileManager::~ProjectileManager()
{
    clear();
}

std::string ProjectileManager::typeName(ProjectileType type)
{
    // A new type needs a table entry, a wider range here and a case in build; the three have to
    // agree.
    if (type >= 1 && type <= 27)
        return lowNames[type];
    if (type >= 100 && type <= 102)
        return aiNames[type - 100];
    // The empty string marks an unknown type, and both typePath and createProjectile test for it.
    return std::string();
}

std::string ProjectileManager::typePath(ProjectileType type)
{
    const std::string name = typeName(type);
    // Type 100 gives "..//XML//Projectiles//ProjectileImpactAI.xml". An empty name is passed on as
    // it is, so no path is made up for an unknown type.
    return name.empty() ? name : "..//XML//Projectiles//Projectile" + name + ".xml";
}

Projectile* ProjectileManager::build(Compound* launcher, ProjectileType type, const Ogre::Vector3& position,
                                     const Ogre::Quaternion& orientation, float power)
{
    const std::string path = typePath(type);
    // Types sharing a case still differ through their path: 8 and 13 are both intangible beams,
    // each read from its own file.
    switch (type)
    {
    case 1:
    case 100:
        return make<ProjectileImpact>(launcher, path, position, orientation, power);
    case 2:
    case 101:
        return make<ProjectileExplosive>(launcher, path, position, orientation, power);
    case 3:
        return make<ProjectileSingularity>(launcher, path, position, orientation, power);
    case 4:
        return make<ProjectileBlackHole>(launcher, path, position, orientation, power);
    case 5:
        return make<ProjectileWhiteHole>(launcher, path, position, orientation, power);
    case 6:
    case 14:
    case 102:
        return make<ProjectileMissile>(launcher, path, position, orientation, power);
    case 7:
        return make<ProjectileWhiteHoleLoad>(launcher, path, position, orientation, power);
    case 8:
    case 13:
        return make<ProjectileIntangible>(launcher, path, position, orientation, power);
    case 9:
    {
        auto* unstoppable = new ProjectileUnstoppable(launcher, path, position, orientation, power);
        unstoppable->startTrails();
        unstoppable->arm();
        return unstoppable;
    }
    case 10:
    case 15:
        return make<ProjectileImpactSoft>(launcher, path, position, orientation, power);
    case 11:
    {
        auto* sword = new ProjectileSword(launcher, path, position, orientation, power);
        // Only a newly built sword gets its markers here; for later shots startShot does the same.
        sword->startMarkers();
        return sword;
    }
    case 12:
    {
        auto* shield = new ProjectileShield(launcher, path, position, orientation, power);
        shield->startMarkers();
        return shield;
    }
    case 16:
    case 17:
    case 19:
    {
        auto* blade = new ProjectileBlade(launcher, path, position, orientation, power);
        // This is the call the blade's own startMarkers makes, so a new blade and a relaunched one
        // light up alike.
        blade->startMarkerProgram16();
        return blade;
    }
    case 20:
    {
        auto* pendulum = new ProjectilePendulum(launcher, path, position, orientation, power);
        // Trails are added here and not in startShot, so a pendulum from the pool keeps its four
        // instead of gaining four more with each launch.
        pendulum->startTrails();
        pendulum->startMarkers();
        return pendulum;
    }
    case 18:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
    {
        auto* spike = new ProjectileSpike(launcher, path, position, orientation, power);
        spike->startMarkers();
        return spike;
    }
    case 23:
    {
        auto* hook = new ProjectileHook(launcher, path, position, orientation, power);
        hook->start();
        return hook;
    }
    case 27:
    {
        auto* mine = new ProjectileMine(launcher, path, position, orientation, power);
        mine->start();
        return mine;
    }
    default:
        return nullptr;
    }
}

void ProjectileManager::requestColours(ProjectileType type, const Ogre::ColourValue& colour,
                                       Ogre::ColourValue& diffuse, Ogre::ColourValue& emissive)
{
    float red = colour.r;
    float green = colour.g;
    float blue = colour.b;
    if (type == 11)
    {
        // The sword: doubled, then scaled so that its largest component is 0.99.
        red *= 2.0f;
        green *= 2.0f;
        blue *= 2.0f;
        // Dividing by the largest component keeps the hue. For (0.5, 0.25, 0) the doubled colour
        // is (1, 0.5, 0), the factor 0.99 and the result (0.99, 0.495, 0). Black would divide by
        // zero, so a largest component near 0 gives factor 0 and stays black.
        const float largest = std::max({red, green, blue});
        const float factor = std::fabs(largest) < 0.000001f ? 0.0f : 0.99f / largest;
        red *= factor;
        green *= factor;
        blue *= factor;
    }
    // Types 8 and 9 glow at half strength, alpha included: white gives diffuse (1, 1, 1, 1) and
    // emissive (0.5, 0.5, 0.5, 0.5).
    const float f = (type == 8 || type == 9) ? 0.5f : 1.0f;
    diffuse = Ogre::ColourValue(red, green, blue, 1.0f);
    emissive = Ogre::ColourValue(f * red, f * green, f * blue, f);
}

Projectile* ProjectileManager::createProjectile(Compound* launcher, ProjectileType type,
                                                const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                                float power, const Ogre::ColourValue& colour)
{
    // Unknown types are turned away before the pool or any file is asked.
    if (typeName(type).empty())
    {
        // insert reports true only for a type not yet in the set, so a weapon that keeps firing a
        // bad type logs it once.
        if (reportedTypes.insert(type).second)
            logLine("Projectile type " + std::to_string(type) + " names no projectile; none is fired", 1);
        return nullptr;
    }
    // The cast relies on this pool holding nothing but projectiles, so code using getPool must not
    // add other elements.
    Projectile* projectile = static_cast<Projectile*>(pool.acquire(type));
    if (projectile)
    {
        projectile->launch(launcher, position, orientation);
        // launch takes no power, so without this a reused projectile would keep the power of its
        // previous shot.
        projectile->setPower(power);
        // Logs the first reuse and then each hundredth (1, 100, 200), to keep the log short in
        // long fights.
        if (++reused == 1 || reused % 100 == 0)
            logLine("Projectile pool: type " + std::to_string(type) + " reused (" + std::to_string(reused) +
                        " shots from the pool, " + std::to_string(built) + " built)",
                    3);
    }
    else
    {
        projectile = build(launcher, type, position, orientation, power);
        // A failed build leaves before the pool and the counter see it, so neither holds a
        // projectile that does not exist.
        if (Element::discardIfNotBuilt(projectile, typePath(type)))
            return nullptr;
        pool.add(projectile, type);
        ++built;
        logLine("Projectile pool: type " + std::to_string(type) + " built from \"" + typePath(type) + "\" (" +
                    std::to_string(built) + " built)",
                3);
    }
    // Done on both routes, because a reused projectile may last have flown in another colour.
    Ogre::ColourValue diffuse;
    Ogre::ColourValue emissive;
    requestColours(type, colour, diffuse, emissive);
    projectile->setMaterialParameters(diffuse, emissive, &Projectile::partNames, false);
    projectile->setColour(colour, true);
    return projectile;
}

void ProjectileManager::preload(Compound* launcher)
{
    for (const int type : preloadTypes)
        for (int copy = 0; copy < 2; ++copy)
            createProjectile(launcher, type, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, preloadPower,
                             Ogre::ColourValue::White);
    // Recycling waits until the loops are done. Done after each copy, it would let the second
    // request take the first copy back, and only one of each type would be built.
    recycleAll();
}

void ProjectileManager::recycleAll()
{
    pool.recycleAll();
}

void ProjectileManager::update()
{
    pool.updateAndRecycle();
}

void ProjectileManager::updateFrame()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock, or on a pass that is not a render step, visuals stay as they are.
    if (!clock || !clock->renderStep)
        return;
    pool.forEachActive([](Element* projectile) { projectile->updateVisuals(); });
}

void ProjectileManager::clear()
{
    pool.clear();
}

void ProjectileManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // Only active projectiles are moved; the waiting ones get a fresh position at launch.
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->translate(offset);
}
