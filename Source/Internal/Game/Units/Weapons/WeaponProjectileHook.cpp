/*
 * Throws a hook and, where it strikes, ties a physics rope between the owner's hull and the struck
 * body. A pull fires when no rope is tied, holding the trigger reels the rope in, and letting go
 * releases it. A contact is only noted when it happens; the next logic step checks it and ties the
 * rope. From there hookState goes through attached, growing, opening and holding, then releasing
 * and idle, with the rendered pass moving the models along. The rope manager owns the rope and may
 * delete it at any time, so keepRope() has to confirm the pointer before the rope is used.
 */
#include "Game/Units/Weapons/WeaponProjectileHook.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
// A HookPosition farther out than this is a broken file, not a ship.
constexpr float hookPositionLimit = 10000.0f;
// Bodies this near the struck point count as the struck surface; hits of the line's test are
// passed by this much.
constexpr float clearance = 0.25f;
// Bounds the loop in isLineBlocked(); a line that uses up all its passes counts as free.
constexpr int rayPassesAtMost = 8;

const GameClock* gameClock()
{
    return Singleton<GameClock>::instance;
}

float logicStepSeconds()
{
    return gameClock() ? gameClock()->logicStepSeconds : 0.01f;
}

Ogre::ColourValue sessionColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->getPlayerColour() : Ogre::ColourValue::White;
}

// The orientation of the current scene's camera; identity without a scene.
Ogre::Quaternion cameraOrientation()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    return handler ? handler->orientation : Ogre::Quaternion::IDENTITY;
}

// The factor is held at smallestScale or above, so a model never gets a zero or negative scale.
void setUniformScale(ModelObject& model, const Ogre::Vector3& base, float factor)
{
    model.setLocalScale(base * std::max(factor, ModelObject::smallestScale));
}
}

// The fade task.

void RopeFadeTask::start(SoftObjectRope* target, float from, float to, float seconds)
{
    rope = target;
    startValue = from;
    endValue = to;
    duration = seconds;
    startTime = GameClock::currentGameMs();
}

// A task without a rope is at rest, and update() does nothing for it. A fade from 1 to 0 over 2
// seconds shows 0.75 after half a second. The test against duration also keeps a zero duration
// from being divided by.
void RopeFadeTask::update()
{
    if (!rope)
        return;
    const float elapsed = static_cast<float>(GameClock::currentGameMs() - startTime) * 0.001f;
    if (elapsed < duration)
    {
        rope->setFade(startValue + (endValue - startValue) * elapsed / duration);
        return;
    }
    // The end value is set exactly, whatever the last step's timing, and the rope is let go so
    // that freeFadeTask() can use this task again.
    rope->setFade(endValue);
    duration = 0.0f;
    rope = nullptr;
}

// Construction.

WeaponProjectileHook::WeaponProjectileHook(XmlElement* element, ComponentOwner* owner)
    : WeaponProjectile(element, owner)
{
    // The data has to be read before the hook objects are built, because the near rope end is
    // placed by hookPosition. The reset comes last, once the objects it may touch exist.
    loadHookData(element);
    weaponType = WeaponFactory::projectileHook;
    buildHookObjects();
    WeaponProjectileHook::reset();
}

WeaponProjectileHook::~WeaponProjectileHook()
{
    if (reelSlot != -1)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->stopTrackedEffect(reelSlot);
    if (RopeManager* ropes = Singleton<RopeManager>::instance)
    {
        // A rope still tied to the ship would keep an anchor on a body about to be deleted.
        if (keepRope())
        {
            rope->removeAllAnchors();
            ropes->releaseRope(rope, 0.0f);
        }
        // The manager lists our fade tasks without owning them: take them off before they go.
        for (const auto& task : fadeTasks)
            ropes->removeTask(task.get());
    }
    // The claw hangs on the head, and the head may hang on a struck part.
    claw.reset();
    if (hookHead && hookHead->getParent())
        hookHead->getParent()->detachChild(hookHead.get());
}

void WeaponProjectileHook::loadHookData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponProjectileHookData") : nullptr;
    if (data)
        data->queryVector3Attribute("HookPosition", &hookPosition, -hookPositionLimit, hookPositionLimit);
}

void WeaponProjectileHook::saveHookData(XmlElement* element)
{
    if (!element)
        return;
    saveProjectileData(element);
    XmlElement* data = new XmlElement("WeaponProjectileHookData");
    data->setVector3Attribute("HookPosition", hookPosition);
    element->linkEndChild(data);
}

// Scales a colour to a length of 0.8, with green weighted 1.15 and blue 0.95 in measuring it, so
// bright and dark colours end up about equally strong. White has length 1.796 and becomes about
// 0.445 in each channel; pure red becomes 0.8. Black gets factor 0 instead of a division by zero.
// Alpha is 0.5 in each case.
Ogre::ColourValue WeaponProjectileHook::normalisedColour(const Ogre::ColourValue& colour)
{
    const float g = 1.15f * colour.g;
    const float b = 0.95f * colour.b;
    const float length = std::sqrt(colour.r * colour.r + g * g + b * b);
    const float factor = length < 0.000001f ? 0.0f : 0.8f / length;
    return Ogre::ColourValue(colour.r * factor, colour.g * factor, colour.b * factor, 0.5f);
}

void WeaponProjectileHook::buildHookObjects()
{
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    hookHead = std::make_unique<PhysicalObject>("hook0.mesh", Ogre::Vector3(3.0f, 3.0f, 3.0f), origin, identity,
                                                "SPHEROID", 0.001f);
    // The far end has no parent: alignRopeEnds() puts it on the head each time. The near end hangs
    // on the weapon and the claw on the head, so those two follow by themselves.
    farRopeEnd = std::make_unique<ModelObject>("hook2.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, origin, identity);
    nearRopeEnd = std::make_unique<ModelObject>("hook2.mesh", Ogre::Vector3(0.5f, 0.5f, 0.5f), this,
                                                hookPosition * 10.0f, identity);
    claw = std::make_unique<ModelObject>("hook1.mesh", Ogre::Vector3::UNIT_SCALE, hookHead.get(), origin, identity);

    // Static, so the address handed over below stays valid after this method returns.
    static const std::vector<std::string> tinted{"AltarLight"};
    const Ogre::ColourValue colour = normalisedColour(sessionColour());
    for (ModelObject* end : {farRopeEnd.get(), nearRopeEnd.get()})
    {
        end->setRenderLayer(4, false);
        end->setPassColours(colour, colour, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), &tinted, false);
    }
}

// Life cycle.

void WeaponProjectileHook::reset()
{
    WeaponCompoundObject::reset();
    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        // The old slot is stopped before its number is overwritten; otherwise nothing here could
        // stop that sound any more.
        if (reelSlot != -1)
            sound->stopTrackedEffect(reelSlot);
        reelSlot = sound->startTrackedEffect(reelSound);
    }
    rope = nullptr;
    clearPendingContact();
}

void WeaponProjectileHook::resetState()
{
    WeaponProjectile::resetState();
    if (keepRope())
        release(false);
    // release() leaves the state at releasing, which would fade the claw out over several frames.
    // Setting idle cuts that short, and the models are hidden at once below.
    hookState = idle;
    if (!hookHead)
        return; // the base construction runs this before the hook objects exist
    for (ModelObject* model : {static_cast<ModelObject*>(hookHead.get()), claw.get(), farRopeEnd.get(),
                               nearRopeEnd.get()})
        model->setAlpha(0.0f);
    progress = 0.0f;
    reelIntensity = 0.0f;
    // Brings the head to rest: off any struck part, without contact response and without
    // simulation. The end of the releasing state in frameStep() leads to the same condition, and
    // attachRope() undoes it.
    if (hookHead->getParent())
        hookHead->getParent()->detachChild(hookHead.get());
    if (hookHead->hasContactResponse())
        hookHead->setNoContactResponse();
    if (!hookHead->isSimulationDisabled())
        hookHead->disableSimulation();
}

void WeaponProjectileHook::clearPendingContact()
{
    pendingObject = nullptr;
    pendingPart = 0;
    pendingPoint = Ogre::Vector3::ZERO;
}

// Tells whether a rope is still tied, and is more than a query: when the manager no longer holds
// the rope, or there is no manager, it clears the pointer, frees the head, silences the reel and
// moves a state other than idle to releasing. Callers must expect hookState to change.
bool WeaponProjectileHook::keepRope()
{
    if (!rope)
        return false;
    const RopeManager* ropes = Singleton<RopeManager>::instance;
    if (ropes && ropes->holdsRope(rope))
        return true;
    // The manager deleted every rope (a clear or a resumed play): nothing is tied any more.
    rope = nullptr;
    reelIntensity = 0.0f;
    if (hookState != idle)
        hookState = releasing;
    if (hookHead && hookHead->getParent())
        hookHead->getParent()->detachChild(hookHead.get());
    updateReelSound(0.0f);
    return false;
}

// Trigger and contact.

void WeaponProjectileHook::onPull()
{
    // With a rope already tied a pull throws nothing, and whilePulled() goes on reeling it.
    if (!keepRope())
        fire();
}

void WeaponProjectileHook::whilePulled()
{
    if (keepRope())
        reel();
}

void WeaponProjectileHook::onRelease()
{
    if (keepRope())
        release(true);
}

void WeaponProjectileHook::hitWithHook(Projectile* hook, btCollisionShape*, Element* other,
                                       btCollisionShape* otherPart, const Ogre::Vector3& point)
{
    if (!other)
        return;
    // The part is remembered by its index among the element's hulls; a shape that belongs to
    // none of them (a child element's part) hooks the main hull.
    int index = 0;
    const Component* struck = other->findHull(otherPart);
    for (int hull = 0; hull < other->getHullCount(); ++hull)
        if (struck && other->getHull(hull) == struck)
        {
            index = hull;
            break;
        }
    onProjectileContact(hook, other, index, point);
}

void WeaponProjectileHook::onProjectileContact(Projectile*, Element* object, int partIndex, const Ogre::Vector3& point)
{
    // The first contact wins: others are ignored until step() has dealt with it, and while a rope
    // is tied.
    if (!object || keepRope() || hasPendingContact())
        return;
    pendingObject = object;
    pendingPart = partIndex;
    pendingPoint = point;
}

void WeaponProjectileHook::step()
{
    // The turret moves first, since the rope's start point depends on the weapon's orientation.
    if (hasTurret())
        aimTurret();
    if (hasPendingContact())
        attachToContact();
}

void WeaponProjectileHook::attachToContact()
{
    // Copied and cleared before any check, so a contact that ties nothing is dropped too and the
    // next one can be noted.
    Element* object = pendingObject;
    const int part = pendingPart;
    const Ogre::Vector3 point = pendingPoint;
    clearPendingContact();
    // The struck element may have lost the part (or been recycled) since the contact.
    Component* hull = object && part >= 0 && part < object->getHullCount() ? object->getHull(part) : nullptr;
    if (!hull || !hull->getBody() || keepRope())
        return;
    // The homing hook may curve round a body on its way. A rope tied straight through that body
    // starts with nodes inside it, and the soft-rigid collision that pushes them out flings the
    // bodies at both ends (the ship hundreds of units): such a throw ties nothing.
    if (isLineBlocked(ropeStart(), point, object))
        return;
    // Order matters: attachRope() first puts the free head at the struck point, and attaching it
    // in place then starts from there.
    attachRope(hull->getBody(), point);
    // The head moves with the struck part from now on.
    hull->attachChildInPlace(hookHead.get(), true, true, true);
}

// Ties the rope and wakes the head. An owner without a main hull passes a null body for the near
// end. If no rope comes back, the head and hookState stay as they were.
void WeaponProjectileHook::attachRope(btRigidBody* targetBody, const Ogre::Vector3& point)
{
    RopeManager* ropes = Singleton<RopeManager>::instance;
    if (!ropes)
        return;
    const Ogre::Vector3 start = ropeStart();
    const Element* owner = getOwnerElementOf();
    const Component* ownerHull = owner ? owner->getMainHull() : nullptr;
    btRigidBody* ownerBody = ownerHull ? ownerHull->getBody() : nullptr;
    Ogre::ColourValue colour = sessionColour();
    colour.a = 0.5f;
    rope = ropes->createRope(start, point, ownerBody, targetBody, 1.0f, colour);
    if (!rope)
        return;
    // Lasts only until the next rendered frame, where frameStep() plays the growing sound and goes
    // on to growing.
    hookState = attached;
    // The node position is relative to a parent, and point is in world space, so the head must be
    // free before it is placed.
    if (hookHead->getParent())
        hookHead->getParent()->detachChild(hookHead.get());
    hookHead->setNodePosition(point);
    hookHead->setNodeOrientation(RandomGenerator::shared().randomOrientation());
    if (hookHead->isSimulationDisabled())
        hookHead->enableSimulation(false);
    if (!hookHead->hasContactResponse())
        hookHead->clearCollisionFlags();
}

// The hook's offset is in the weapon's own frame, so it is scaled, then turned, then moved into
// the world.
Ogre::Vector3 WeaponProjectileHook::ropeStart() const
{
    return getWorldPosition() + getWorldOrientation() * (hookPosition * getWorldScale());
}

// Tells whether something other than the struck element, the owner or a projectile lies between
// the two points. Without physics the line counts as free.
bool WeaponProjectileHook::isLineBlocked(const Ogre::Vector3& from, const Ogre::Vector3& to, const Element* struck) const
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    const float length = from.distance(to);
    // A line no longer than the clearance has no room for an obstacle, and returning here also
    // keeps the division below away from zero.
    if (!physics || length <= clearance)
        return false;
    const Ogre::Vector3 direction = (to - from) / length;
    const Element* owner = getOwnerElementOf();
    // The ray answers the closest hit only: past the wielder's hull and thrown projectiles it
    // goes on from just beyond the hit.
    Ogre::Vector3 start = from;
    for (int hit = 0; hit < rayPassesAtMost; ++hit)
    {
        Ogre::Vector3 point;
        Ogre::Vector3 normal;
        ContactElement* touched = nullptr;
        btCollisionShape* part = nullptr;
        if (!physics->rayTest(start, to, point, normal, touched, part))
            return false;
        // A touched object that is not an Element gives null here and blocks the line.
        Element* element = dynamic_cast<Element*>(touched);
        if (element == struck || point.squaredDistance(to) < clearance * clearance)
            return false;
        if (!element || (element != owner && !element->asProjectile()))
            return true;
        // The next ray starts just beyond the body being passed, so it does not answer the same
        // point again: a hit at distance 3 goes on from 3.25.
        start = point + direction * clearance;
        // Measured along the line: once the new start has reached the far point, nothing is left
        // to test.
        if ((start - from).dotProduct(direction) >= length)
            return false;
    }
    return false;
}

// The rope.

void WeaponProjectileHook::reel()
{
    if (!keepRope())
        return;
    float intensity = 0.0f;
    // A rope reeled in this far lets go by itself, with the release sound, even while the trigger
    // is held.
    if (rope->getLength() < shortestRope)
    {
        release(true);
        reelIntensity = 0.0f;
    }
    else
    {
        const float seconds = logicStepSeconds();
        // Each step takes a share of the remaining length, so reeling slows as the rope shortens:
        // at 0.01 seconds a step the factor is 0.99, and a second of reeling leaves about 37
        // percent of the rest lengths.
        rope->scaleRestLengths(std::max(1.0f - seconds, 0.0f));
        reelIntensity += 20.0f * seconds;
        // The sound starts well above zero: the first step of 0.01 seconds brings reelIntensity to
        // 0.2 and the sound to 10.2. While time stands still it is silent.
        if (gameClock() && gameClock()->timeScale != 0.0f)
            intensity = reelIntensity + (reelIntensity > 0.0f ? 10.0f : 0.0f);
    }
    updateReelSound(intensity);
}

// Lets go of both ends and hands the rope back. The weapon forgets it at once, so a new hook can
// be thrown while the old rope is still fading.
void WeaponProjectileHook::release(bool playSound)
{
    if (hookHead->getParent())
        hookHead->getParent()->detachChild(hookHead.get());
    hookState = releasing;
    if (keepRope())
    {
        // The anchors go first, so the rope hangs loose and no longer pulls on either body while
        // it fades.
        rope->removeAllAnchors();
        if (RopeManager* ropes = Singleton<RopeManager>::instance)
        {
            RopeFadeTask* fade = freeFadeTask();
            // The fade starts from the rope's present value, so a rope that is not fully visible
            // does not jump.
            fade->start(rope, rope->getFade(), 0.0f, fadeSeconds);
            ropes->addTask(fade);
            ropes->releaseRope(rope, removalSeconds);
        }
    }
    rope = nullptr;
    reelIntensity = 0.0f;
    updateReelSound(0.0f);
    if (playSound)
        playSoundAtHead(releaseSound, 0.2f);
}

// A task may be used again only when it has no rope and the manager no longer lists it; otherwise
// an old fade would be overwritten or a task listed twice. The tasks are held by pointer, so the
// addresses the manager lists stay valid when the vector grows.
RopeFadeTask* WeaponProjectileHook::freeFadeTask()
{
    const RopeManager* ropes = Singleton<RopeManager>::instance;
    for (const auto& task : fadeTasks)
    {
        const bool listed = ropes && std::find(ropes->getTasks().begin(), ropes->getTasks().end(), task.get()) !=
                                         ropes->getTasks().end();
        if (!task->getRope() && !listed)
            return task.get();
    }
    fadeTasks.push_back(std::make_unique<RopeFadeTask>());
    return fadeTasks.back().get();
}

void WeaponProjectileHook::updateReelSound(float intensity)
{
    // Remembered even when no sound slot is held.
    soundIntensity = intensity;
    if (reelSlot == -1)
        return;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playSound3DLowGain(intensity, reelSlot, getWorldPosition());
}

void WeaponProjectileHook::playSoundAtHead(int id, float pitchSpread)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, hookHead->getWorldPosition(), 1.0f, pitchSpread);
}

// The claw.

void WeaponProjectileHook::frameStep()
{
    // Only rendered passes move the claw on. Growing takes about a sixth of a second, opening a
    // tenth, and a full release a third.
    if (!gameClock() || !gameClock()->renderStep)
        return;
    const float dt = gameClock()->renderStepSeconds;
    switch (hookState)
    {
    case attached:
        hookState = growing;
        progress = 0.0f;
        playSoundAtHead(growSound, 0.08f);
        break;
    case growing:
    {
        alignRopeEnds(dt);
        progress = std::min(progress + 6.0f * dt, 1.0f);
        const float grown = std::clamp(progress, 0.0f, 1.0f);
        // The head grows from 0.1 to 1.0 of its base scale and the far rope end from 0.1 to 2.0.
        setUniformScale(*hookHead, hookHead->getBaseScale(), 0.9f * grown + 0.1f);
        hookHead->setAlpha(progress);
        setUniformScale(*farRopeEnd, farRopeEnd->getBaseScale(), 1.9f * grown + 0.1f);
        farRopeEnd->setAlpha(0.2f * progress);
        const float nearScale = 0.3f * grown + 0.1f;
        // Unlike the others, the near end is scaled absolutely, from 0.1 to 0.4, whatever its base
        // scale.
        nearRopeEnd->setLocalScale(Ogre::Vector3(nearScale, nearScale, nearScale));
        nearRopeEnd->setAlpha(0.2f * progress);
        claw->setAlpha(0.0f);
        if (progress >= 1.0f)
        {
            hookState = opening;
            progress = 0.0f;
            playSoundAtHead(openSound, 0.08f);
        }
        break;
    }
    case opening:
        alignRopeEnds(dt);
        progress = std::min(progress + 10.0f * dt, 1.0f);
        setUniformScale(*claw, claw->getBaseScale(), 0.6f * std::clamp(progress, 0.0f, 1.0f) + 0.3f);
        claw->setAlpha(1.0f);
        // Progress stays at 1 while holding, so a later release fades from full.
        if (progress >= 1.0f)
            hookState = holding;
        break;
    case holding:
        alignRopeEnds(dt);
        break;
    case releasing:
        alignRopeEnds(dt);
        // Counts down from whatever the interrupted state had reached: a release at 0.4 during
        // growing fades from 0.4 and is over sooner.
        progress = std::clamp(progress - 3.0f * dt, 0.0f, 1.0f);
        hookHead->setAlpha(progress);
        claw->setAlpha(progress);
        farRopeEnd->setAlpha(0.5f * progress);
        nearRopeEnd->setAlpha(0.5f * progress);
        if (progress <= 0.0f)
        {
            if (hookHead->hasContactResponse())
                hookHead->setNoContactResponse();
            if (!hookHead->isSimulationDisabled())
                hookHead->disableSimulation();
            progress = 0.0f;
            hookState = idle;
        }
        break;
    default:
        break;
    }
}

// Spins both rope ends and keeps the far one turned to the camera on the head. The spin follows
// timeScale, so it stops while time stands still, but the facing and position are still updated.
void WeaponProjectileHook::alignRopeEnds(float frameSeconds)
{
    const float s = (gameClock() ? gameClock()->timeScale : 1.0f) * frameSeconds;
    farRopeEnd->roll(3.0f * s);
    nearRopeEnd->roll(4.0f * s);
    const Ogre::Quaternion current = farRopeEnd->getNodeOrientation();
    const Ogre::Vector3 from = (current * Ogre::Vector3::UNIT_Z).normalisedCopy();
    const Ogre::Vector3 to = (cameraOrientation() * Ogre::Vector3::UNIT_Z).normalisedCopy();
    // Only the tilt between the two Z axes is added on top of the current orientation, so the roll
    // built up above is kept.
    farRopeEnd->setNodeOrientation(from.getRotationTo(to, Ogre::Vector3::UNIT_Y) * current);
    farRopeEnd->setNodePosition(hookHead->getWorldPosition());
}
