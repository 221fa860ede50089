#pragma once
// A model object with one Bullet rigid body. It reads its collision description from
// "PhysicalObjectData", builds one shape or a "COMPOUND" of collision components, keeps its scene
// node in step with the body through a motion state, and merges the shapes and mass of physical
// children attached to it into its own body. Base of alive objects, components, hulls and every
// ship module.
//
// The object keeps its own pose (position and orientation relative to its model parent, or world
// values for a root object); the scene node carries the pose, the body the world transform. For a
// compound the body sits at the centre of mass and the node at body transform x local transform.

#include "GameEngine/Scene/ModelObject.h"

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btRigidBody;
class CollisionComponent;
class Component;
class ContactElement;
class PhysicalObject;

// Gives Bullet the owner's world pose and, when Bullet moves the body, brings the owner's node to
// the body; the transform Bullet passes in is not used (the body is read instead).
class PhysicalObjectMotionState : public btMotionState
{
public:
    explicit PhysicalObjectMotionState(PhysicalObject* owner) : owner(owner) {}
    void getWorldTransform(btTransform& transform) const override;
    void setWorldTransform(const btTransform& transform) override;

private:
    PhysicalObject* owner;
};

class PhysicalObject : public ModelObject
{
public:
    // The largest size of a mass a file may give (0 is a body that does not move, a negative
    // mass counts by its size); the solver divides by masses and inertias, which must stay finite.
    static constexpr float maximumMass = 1000000.0f;
    // Bullet's collision flags and activation states used here.
    static constexpr int staticFlag = 1;
    static constexpr int kinematicFlag = 2;
    static constexpr int noContactResponseFlag = 4;
    static constexpr int characterFlag = 16;
    static constexpr int activeState = 1;
    static constexpr int wantsDeactivationState = 3;
    static constexpr int disableDeactivationState = 4;
    static constexpr int disableSimulationState = 5;

    PhysicalObject(const std::string& meshFileName, const Ogre::Vector3& scale, const Ogre::Vector3& position,
                   const Ogre::Quaternion& orientation, const std::string& collisionModelFileName, float mass);
    explicit PhysicalObject(XmlElement* element);
    ~PhysicalObject() override;

    // Model-object operations with a physical meaning.
    void reset() override;
    void attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                     const Ogre::Quaternion& localOrientation) override;
    void attachChildInPlace(ModelObject* child) override;
    void detachChild(ModelObject* child) override;
    PhysicalObject* asPhysicalObject() override { return this; }

    // Pose: position and orientation relative to the model parent (world values without one).
    Ogre::Vector3 getNodePosition() const override { return posePosition; }
    Ogre::Quaternion getNodeOrientation() const override { return poseOrientation; }
    Ogre::Vector3 getWorldPosition() const override;
    Ogre::Quaternion getWorldOrientation() const override;
    // Moves the pose and the body (keeping the centre-of-mass offset); nothing when p is the pose.
    void setNodePosition(const Ogre::Vector3& p) override;
    // Turns the pose (normalised) and the body; nothing when q is the pose exactly.
    void setNodeOrientation(const Ogre::Quaternion& q) override;
    // Scales the shape, the centre-of-mass offset and the mass with the object.
    void setScale(const Ogre::Vector3& v, bool world) override;

    virtual void deactivate();
    virtual void loadPhysicalObjectData(XmlElement* element);
    virtual void savePhysicalObjectData(XmlElement* parent);
    virtual void attachChild(ModelObject* child, const Ogre::Vector3& localPosition,
                             const Ogre::Quaternion& localOrientation, bool merge, bool addMass,
                             bool conserveMomentum);
    virtual void attachChildInPlace(ModelObject* child, bool merge, bool addMass, bool conserveMomentum);
    virtual Component* asComponent() { return nullptr; }
    // The element this object belongs to; null for plain physical objects.
    virtual ContactElement* getOwnerElement() const { return nullptr; }

    // Rigid-body operations. Guarded ones do nothing without a body or on an attached child;
    // queries of an attached child answer with the parent's body; the others answer zero and do
    // nothing without a body.
    virtual btRigidBody* clearForces();
    virtual void stop();
    virtual void applyForce(const btVector3& force);
    virtual void applyForce(const Ogre::Vector3& force);
    virtual void applyForceAtPoint(const btVector3& force, const btVector3& relativePosition);
    virtual void applyForceAtPoint(const Ogre::Vector3& force, const Ogre::Vector3& relativePosition);
    virtual void applyTorque(const btVector3& torque);
    virtual void applyTorque(const Ogre::Vector3& torque);
    virtual void applyCentralImpulse(const btVector3& impulse);
    virtual void applyCentralImpulse(const Ogre::Vector3& impulse);
    virtual void applyImpulse(const btVector3& impulse, const btVector3& relativePosition);
    virtual void applyImpulse(const Ogre::Vector3& impulse, const Ogre::Vector3& relativePosition);
    virtual void applyTorqueImpulse(const btVector3& torque);
    virtual void applyTorqueImpulse(const Ogre::Vector3& torque);
    virtual void addLinearVelocity(const btVector3& change);
    virtual void addLinearVelocity(const Ogre::Vector3& change);
    virtual void addAngularVelocity(const btVector3& change);
    virtual void addAngularVelocity(const Ogre::Vector3& change);
    virtual void setGravity(const btVector3& acceleration);
    virtual void setGravity(const Ogre::Vector3& acceleration);
    // World units per second, and radians per second; zero without a body.
    virtual Ogre::Vector3 getLinearVelocity() const;
    virtual Ogre::Vector3 getAngularVelocity() const;
    // Set the velocity and the interpolation velocity without waking the body.
    virtual void setLinearVelocity(const btVector3& velocity);
    virtual void setLinearVelocity(const Ogre::Vector3& velocity);
    virtual void setAngularVelocity(const btVector3& velocity);
    virtual void setAngularVelocity(const Ogre::Vector3& velocity);
    virtual void addLinearVelocityQuietly(const btVector3& change);
    virtual void addAngularVelocityQuietly(const btVector3& change);
    // Brings the pose and the scene node to the body (body transform x local transform).
    virtual void syncNodeFromBody();
    virtual void setWorldPositionBullet(const btVector3& p);
    virtual void setWorldOrientationBullet(const btQuaternion& q);
    virtual int getMaterial() const { return material; }
    virtual float getMass() const;
    virtual float getFriction() const { return friction; }
    virtual float getRollingFriction() const { return rollingFriction; }
    virtual float getRestitution() const { return restitution; }
    virtual bool isSimulationDisabled() const;
    virtual void enableSimulation(bool alwaysActive);
    virtual void disableSimulation();
    virtual bool hasContactResponse() const;
    virtual void clearCollisionFlags();
    virtual void setNoContactResponse();
    virtual bool isKinematic() const;
    virtual void setKinematic();
    virtual void clearKinematic() { clearCollisionFlags(); }
    virtual bool isStatic() const;
    virtual void setStatic();
    virtual void clearStatic() { clearCollisionFlags(); }
    virtual bool isCharacter() const;
    virtual void setCharacter();
    virtual void clearCharacterFlag() { clearCollisionFlags(); }

    // A body already in the world takes the collision group and mask its owning element answers
    // now. A body that entered the world while its element was still being built got the group
    // of the element's base class (a virtual call made during construction).
    void refreshCollisionGroup();

    void applyMaterial();
    void buildBody();
    btCollisionShape* createShape(const std::string& name, const Ogre::Vector3& scale);
    btVector3 computeLocalInertia();
    void mergeBody(PhysicalObject* other, const Ogre::Vector3& localPosition, const Ogre::Quaternion& localOrientation,
                   bool merge, bool addMass, bool conserveMomentum);
    void unmergeBody(PhysicalObject* other);
    // The body moved to a world position or turned to a world orientation (keeping the
    // centre-of-mass offset), and the node to the pose, now or deferred.
    void moveBodyTo(const Ogre::Vector3& worldPosition);
    void turnBodyTo(const Ogre::Quaternion& worldOrientation);

    btRigidBody* getBody() const { return body; }
    btCollisionShape* getShape() const { return shape; }
    // The mass as stored, sign included.
    float getStoredMass() const { return mass; }
    bool isLocalIdentity() const { return localIsIdentity; }
    bool isMergedIntoParent() const { return mergedIntoParent; }
    bool isMassMerged() const { return massMerged; }
    const btTransform& getLocalTransform() const { return localTransform; }
    const std::string& getCollisionModelFileName() const { return collisionModelFileName; }
    const std::vector<btCollisionShape*>& getOwnedShapes() const { return ownedShapes; }
    const std::vector<CollisionComponent*>& getCollisionComponents() const { return collisionComponents; }

protected:
    // The model parent as a physical object with a body, or null.
    PhysicalObject* physicalParent() const;
    // Wakes the body the way Bullet's non-forced activation does.
    void wake();
    // The body's world transform for the given node position and/or orientation.
    void placeBody(const Ogre::Vector3* worldPosition, const Ogre::Quaternion* worldOrientation);
    // Adds a merged descendant's mass (sign-aware; removes it for a negative amount) and
    // recomputes the mass properties.
    void changeMergedMass(float amount);
    // Whether a collision flag is set, the attached child asking its parent; and setting one.
    bool hasCollisionFlag(int flag) const;
    void addCollisionFlag(int flag);
    // The body leaves the world and stops responding to contacts, whatever the parent.
    void takeBodyOutOfWorld();
    // The world's or the element's answer to which group the body joins, and adds it.
    void addBodyToWorld(bool alwaysActive);
    // The momentum-conserving settlement after a merge (see the definition).
    struct PartMotion;
    PartMotion readPartMotion(PhysicalObject* part) const;
    void settleMergedMotion(const PartMotion& own, const PartMotion& merged, const Ogre::Vector3& localPosition);

    btRigidBody* body = nullptr;
    PhysicalObjectMotionState* motionState = nullptr;
    btCollisionShape* shape = nullptr;
    float mass = 0.0f;
    float rollingFriction = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    int material = 0;
    bool localIsIdentity = true;
    bool mergedIntoParent = false;
    bool massMerged = false;
    // The part of the mass that merged descendants brought; the rest is the object's own.
    float mergedMass = 0.0f;
    Ogre::Vector3 posePosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion poseOrientation = Ogre::Quaternion::IDENTITY;
    btTransform localTransform = btTransform::getIdentity();
    std::string collisionModelFileName;
    // The scale the body was built at (the components' stored positions carry it).
    Ogre::Vector3 buildScale = Ogre::Vector3::UNIT_SCALE;
    std::vector<btCollisionShape*> ownedShapes;
    std::vector<CollisionComponent*> collisionComponents; // owned
};
