/*
 * Turns requests for debris into running pieces: spawnPiece looks up the family, restarts a free
 * pooled piece or builds one if the request permits, then tints it. Effects masks and state bursts
 * both go through it, the masks with reuse only, so preloadPieces has to fill the pool beforehand
 * or their bursts do not appear. Pieces animate in updateFrame on render steps, while update gives
 * finished ones back to the pool on logic steps. The constructor and destructor maintain the
 * shared pointer that names this manager as the debris spawner.
 */
#include "Game/World/Fields/DebrisManager.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Fields/DebrisFamilies.h"
#include "Game/World/Fields/DebrisPieceKinds.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <string>

namespace
{
// The piece comes back hidden, its models at alpha 0 and its elapsed time at 0; the caller hands
// it to the pool.
DebrisPiece* buildPiece(const DebrisFamilyInfo& info, const Ogre::Vector3& position, float spread, float scale,
                        float duration)
{
    switch (info.kind)
    {
    case DebrisClass::Scatter:
        return new DebrisScatter(info.meshes, position, info.modelCount, spread, scale, duration);
    case DebrisClass::Shell:
        return new DebrisShell(info.meshes, position, info.modelCount, spread, scale, duration);
    case DebrisClass::Puff:
        return new DebrisPuff(info.meshes, position, info.modelCount, spread, scale, duration);
    case DebrisClass::Flash:
        return new DebrisFlash(info.meshes, position, info.modelCount, spread, scale, duration);
    }
    return nullptr;
}
}

DebrisManager::DebrisManager() : pool(capacity)
{
    MaskEffectSpawners::debris = this;
}

DebrisManager::~DebrisManager()
{
    // A manager built later takes over the pointer, so it is cleared only if it still names this
    // one; otherwise destroying the older manager would cut off its successor.
    if (MaskEffectSpawners::debris == this)
        MaskEffectSpawners::debris = nullptr;
}

void DebrisManager::update()
{
    // A piece is finished only once its time is over and its models are at alpha 0, so freeing it
    // here needs no hide.
    pool.stepAndRecycle([](DebrisPiece* piece) { piece->update(); },
                        [](DebrisPiece* piece) { return piece->isFinished(); });
}

void DebrisManager::updateFrame()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Each frame update adds a whole renderStepSeconds to a piece's age, so running it on steps
    // that do not render would age the pieces too fast.
    if (!clock || !clock->renderStep)
        return;
    pool.forEachActive([](DebrisPiece* piece) { piece->updateFrame(); });
}

void DebrisManager::clear()
{
    pool.clear();
}

DebrisPiece* DebrisManager::spawnPiece(const DebrisRequest& request)
{
    const DebrisFamilyInfo* info = DebrisFamilies::find(request.family);
    if (!info)
        return nullptr;
    const Ogre::Vector3 position = request.position ? *request.position : Ogre::Vector3::ZERO;
    DebrisPiece* piece = pool.acquire(request.family);
    // A restart replaces the place, spread, scale and duration of the last burst and drops its
    // target, but leaves the models' colours alone: a reused piece requested without tint keeps
    // its earlier ones.
    if (piece)
        piece->restart(position, request.spread, request.scale, request.duration);
    else if (request.reuseOnly)
        return nullptr;
    else
    {
        piece = buildPiece(*info, position, request.spread, request.scale, request.duration);
        pool.add(piece, request.family);
    }
    if (request.tint && request.colour)
        for (ModelObject* model : piece->getModels())
            model->setPassColours(*request.colour, *request.colour, *request.colour, nullptr, false);
    return piece;
}

void DebrisManager::spawnMaskEffects(uint32_t mask, float multiplier, Element*, const Ogre::Vector3& position,
                                     const Ogre::Quaternion&, float size, const Ogre::ColourValue& colour,
                                     ModelObject* mainHull)
{
    // The "white" bits take the graphics manager's stored colour (white until a levels file
    // stores the limbus colour).
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Ogre::ColourValue white = graphics ? graphics->storedColour : Ogre::ColourValue::White;
    for (const DebrisMaskRequest& burst : DebrisFamilies::maskRequests(mask, multiplier, size))
    {
        DebrisRequest request;
        // No models are built during play: when the family has no free piece, this burst is left
        // out and the loop goes on to the next.
        request.reuseOnly = true;
        request.family = burst.family;
        // The request only borrows addresses, which need to last just for the spawnPiece call.
        request.position = &position;
        request.duration = burst.duration;
        request.spread = burst.spread;
        request.scale = burst.scale;
        request.colour = burst.elementColour ? &colour : &white;
        request.tint = true;
        // The target is set after spawnPiece because restart clears it. With a hull, the next
        // frame update moves the burst to the hull's world position, so the given position counts
        // only until then.
        if (DebrisPiece* piece = spawnPiece(request))
            piece->setTarget(mainHull);
    }
}

void DebrisManager::spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    // The cast gives null when the source's element is no Element, which does no harm here as the
    // bursts do not use it.
    spawnMaskEffects(mask, multiplier, dynamic_cast<Element*>(source.element), source.position, source.orientation,
                     source.meanScale, source.colour, source.follow);
}

void DebrisManager::preloadPieces(const std::vector<int32_t>* excludedFamilies)
{
    const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t family = 0; family < DebrisFamilies::count; ++family)
    {
        if (excludedFamilies &&
            std::find(excludedFamilies->begin(), excludedFamilies->end(), family) != excludedFamilies->end())
            continue;
        DebrisRequest request;
        request.reuseOnly = false;
        request.family = family;
        request.position = &Ogre::Vector3::ZERO;
        request.duration = 2.0f;
        request.spread = 1.0f;
        request.scale = 1.0f;
        request.colour = &black;
        request.tint = false;
        // The pieces stay active until the loops end, so each call uses up a free piece or builds
        // one: a preload count of 3 on an empty pool gives three pieces, where recycling after
        // each would give one. The result of find is used unchecked, so every number below count
        // needs a family entry.
        for (int count = 0; count < DebrisFamilies::find(family)->preloadCount; ++count)
            spawnPiece(request);
    }
    // This frees every active piece, not just those made above, so preloading during play would
    // end the running bursts.
    recycleAll();
}

void DebrisManager::recycleAll()
{
    // Hiding goes with the freeing because a free piece gets no more frame updates, and its models
    // would stay visible at their last alpha.
    pool.recycleAllWith([](DebrisPiece* piece) { piece->hide(); });
}

namespace
{
// One burst kind: the family its pieces come from and how they play. Kind 0 in a list only
// stands for "no default burst".
struct BurstKind
{
    int32_t kind;
    int32_t family;
    float duration;
    float spread;
    float scale;
};

// The default burst: scraps drifting apart around the ship. Kind 2 (the selection screens):
// a growing shell; kinds 5 and 6 (the arenas' and the dream's backdrops): the ring and spark
// flashes.
constexpr int32_t defaultBurst = -1;
// The columns follow the field order of BurstKind: the default burst plays family 3 for 3 seconds
// with spread 60 and scale 0.5.
constexpr BurstKind burstKinds[] = {
    {defaultBurst, 3, 3.0f, 60.0f, 0.5f},
    {2, 2, 2.0f, 4.0f, 0.02f},
    {5, 5, 2.0f, 3.0f, 0.5f},
    {6, 6, 2.0f, 3.0f, 0.5f},
};

const BurstKind* findBurstKind(int32_t kind)
{
    for (const BurstKind& entry : burstKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}
}

void DebrisManager::spawnBurst(const std::vector<int32_t>* kinds)
{
    // Counts the calls, even one that spawns nothing.
    ++burstCount;
    std::vector<int32_t> bursts;
    // A null list gives the default alone, {2} the default and then 2, {0, 5} only 5, and {0}
    // nothing. A kind listed twice bursts twice.
    if (!kinds || std::find(kinds->begin(), kinds->end(), 0) == kinds->end())
        bursts.push_back(defaultBurst);
    if (kinds)
        for (int32_t kind : *kinds)
            if (kind != 0)
                bursts.push_back(kind);

    // Around every ship of a human player; at the origin while there is none yet (the screens).
    const SessionManager* session = Singleton<SessionManager>::instance;
    std::vector<Unit*> ships;
    if (session)
        for (Unit* ship : {session->playerUnit, session->secondPlayerUnit})
            if (ship)
                ships.push_back(ship);
    const Ogre::ColourValue colour = session ? session->firstColour : Ogre::ColourValue::White;
    for (int32_t kind : bursts)
    {
        const BurstKind* burst = findBurstKind(kind);
        if (!burst)
        {
            logLine("Debris manager: burst kind " + std::to_string(kind) + " is unknown, nothing spawned", 2);
            continue;
        }
        DebrisRequest request;
        // Bursts are asked for while a state is set up, before play: they may build pieces.
        request.reuseOnly = false;
        request.family = burst->family;
        request.duration = burst->duration;
        request.spread = burst->spread;
        request.scale = burst->scale;
        request.colour = &colour;
        request.tint = true;
        if (ships.empty())
        {
            // Without a ship the burst gets no target and stays where it was spawned, unless the
            // origin is shifted.
            request.position = &Ogre::Vector3::ZERO;
            spawnPiece(request);
            continue;
        }
        for (Unit* ship : ships)
        {
            Ogre::Vector3 position;
            ship->getPosition(position);
            request.position = &position;
            // Every ship takes a piece of its own, so two ships need two pieces for each kind.
            if (DebrisPiece* piece = spawnPiece(request))
                piece->setTarget(ship->getMainHull());
        }
    }
}

void DebrisManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // Only active pieces are moved; a free one gets its place from its next restart.
    for (const ObjectPool<DebrisPiece>::Entry& entry : pool.getActive())
        entry.object->shiftOrigin(offset);
}
