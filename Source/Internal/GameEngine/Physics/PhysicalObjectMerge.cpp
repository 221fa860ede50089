// Merging the bodies of attached physical children into their parent's compound body, and the
// reverse. Every ancestor's compound holds the shapes of all its descendants; a merged child's own
// body stays out of the world until it is detached.

#include "GameEngine/Physics/PhysicalObject.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/AliveObject.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/ContactElement.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>

struct PhysicalObject::PartMotion
{
    float size = 0.0f;
    float mass = 0.0f;
    btVector3 velocity{0.0f, 0.0f, 0.0f};
    btVector3 position{0.0f, 0.0f, 0.0f};
    btVector3 angularVelocity{0.0f, 0.0f, 0.0f};
    // Angular momentum about the part's own centre: world inertia tensor x angular velocity.
    btVector3 spin{0.0f, 0.0f, 0.0f};
};

namespace
{
bool alwaysActiveFor(const PhysicalObject* object)
{
    const ContactElement* owner = object->getOwnerElement();
    return owner && owner->isUnitOrProjectile();
}

bool isDestroyedComponent(PhysicalObject* object)
{
    const AliveObject* alive = object->asComponent() ? dynamic_cast<AliveObject*>(object) : nullptr;
    return alive && alive->isDestroyed();
}

// The shapes a merged child brought into its ancestors' compounds.
std::vector<btCollisionShape*> shapesOf(const PhysicalObject* object)
{
    std::vector<btCollisionShape*> shapes;
    btCollisionShape* shape = object->getShape();
    if (!shape)
        return shapes;
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        for (int index = 0; index < compound->getNumChildShapes(); ++index)
            shapes.push_back(const_cast<btCollisionShape*>(compound->getChildShape(index)));
    }
    else
        shapes.push_back(shape);
    return shapes;
}

// Solves the 6 x 6 system m x = d by elimination with partial pivoting; false when singular.
bool solve6(std::array<std::array<double, 6>, 6> m, std::array<double, 6>& d)
{
    for (int column = 0; column < 6; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 6; ++row)
            if (std::fabs(m[row][column]) > std::fabs(m[pivot][column]))
                pivot = row;
        if (std::fabs(m[pivot][column]) < 1e-12)
            return false;
        std::swap(m[pivot], m[column]);
        std::swap(d[pivot], d[column]);
        for (int row = column + 1; row < 6; ++row)
        {
            const double factor = m[row][column] / m[column][column];
            for (int k = column; k < 6; ++k)
                m[row][k] -= factor * m[column][k];
            d[row] -= factor * d[column];
        }
    }
    for (int row = 5; row >= 0; --row)
    {
        for (int k = row + 1; k < 6; ++k)
            d[row] -= m[row][k] * d[k];
        d[row] /= m[row][row];
    }
    return true;
}
}

void PhysicalObject::changeMergedMass(float amount)
{
    // The stored mass keeps its sign: a negative mass grows more negative.
    mass = mass > 0.0f ? mass + amount : mass - amount;
    mergedMass = std::max(mergedMass + amount, 0.0f);
    body->setMassProps(getMass(), computeLocalInertia());
    body->updateInertiaTensor();
}

PhysicalObject::PartMotion PhysicalObject::readPartMotion(PhysicalObject* part) const
{
    PartMotion motion;
    motion.size = part->getMaxScale();
    motion.mass = part->getMass();
    motion.position = toBullet(part->getWorldPosition());
    if (btRigidBody* partBody = part->body)
    {
        motion.velocity = partBody->getLinearVelocity();
        motion.angularVelocity = partBody->getAngularVelocity();
        const btMatrix3x3& basis = partBody->getWorldTransform().getBasis();
        const btVector3 inertia = partBody->getLocalInertia();
        const btMatrix3x3 tensor = basis.scaled(inertia) * basis.transpose();
        motion.spin = tensor * motion.angularVelocity;
    }
    return motion;
}

// The combined body starts at rest and receives eight impulses: each part's momentum at its prior
// world position, then three single-axis impulses per part (for this part at the offsets (0, s, 0),
// (0, 0, s) and (s, 0, 0) along z, x and y, for the merged part at the same offsets from its local
// position P), which turn the body about x, y and z.
//
// With r_A, r_B the parts' prior positions relative to the combined centre of mass c, p_A, p_B
// their momenta and S_A = I_A w_A, S_B = I_B w_B their spins, the whole before the merge has
//   linear momentum   p = p_A + p_B
//   angular momentum  L = r_A x p_A + r_B x p_B + S_A + S_B   (about c)
// and the combined body, of mass m_A + m_B and world inertia I, must end with v = p / m and
// I w = L. Impulses i_k at r_k give it exactly sum(i_k) and sum(r_k x i_k). Taking the first two
// as p_A + a and p_B + b and the six axis impulses as the vectors J_A, J_B (one component each),
// the twelve unknowns x = (a, b, J_A, J_B) must satisfy six linear equations M x = d:
//   a + b + J_A + J_B = 0
//   r_A x a + r_B x b + (torques of J_A) + (torques of J_B) = S_A + S_B
// The smallest such x, x = M^T (M M^T)^-1 d, is used: parts without spin get no axis impulses and
// exactly their own momenta.
void PhysicalObject::settleMergedMotion(const PartMotion& own, const PartMotion& merged,
                                        const Ogre::Vector3& localPosition)
{
    if (!body)
        return;
    stop();
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    const btVector3 centre = body->getCenterOfMassPosition();
    const btVector3 ownOffset = own.position - centre;
    const btVector3 mergedOffset = merged.position - centre;
    const btVector3 p = toBullet(localPosition);
    const float sA = own.size;
    const float sB = merged.size;
    // Application points and directions of the six axis impulses, in their order of application.
    const std::array<btVector3, 6> points = {btVector3(0.0f, sA, 0.0f),     btVector3(0.0f, 0.0f, sA),
                                             btVector3(sA, 0.0f, 0.0f),     p + btVector3(0.0f, sB, 0.0f),
                                             p + btVector3(0.0f, 0.0f, sB), p + btVector3(sB, 0.0f, 0.0f)};
    const std::array<btVector3, 3> axes = {btVector3(0.0f, 0.0f, 1.0f), btVector3(1.0f, 0.0f, 0.0f),
                                           btVector3(0.0f, 1.0f, 0.0f)};

    // Columns of M: linear part (rows 0-2) and angular part (rows 3-5) of each unknown.
    std::array<std::array<double, 12>, 6> m{};
    const auto setColumn = [&m](int column, const btVector3& linear, const btVector3& angular) {
        for (int row = 0; row < 3; ++row)
        {
            m[row][column] = linear[row];
            m[row + 3][column] = angular[row];
        }
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        btVector3 unit(0.0f, 0.0f, 0.0f);
        unit[axis] = 1.0f;
        setColumn(axis, unit, ownOffset.cross(unit));
        setColumn(3 + axis, unit, mergedOffset.cross(unit));
    }
    for (int k = 0; k < 6; ++k)
        setColumn(6 + k, axes[k % 3], points[k].cross(axes[k % 3]));

    const btVector3 spin = own.spin + merged.spin;
    std::array<double, 6> y = {0.0, 0.0, 0.0, spin.x(), spin.y(), spin.z()};
    std::array<std::array<double, 6>, 6> normal{};
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            for (int k = 0; k < 12; ++k)
                normal[row][column] += m[row][k] * m[column][k];
    std::array<double, 12> x{};
    if (spin.length2() > 0.0f)
    {
        if (solve6(normal, y))
            for (int k = 0; k < 12; ++k)
                for (int row = 0; row < 6; ++row)
                    x[k] += m[row][k] * y[row];
        else
            logLine("Physical object \"" + meshFileName + "\": the parts' spin could not be kept in a merge", 1);
    }

    const auto part = [&x](int first) {
        return btVector3(static_cast<float>(x[first]), static_cast<float>(x[first + 1]), static_cast<float>(x[first + 2]));
    };
    applyImpulse(own.velocity * own.mass + part(0), ownOffset);
    applyImpulse(merged.velocity * merged.mass + part(3), mergedOffset);
    for (int k = 0; k < 6; ++k)
        applyImpulse(axes[k % 3] * static_cast<float>(x[6 + k]), points[k]);
}

void PhysicalObject::mergeBody(PhysicalObject* other, const Ogre::Vector3& localPosition,
                               const Ogre::Quaternion& localOrientation, bool merge, bool addMass, bool conserveMomentum)
{
    if (!other)
        return;
    if (other->body && body)
    {
        if (!merge)
            other->takeBodyOutOfWorld();
        else
        {
            const bool conserve = conserveMomentum && other->mass > 0.0f;
            PartMotion ownMotion, mergedMotion;
            if (conserve)
            {
                ownMotion = readPartMotion(this);
                mergedMotion = readPartMotion(other);
            }
            other->mergedIntoParent = true;
            if (PhysicalObject* parentObject = physicalParent())
                parentObject->mergeBody(other, posePosition + poseOrientation * (localPosition * getLocalScale()),
                                        poseOrientation * localOrientation, merge, addMass, conserveMomentum);
            const bool wasResponding = hasContactResponse();
            const bool wasSimulated = !isSimulationDisabled();
            takeBodyOutOfWorld();
            other->takeBodyOutOfWorld();

            if (!shape->isCompound())
            {
                btCollisionShape* single = shape;
                btCollisionShape* compound = createShape("COMPOUND", Ogre::Vector3::UNIT_SCALE);
                if (!compound)
                    compound = new btCompoundShape();
                ownedShapes.push_back(single);
                static_cast<btCompoundShape*>(compound)->addChildShape(
                    localIsIdentity ? btTransform::getIdentity() : localTransform, single);
                shape = compound;
                body->setCollisionShape(shape);
            }
            btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
            const btTransform childFrame(toBullet(localOrientation), toBullet(localPosition * getWorldScale()));
            const auto addTakenShape = [&](btCollisionShape* taken, const btTransform& inOtherFrame) {
                btTransform transform = childFrame * inOtherFrame;
                if (!localIsIdentity)
                    transform = localTransform * transform;
                compound->addChildShape(transform, taken);
                ownedShapes.push_back(taken);
            };
            if (other->shape->isCompound())
            {
                btCompoundShape* otherCompound = static_cast<btCompoundShape*>(other->shape);
                const btTransform undo =
                    other->localIsIdentity ? btTransform::getIdentity() : other->localTransform.inverse();
                for (int index = 0; index < otherCompound->getNumChildShapes(); ++index)
                    addTakenShape(otherCompound->getChildShape(index), undo * otherCompound->getChildTransform(index));
            }
            else
                addTakenShape(other->shape, btTransform::getIdentity());
            compound->recalculateLocalAabb();

            if (addMass && getMass() > 0.0f && other->mass > 0.0f)
            {
                changeMergedMass(other->getMass());
                other->massMerged = true;
            }
            if (wasSimulated)
                enableSimulation(alwaysActiveFor(this));
            if (wasResponding)
                clearCollisionFlags();
            body->activate(false);
            if (conserve)
                settleMergedMotion(ownMotion, mergedMotion, localPosition);
        }
    }
    other->posePosition = localPosition;
    other->poseOrientation = localOrientation;
}

void PhysicalObject::unmergeBody(PhysicalObject* other)
{
    if (!other)
        return;
    if (other->body && body)
    {
        // The motion of the whole is that of the topmost body, the one in the world.
        const PhysicalObject* moving = this;
        while (const PhysicalObject* above = moving->physicalParent())
        {
            if (!above->body)
                break;
            moving = above;
        }
        const btVector3 linearVelocity = moving->body->getLinearVelocity();
        const btVector3 angularVelocity = moving->body->getAngularVelocity();
        if (other->mergedIntoParent)
        {
            // Read before the ancestors clear it, so that every level gives the mass back.
            const bool otherMassMerged = other->massMerged;
            if (PhysicalObject* parentObject = physicalParent())
                parentObject->unmergeBody(other);
            const bool wasResponding = hasContactResponse();
            const bool wasSimulated = !isSimulationDisabled();
            takeBodyOutOfWorld();
            if (shape->isCompound())
            {
                btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
                for (btCollisionShape* given : shapesOf(other))
                {
                    for (int index = 0; index < compound->getNumChildShapes(); ++index)
                        if (compound->getChildShape(index) == given)
                        {
                            compound->removeChildShapeByIndex(index);
                            break;
                        }
                    const auto owned = std::find(ownedShapes.begin(), ownedShapes.end(), given);
                    if (owned != ownedShapes.end())
                        ownedShapes.erase(owned);
                }
                compound->recalculateLocalAabb();
            }
            if (otherMassMerged && getMass() > 0.0f)
            {
                changeMergedMass(-other->getMass());
                other->massMerged = false;
            }
            if (wasSimulated)
                enableSimulation(alwaysActiveFor(this));
            if (wasResponding)
                clearCollisionFlags();
            body->activate(false);
            if (!parent)
                syncNodeFromBody();
            other->mergedIntoParent = false;
        }
        if (!isDestroyedComponent(other))
        {
            if (!isSimulationDisabled() && other->isSimulationDisabled())
                other->enableSimulation(alwaysActiveFor(other));
            if (hasContactResponse() && !other->hasContactResponse())
                other->clearCollisionFlags();
        }
        other->syncNodeFromBody();
        for (PhysicalObject* part : {this, other})
        {
            part->setLinearVelocity(linearVelocity);
            part->setAngularVelocity(angularVelocity);
        }
    }
    other->posePosition = other->getWorldPosition();
    other->poseOrientation = other->getWorldOrientation();
}
