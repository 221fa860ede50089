/*
 * Ties a model in the scene to a Bullet rigid body and keeps the two in the same place. The pose
 * fields hold the node's place relative to its parent; the body's world transform is derived from
 * them, shifted to the centre of mass when the shape is a compound. At all times node = body *
 * localTransform, so code that moves, scales or reweighs the body has to keep the two sides in
 * step. Attaching can merge a child's shapes and mass into this body, and detaching hands them
 * back, which must happen before either object deletes its shapes.
 */
#include "GameEngine/Physics/PhysicalObject.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/CollisionComponent.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
// A zero divisor gives zero on that axis instead of infinity: (6, 4, 1) by (2, 0, 1) is (3, 0, 1).
Ogre::Vector3 divide(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return Ogre::Vector3(b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f, b.z != 0.0f ? a.z / b.z : 0.0f);
}

bool nearlyEqual(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
}

void PhysicalObjectMotionState::getWorldTransform(btTransform& transform) const
{
    transform.setOrigin(toBullet(owner->getWorldPosition()));
    transform.setRotation(toBullet(owner->getWorldOrientation()));
}

// Bullet calls this after a step for bodies that moved. The transform it passes is that of the
// body, not of the node, so it is not used and the owner does the update itself.
void PhysicalObjectMotionState::setWorldTransform(const btTransform&)
{
    owner->syncNodeFromBody();
}

PhysicalObject::PhysicalObject(const std::string& meshFileName, const Ogre::Vector3& scale, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation, const std::string& collisionModelFileName, float mass)
    : ModelObject(meshFileName, scale, nullptr, position, orientation), mass(mass), material(1),
      collisionModelFileName(collisionModelFileName)
{
    buildBody();
}

PhysicalObject::PhysicalObject(XmlElement* element) : ModelObject(element)
{
    loadPhysicalObjectData(element);
    buildBody();
}

PhysicalObject::~PhysicalObject()
{
    // A child merged into this body hands its shapes back first: this object deletes the shapes
    // it took over, and the child still needs them.
    const std::vector<ModelObject*> attached = children;
    // Runs over a copy, because detachChild takes entries out of the children list. The parent is
    // asked again for each one, in case an earlier detach changed it.
    for (ModelObject* child : attached)
        if (child->getParent() == this && child->asPhysicalObject())
            detachChild(child);
    // Likewise this object leaves an ancestor whose compound still holds its shapes.
    if (PhysicalObject* parentObject = physicalParent())
        if (mergedIntoParent)
            parentObject->detachChild(this);

    if (body)
    {
        // The world holds a plain pointer to the body, so the body leaves it before it is deleted.
        // The body in turn points to its motion state and shape, which is why those go after it.
        takeBodyOutOfWorld();
        delete body;
        body = nullptr;
    }
    delete motionState;
    motionState = nullptr;
    delete shape;
    shape = nullptr;
    // A Bullet compound does not delete its child shapes: those of the components are freed here,
    // and those that came inside a shape file through ownedShapes.
    for (CollisionComponent* component : collisionComponents)
    {
        delete component->shape;
        delete component;
    }
    collisionComponents.clear();
    for (btCollisionShape* owned : ownedShapes)
        delete owned;
    ownedShapes.clear();
}

PhysicalObject* PhysicalObject::physicalParent() const
{
    return parent ? parent->asPhysicalObject() : nullptr;
}

void PhysicalObject::reset()
{
    ModelObject::reset();
    stop();
}

void PhysicalObject::deactivate()
{
    if (!body)
        return;
    if (hasContactResponse())
        setNoContactResponse();
    if (!isSimulationDisabled())
        disableSimulation();
}

void PhysicalObject::loadPhysicalObjectData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("PhysicalObjectData") : nullptr;
    if (!data)
        return;
    data->queryStringAttribute("CollisionModelFileName", &collisionModelFileName);
    // The object is then built without a body, as for any name that gives no shape; the file is
    // named here, where it is known.
    if (isMissingCollisionMesh(collisionModelFileName))
        logFileLine(data, "\"CollisionModelFileName\" names \"" + collisionModelFileName +
                              "\", which is not among the collision meshes; that object has no body");
    data->queryIntAttribute("ObjectMaterial", &material);
    data->queryFloatAttribute("ObjectMass", &mass, -maximumMass, maximumMass);
    for (CollisionComponent* component : collisionComponents)
        delete component;
    collisionComponents.clear();
    // Only the name "COMPOUND" has components to read; with any other name the list stays empty
    // and the shape comes from that name alone.
    if (collisionModelFileName != "COMPOUND")
        return;
    CollisionComponent::loadList(data, collisionComponents);
}

void PhysicalObject::savePhysicalObjectData(XmlElement* parentElement)
{
    if (!parentElement)
        return;
    writeData(parentElement);
    XmlElement* data = new XmlElement("PhysicalObjectData");
    data->setAttribute(std::string("CollisionModelFileName"), collisionModelFileName);
    data->setIntAttribute("ObjectMaterial", material);
    const float volume = getScaleVolume();
    // Takes out the scale that buildBody multiplied in: with a volume of 8, a mass of 24 is
    // written as 3. Without this, each save and load would multiply the mass again.
    data->setFloatAttribute("ObjectMass", volume != 0.0f ? mass / volume : mass);
    if (collisionModelFileName == "COMPOUND")
    {
        // The body build stored the positions scaled by the object's scale; the file holds them
        // unscaled, as they are read.
        std::vector<Ogre::Vector3> scaled;
        for (CollisionComponent* component : collisionComponents)
        {
            scaled.push_back(component->localPosition);
            // A position of 1 in the file is held as 2 after a build at scale 2, and is written as
            // 1 again. The divisor is buildScale and not the present scale, because setScale
            // changes neither these positions nor buildScale. The held values are put back once
            // the list is written.
            component->localPosition = divide(component->localPosition, buildScale);
        }
        CollisionComponent::saveList(data, collisionComponents);
        for (size_t index = 0; index < scaled.size(); ++index)
            collisionComponents[index]->localPosition = scaled[index];
    }
    parentElement->linkEndChild(data);
}

void PhysicalObject::applyMaterial()
{
    // Material 0 leaves the three values as they are. Materials 1 to 5 bounce with 0.75 and any
    // other does not bounce; both groups are without friction.
    if (material == 0)
        return;
    restitution = material >= 1 && material <= 5 ? 0.75f : 0.0f;
    rollingFriction = 0.0f;
    friction = 0.0f;
}

btCollisionShape* PhysicalObject::createShape(const std::string& name, const Ogre::Vector3& scale)
{
    btCollisionShape* created = createCollisionShape(name);
    if (!created)
        return nullptr;
    // On a compound read from a file this also scales the children it holds and their offsets.
    // Children added later are not affected, so buildBody scales the components itself.
    created->setLocalScaling(toBullet(scale));
    // The contact processing finds game objects through these pointers.
    created->setUserPointer(this);
    if (created->isCompound())
    {
        btCompoundShape* compound = static_cast<btCompoundShape*>(created);
        for (int index = 0; index < compound->getNumChildShapes(); ++index)
        {
            compound->getChildShape(index)->setUserPointer(this);
            // Only a compound read from a shape file has children yet: nothing else deletes them.
            ownedShapes.push_back(compound->getChildShape(index));
        }
    }
    return created;
}

// Makes shape, motion state and body from the node's pose and scale, then offers the body to a
// physical parent. The order matters: the material is applied before its values are copied to the
// body, the components are added before the inertia is computed, and the body is placed before
// computeLocalInertia may shift it. Without a shape there is no body, and the object remains a
// plain model.
void PhysicalObject::buildBody()
{
    localTransform.setIdentity();
    localIsIdentity = true;
    mergedIntoParent = false;
    massMerged = false;
    mergedMass = 0.0f;
    applyMaterial();
    const Ogre::Vector3 p = ModelObject::getNodePosition();
    const Ogre::Quaternion q = ModelObject::getNodeOrientation();
    const Ogre::Vector3 s = getLocalScale();
    buildScale = s;

    if (!collisionModelFileName.empty())
    {
        // The mass in the file is for unit scale: a mass of 3 at scale (2, 1, 2) becomes 12.
        mass *= s.x * s.y * s.z;
        shape = createShape(collisionModelFileName, s);
        if (!shape)
            logSourceLine(sourcePath, "Physical object \"" + meshFileName + "\": collision model \"" +
                                          collisionModelFileName + "\" gives no shape; the object has no body", 1);
    }
    if (shape)
    {
        if (shape->isCompound())
            for (CollisionComponent* component : collisionComponents)
            {
                component->shape = createShape(component->collisionModelFileName, s * component->scale);
                // The offset is scaled before updateTransform, so that the transform handed to
                // addChildShape already contains it.
                component->localPosition = component->localPosition * s;
                component->updateTransform();
                if (component->shape)
                    static_cast<btCompoundShape*>(shape)->addChildShape(component->localTransform, component->shape);
                else
                    logSourceLine(sourcePath, "Physical object \"" + meshFileName + "\": collision component \"" +
                                                  component->collisionModelFileName + "\" gives no shape and is left out",
                                  1);
            }
        motionState = new PhysicalObjectMotionState(this);
        // The inertia is zero for now; the real one is set below for a body with mass. A mass of
        // zero makes the body static in Bullet.
        body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(getMass(), motionState, shape,
                                                                         btVector3(0.0f, 0.0f, 0.0f)));
        // The constructor asked the motion state for a pose, but the pose fields it answers from
        // are filled only at the end of this method, so p and q are set here by hand.
        body->setWorldTransform(btTransform(toBullet(q), toBullet(p)));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setFriction(friction);
        body->setRestitution(restitution);
        body->setRollingFriction(rollingFriction);
        body->setDamping(0.0f, 0.0f);
        body->setLinearFactor(btVector3(1.0f, 1.0f, 1.0f));
        body->setAngularFactor(btVector3(1.0f, 1.0f, 1.0f));
        // The world's gravity (none) would overwrite the body's own every time it enters the world.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->forceActivationState(disableSimulationState);
        body->setCollisionFlags(body->getCollisionFlags() | noContactResponseFlag);
        body->setUserPointer(this);
        if (getMass() > 0.0f)
        {
            // computeLocalInertia also moves the body to its centre of mass. Placing the body at p
            // after this call would lose that shift.
            body->setMassProps(getMass(), computeLocalInertia());
            body->updateInertiaTensor();
        }
        stop();
    }
    // A parent that already has a body takes this object's shapes and mass over at once; a parent
    // without one leaves this body on its own.
    if (PhysicalObject* parentObject = physicalParent())
        if (parentObject->body)
            parentObject->mergeBody(this, p, q, true, true, false);
    // Written directly, because the setters would place the body once more.
    posePosition = p;
    poseOrientation = q;
}

// Returns the inertia for the present mass and, for a compound, recentres the body as a side
// effect: children, body transform and localTransform all change together so that the node stays
// put. It can be called repeatedly, since it first undoes the shift of the previous call. Call it
// after each change of mass, scale or child shapes, and only once the body stands where the node
// is meant to be.
btVector3 PhysicalObject::computeLocalInertia()
{
    const float bodyMass = getMass();
    if (bodyMass <= 0.0f || !shape)
        return btVector3(0.0f, 0.0f, 0.0f);
    if (!shape->isCompound())
    {
        localTransform.setIdentity();
        localIsIdentity = true;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        shape->calculateLocalInertia(bodyMass, inertia);
        return inertia;
    }
    btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
    const int count = compound->getNumChildShapes();
    // Back to the object's own frame first: children relative to the node, body at the node.
    if (!localIsIdentity)
    {
        const btTransform inverse = localTransform.inverse();
        // The children were stored as localTransform * child, so the inverse restores their place
        // relative to the node. False skips the bounds update for each child; recalculateLocalAabb
        // does it once at the end.
        for (int index = 0; index < count; ++index)
            compound->updateChildTransform(index, inverse * compound->getChildTransform(index), false);
        if (body)
        {
            // Body * localTransform is the node's pose, so the body stands at the node again
            // before a new centre is sought.
            body->setWorldTransform(body->getWorldTransform() * localTransform);
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        localTransform.setIdentity();
        localIsIdentity = true;
    }
    if (count == 0)
    {
        compound->recalculateLocalAabb();
        return btVector3(0.0f, 0.0f, 0.0f);
    }
    // Each child weighs what its owner weighs by itself (without the descendants merged into it,
    // whose own shapes are children here too), shared among the owner's collision components.
    std::vector<btScalar> masses(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        // createShape left the owning object in the user pointer. In a merged compound this tells
        // the shapes of a descendant from those of this object.
        const PhysicalObject* owner = static_cast<const PhysicalObject*>(compound->getChildShape(index)->getUserPointer());
        if (!owner)
            owner = this;
        // An owner of mass 10 with 4 merged in from its descendants and three components gives
        // each of them (10 - 4) / 3 = 2. The lower limit keeps a weight from going negative.
        float childMass = std::max(owner->getMass() - owner->mergedMass, 0.0f);
        if (!owner->collisionComponents.empty())
            childMass /= static_cast<float>(owner->collisionComponents.size());
        masses[static_cast<size_t>(index)] = childMass;
    }
    btTransform principal;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Gives the centre of mass and the main axes of inertia as one transform. Bullet expects a
    // body's origin and axes to match these, as it keeps the inertia as three numbers along the
    // axes.
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const btTransform identity = btTransform::getIdentity();
    localIsIdentity = principal.getOrigin() == identity.getOrigin() && principal.getBasis() == identity.getBasis();
    if (!localIsIdentity)
    {
        // The body moves to the centre of mass; the children and the node stay where they were.
        localTransform = principal.inverse();
        for (int index = 0; index < count; ++index)
            compound->updateChildTransform(index, localTransform * compound->getChildTransform(index), false);
        if (body)
        {
            body->setWorldTransform(body->getWorldTransform() * principal);
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    }
    compound->recalculateLocalAabb();
    return inertia;
}

Ogre::Vector3 PhysicalObject::getWorldPosition() const
{
    if (!parent)
        return posePosition;
    // Scale, then turn, then shift: an unturned parent at x = 10 with scale 2 puts a child with
    // local x = 1 at x = 12. The result comes from the pose fields and not from the body.
    return parent->getWorldPosition() + parent->getWorldOrientation() * (parent->getWorldScale() * posePosition);
}

Ogre::Quaternion PhysicalObject::getWorldOrientation() const
{
    return parent ? parent->getWorldOrientation() * poseOrientation : poseOrientation;
}

void PhysicalObject::setNodePosition(const Ogre::Vector3& p)
{
    if (p == posePosition)
        return;
    // A NaN or infinite position would spread through the body's transform into the whole
    // collision world. NaN compares unequal to everything, so it gets past the test above and is
    // caught here.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    {
        logReadLine("Physical object \"" + meshFileName + "\": a position that is not finite is ignored", 1);
        return;
    }
    // The pose is set first: getWorldPosition computes the body's target from it, and moveBodyTo
    // passes it on to the scene node.
    posePosition = p;
    moveBodyTo(getWorldPosition());
}

void PhysicalObject::setNodeOrientation(const Ogre::Quaternion& q)
{
    if (q == poseOrientation)
        return;
    const float norm = q.Norm();
    // Written as a negation so that a NaN norm is refused too, since each comparison with NaN is
    // false.
    if (!(norm > 0.0f) || !std::isfinite(norm))
    {
        logReadLine("Physical object \"" + meshFileName + "\": an orientation of norm 0 is ignored", 1);
        return;
    }
    poseOrientation = q;
    poseOrientation.normalise();
    turnBodyTo(getWorldOrientation());
}

// A null pointer keeps that part of the pose, so position and orientation can be set separately.
// The transform is turned from body to node, changed there and turned back. With the centre of
// mass 2 ahead of the node along x and no rotation, placing the node at x = 5 puts the body at x =
// 7.
void PhysicalObject::placeBody(const Ogre::Vector3* worldPosition, const Ogre::Quaternion* worldOrientation)
{
    if (!body)
        return;
    // Placed by where its node goes: the body keeps its offset to the centre of mass.
    btTransform transform = body->getWorldTransform();
    if (!localIsIdentity)
        transform = transform * localTransform;
    if (worldPosition)
        transform.setOrigin(toBullet(*worldPosition));
    if (worldOrientation)
        transform.setRotation(toBullet(*worldOrientation));
    if (!localIsIdentity)
        transform = transform * localTransform.inverse();
    body->setWorldTransform(transform);
    // Bullet derives what it reports to the motion state from the interpolation transform; left
    // behind, it could pull the node back to the old place.
    body->setInterpolationWorldTransform(transform);
}

// The body takes the world position given, while the scene node takes the local posePosition, so
// the caller has to set that field first. The node is moved even when there is no body.
void PhysicalObject::moveBodyTo(const Ogre::Vector3& worldPosition)
{
    placeBody(&worldPosition, nullptr);
    ModelObject::setNodePosition(posePosition);
}

void PhysicalObject::turnBodyTo(const Ogre::Quaternion& worldOrientation)
{
    placeBody(nullptr, &worldOrientation);
    ModelObject::setNodeOrientation(poseOrientation);
}

void PhysicalObject::setScale(const Ogre::Vector3& v, bool world)
{
    const Ogre::Vector3 current = world ? getWorldScale() : getLocalScale();
    if (nearlyEqual(current, v))
        return;
    if (body && shape)
    {
        // Shape, offset and mass are all changed by the ratio, which works alike for a local and a
        // world scale. Going from (1, 1, 1) to (2, 1, 1) doubles a mass of 6 to 12.
        const Ogre::Vector3 ratio = divide(v, current);
        // Where the node is now: it stays there while the centre-of-mass offset scales.
        const btTransform nodeTransform = body->getWorldTransform() * localTransform;
        shape->setLocalScaling(shape->getLocalScaling() * toBullet(ratio));
        if (!localIsIdentity)
        {
            // The centre of mass moves away from the node in proportion, so the body is placed
            // anew from the node's transform saved above.
            localTransform.setOrigin(localTransform.getOrigin() * toBullet(ratio));
            body->setWorldTransform(nodeTransform * localTransform.inverse());
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        PhysicsManager* physics = Singleton<PhysicsManager>::instance;
        // Brings the bounds held by the world up to date at once, instead of leaving the old size
        // there until the next step.
        if (physics && physics->getWorld() && body->isInWorld())
            physics->getWorld()->updateSingleAabb(body);
        mass *= ratio.x * ratio.y * ratio.z;
        // The mass is updated first because computeLocalInertia reads it. For a compound it also
        // recentres the body at the new size.
        body->setMassProps(getMass(), computeLocalInertia());
        body->updateInertiaTensor();
    }
    ModelObject::setScale(v, world);
}

void PhysicalObject::attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                                 const Ogre::Quaternion& localOrientation)
{
    // The short forms merge the body, add its mass and do not ask for momentum to be conserved;
    // LinkRigid uses the long form to choose about the mass.
    attachChild(child, localPosition, localOrientation, true, true, false);
}

void PhysicalObject::attachChildInPlace(ModelObject* child)
{
    attachChildInPlace(child, true, true, false);
}

void PhysicalObject::attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                                 const Ogre::Quaternion& localOrientation, bool merge, bool addMass,
                                 bool conserveMomentum)
{
    // Without scene nodes the model attach cannot take place: nothing is merged either.
    if (!child || child == this || !node || !child->getNode())
        return;
    PhysicalObject* physicalChild = child->asPhysicalObject();
    // Merging needs a body on both sides. If either is missing, the child is still attached as a
    // model and follows the node.
    if (physicalChild && body && physicalChild->body)
        mergeBody(physicalChild, localPosition, localOrientation, merge, addMass, conserveMomentum);
    if (physicalChild)
    {
        physicalChild->posePosition = localPosition;
        physicalChild->poseOrientation = localOrientation;
    }
    ModelObject::attachChild(child, localPosition, localOrientation);
}

void PhysicalObject::attachChildInPlace(ModelObject* child, bool merge, bool addMass, bool conserveMomentum)
{
    if (!child)
        return;
    const Ogre::Quaternion inverse = getWorldOrientation().Inverse();
    const Ogre::Quaternion localOrientation = inverse * child->getWorldOrientation();
    // The reverse of getWorldPosition: shift, turn back, then divide by the scale. With an
    // unturned parent at x = 10 and scale 2, a child at x = 14 gets local x = 2, which leads back
    // to 10 + 2 * 2 = 14.
    const Ogre::Vector3 localPosition = divide(inverse * (child->getWorldPosition() - getWorldPosition()), getWorldScale());
    attachChild(child, localPosition, localOrientation, merge, addMass, conserveMomentum);
}

void PhysicalObject::detachChild(ModelObject* child)
{
    if (!child || child->getParent() != this)
        return;
    // Read before the model detach, because the world pose is computed through the parent, which
    // is gone afterwards.
    const Ogre::Vector3 worldPosition = child->getWorldPosition();
    const Ogre::Quaternion worldOrientation = child->getWorldOrientation();
    PhysicalObject* physicalChild = child->asPhysicalObject();
    ModelObject::detachChild(child);
    if (!physicalChild)
        return;
    // The child's body stayed where it was attached while it was merged: it takes the child's
    // world pose before the parent hands it back its motion.
    const auto placeAtWorldPose = [&] {
        // Without a parent the local pose is the world pose. The body is placed through moveBodyTo
        // and turnBodyTo and not through the setters, which return early when the pose is
        // unchanged and would leave the body where it was.
        physicalChild->posePosition = worldPosition;
        physicalChild->poseOrientation = worldOrientation;
        physicalChild->moveBodyTo(worldPosition);
        physicalChild->turnBodyTo(worldOrientation);
    };
    placeAtWorldPose();
    if (body && physicalChild->body)
        unmergeBody(physicalChild);
    // Placed once more, so that the child ends at the pose read above even if unmergeBody shifted
    // its body.
    placeAtWorldPose();
}
