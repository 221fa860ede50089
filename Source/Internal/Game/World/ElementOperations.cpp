// The element operations that pass on to the hulls: pose, body, life, size and appearance.

#include "Game/World/Element.h"

#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Prompter.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

// The main hull is hull 0, but only once the structure is built. Before that, or with an empty
// hull list, this is null, and the methods below then do nothing or return a neutral value. The
// cast is needed because getHull is not const.
Component* Element::getMainHull() const
{
    if (!built)
        return nullptr;
    return const_cast<Element*>(this)->getHull(0);
}

bool Element::isFree()
{
    return !isAttached() && !isDying();
}

// The two conversions are not const methods, hence the cast; either one giving an object is
// enough.
bool Element::isUnitOrProjectile() const
{
    Element* self = const_cast<Element*>(this);
    return self->asUnit() || self->asProjectile();
}

// Pose.

Ogre::Vector3 Element::getPosition(Ogre::Vector3& out) const
{
    // The result goes both into the caller's variable and back as the return value. Without a main
    // hull it is the origin, which cannot be told apart from an element that really stands there.
    const Component* main = getMainHull();
    out = main ? main->getWorldPosition() : Ogre::Vector3::ZERO;
    return out;
}

Ogre::Quaternion Element::getOrientation(Ogre::Quaternion& out) const
{
    const Component* main = getMainHull();
    out = main ? main->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    return out;
}

void Element::setPosition(const Ogre::Vector3& position)
{
    Component* main = getMainHull();
    if (!main)
        return;
    // The structure moves rigidly: every hull that hangs on no other model by the same step.
    const Ogre::Vector3 step = position - main->getWorldPosition();
    // The step is worked out before the loop, because the loop moves the main hull too. Hulls with
    // a parent are left out since the parent carries them; moving them as well would shift them
    // twice. With the main hull going from x = 10 to x = 15, a free hull at x = 12 ends at x = 17.
    forEachHull([&step](Component* hull) {
        if (!hull->getParent())
            hull->setWorldPosition(hull->getWorldPosition() + step);
    });
}

void Element::setOrientation(const Ogre::Quaternion& orientation)
{
    Component* main = getMainHull();
    if (!main)
        return;
    // Pivot and turn are taken before any hull changes. The turn is the wanted orientation times
    // the inverse of the present one, so applying it to the main hull gives exactly the wanted
    // orientation, and the other hulls keep their angles relative to it.
    const Ogre::Vector3 pivot = main->getWorldPosition();
    const Ogre::Quaternion turn = orientation * main->getWorldOrientation().Inverse();
    forEachHull([&](Component* hull) {
        if (hull->getParent())
            return;
        // Free hulls swing around the main hull, which itself stays in place. With a turn of 90
        // degrees about +Y, a hull 2 units along +Z from the main hull ends 2 units along +X.
        if (hull != main)
            hull->setWorldPosition(pivot + turn * (hull->getWorldPosition() - pivot));
        hull->setWorldOrientation(turn * hull->getWorldOrientation());
    });
}

Ogre::Vector3 Element::getDirection() const
{
    const Component* main = getMainHull();
    return main ? main->getWorldDirection() : Ogre::Vector3::UNIT_Z;
}

Ogre::Vector3 Element::getUpAxis() const
{
    const Component* main = getMainHull();
    return main ? main->getWorldUp() : Ogre::Vector3::UNIT_Y;
}

void Element::setDirection(const Ogre::Vector3& direction)
{
    // Turns the main hull only, where setOrientation turns the whole structure around it.
    if (Component* main = getMainHull())
        main->setDirection(direction);
}

// Body operations.

void Element::clearForces()
{
    forEachHull([](Component* hull) { hull->clearForces(); });
}

void Element::stop()
{
    forEachHull([](Component* hull) { hull->stop(); });
}

void Element::applyForce(const Ogre::Vector3& force)
{
    // Forces, torques, impulses and velocities act on the main hull alone, while clearForces and
    // stop reach all hulls.
    if (Component* main = getMainHull())
        main->applyForce(force);
}

void Element::applyForceAt(const Ogre::Vector3& force, const Ogre::Vector3& point, btCollisionShape* part)
{
    // Without a part the point is handed to the main hull as it is.
    if (!part)
    {
        if (Component* main = getMainHull())
            main->applyForceAtPoint(force, point);
        return;
    }
    Component* hull = findOwnHull(part);
    // A shape that belongs to none of this element's hulls drops the force; it does not fall back
    // to the main hull.
    if (!hull)
        return;
    Ogre::Vector3 position;
    getPosition(position);
    // The point is given relative to the element, but the hull needs it relative to itself. With
    // the element at x = 0, the hull at x = 3 and the point at x = 5, the hull gets an offset of
    // 2.
    hull->applyForceAtPoint(force, position + point - hull->getWorldPosition());
}

void Element::applyTorque(const Ogre::Vector3& torque)
{
    if (Component* main = getMainHull())
        main->applyTorque(torque);
}

void Element::applyCentralImpulse(const Ogre::Vector3& impulse)
{
    if (Component* main = getMainHull())
        main->applyCentralImpulse(impulse);
}

void Element::applyImpulse(const Ogre::Vector3& impulse, const Ogre::Vector3& relativePosition)
{
    if (Component* main = getMainHull())
        main->applyImpulse(impulse, relativePosition);
}

void Element::applyTorqueImpulse(const Ogre::Vector3& torque)
{
    if (Component* main = getMainHull())
        main->applyTorqueImpulse(torque);
}

void Element::setGravity(const Ogre::Vector3& acceleration)
{
    forEachHull([&acceleration](Component* hull) { hull->setGravity(acceleration); });
}

void Element::setDamping(float linear, float angular)
{
    forEachHull([=](Component* hull) {
        // A hull may have no rigid body, and is then skipped. The values go to the bodies only;
        // the element's own damping fields stay as they were.
        if (btRigidBody* body = hull->getBody())
            body->setDamping(linear, angular);
    });
}

void Element::setLinearDamping(float linear)
{
    // A body takes both dampings in one call, so the one that is not being changed comes from the
    // stored field.
    setDamping(linear, angularDamping);
}

void Element::setAngularDamping(float angular)
{
    setDamping(linearDamping, angular);
}

void Element::applyDamping()
{
    // Puts the stored pair back on the bodies, replacing whatever the setters above gave them.
    setDamping(linearDamping, angularDamping);
}

Ogre::Vector3 Element::getLinearVelocity() const
{
    const Component* main = getMainHull();
    return main ? main->getLinearVelocity() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 Element::getAngularVelocity() const
{
    const Component* main = getMainHull();
    return main ? main->getAngularVelocity() : Ogre::Vector3::ZERO;
}

void Element::setLinearVelocity(const Ogre::Vector3& velocity)
{
    if (Component* main = getMainHull())
        main->setLinearVelocity(velocity);
}

void Element::setAngularVelocity(const Ogre::Vector3& velocity)
{
    if (Component* main = getMainHull())
        main->setAngularVelocity(velocity);
}

void Element::addLinearVelocity(const Ogre::Vector3& change)
{
    if (Component* main = getMainHull())
        main->addLinearVelocityQuietly(btVector3(change.x, change.y, change.z));
}

void Element::addAngularVelocity(const Ogre::Vector3& change)
{
    if (Component* main = getMainHull())
        main->addAngularVelocityQuietly(btVector3(change.x, change.y, change.z));
}

bool Element::isSimulationDisabled() const
{
    const Component* main = getMainHull();
    // An element without a main hull counts as disabled, whereas the flag questions below answer
    // false in that case.
    return !main || main->isSimulationDisabled();
}

void Element::enableSimulation(bool alwaysActive)
{
    forEachHull([alwaysActive](Component* hull) { hull->enableSimulation(alwaysActive); });
}

void Element::disableSimulation()
{
    forEachHull([](Component* hull) { hull->disableSimulation(); });
}

bool Element::hasContactResponse() const
{
    const Component* main = getMainHull();
    return main && main->hasContactResponse();
}

void Element::clearCollisionFlags()
{
    forEachHull([](Component* hull) { hull->clearCollisionFlags(); });
}

void Element::setNoContactResponse()
{
    forEachHull([](Component* hull) { hull->setNoContactResponse(); });
}

bool Element::isKinematic() const
{
    const Component* main = getMainHull();
    return main && main->isKinematic();
}

void Element::setKinematic()
{
    forEachHull([](Component* hull) { hull->setKinematic(); });
}

void Element::clearKinematic()
{
    // The three clear methods for kinematic, static and character all make this same call, which
    // does not name a single flag.
    clearCollisionFlags();
}

bool Element::isStatic() const
{
    const Component* main = getMainHull();
    return main && main->isStatic();
}

void Element::setStatic()
{
    forEachHull([](Component* hull) { hull->setStatic(); });
}

void Element::clearStatic()
{
    clearCollisionFlags();
}

bool Element::hasCharacterFlag() const
{
    const Component* main = getMainHull();
    return main && main->isCharacter();
}

void Element::setCharacterFlag()
{
    forEachHull([](Component* hull) { hull->setCharacter(); });
}

void Element::clearCharacterFlag()
{
    clearCollisionFlags();
}

// Life.

float Element::getLife() const
{
    const Component* main = getMainHull();
    return main ? main->getLife() : 0.0f;
}

void Element::setLife(float life)
{
    if (Component* main = getMainHull())
        main->setLife(life);
}

float Element::getMaximumLife() const
{
    const Component* main = getMainHull();
    return main ? main->getMaximumLife() : 0.0f;
}

void Element::setMaximumLife(float life)
{
    if (Component* main = getMainHull())
        main->setMaximumLife(life);
}

void Element::heal(float amount)
{
    // Healing gives the full amount to each hull, not a share of it, although getLife and setLife
    // look at the main hull only.
    forEachHull([amount](Component* hull) { hull->heal(amount); });
}

// Size.

float Element::getLargestScale() const
{
    // The size questions return 0 without a main hull, so a caller that divides by the result has
    // to check it first.
    const Component* main = getMainHull();
    return main ? main->getMaxScale() : 0.0f;
}

float Element::getSmallestScale() const
{
    const Component* main = getMainHull();
    return main ? main->getMinScale() : 0.0f;
}

float Element::getMeanScale() const
{
    const Component* main = getMainHull();
    return main ? main->getMeanScale() : 0.0f;
}

float Element::getScaleVolume() const
{
    const Component* main = getMainHull();
    return main ? main->getScaleVolume() : 0.0f;
}

// Appearance.

void Element::setQueryFlags(uint32_t flags)
{
    forEachHull([flags](Component* hull) { hull->setQueryFlags(flags); });
    // The prompter is not one of the hulls and may be absent, so it gets its flags, scale and
    // colours separately.
    if (prompter)
        prompter->setQueryFlags(flags);
}

Ogre::Vector3 Element::getNodePosition(Ogre::Vector3& out) const
{
    const Component* main = getMainHull();
    out = main ? main->getNodePosition() : Ogre::Vector3::ZERO;
    return out;
}

void Element::setNodeScale(const Ogre::Vector3& v)
{
    // Scales only the main hull and passes the same scale to the prompter's offset. scaleStructure
    // is the one that also rescales and moves the other free hulls.
    if (Component* main = getMainHull())
        main->applyScale(v, false);
    if (prompter)
        prompter->setScaledOffset(v);
}

bool Element::hasVitalLayers() const
{
    // True only when there are vital hulls and some of them lie beyond layer 0.
    return hasVitalHulls() && !hasOnlyLayerZeroVitals();
}

void Element::addTrail(int kind, int pointCount, float length, float width, const Ogre::ColourValue& trailColour,
                       const Ogre::Vector3& offset, bool turbulence)
{
    if (Component* main = getMainHull())
        main->addTrail(kind, pointCount, length, width, trailColour, offset, turbulence);
}

void Element::destroyTrails()
{
    // Trails are added to the main hull only, but the removal covers every hull.
    forEachHull([](Component* hull) { hull->destroyTrails(); });
}

void Element::setTrailColour(const Ogre::ColourValue& trailColour, bool)
{
    if (Component* main = getMainHull())
        main->setTrailColour(trailColour);
}

void Element::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                    const std::vector<std::string>* names, bool resnapshot)
{
    forEachHull([&](Component* hull) { hull->setColours(diffuse, emissive, names, resnapshot); });
    // The prompter takes only the diffuse colour; the emissive colour and the list of names apply
    // to the hulls.
    if (prompter)
        prompter->setColour(diffuse, resnapshot);
}

void Element::setMaterialColour(float factor, float red, float green, float blue,
                                const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    forEachHull([&](Component* hull) { hull->blendColours(factor, red, green, blue, names, skipDiffuse, skipEmissive); });
    // The prompter's blend colour is fully opaque, and the names and skip flags do not reach it.
    if (prompter)
        prompter->blendColour(factor, Ogre::ColourValue(red, green, blue, 1.0f));
}

void Element::translate(const Ogre::Vector3& d)
{
    forEachHull([&d](Component* hull) { hull->translate(d); });
}
