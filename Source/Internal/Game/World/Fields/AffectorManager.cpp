/*
 * Turns affector requests into running affectors. The type is looked up in the AffectorTypes
 * tables, its numbers go into one AffectorSetup, and that setup either restarts an affector lent
 * by the pool or builds a new one that then joins the pool. Effect masks take the same path, one
 * request per recognised bit. Active affectors are driven by two passes, update for logic and
 * updateFrame for visuals, and the second also takes finished ones back.
 */
#include "Game/World/Fields/AffectorManager.h"

#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorKinds.h"
#include "Game/World/Fields/AffectorTypes.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"

namespace
{
constexpr SoundId explosionSound = 65;

// The raw pointer belongs to the caller until pool.add takes it. The table's mesh name and burst
// flag matter to spherical sparks alone.
Affector* buildAffector(const AffectorTypeInfo& info, const AffectorSetup& setup)
{
    switch (info.kind)
    {
    case AffectorClass::Plain:
        return new Affector(setup);
    case AffectorClass::Spark:
        return new AffectorSpark(setup);
    case AffectorClass::ItemRing:
        return new AffectorItemRing(setup);
    case AffectorClass::DustRing:
        return new AffectorDustRing(setup);
    case AffectorClass::ShotgunRing:
        return new AffectorShotgunRing(setup);
    case AffectorClass::SphericalSpark:
    {
        AffectorSphericalSpark* spark = new AffectorSphericalSpark(setup, info.meshName);
        if (info.burst)
            spark->setBurst(true);
        return spark;
    }
    case AffectorClass::RadialRay:
        return new AffectorRadialRay(setup);
    }
    return nullptr;
}

// Null passes through, so createAffector can read it as "none free".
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
    // The spawner pointer is shared and the newest manager takes it over, so it is cleared only
    // while it still points here.
    if (MaskEffectSpawners::affectors == this)
        MaskEffectSpawners::affectors = nullptr;
    clear();
}

Affector* AffectorManager::createAffector(const AffectorRequest& request)
{
    const AffectorTypeInfo* info = AffectorTypes::find(request.type);
    AffectorSetup setup;
    // An unknown type ends here, before the pool is touched. For type 0, start scale 2 and power
    // 40 give final scale 40, growth and life of 2 s and strength 40000.
    if (!info || !AffectorTypes::computeNumbers(request.type, request.startScale, request.power, setup.numbers))
        return nullptr;
    setup.owner = request.requester ? request.requester->getOwner() : nullptr;
    setup.path = info->templatePath;
    // A null position, orientation or colour leaves the AffectorSetup default in place.
    if (request.position)
        setup.position = *request.position;
    if (request.orientation)
        setup.orientation = *request.orientation;
    setup.requester = request.requester;
    setup.exclusionMode = request.exclusionMode;
    if (request.colour)
        setup.colour = *request.colour;
    Affector* affector = asAffector(pool.acquire(request.type));
    if (affector)
        affector->restart(setup);
    else if (!request.createWhenNoneFree)
        return nullptr;
    else
    {
        affector = buildAffector(*info, setup);
        // Has to come before pool.add, so that an affector whose template built no element never
        // joins the pool.
        if (Element::discardIfNotBuilt(affector, setup.path))
            return nullptr;
        pool.add(affector, request.type);
    }
    // Reached only once an affector exists, so a refused request stays silent.
    if (soundOnCreate && request.type == 0)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(explosionSound, setup.position, 1.0f, 0.15f);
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
    // The cast gives null for a source that is no Element; the effects then have no requester and
    // no owner.
    spawnMaskEffects(mask, multiplier, dynamic_cast<Element*>(source.element), source.position, source.orientation,
                     source.meanScale, source.colour);
}

void AffectorManager::update()
{
    // An affector that destroys itself may ask for effects that join this pool.
    pool.forEachActive([](Element* affector) { affector->update(); });
}

void AffectorManager::updateFrame()
{
    // Without a clock, or outside a render step, nothing is freed either: a finished affector
    // stays active until the next render step.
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
    // The holder is released before the vanish, while the affector is still active.
    pool.recycleAllWith([](Element* element) {
        if (Affector* affector = asAffector(element))
            affector->releaseHolder();
        element->vanish(0.0f);
    });
    soundOnCreate = true;
}

void AffectorManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // Free affectors are not moved; a restart hands them a new position.
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->translate(offset);
}

void AffectorManager::scaleElements(const Ogre::Vector3& factors)
{
    // The product is per component: factors (1, 1, 2) double the z scale only.
    for (const ElementPool::Entry& entry : pool.getActive())
        entry.object->setNodeScale(entry.object->getScale() * factors);
}
