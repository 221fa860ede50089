/*
 * Serves requests for affectors from a pool, reusing a free one of the wanted type and building a
 * new one only when none is free and the request allows it. Effect masks are split into single
 * requests that take the same path through createAffector as direct ones. After that, update runs
 * the logic step of the active affectors, while updateFrame runs their visuals and gives the
 * finished ones back to the pool. The manager registers itself as the masks' affector spawner on
 * construction and withdraws on destruction.
 */
#include "Game/World/AffectorManager.h"

#include "Game/World/Affector.h"
#include "Game/World/AffectorKinds.h"
#include "Game/World/AffectorTypes.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"

namespace
{
constexpr SoundId explosionSound = 65;

// Picks the class by the kind in the type's record; the shared arguments are the same for each
// class, so a restarted affector and a new one get equal numbers. The caller owns the result until
// the pool takes it. A kind that matches no case ends at the null return, which createAffector
// treats as a failed build.
Affector* buildAffector(const AffectorTypeInfo& info, Player* owner, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const AffectorRequest& request,
                        const Ogre::ColourValue& colour, const AffectorNumbers& n)
{
    const std::string path = info.templatePath;
    switch (info.kind)
    {
    case AffectorClass::Plain:
        return new Affector(owner, path, position, orientation, request.requester, request.exclusionMode, colour,
                            n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    case AffectorClass::Spark:
        return new AffectorSpark(owner, path, position, orientation, request.requester, request.exclusionMode, colour,
                                 n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    case AffectorClass::ItemRing:
        return new AffectorItemRing(owner, path, position, orientation, request.requester, request.exclusionMode,
                                    colour, n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    case AffectorClass::DustRing:
        return new AffectorDustRing(owner, path, position, orientation, request.requester, request.exclusionMode,
                                    colour, n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    case AffectorClass::ShotgunRing:
        return new AffectorShotgunRing(owner, path, position, orientation, request.requester, request.exclusionMode,
                                       colour, n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    case AffectorClass::SphericalSpark:
    {
        AffectorSphericalSpark* spark = new AffectorSphericalSpark(
            owner, path, position, orientation, request.requester, request.exclusionMode, colour, n.startScale,
            n.finalScale, n.growthTime, n.lifeTime, n.strength, info.meshName);
        // The burst flag is no constructor argument, so it has to be set before the affector is
        // handed out.
        if (info.burst)
            spark->setBurst(true);
        return spark;
    }
    case AffectorClass::RadialRay:
        return new AffectorRadialRay(owner, path, position, orientation, request.requester, request.exclusionMode,
                                     colour, n.startScale, n.finalScale, n.growthTime, n.lifeTime, n.strength);
    }
    return nullptr;
}

Affector* asAffector(Element* element)
{
    return element ? element->asAffector() : nullptr;
}
}

AffectorManager::AffectorManager() : pool(capacity)
{
    MaskEffectSpawners::affectors = this;
}

AffectorManager::~AffectorManager()
{
    // Another manager may have taken the slot since, so only this manager's own registration is
    // removed.
    if (MaskEffectSpawners::affectors == this)
        MaskEffectSpawners::affectors = nullptr;
    clear();
}

// Returns null for an unknown type, for a type without numbers, when none is free and the request
// forbids building, and when the build fails. Callers must expect that.
Affector* AffectorManager::createAffector(const AffectorRequest& request)
{
    const AffectorTypeInfo* info = AffectorTypes::find(request.type);
    AffectorNumbers numbers;
    if (!info || !AffectorTypes::computeNumbers(request.type, request.startScale, request.power, numbers))
        return nullptr;
    // Position, orientation and colour are optional pointers: a missing one means the world
    // origin, no rotation and white. They are copied here, so the caller's values need to live
    // only for this call.
    const Ogre::Vector3 position = request.position ? *request.position : Ogre::Vector3::ZERO;
    const Ogre::Quaternion orientation = request.orientation ? *request.orientation : Ogre::Quaternion::IDENTITY;
    const Ogre::ColourValue colour = request.colour ? *request.colour : Ogre::ColourValue::White;
    Player* owner = request.requester ? request.requester->getOwner() : nullptr;
    Affector* affector = asAffector(pool.acquire(request.type));
    if (affector)
        affector->restart(owner, position, orientation, request.requester, request.exclusionMode, colour,
                          numbers.startScale, numbers.finalScale, numbers.growthTime, numbers.lifeTime,
                          numbers.strength);
    else if (!request.createWhenNoneFree)
        return nullptr;
    else
    {
        affector = buildAffector(*info, owner, position, orientation, request, colour, numbers);
        // An affector can be constructed and still have no structure. The pool has not taken it
        // yet, so it must be deleted here or it would leak.
        if (!affector || !affector->isBuilt())
        {
            logLine(std::string("Affector template \"") + info->templatePath + "\" builds no affector; type " +
                        std::to_string(request.type) + " is not placed",
                    1);
            delete affector;
            return nullptr;
        }
        // Filed under the requested type, the same key that acquire searches by, so it can be
        // reused for later requests of this type.
        pool.add(affector, request.type);
    }
    // Only type 0 has a creation sound, and it plays for reused and new affectors alike.
    if (soundOnCreate && request.type == 0)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(explosionSound, position, 1.0f, 0.15f);
    return affector;
}

void AffectorManager::spawnMaskEffects(uint32_t mask, float multiplier, Element* element, const Ogre::Vector3& position,
                                       const Ogre::Quaternion& orientation, float size, const Ogre::ColourValue& colour)
{
    for (const AffectorMaskRequest& wanted : AffectorTypes::maskRequests(mask, multiplier, size))
    {
        AffectorRequest request;
        request.requester = element;
        request.exclusionMode = 0;
        request.type = wanted.type;
        request.position = &position;
        request.orientation = &orientation;
        request.startScale = wanted.startScale;
        request.power = wanted.power;
        request.colour = &colour;
        request.createWhenNoneFree = true;
        createAffector(request);
    }
}

void AffectorManager::spawnMaskEffects(uint32_t mask, float multiplier, const MaskEffectSource& source)
{
    // The cast gives null when the source is not an Element; the affectors are then created with
    // no requester and no owner.
    spawnMaskEffects(mask, multiplier, dynamic_cast<Element*>(source.element), source.position, source.orientation,
                     source.meanScale, source.colour);
}

void AffectorManager::update()
{
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->update();
}

void AffectorManager::updateFrame()
{
    // Visuals advance only in frames that render. Recycling hangs on the same test, so a finished
    // affector stays active until the next such frame.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    pool.stepAndRecycle([](Element* affector) { affector->updateVisuals(); },
                        [](Element* affector) { return affector->isFinished(); });
}

void AffectorManager::clear()
{
    pool.clear();
    soundOnCreate = true;
}

void AffectorManager::recycleAll()
{
    // The affector lets go of its holder before it vanishes, so that one going back to the pool
    // keeps no tie to its old holder.
    pool.recycleAllWith([](Element* element) {
        if (Affector* affector = asAffector(element))
            affector->releaseHolder();
        element->vanish(0.0f);
    });
    soundOnCreate = true;
}

void AffectorManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // Free affectors need no shift, because restart gives them a new position.
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->translate(offset);
}

void AffectorManager::scaleElements(const Ogre::Vector3& factors)
{
    // The factors multiply the present scale axis by axis: a scale of (2, 2, 2) with factors (0.5,
    // 1, 1) becomes (1, 2, 2).
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->setNodeScale(entry.object->getScale() * factors);
}
