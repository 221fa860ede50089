#pragma once
// A rigid body without a scene model: it keeps its own position, orientation and scale. Its
// body joins the world in collision group 0 with mask 0, so it touches nothing and only moves
// under the forces and velocities it is given; trails use one per point as a physics-only
// anchor. Without a body (no collision model, or one that cannot be built) every operation
// does nothing and every query answers zero.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class btCollisionShape;
class btRigidBody;
class CollisionComponent;
class PhysicsOnlyMotionState;
class XmlElement;

class PhysicalObjectWithoutGraphics
{
public:
    PhysicalObjectWithoutGraphics(const Ogre::Vector3& scale, const std::string& collisionModelFileName, float mass);
    virtual ~PhysicalObjectWithoutGraphics();

    PhysicalObjectWithoutGraphics(const PhysicalObjectWithoutGraphics&) = delete;
    PhysicalObjectWithoutGraphics& operator=(const PhysicalObjectWithoutGraphics&) = delete;

    virtual void reset();
    // Reads "PhysicalObjectWithoutGraphicsData" (name, material, mass and, for "COMPOUND", the
    // components); buildBody then builds the body that the block describes.
    virtual void loadData(const XmlElement* element);
    virtual void saveData(XmlElement* parent) const;
    virtual void clearForces();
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
    virtual void addLinearVelocity(const btVector3& velocity);
    virtual void addLinearVelocity(const Ogre::Vector3& velocity);
    virtual void addAngularVelocity(const btVector3& velocity);
    virtual void addAngularVelocity(const Ogre::Vector3& velocity);
    virtual void setGravity(const btVector3& acceleration);
    virtual void setGravity(const Ogre::Vector3& acceleration);
    virtual btVector3 getLinearVelocity() const;
    virtual btVector3 getAngularVelocity() const;
    virtual void setLinearVelocity(const btVector3& velocity);
    virtual void setLinearVelocity(const Ogre::Vector3& velocity);
    virtual void setAngularVelocity(const btVector3& velocity);
    virtual void setAngularVelocity(const Ogre::Vector3& velocity);
    virtual Ogre::Vector3 getPosition() const { return position; }
    virtual Ogre::Quaternion getOrientation() const { return orientation; }
    virtual void setPositionBullet(const btVector3& p);
    virtual void setPosition(const Ogre::Vector3& p);
    virtual void setOrientationBullet(const btQuaternion& q);
    virtual void setOrientation(const Ogre::Quaternion& q);
    // Takes the body's pose (the motion state calls it whenever Bullet moves the body).
    virtual void syncFromBody();
    // Rescales the shape and the mass by the change from the stored scale.
    virtual void setScale(const Ogre::Vector3& s);
    virtual int getMaterial() const { return material; }
    virtual float getMass() const { return mass; }
    virtual float getFriction() const { return friction; }
    virtual float getRestitution() const { return restitution; }
    virtual void translate(const Ogre::Vector3& d);
    virtual bool isSimulationDisabled() const;
    // Puts the body into the world (group 0, mask 0), always awake when alwaysActive.
    virtual void enableSimulation(bool alwaysActive);
    virtual void disableSimulation();
    virtual bool hasContactResponse() const;
    virtual void clearCollisionFlags();
    virtual void setNoContactResponse();
    virtual void deactivate();

    // Builds the body for the collision model (a body built before is dropped first). A model
    // that gives no shape leaves the object without body and says so in the log.
    void buildBody();

    btRigidBody* getBody() const { return body; }
    btCollisionShape* getShape() const { return shape; }
    const Ogre::Vector3& getScale() const { return scale; }
    const std::string& getCollisionModelFileName() const { return collisionModelFileName; }
    const std::vector<CollisionComponent*>& getCollisionComponents() const { return collisionComponents; }

private:
    btCollisionShape* createShape(const std::string& name, const Ogre::Vector3& shapeScale);
    void destroyBody();
    // A compound component's stored position in the file's terms (divided by positionScale).
    Ogre::Vector3 unscaled(const Ogre::Vector3& stored) const;
    // Bullet's non-forced activation (nothing for static or kinematic bodies).
    void wake();
    // Whether the body is in the physics world. A world that goes away takes its bodies' places
    // along (their broadphase handles), so this holds across physics managers.
    bool isInWorld() const;

    btRigidBody* body = nullptr;
    PhysicsOnlyMotionState* motionState = nullptr;
    btCollisionShape* shape = nullptr;
    float mass = 0.0f;
    float friction = 0.5f;
    float restitution = 0.2f;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    // The scale the compound components' stored positions were multiplied by in the last body
    // build ((1, 1, 1) while they hold the file's values).
    Ogre::Vector3 positionScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    int material = 0;
    std::string collisionModelFileName;
    std::vector<CollisionComponent*> collisionComponents; // owned
    std::vector<btCollisionShape*> fileChildShapes; // owned: children of a compound read from a shape file
};
