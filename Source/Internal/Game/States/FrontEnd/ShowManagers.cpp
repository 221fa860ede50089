/*
 * Keeps a working set of gameplay managers alive for a screen that shows ships outside a played
 * level. A screen calls create() once, may then warm the pools, runs fixedStep() on logic steps
 * and frameStep() on frames, and ends with destroy(). Nothing is stored here: every function looks
 * its managers up as singletons at the time of the call, and the step functions skip a manager
 * that does not exist.
 */
#include "Game/States/FrontEnd/ShowManagers.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/States/FrontEnd/ScreenSingletons.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Scene/TrailManager.h"

using ScreenSingletons::createManager;
using ScreenSingletons::destroyManager;
using ScreenSingletons::the;

void ShowManagers::create()
{
    createManager<TrailManager>();
    createManager<AltarBackdrop>();
    createManager<PlayerManager>();
    createManager<UnitManager>();
    createManager<ProjectileManager>();
    createManager<AffectorManager>();
    createManager<DebrisManager>();
    createManager<SharedColour>();
    createManager<PopulationController>();
    createManager<AreaCatalogue>();
}

void ShowManagers::destroy()
{
    destroyManager<AreaCatalogue>();
    destroyManager<PopulationController>();
    destroyManager<SharedColour>();
    destroyManager<DebrisManager>();
    destroyManager<AffectorManager>();
    // Not a plain mirror of create(), which also makes the units first: reversing it strictly
    // would take the projectile manager away while ships still exist.
    destroyManager<UnitManager>();
    destroyManager<ProjectileManager>();
    destroyManager<PlayerManager>();
    destroyManager<AltarBackdrop>();
    destroyManager<TrailManager>();
}

void ShowManagers::fixedStep()
{
    // The spawner runs first, so whatever it adds is already there when players, units and then
    // their projectiles are stepped in the same pass.
    if (PopulationController* population = the<PopulationController>())
        population->update();
    if (PlayerManager* players = the<PlayerManager>())
        players->update();
    if (UnitManager* units = the<UnitManager>())
        units->update();
    if (ProjectileManager* projectiles = the<ProjectileManager>())
        projectiles->update();
    if (AffectorManager* affectors = the<AffectorManager>())
        affectors->update();
    if (DebrisManager* debris = the<DebrisManager>())
        debris->update();
}

void ShowManagers::frameStep()
{
    if (PlayerManager* players = the<PlayerManager>())
        players->updateFrame();
    if (UnitManager* units = the<UnitManager>())
        units->updateFrame();
    if (ProjectileManager* projectiles = the<ProjectileManager>())
        projectiles->updateFrame();
    if (AffectorManager* affectors = the<AffectorManager>())
        affectors->updateFrame();
    if (DebrisManager* debris = the<DebrisManager>())
        debris->updateFrame();
    // Backdrop and trails come after the moving objects, so they work from positions already
    // updated for this frame.
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
        backdrop->update();
    if (TrailManager* trails = the<TrailManager>())
    {
        const GameClock* clock = the<GameClock>();
        // Trails advance only on logic steps but are refreshed on every frame. Without a clock
        // each call counts as a logic step.
        if (!clock || clock->logicStep)
            trails->step();
        trails->refresh();
    }
}

void ShowManagers::warmUpPools(Unit* owner, const Ogre::ColourValue& colour,
                               const std::vector<std::pair<int, int>>& projectileKinds,
                               const std::vector<std::pair<int, int>>& affectorKinds)
{
    // These locals must outlive the requests below, which keep pointers to them instead of copies.
    const Ogre::Vector3 position = Ogre::Vector3::ZERO;
    const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (DebrisManager* debris = the<DebrisManager>())
    {
        const std::vector<int32_t> burst = {2};
        debris->spawnBurst(&burst);
    }
    if (ProjectileManager* projectiles = the<ProjectileManager>())
    {
        // A pair {type, 3} makes three projectiles before any goes back. Recycling inside the loop
        // could let one object serve all three and leave the pool too small. A count of zero makes
        // none.
        for (const auto& [type, count] : projectileKinds)
            for (int copy = 0; copy < count; ++copy)
                projectiles->createProjectile(owner, static_cast<ProjectileType>(type), position, orientation, 100.0f,
                                              colour);
        // Recycles the whole pool and not just the warm-up's own shots, so call this before the
        // show has live projectiles.
        projectiles->getPool().recycleAll();
    }
    if (AffectorManager* affectors = the<AffectorManager>())
    {
        // Creation is muted for the warm-up only. The flag is set to true afterwards whatever it
        // was before, and an early return in between would leave affectors silent.
        affectors->soundOnCreate = false;
        // The type is kept beside each affector because the pool needs it again on release.
        std::vector<std::pair<Affector*, int>> created;
        for (const auto& [type, count] : affectorKinds)
            for (int copy = 0; copy < count; ++copy)
            {
                AffectorRequest request;
                request.requester = owner;
                request.type = type;
                request.position = &position;
                request.orientation = &orientation;
                request.startScale = 1.0f;
                request.power = 100.0f;
                request.colour = &colour;
                if (Affector* affector = affectors->createAffector(request))
                    created.emplace_back(affector, type);
            }
        for (const auto& [affector, type] : created)
        {
            // Each affector is made to vanish with a zero time before it returns to its pool, so
            // it is not handed back while still showing.
            affector->vanish(0.0f);
            affectors->getPool().release(affector, type);
        }
        affectors->soundOnCreate = true;
    }
}
