// The element operations that pass on to the hulls: pose, body, life, size and appearance.

#include "Game/World/Elements/Element.h"

#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/Prompter.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

// Reads and changes an element through its hulls, by two routes. getMainHull gives hull 0, which
// answers nearly every question here and takes forces, impulses, velocities and direct life
// changes. builtStructure gives the structure that holds the hulls, which takes changes such as
// position, collision flags, healing and colour. Either route can give null, as getMainHull does
// until built is set: a change is then dropped silently, and a question gets a fixed answer such
// as zero or a unit axis. Gravity and damping go through forEachHull instead. Colour, query flags
// and node scale also reach the prompter, if there is one.
Component* Element::getMainHull() const
{
    if (!built)
        return nullptr;
    return const_cast<Element*>(this)->getHull(0);
}

// Asks about the element's state in the world, not about a pool's free list: an element in play
// passes as free while it is neither attached nor dying.
bool Element::isFree()
{
    return !isAttached() && !isDying();
}

bool Element::isUnitOrProjectile() const
{
    Element* self = const_cast<Element*>(this);
    return self->asUnit() || self->asProjectile();
}

// Pose.

Ogre::Vector3 Element::getPosition(Ogre::Vector3& out) const
{
    const Component* main = getMainHull();
    // Without a main hull the answer is the origin, which a caller cannot tell from an element
    // that really stands there. The out parameter is overwritten either way.
    out = main ? main->getWorldPosition() : Ogre::Vector3::ZERO;
    return out;
}

Ogre::Quaternion Element::getOrientation(Ogre::Quaternion& out) const
{
    const Component* main = getMainHull();
    out = main ? main->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    return out;
}

// The structure receives the new position, while getPosition reads it back from hull 0.
void Element::setPosition(const Ogre::Vector3& position)
{
    if (Structure* hulls = builtStructure())
        hulls->setPosition(position);
}

void Element::setOrientation(const Ogre::Quaternion& orientation)
{
    if (Structure* hulls = builtStructure())
        hulls->setOrientation(orientation);
}

Ogre::Vector3 Element::getDirection() const
{
    const Component* main = getMainHull();
    // The fallbacks here and in getUpAxis, +Z and +Y, are unit vectors at right angles, so code
    // that builds a frame from the pair still gets a usable one without a main hull.
    return main ? main->getWorldDirection() : Ogre::Vector3::UNIT_Z;
}

Ogre::Vector3 Element::getUpAxis() const
{
    const Component* main = getMainHull();
    return main ? main->getWorldUp() : Ogre::Vector3::UNIT_Y;
}

// Turns the element through hull 0, unlike setOrientation, which hands the change to the
// structure.
void Element::setDirection(const Ogre::Vector3& direction)
{
    if (Component* main = getMainHull())
        main->setDirection(direction);
}

// Body operations.

void Element::clearForces()
{
    if (Structure* hulls = builtStructure())
        hulls->clearForces();
}

void Element::stop()
{
    if (Structure* hulls = builtStructure())
        hulls->stop();
}

void Element::applyForce(const Ogre::Vector3& force)
{
    if (Component* main = getMainHull())
        main->applyForce(force);
}

void Element::applyForceAt(const Ogre::Vector3& force, const Ogre::Vector3& point, btCollisionShape* part)
{
    // Without a part the point passes unchanged: it is an offset from the element's position, and
    // that position is hull 0's own.
    if (!part)
    {
        if (Component* main = getMainHull())
            main->applyForceAtPoint(force, point);
        return;
    }
    Component* hull = findOwnHull(part);
    // A shape for which findOwnHull finds no hull drops the force; there is no fallback to hull 0.
    if (!hull)
        return;
    Ogre::Vector3 position;
    getPosition(position);
    // Rebases the offset from the element to the struck hull. With the element at x = 10, the
    // point at 3 and the hull at 12, the world point is 13 and the hull gets 10 + 3 - 12 = 1.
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

// Writes to the bodies and leaves the fields linearDamping and angularDamping alone, so values
// passed here are an override that applyDamping can undo.
void Element::setDamping(float linear, float angular)
{
    forEachHull([=](Component* hull) {
        // A hull may have no rigid body, and is then passed over.
        if (btRigidBody* body = hull->getBody())
            body->setDamping(linear, angular);
    });
}

// The body call takes both values, so the stored angular one fills the gap: with angularDamping at
// 0.2, a call with 0.5 gives the bodies 0.5 and 0.2. An angular override made earlier through
// setDamping is lost.
void Element::setLinearDamping(float linear)
{
    setDamping(linear, angularDamping);
}

void Element::setAngularDamping(float angular)
{
    setDamping(linearDamping, angular);
}

// Puts the stored pair back on the bodies, for instance after setLinearDamping or
// setAngularDamping has overridden one of them.
void Element::applyDamping()
{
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
    const Structure* hulls = builtStructure();
    // An element without a structure counts as disabled, so true does not prove that
    // disableSimulation was called.
    return !hulls || hulls->isSimulationDisabled();
}

void Element::enableSimulation(bool alwaysActive)
{
    if (Structure* hulls = builtStructure())
        hulls->enableSimulation(alwaysActive);
}

void Element::disableSimulation()
{
    if (Structure* hulls = builtStructure())
        hulls->disableSimulation();
}

bool Element::hasContactResponse() const
{
    const Component* main = getMainHull();
    // False can also mean that there is no main hull, not just that contact response is off.
    return main && main->hasContactResponse();
}

void Element::clearCollisionFlags()
{
    if (Structure* hulls = builtStructure())
        hulls->clearCollisionFlags();
}

void Element::setNoContactResponse()
{
    if (Structure* hulls = builtStructure())
        hulls->setNoContactResponse();
}

bool Element::isKinematic() const
{
    const Component* main = getMainHull();
    return main && main->isKinematic();
}

void Element::setKinematic()
{
    if (Structure* hulls = builtStructure())
        hulls->setKinematic();
}

// Makes the same call as clearStatic and clearCharacterFlag, so none of the three can single out
// its own flag.
void Element::clearKinematic()
{
    clearCollisionFlags();
}

bool Element::isStatic() const
{
    const Component* main = getMainHull();
    return main && main->isStatic();
}

void Element::setStatic()
{
    if (Structure* hulls = builtStructure())
        hulls->setStatic();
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
    if (Structure* hulls = builtStructure())
        hulls->setCharacter();
}

void Element::clearCharacterFlag()
{
    clearCollisionFlags();
}

// Life.

float Element::getLife() const
{
    const Component* main = getMainHull();
    // Zero also stands for a missing main hull, so a zero alone does not show that the life has
    // run out.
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

// Goes to the structure, whereas getLife and setLife deal with hull 0 alone.
void Element::heal(float amount)
{
    if (Structure* hulls = builtStructure())
        hulls->heal(amount);
}

// Size.

float Element::getLargestScale() const
{
    const Component* main = getMainHull();
    // The scale getters fall back to zero, not one, so a caller that divides by a scale must rule
    // out zero first.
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
    if (Structure* hulls = builtStructure())
        hulls->setQueryFlags(flags);
    // Stands outside the structure test, so the prompter gets the flags even when there are no
    // hulls to take them.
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
    // The node only, at once or queued while the render thread may draw.
    if (Component* main = getMainHull())
        main->scaleNode(v, false);
    if (prompter)
        prompter->setScaledOffset(v);
}

// True needs a vital hull outside layer zero. The first test matters for an element without a
// structure, for which hasOnlyLayerZeroVitals answers true.
bool Element::hasVitalLayers() const
{
    return hasVitalHulls() && !hasOnlyLayerZeroVitals();
}

// The trail goes on hull 0, while destroyTrails and setTrailColour work through the structure.
void Element::addTrail(int kind, int pointCount, float length, float width, const Ogre::ColourValue& trailColour,
                       const Ogre::Vector3& offset, bool turbulence)
{
    if (Component* main = getMainHull())
        main->addTrail(kind, pointCount, length, width, trailColour, offset, turbulence);
}

void Element::destroyTrails()
{
    if (Structure* hulls = builtStructure())
        hulls->destroyTrails();
}

void Element::setTrailColour(const Ogre::ColourValue& trailColour, bool store)
{
    if (Structure* hulls = builtStructure())
        hulls->setTrailColour(trailColour, store);
}

void Element::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                    const std::vector<std::string>* names, bool resnapshot)
{
    if (Structure* hulls = builtStructure())
        hulls->setMaterialParameters(diffuse, emissive, names, resnapshot);
    // The prompter takes the diffuse colour only; the emissive colour and the names concern the
    // hulls.
    if (prompter)
        prompter->setColour(diffuse, resnapshot);
}

void Element::setMaterialColour(float factor, float red, float green, float blue,
                                const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive)
{
    if (Structure* hulls = builtStructure())
        hulls->setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    // The prompter is blended towards an opaque colour, whatever the names and the two skip flags
    // say, since those go to the hulls alone.
    if (prompter)
        prompter->blendColour(factor, Ogre::ColourValue(red, green, blue, 1.0f));
}

void Element::translate(const Ogre::Vector3& d)
{
    if (Structure* hulls = builtStructure())
        hulls->translate(d);
}
