/*
 * Turns a held lock request into a charge and then into locked hulls. update() stores the owner's
 * pose and runs one of two steps: with slots, slotStep() raises the charge and at full charge
 * calls scan() and then advanceSlots(); without slots the charge can just fall. scan() decides who
 * sits in slotTargets, and advanceSlots() raises slotProgress and rebuilds locked from both. The
 * three lists share their indexes and keep the length slotCount, so they are refilled with empty
 * values and not shortened.
 */
#include "Game/Units/Core/TargetLock.h"

#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreAny.h>
#include <OgreEntity.h>
#include <OgreMovableObject.h>
#include <OgreSceneNode.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <utility>

namespace
{
// The render step is scaled by timeScale, so charging and locking slow down with the game and
// stand still at scale 0 or without a clock.
float frameTime()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}

// The component a scene object of the query stands for; null for any other object.
Component* componentOf(const Ogre::MovableObject* object)
{
    const Ogre::Any& value = object->getUserObjectBindings().getUserAny();
    if (!value.has_value())
        return nullptr;
    // The pointer form of any_cast gives null when the binding holds another type, where the value
    // form would throw.
    ModelObject* const* model = Ogre::any_cast<ModelObject*>(&value);
    PhysicalObject* physical = model && *model ? (*model)->asPhysicalObject() : nullptr;
    return physical ? physical->asComponent() : nullptr;
}

bool hasModel(const Ogre::MovableObject* object)
{
    const Ogre::Any& value = object->getUserObjectBindings().getUserAny();
    ModelObject* const* model = value.has_value() ? Ogre::any_cast<ModelObject*>(&value) : nullptr;
    return model && *model;
}
}

TargetLock::TargetLock(Compound* owner, unsigned slotCount, float length, float width)
    : owner(owner), lastLockSound(GameClock::currentGameMs()), length(length), width(width), slotCount(slotCount)
{
    locked.assign(slotCount, nullptr);
    slotTargets.assign(slotCount, nullptr);
    slotProgress.assign(slotCount, 0.0f);
}

Component* TargetLock::getLocked(int index) const
{
    return index >= 0 && index < getCount() ? locked[static_cast<size_t>(index)] : nullptr;
}

void TargetLock::reset()
{
    charging = false;
    charge = 0.0f;
    storedCharge = 0.0f;
    // Stamping the current time here also keeps the lock sound silent for the first 0.2 seconds
    // after a reset.
    lastLockSound = GameClock::currentGameMs();
    ownerPosition = Ogre::Vector3::ZERO;
    ownerOrientation = Ogre::Quaternion::IDENTITY;
    clearSlots();
}

void TargetLock::clearSlots()
{
    locked.assign(slotCount, nullptr);
    slotTargets.assign(slotCount, nullptr);
    slotProgress.assign(slotCount, 0.0f);
}

void TargetLock::update(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    const float before = charge;
    // Without an active weapon the pose, the charge and the slots all stay as they were, whatever
    // the request says.
    if (owner && owner->hasActiveWeapon())
    {
        ownerPosition = position;
        ownerOrientation = orientation;
        const float seconds = frameTime();
        if (slotCount > 0)
            slotStep(seconds);
        else
            zeroSlotStep(seconds);
    }
    // An unchanged charge counts as charging too, such as one held at 1.0; a fall from 0.8 to 0.7
    // clears the flag.
    charging = before <= charge;
}

float TargetLock::groupOneReload() const
{
    ModuleWeaponry* weaponry = owner ? owner->getWeaponry() : nullptr;
    ModuleWeaponryWeaponsHuman* human = weaponry ? weaponry->asHuman() : nullptr;
    Weapon* weapon = human ? human->getCurrentWeapon(1) : nullptr;
    return weapon ? std::clamp(weapon->getReloadProgress(), 0.0f, 1.0f) : 0.0f;
}

void TargetLock::slotStep(float frameSeconds)
{
    if (requested)
    {
        // From empty this takes about 0.38 seconds: steps of 0.016 s add 0.0416 each, so the 25th
        // fills it. The min() yields exactly 1.0, which is why the equality test below works.
        charge = std::min(1.0f, charge + chargeRate * frameSeconds);
        storedCharge = charge;
        if (charge == 1.0f)
        {
            scan();
            advanceSlots(frameSeconds);
        }
        return;
    }
    // Targets are lost on the first update after release, while the charge follows the reload:
    // stored 0.8 at reload 0.25 gives 0.6, and at reload 1 gives 0. Once at 0, the test on charge
    // keeps it there, so a later reload cannot bring the old charge back.
    clearSlots();
    // Released: the charge drains as the lock weapon reloads.
    if (charge > 0.0f && storedCharge > 0.0f)
        charge = std::clamp(storedCharge * (1.0f - groupOneReload()), 0.0f, 1.0f);
}

void TargetLock::zeroSlotStep(float frameSeconds)
{
    // Without slots nothing can be acquired: the charge only falls.
    if (!requested || charge > 0.0f)
        charge = std::max(0.0f, charge - frameSeconds);
}

void TargetLock::scan()
{
    // The scene objects of query flag 4 within the sphere of the lock's length, centred the
    // length ahead. They are read from the scene graph, which the render thread reads while it
    // draws: the scan runs only while no frame is being drawn, and the slots keep their targets
    // until then (their progress goes on, advanceSlots). The objects' own poses are read (not
    // the bounds the renderer caches), so that what moved since the last frame is found where
    // it is.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderIdle)
        return;
    Ogre::SceneManager* scene = ModelObject::currentSceneManager();
    if (!scene)
        return;
    Ogre::Vector3 forward = ownerOrientation * Ogre::Vector3::UNIT_Z;
    forward.normalise();
    // The sphere therefore starts at the ship and ends two lengths ahead. With length 100, a hull
    // 150 ahead is 50 from the centre and passes.
    const Ogre::Vector3 centre = ownerPosition + forward * length;

    std::vector<std::pair<float, Ogre::MovableObject*>> found;
    for (const auto& entry : scene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME))
    {
        Ogre::MovableObject* object = entry.second;
        if (!(object->getQueryFlags() & lockQueryFlags) || !object->isInScene() || !object->getParentSceneNode())
            continue;
        const Ogre::Vector3 where = object->getParentSceneNode()->_getDerivedPosition();
        // Adding the object's radius lets a large hull count as soon as its edge reaches the
        // sphere. That can admit one slightly behind the ship, which the dot product test drops
        // later.
        const float reach = length + object->getBoundingRadiusScaled();
        if (where.squaredDistance(centre) > reach * reach)
            continue;
        // The sort key is the distance to the owner, not to the centre used for the range test.
        found.emplace_back(where.squaredDistance(ownerPosition), object);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Only the nearest N are examined; of those, what is visible, in front and within the cone.
    std::vector<Ogre::MovableObject*> candidates;
    // The cut comes before the visibility and cone tests, so a hidden or off-axis object uses up a
    // place: with two slots and the two nearest objects behind the ship, there are no candidates.
    for (size_t index = 0; index < found.size() && index < slotCount; ++index)
    {
        Ogre::MovableObject* object = found[index].second;
        if (!object->isVisible() || !hasModel(object))
            continue;
        const Ogre::Vector3 offset = object->getParentSceneNode()->_getDerivedPosition() - ownerPosition;
        if (offset.dotProduct(forward) < 0.0f || offset.isZeroLength())
            continue;
        // A hull 100 ahead and 30 aside is at 16.7 degrees and stays; at 40 aside it is at 21.8
        // degrees and is dropped.
        if (forward.angleBetween(offset).valueRadians() >= coneAngle)
            continue;
        candidates.push_back(object);
    }

    // Lost targets are cleared before new ones are placed, so a slot freed here can be filled in
    // the same scan. Kept targets stay in their slot and hold their progress.
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        Component* target = slotTargets[slot];
        if (!target)
            continue;
        const bool stillThere = std::any_of(candidates.begin(), candidates.end(),
                                            [target](const Ogre::MovableObject* object) {
                                                return componentOf(object) == target;
                                            });
        if (target->getAlpha() == 0.0f || !stillThere)
            slotTargets[slot] = nullptr; // the progress stays until a new target comes
    }

    for (const Ogre::MovableObject* object : candidates)
    {
        Component* component = componentOf(object);
        // A hull that already has a slot is skipped; otherwise it would take a second one.
        if (!component || std::find(slotTargets.begin(), slotTargets.end(), component) != slotTargets.end())
            continue;
        const auto free = std::find(slotTargets.begin(), slotTargets.end(), nullptr);
        if (free == slotTargets.end())
            break;
        const size_t slot = static_cast<size_t>(free - slotTargets.begin());
        slotTargets[slot] = component;
        slotProgress[slot] = 0.0f;
    }
}

void TargetLock::advanceSlots(float frameSeconds)
{
    const uint32_t now = GameClock::currentGameMs();
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        if (!slotTargets[slot])
            continue;
        const float before = slotProgress[slot];
        // A slot locks after 0.125 seconds: steps of 0.016 s add 0.128, so the eighth reaches 1.0.
        // The sound needs the step across 1.0, so it is not repeated while the lock holds; of two
        // slots locking in one update the second is silent, since the first has just set the
        // stamp.
        slotProgress[slot] = std::min(1.0f, before + lockRate * frameSeconds);
        if (before < 1.0f && slotProgress[slot] == 1.0f && static_cast<float>(now - lastLockSound) * 0.001f > lockSoundSeconds)
        {
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playEffect(lockSound, Ogre::Vector3::ZERO, 1.0f);
            lastLockSound = now;
        }
    }
    // Rebuilding the list drops stale locks: a slot that lost its target keeps progress 1.0 but
    // publishes null.
    locked.assign(slotCount, nullptr);
    for (size_t slot = 0; slot < slotCount; ++slot)
        if (slotProgress[slot] == 1.0f)
            locked[slot] = slotTargets[slot];
}

float TargetLock::sizeOf(const Component* target)
{
    if (!target)
        return 0.0f;
    const Ogre::Entity* entity = target->getEntity();
    if (!entity)
        return target->getMaxScale();
    // The box is the model's local one, so turning the hull does not change the result: a 2 by 1
    // by 4 box at uniform scale 3 gives 12.
    const Ogre::Vector3 extent = entity->getBoundingBox().getSize() * target->getWorldScale();
    return std::max({extent.x, extent.y, extent.z});
}
