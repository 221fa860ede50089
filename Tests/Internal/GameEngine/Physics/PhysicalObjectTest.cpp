// Physical, alive and component objects in the real scene under Xvfb, mesh-less: bodies from
// their blocks, rigid-body operations, merging and detaching children, momentum-conserving merges,
// life and damage, effect masks and components on the hulls of a test element.

#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/AliveObject.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/CollisionComponent.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Scene/MarkerProgram.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Physics/PhysicsTestSupport.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
// A test element: hulls by index, and a record of the hits passed to it.
class TestElement : public ComponentOwner
{
public:
    // A fixed answer: the tests here never let two elements collide, so the arguments are ignored.
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    ContactElement* getRootOwner() override { return this; }
    int getCollisionGroup() const override { return group; }
    bool isUnitOrProjectile() const override { return unitOrProjectile; }
    // Keeps just the latest call's arguments and counts the calls, so a test can tell one
    // forwarded hit from several. The second component, unnamed here, is not recorded.
    void propagateHit(ContactElement* source, Component* part, Component*, float factor, int mode) override
    {
        lastSource = source;
        lastPart = part;
        lastFactor = factor;
        lastMode = mode;
        ++hits;
    }
    int getHullCount() const override { return static_cast<int>(hulls.size()); }
    // There is no range check, so the index must lie between 0 and getHullCount() - 1. Component
    // code is expected to compare an index read from a file with the count first; the stray part
    // at the end of the hull test covers that.
    Component* getHull(int index) override { return hulls[static_cast<size_t>(index)]; }
    bool isHullConnected(const Component*) const override { return true; }
    // Every hull counts as connected, whether it is asked for by pointer or by index, so no test
    // here meets a hull that has been cut off.
    bool isHullIndexConnected(int) const override { return true; }

    // Borrowed pointers: the tests own the components. A hull has to be in this list before a part
    // that names its index is constructed.
    std::vector<Component*> hulls;
    int group = 1;
    bool unitOrProjectile = false;
    ContactElement* lastSource = nullptr;
    Component* lastPart = nullptr;
    float lastFactor = 0.0f;
    // Starts at a value none of the tests passes as a mode (they use -1, 0 and 1), so an element
    // that was never hit cannot look like one that was.
    int lastMode = -2;
    int hits = 0;
};

// The element's blocks around the given inner blocks, as an element file holds them.
std::string objectText(const std::string& blocks, const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE,
                       const Ogre::Vector3& position = Ogre::Vector3::ZERO)
{
    // std::to_string prints a float with six decimals, so 2 becomes "2.000000" and anything finer
    // than a millionth is lost before the parser sees it.
    const auto number = [](float v) { return std::to_string(v); };
    return "<OBJECT><ObjectData ModelFileName=\"\" ScaleX=\"" + number(scale.x) + "\" ScaleY=\"" + number(scale.y) +
           "\" ScaleZ=\"" + number(scale.z) + "\" PositionX=\"" + number(position.x) + "\" PositionY=\"" +
           number(position.y) + "\" PositionZ=\"" + number(position.z) + "\"/>" + blocks + "</OBJECT>";
}

// The mass is the one for scale 1. The object multiplies it by its volume scale, so a mass of 2 at
// scale (2, 2, 2) gives a body of 16.
std::string physicalBlock(const std::string& name, float mass, int material = 1)
{
    return "<PhysicalObjectData CollisionModelFileName=\"" + name + "\" ObjectMaterial=\"" + std::to_string(material) +
           "\" ObjectMass=\"" + std::to_string(mass) + "\"/>";
}

// Supplies the managers that the objects reach through Singleton. Each one is created only when it
// does not exist yet, and the matching own flag makes TearDown destroy just what this fixture
// created, in reverse order.
class PhysicalObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        clock = Singleton<GameClock>::instance;
        // A full copy, since tests change clock fields such as renderIdle and the step. The clock
        // itself is shared and outlives the fixture, so TearDown writes the copy back.
        savedClock = *clock;
        // A fixed step makes velocity changes predictable: a force F on a mass m adds F / m x 0.01
        // in one call.
        clock->logicStepSeconds = 0.01f;
        ownQueue = PhysicsTest::createIfMissing<DelayedFunctionQueue>();
        ownPhysics = PhysicsTest::createIfMissing<PhysicsManager>();
        ownRegistry = PhysicsTest::createIfMissing<MarkerRegistry>();
        ownAnimator = PhysicsTest::createIfMissing<HighlightAnimator>();
        // A borrowed pointer, valid only as long as the PhysicsManager singleton exists.
        world = Singleton<PhysicsManager>::instance->getWorld();
    }
    void TearDown() override
    {
        // Parsed documents go first; no object built from them is left by now, because the locals
        // of the test body are already destroyed.
        texts.clear();
        // Runs whatever the test left queued while the managers are all still there. Destroying
        // them first would leave commands waiting that may refer to them.
        Singleton<DelayedFunctionQueue>::instance->run();
        if (ownAnimator)
            Singleton<HighlightAnimator>::destroy();
        if (ownRegistry)
            Singleton<MarkerRegistry>::destroy();
        if (ownPhysics)
            Singleton<PhysicsManager>::destroy();
        if (ownQueue)
            Singleton<DelayedFunctionQueue>::destroy();
        *clock = savedClock;
    }
    // The root element of a parsed text; the document lives until the test ends.
    XmlElement* element(const std::string& text) { return texts.root(text); }
    // Builds an object the way a level does, from its blocks. The result stays out of the world
    // until enableSimulation is called.
    std::unique_ptr<PhysicalObject> physical(const std::string& blocks, const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE,
                                             const Ogre::Vector3& position = Ogre::Vector3::ZERO)
    {
        return std::make_unique<PhysicalObject>(element(objectText(blocks, scale, position)));
    }
    // Builds an object through the constructor without XML and readies it for merging: in the
    // world, with contact response. Both steps are needed because a new body starts outside the
    // world with its contact response off.
    std::unique_ptr<PhysicalObject> ball(const Ogre::Vector3& position, float mass)
    {
        auto object = std::make_unique<PhysicalObject>("", Ogre::Vector3::UNIT_SCALE, position, Ogre::Quaternion::IDENTITY,
                                                       "SPHEROID", mass);
        object->enableSimulation(false);
        object->clearCollisionFlags();
        return object;
    }
    // Uses getMass(), which is the absolute value, so an object whose stored mass is negative
    // still gives a momentum along its velocity.
    static btVector3 momentum(const PhysicalObject& object)
    {
        return object.getBody()->getLinearVelocity() * object.getMass();
    }
    // Spin and orbit of a body about a point.
    static btVector3 angularMomentum(const PhysicalObject& object, const btVector3& about)
    {
        const btRigidBody* body = object.getBody();
        const btMatrix3x3& basis = body->getWorldTransform().getBasis();
        // Bullet keeps the inertia as a diagonal in the body's own axes. scaled() multiplies the
        // columns of the rotation, so this is R x diag(I) x R^T, the tensor in world axes, which
        // is what the world-space angular velocity needs.
        const btMatrix3x3 inertia = basis.scaled(body->getLocalInertia()) * basis.transpose();
        // The orbital part is r x p, with r from the given point to the centre of mass; the spin
        // part is added to it. Totals of several bodies can only be compared when all are taken
        // about the same point.
        return (body->getCenterOfMassPosition() - about).cross(momentum(object)) + inertia * body->getAngularVelocity();
    }

    GraphicsManager* graphics = nullptr;
    GameClock* clock = nullptr;
    GameClock savedClock;
    btSoftRigidDynamicsWorld* world = nullptr;
    bool ownQueue = false, ownPhysics = false, ownRegistry = false, ownAnimator = false;
    PhysicsTest::ParsedTexts texts;
};

TEST_F(PhysicalObjects, BodiesFromTheBlockScaleMassAndMaterial)
{
    struct Case
    {
        const char* name;
        float mass;
        Ogre::Vector3 scale;
        int material;
        float bodyMass, restitution;
    };
    // The third row shows a non-uniform scale: 1 x (1 x 2 x 3) gives a mass of 6. Materials 0 and
    // 9 both end with no restitution, but the object still reports the number it was given.
    const Case cases[] = {
        {"CUBOID", 2.0f, Ogre::Vector3(2, 2, 2), 3, 16.0f, 0.75f}, // mass x volume scale
        {"SPHEROID", -2.0f, Ogre::Vector3(1, 1, 1), 1, 2.0f, 0.75f}, // the body has the absolute value
        {"BOX", 1.0f, Ogre::Vector3(1, 2, 3), 0, 6.0f, 0.0f},       // material 0 leaves the zeros
        {"CONE", 1.0f, Ogre::Vector3(1, 1, 1), 9, 1.0f, 0.0f},      // unknown material: no bounce
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto object = physical(physicalBlock(c.name, c.mass, c.material), c.scale);
        btRigidBody* body = object->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(object->getMass(), c.bodyMass);
        // Bullet stores only the inverse mass, so the check inverts it again and allows a small
        // rounding error.
        EXPECT_NEAR(1.0f / body->getInvMass(), c.bodyMass, 1e-4f);
        EXPECT_FLOAT_EQ(object->getRestitution(), c.restitution);
        EXPECT_FLOAT_EQ(object->getFriction(), 0.0f);
        EXPECT_EQ(object->getMaterial(), c.material);
        EXPECT_EQ(body->getUserPointer(), object.get());
        // Body and shape both point back to the object, so a Bullet callback that receives either
        // one can find its owner.
        EXPECT_EQ(object->getShape()->getUserPointer(), object.get());
        EXPECT_TRUE(toOgre(object->getShape()->getLocalScaling()).positionEquals(c.scale));
        // A new body waits outside the world without contact response, keeping its own gravity.
        EXPECT_TRUE(object->isSimulationDisabled());
        EXPECT_FALSE(object->hasContactResponse());
        EXPECT_FALSE(body->isInWorld());
        // Without this flag Bullet overwrites a dynamic body's gravity with the world's when the
        // body is added to the world.
        EXPECT_TRUE(body->getFlags() & BT_DISABLE_WORLD_GRAVITY);

        // The writer gives the mass for scale 1 back.
        XmlElement* saved = element("<SAVED/>");
        object->savePhysicalObjectData(saved);
        const XmlElement* data = saved->firstChildElement("PhysicalObjectData");
        ASSERT_NE(data, nullptr);
        // Zero is the expected value of no row, so an attribute the writer left out would fail the
        // comparison below.
        float mass = 0.0f;
        data->queryFloatAttribute("ObjectMass", &mass);
        // For the first row 16 is divided by the volume scale 8 and gives 2 again. For the second
        // the sign comes back as well: -2 is written although getMass() returns 2.
        EXPECT_FLOAT_EQ(mass, c.mass);
    }
}

TEST_F(PhysicalObjects, AnUnknownShapeOrNoNameGivesNoBodyAndHarmlessOperations)
{
    // The lower-case "cuboid" is here because shape names are case-sensitive: only "CUBOID" gives
    // a body.
    for (const char* name : {"", "nothing.xyz", "cuboid"})
    {
        SCOPED_TRACE(name);
        auto object = physical(physicalBlock(name, 1.0f));
        EXPECT_EQ(object->getBody(), nullptr);
        EXPECT_EQ(object->getShape(), nullptr);
        // Each of these calls has to check for a missing body itself; callers do not test for one
        // first. Velocity then reads as zero and the simulation as disabled.
        object->applyForce(Ogre::Vector3(1, 0, 0));
        object->applyImpulse(btVector3(1, 0, 0), btVector3(0, 1, 0));
        object->setLinearVelocity(Ogre::Vector3(1, 0, 0));
        object->setGravity(btVector3(0, -1, 0));
        object->enableSimulation(true);
        object->syncNodeFromBody();
        EXPECT_EQ(object->getLinearVelocity(), Ogre::Vector3::ZERO);
        EXPECT_TRUE(object->isSimulationDisabled());
        EXPECT_FALSE(object->hasContactResponse());
        // Without a body the scene node alone carries the pose, so positioning still works.
        object->setNodePosition(Ogre::Vector3(1, 2, 3));
        EXPECT_EQ(object->getWorldPosition(), Ogre::Vector3(1, 2, 3));
    }
}

TEST_F(PhysicalObjects, ACompoundSitsAtItsCentreOfMassAndWritesItsComponentsBack)
{
    // Two components at x = 0 and x = 2, in unscaled units. The object's scale of 2 puts the
    // second one at x = 4.
    const std::string components =
        "<CollisionComponents Number=\"2\">"
        "<CollisionComponent><CollisionComponentData CollisionModelFileName=\"CUBOID\" ComponentScaleX=\"1\" "
        "ComponentScaleY=\"1\" ComponentScaleZ=\"1\" ComponentLocalPositionX=\"0\" ComponentLocalPositionY=\"0\" "
        "ComponentLocalPositionZ=\"0\"/></CollisionComponent>"
        "<CollisionComponent><CollisionComponentData CollisionModelFileName=\"SPHEROID\" ComponentScaleX=\"1\" "
        "ComponentScaleY=\"1\" ComponentScaleZ=\"1\" ComponentLocalPositionX=\"2\" ComponentLocalPositionY=\"0\" "
        "ComponentLocalPositionZ=\"0\"/></CollisionComponent></CollisionComponents>";
    auto object = physical("<PhysicalObjectData CollisionModelFileName=\"COMPOUND\" ObjectMaterial=\"2\" "
                           "ObjectMass=\"1\">" + components + "</PhysicalObjectData>",
                           Ogre::Vector3(2, 2, 2), Ogre::Vector3(10, 0, 0));
    ASSERT_NE(object->getBody(), nullptr);
    // The mass of 1 belongs to the whole compound, not to each component: 1 x 2 x 2 x 2 = 8.
    EXPECT_FLOAT_EQ(object->getMass(), 8.0f);
    // Two children of half the mass each: the body sits half way between them (4 units apart at
    // scale 2), while the node stays at the object's origin.
    EXPECT_FALSE(object->isLocalIdentity());
    // The object is at x = 10 and its children at local 0 and 4, so the centre of mass is at 10 +
    // 2 = 12.
    EXPECT_TRUE(toOgre(object->getBody()->getCenterOfMassPosition()).positionEquals(Ogre::Vector3(12, 0, 0), 1e-4f));
    // The sync has to take the centre-of-mass offset off again: 12 - 2 = 10. Without that the node
    // would jump by 2 units the first time it follows its body.
    object->syncNodeFromBody();
    EXPECT_TRUE(object->getWorldPosition().positionEquals(Ogre::Vector3(10, 0, 0), 1e-4f));
    EXPECT_TRUE(object->getNode()->getPosition().positionEquals(Ogre::Vector3(10, 0, 0), 1e-4f));
    // While a frame may be drawn the node follows the body through two queued commands.
    object->getBody()->translate(btVector3(0, 1, 0));
    DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance;
    // Empties the queue first, so that the size checked below counts only the commands of this one
    // sync.
    queue->run();
    // With renderIdle false the render thread may be reading the node, so the sync must queue its
    // changes instead of making them. It is set back right after the call, and the later node
    // changes apply directly again.
    clock->renderIdle = false;
    object->syncNodeFromBody();
    clock->renderIdle = true;
    ASSERT_EQ(queue->size(), 2u);
    EXPECT_EQ(queue->peek(0)->getType(), 11);
    EXPECT_EQ(queue->peek(1)->getType(), 12);
    EXPECT_TRUE(object->getWorldPosition().positionEquals(Ogre::Vector3(10, 1, 0), 1e-4f)); // logic side at once
    // The node lags behind on purpose: it keeps the old height until the queue runs, while
    // getWorldPosition() already reports the new one.
    EXPECT_TRUE(object->getNode()->getPosition().positionEquals(Ogre::Vector3(10, 0, 0), 1e-4f));
    queue->run();
    EXPECT_TRUE(object->getNode()->getPosition().positionEquals(Ogre::Vector3(10, 1, 0), 1e-4f));
    // Moving the object keeps the offset between node and body.
    object->setNodePosition(Ogre::Vector3(0, 5, 0));
    // The node's new origin plus the same offset of 2 along x, so the body lands at (2, 5, 0).
    EXPECT_TRUE(toOgre(object->getBody()->getCenterOfMassPosition()).positionEquals(Ogre::Vector3(2, 5, 0), 1e-4f));

    XmlElement* saved = element("<SAVED/>");
    object->savePhysicalObjectData(saved);
    // The element written to is read directly by the constructor, so writer and reader must agree
    // on names and units. A writer that left the scale in would give a second child at 8 instead
    // of 4.
    PhysicalObject reread(saved);
    ASSERT_EQ(reread.getCollisionComponents().size(), 2u);
    // Written unscaled and read back at the same scale: the same body again.
    EXPECT_TRUE(reread.getCollisionComponents()[1]->localPosition.positionEquals(Ogre::Vector3(4, 0, 0), 1e-4f));
    EXPECT_FLOAT_EQ(reread.getMass(), 8.0f);
}

TEST_F(PhysicalObjects, ForcesChangeVelocityByOneLogicStepAndWakingFollowsTheState)
{
    auto object = physical(physicalBlock("SPHEROID", 2.0f));
    object->enableSimulation(false);
    object->applyForce(Ogre::Vector3(10, 0, 0));
    // 10 / 2 x 0.01 = 0.05. The force is turned into a velocity change at once; no world step is
    // run here.
    EXPECT_TRUE(object->getLinearVelocity().positionEquals(Ogre::Vector3(0.05f, 0, 0), 1e-6f));
    object->stop();
    EXPECT_EQ(object->getLinearVelocity(), Ogre::Vector3::ZERO);

    // The states are Bullet's: 1 active, 2 asleep, 4 never deactivated, 5 simulation off. The
    // collision flags are 1 for static and 2 for kinematic.
    struct Case
    {
        const char* operation;
        int state, flags;
        int expectedState;
    };
    // An operation that wakes does so only for a sleeping dynamic body: state 2 becomes 1, states
    // 4 and 5 stay, and a static or kinematic body keeps sleeping. setLinearVelocity, setGravity
    // and the quiet variant never wake, so callers who need movement must wake the body
    // themselves.
    const Case cases[] = {
        {"setLinearVelocity", 2, 0, 2},     {"addLinearVelocity", 2, 0, 1}, {"addLinearVelocityQuietly", 2, 0, 2},
        {"addLinearVelocity", 4, 0, 4},     {"addLinearVelocity", 5, 0, 5}, {"addLinearVelocity", 2, 1, 2},
        {"applyCentralImpulse", 2, 2, 2},   {"setGravity", 2, 0, 2},        {"applyTorque", 2, 0, 1},
    };
    btRigidBody* body = object->getBody();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " from state " + std::to_string(c.state));
        // setActivationState() refuses to leave states 4 and 5, so the rows after those would keep
        // the old state. The forced version makes each row independent of the one before.
        body->forceActivationState(c.state);
        body->setCollisionFlags(c.flags);
        const std::string operation = c.operation;
        const btVector3 change(1, 0, 0);
        if (operation == "setLinearVelocity")
            object->setLinearVelocity(change);
        else if (operation == "addLinearVelocity")
            object->addLinearVelocity(change);
        else if (operation == "addLinearVelocityQuietly")
            object->addLinearVelocityQuietly(change);
        else if (operation == "applyCentralImpulse")
            object->applyCentralImpulse(change);
        else if (operation == "setGravity")
            object->setGravity(change);
        else
            object->applyTorque(change);
        EXPECT_EQ(body->getActivationState(), c.expectedState);
    }
    // Clearing any flag clears them all and wakes the body.
    body->forceActivationState(2);
    body->setCollisionFlags(PhysicalObject::staticFlag | PhysicalObject::noContactResponseFlag);
    object->clearStatic();
    EXPECT_EQ(body->getCollisionFlags(), 0);
    EXPECT_EQ(body->getActivationState(), 1);
}

TEST_F(PhysicalObjects, SimulationJoinsTheOwnersGroupAndKeepsTheBodysOwnGravity)
{
    auto object = physical(physicalBlock("SPHEROID", 1.0f));
    // Set while the body is still outside the world; entering twice in the loop below must not
    // replace it.
    object->setGravity(btVector3(0, -9, 0));
    for (bool alwaysActive : {true, false})
    {
        object->enableSimulation(alwaysActive);
        EXPECT_TRUE(object->getBody()->isInWorld());
        // Entering wakes the body: state 4 stays, state 3 becomes active.
        EXPECT_EQ(object->getBody()->getActivationState(), alwaysActive ? 4 : 1);
        EXPECT_TRUE(toOgre(object->getBody()->getGravity()).positionEquals(Ogre::Vector3(0, -9, 0)));
        object->disableSimulation();
        EXPECT_FALSE(object->getBody()->isInWorld());
        EXPECT_TRUE(object->isSimulationDisabled());
    }
    // Entering twice leaves one entry in the world.
    const int before = world->getNumCollisionObjects();
    object->enableSimulation(false);
    object->enableSimulation(false);
    EXPECT_EQ(world->getNumCollisionObjects(), before + 1);
    object->deactivate();
    EXPECT_EQ(world->getNumCollisionObjects(), before);
}

TEST_F(PhysicalObjects, MergedChildrenJoinEveryAncestorAndLeaveWithTheParentsMotion)
{
    auto root = ball(Ogre::Vector3::ZERO, 1.0f);
    auto middle = ball(Ogre::Vector3(3, 0, 0), 1.0f);
    auto leaf = ball(Ogre::Vector3(6, 0, 0), 1.0f);
    // The order matters to the test: middle is already part of root when leaf is attached to
    // middle, so the second merge has to be passed up to root as well.
    root->attachChild(middle.get(), Ogre::Vector3(3, 0, 0), Ogre::Quaternion::IDENTITY);
    middle->attachChild(leaf.get(), Ogre::Vector3(3, 0, 0), Ogre::Quaternion::IDENTITY);

    // The cast is unchecked, so use this only on objects whose shape is a compound, as it is for a
    // body that takes merged children.
    auto childCount = [](const PhysicalObject& object) {
        return static_cast<const btCompoundShape*>(object.getShape())->getNumChildShapes();
    };
    EXPECT_FLOAT_EQ(root->getMass(), 3.0f);
    EXPECT_FLOAT_EQ(middle->getMass(), 2.0f);
    // Root's own shape, middle's and leaf's: the shapes of a grandchild are entered directly in
    // the topmost compound too.
    EXPECT_EQ(childCount(*root), 3);
    EXPECT_TRUE(leaf->isMergedIntoParent());
    EXPECT_FALSE(leaf->getBody()->isInWorld());
    EXPECT_FALSE(middle->getBody()->isInWorld());
    EXPECT_TRUE(root->getBody()->isInWorld());
    // Queries of an attached child answer with the parent's body; guarded operations do nothing.
    EXPECT_FALSE(leaf->isSimulationDisabled());
    EXPECT_TRUE(leaf->hasContactResponse());
    // Must not reach through to root: switching off a merged child would otherwise take the whole
    // assembly out of the world.
    leaf->disableSimulation();
    EXPECT_FALSE(root->isSimulationDisabled());
    EXPECT_TRUE(leaf->getWorldPosition().positionEquals(Ogre::Vector3(6, 0, 0), 1e-4f));
    // The root's centre of mass moved toward its children.
    EXPECT_GT(root->getBody()->getCenterOfMassPosition().x(), 0.5f);

    // A pure translation, so each point of the assembly has the same velocity and leaf must leave
    // with exactly (0, 2, 0), however far it is from the centre.
    root->setLinearVelocity(btVector3(0, 2, 0));
    // Leaf leaves two levels at once: root goes from 3 to 2 and middle from 2 to 1, while middle
    // stays merged into root.
    middle->detachChild(leaf.get());
    EXPECT_FLOAT_EQ(root->getMass(), 2.0f);
    EXPECT_FLOAT_EQ(middle->getMass(), 1.0f);
    EXPECT_EQ(childCount(*root), 2);
    EXPECT_FALSE(leaf->isMergedIntoParent());
    EXPECT_TRUE(leaf->getBody()->isInWorld());
    EXPECT_TRUE(leaf->hasContactResponse());
    EXPECT_TRUE(leaf->getLinearVelocity().positionEquals(Ogre::Vector3(0, 2, 0)));
    EXPECT_TRUE(leaf->getWorldPosition().positionEquals(Ogre::Vector3(6, 0, 0), 1e-4f));
    EXPECT_TRUE(toOgre(leaf->getBody()->getCenterOfMassPosition()).positionEquals(Ogre::Vector3(6, 0, 0), 1e-4f));

    // A parent destroyed with a child still merged hands the child its shapes back first.
    root.reset();
    EXPECT_EQ(middle->getParent(), nullptr);
    EXPECT_TRUE(middle->getBody()->isInWorld());
    EXPECT_FLOAT_EQ(middle->getMass(), 1.0f);
    EXPECT_EQ(middle->getShape()->getUserPointer(), middle.get());

    // A negative mass keeps its sign through a merge and its undoing.
    auto negative = ball(Ogre::Vector3(0, 10, 0), -2.0f);
    negative->attachChild(leaf.get(), Ogre::Vector3(2, 0, 0), Ogre::Quaternion::IDENTITY);
    // The magnitudes are added and the sign is put back: -(2 + 1) = -3. Adding the signed values
    // would give -1.
    EXPECT_FLOAT_EQ(negative->getStoredMass(), -3.0f);
    EXPECT_FLOAT_EQ(negative->getMass(), 3.0f);
    negative->detachChild(leaf.get());
    EXPECT_FLOAT_EQ(negative->getStoredMass(), -2.0f);
}

TEST_F(PhysicalObjects, AConservingMergeKeepsLinearAndAngularMomentum)
{
    struct Case
    {
        Ogre::Vector3 velocityA, spinA, velocityB, spinB;
    };
    // The first row has no spin at all, yet the merged body must turn. About the common centre, a
    // gives 4/3 x 2 = 8/3 and b gives 8/3 x 1 = 8/3, both about z, so 16/3 in total. The other
    // rows mix spin and motion on several axes.
    const Case cases[] = {
        {Ogre::Vector3(1, 0, 0), Ogre::Vector3::ZERO, Ogre::Vector3(-1, 0, 0), Ogre::Vector3::ZERO},
        {Ogre::Vector3(0, 2, 0), Ogre::Vector3(0, 0, 1), Ogre::Vector3(0, 0, 3), Ogre::Vector3(1, 0, 0)},
        {Ogre::Vector3(0.5f, -1, 2), Ogre::Vector3(2, 1, -1), Ogre::Vector3(-3, 0, 1), Ogre::Vector3(0, -2, 0.5f)},
    };
    for (const Case& c : cases)
    {
        auto a = ball(Ogre::Vector3(0, 0, 0), 2.0f);
        auto b = ball(Ogre::Vector3(0, 4, 0), 1.0f);
        a->setLinearVelocity(c.velocityA);
        a->setAngularVelocity(c.spinA);
        b->setLinearVelocity(c.velocityB);
        b->setAngularVelocity(c.spinB);
        // Both totals are taken before the merge, because afterwards the velocity of a is that of
        // the combined body.
        const btVector3 linear = momentum(*a) + momentum(*b);
        // About the combined centre of mass, (0, 4/3, 0) for masses 2 and 1.
        const btVector3 centre(0.0f, 4.0f / 3.0f, 0.0f);
        const btVector3 angular = angularMomentum(*a, centre) + angularMomentum(*b, centre);

        // In place means that b keeps its world position, so the combined centre is the
        // mass-weighted mean of the two: (2 x 0 + 1 x 4) / 3 = 4/3 along y.
        a->attachChildInPlace(b.get(), true, true, true);
        ASSERT_TRUE(toOgre(a->getBody()->getCenterOfMassPosition()).positionEquals(toOgre(centre), 1e-4f));
        EXPECT_FLOAT_EQ(a->getMass(), 3.0f);
        EXPECT_TRUE(toOgre(momentum(*a)).positionEquals(toOgre(linear), 1e-4f));
        // After the merge the centre of mass lies at the reference point, so the orbital part
        // vanishes and all of the angular momentum has to show up as spin of the combined inertia.
        // That takes more arithmetic than the linear part, hence the wider tolerance.
        EXPECT_TRUE(toOgre(angularMomentum(*a, centre)).positionEquals(toOgre(angular), 1e-3f))
            << toOgre(angularMomentum(*a, centre)) << " vs " << toOgre(angular);
        // Separates the two while both exist; b is declared later and would otherwise be destroyed
        // while still merged into a.
        a->detachChild(b.get());
    }
}

TEST_F(PhysicalObjects, ScaleChangesShapeMassAndCentreOfMassOffset)
{
    auto object = ball(Ogre::Vector3::ZERO, 1.0f);
    object->setScale(Ogre::Vector3(2, 2, 2), false);
    // Mass follows volume: 1 x 2 x 2 x 2 = 8.
    EXPECT_FLOAT_EQ(object->getMass(), 8.0f);
    EXPECT_TRUE(toOgre(object->getShape()->getLocalScaling()).positionEquals(Ogre::Vector3(2, 2, 2)));
    EXPECT_TRUE(object->getLocalScale().positionEquals(Ogre::Vector3(2, 2, 2)));
    // Within the tolerance nothing changes.
    object->setScale(Ogre::Vector3(2.000001f, 2, 2), false);
    EXPECT_FLOAT_EQ(object->getMass(), 8.0f);

    // The pose alone decides: setting the current pose leaves a body moved elsewhere alone.
    btTransform elsewhere = object->getBody()->getWorldTransform();
    elsewhere.setOrigin(btVector3(9, 9, 9));
    // Moves the Bullet body directly, behind the object's back, so its node still has the old
    // position.
    object->getBody()->setWorldTransform(elsewhere);
    // The new pose is compared with the node's, not with the body's. As they are equal the call
    // returns without effect and the body stays at 9; a body that has drifted from its node cannot
    // be pulled back this way.
    object->setNodePosition(object->getNodePosition());
    EXPECT_FLOAT_EQ(object->getBody()->getCenterOfMassPosition().x(), 9.0f);
    object->setNodeOrientation(Ogre::Quaternion(2, 0, 0, 0));
    // The quaternion passed in has length 2; it is normalised before it is stored, so w reads 1.
    EXPECT_FLOAT_EQ(object->getNodeOrientation().w, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Alive objects

std::string aliveBlock(float maximumLife, const std::string& killMask = "0", const std::string& destroyMask = "0")
{
    return "<AliveObjectData ObjectMaximumLife=\"" + std::to_string(maximumLife) +
           "\" ObjectArmor=\"3\" DestructionDelay=\"1.5\" EffectMultiplierKill=\"2\" EffectMultiplierDestroy=\"1\" "
           "EffectsMaskKill=\"" + killMask + "\" EffectsMaskDestroy=\"" + destroyMask + "\"/>";
}

TEST(EffectsMasks, TextsReadAndWrite)
{
    struct Case
    {
        const char* text;
        uint32_t mask;
    };
    // Reading starts at the right end and stops at the first character that is no binary digit:
    // "1x11" gives 3, not 11. Extra zeros on the left change nothing, and the last row sets bit
    // 31, which needs an unsigned mask.
    const Case cases[] = {{"101", 5u}, {"1x11", 3u}, {"", 0u}, {"0000000000000000000000000000000011", 3u},
                          {"10000000000000000000000000000000", 0x80000000u}};
    for (const Case& c : cases)
        EXPECT_EQ(parseEffectsMask(c.text), c.mask) << c.text;
    // The text is padded to 32 digits, whatever the value.
    EXPECT_EQ(effectsMaskToString(5u), "00000000000000000000000000000101");
    EXPECT_EQ(effectsMaskToString(0x80000001u), "10000000000000000000000000000001");
    EXPECT_EQ(parseEffectsMask(effectsMaskToString(0xDEADBEEFu)), 0xDEADBEEFu);
}

TEST_F(PhysicalObjects, DamageTakesLifeByMeanScaleAndBlendsTheColour)
{
    auto object = std::make_unique<AliveObject>(
        element(objectText(physicalBlock("SPHEROID", 1.0f) + aliveBlock(100.0f, "100"), Ogre::Vector3(2, 2, 2))));
    object->enableSimulation(false);
    object->clearCollisionFlags();
    EXPECT_FLOAT_EQ(object->getLife(), 100.0f);
    const Ogre::ColourValue red(1, 0, 0, 1);
    // Damage is divided by the mean scale, 50 / 2 = 25, so large objects are tougher. The return
    // value is the life actually taken, not the damage asked for.
    EXPECT_FLOAT_EQ(object->applyDamage(nullptr, 50.0f, red, -1), 25.0f);
    EXPECT_FLOAT_EQ(object->getLife(), 75.0f);
    EXPECT_NEAR(object->getColour().r, 0.15f, 1e-5f);
    EXPECT_EQ(Singleton<HighlightAnimator>::instance->objectEffectCount(), 0u); // mode -1: no flash
    object->applyDamage(nullptr, 2.0f, red, 0);
    EXPECT_EQ(Singleton<HighlightAnimator>::instance->objectEffectCount(), 1u);
    // Life stood at 75 - 2 / 2 = 74, so lowering the maximum has to cut it to 50.
    object->setMaximumLife(50.0f);
    EXPECT_FLOAT_EQ(object->getLife(), 50.0f);
    object->heal(1000.0f);
    EXPECT_FLOAT_EQ(object->getLife(), 50.0f);
    // A hit beyond what is left takes what is left and kills: bit 2 asks for an affector burst
    // only, so the object stays in the world.
    EXPECT_FLOAT_EQ(object->applyDamage(nullptr, 500.0f, red, 0), 50.0f);
    EXPECT_FALSE(object->isAlive());
    EXPECT_FALSE(object->isDestroyed());
    // A dead object takes no more damage, so killing it twice is impossible through this path.
    EXPECT_FLOAT_EQ(object->applyDamage(nullptr, 10.0f, red, 0), 0.0f);
    object->reset();
    EXPECT_TRUE(object->isAlive());
    EXPECT_EQ(object->getColour(), Ogre::ColourValue(0, 0, 0, 1));

    // Without a maximum, life is unclamped, the object cannot be hit or healed, and its ratio is 1.
    auto unmeasured = std::make_unique<AliveObject>(element(objectText(physicalBlock("SPHEROID", 1.0f) + aliveBlock(0.0f))));
    // The clamp against the maximum is skipped when the maximum is 0; otherwise each value set
    // would collapse to 0. The ratio needs the same special case, as it would divide by zero.
    unmeasured->setLife(7.0f);
    EXPECT_FLOAT_EQ(unmeasured->getLife(), 7.0f);
    EXPECT_FLOAT_EQ(unmeasured->getLifeRatio(), 1.0f);
    EXPECT_FALSE(unmeasured->canBeHit());
}

TEST_F(PhysicalObjects, TheVanishBitHidesAndDestroysAndTheBlockRoundTrips)
{
    // The kill mask has bit 0 set here, where the damage test had bit 2, and this time the object
    // leaves the world. The destroy mask sets bits 31 and 2, so the round trip also covers the
    // topmost bit.
    auto object = std::make_unique<AliveObject>(
        element(objectText(physicalBlock("CUBOID", 1.0f) + aliveBlock(10.0f, "1", "10000000000000000000000000000100"))));
    object->enableSimulation(false);
    object->clearCollisionFlags();
    object->kill(false);
    EXPECT_FALSE(object->isAlive());
    EXPECT_TRUE(object->isDestroyed());
    EXPECT_FALSE(object->getBody()->isInWorld());
    EXPECT_FALSE(object->hasContactResponse());

    XmlElement* saved = element("<SAVED/>");
    object->saveAliveObjectData(saved);
    AliveObject reread(saved);
    EXPECT_FLOAT_EQ(reread.getMaximumLife(), 10.0f);
    EXPECT_FLOAT_EQ(reread.getArmour(), 3.0f);
    EXPECT_FLOAT_EQ(reread.getDestructionDelay(), 1.5f);
    EXPECT_FLOAT_EQ(reread.getEffectMultiplierKill(), 2.0f);
    EXPECT_EQ(reread.getEffectsMaskKill(), 1u);
    EXPECT_EQ(reread.getEffectsMaskDestroy(), 0x80000004u);
    const std::string* text = saved->firstChildElement("AliveObjectData")->attribute("EffectsMaskKill");
    ASSERT_NE(text, nullptr);
    // Read as the single digit "1", written back in the full 32-digit form.
    EXPECT_EQ(text->size(), 32u);
}

// ---------------------------------------------------------------------------------------------
// Components

std::string componentBlocks(int hullIndex, const std::string& direction, const std::string& extra = "")
{
    return physicalBlock("SPHEROID", 1.0f) + aliveBlock(10.0f) + "<ComponentData HullIndexParent=\"" +
           std::to_string(hullIndex) + "\" " + direction + "/>" + extra;
}

TEST_F(PhysicalObjects, ComponentsHangOnTheirHullAndPassHitsToTheirElement)
{
    // Declared first so that it is destroyed last: the components keep a pointer to their element.
    TestElement owner;
    auto hull = std::make_unique<Component>(
        element(objectText(componentBlocks(-1, ""), Ogre::Vector3::UNIT_SCALE, Ogre::Vector3(10, 0, 0))), &owner);
    // Has to happen before the part is built, because a component looks up its hull by index and
    // merges into it during construction.
    owner.hulls.push_back(hull.get());
    hull->enableSimulation(false);
    hull->clearCollisionFlags();
    EXPECT_TRUE(hull->getLocalDirectionData() == Ogre::Vector3::ZERO);
    EXPECT_TRUE(hull->isConnected());

    // The counts are deliberately off: three mobile objects are announced and two present, and the
    // mobility type of 20 is read as -1.
    const std::string mobiles =
        "<MobileObjects Number=\"3\" MobilityType=\"20\"><MobileObject ModelFileName=\"\" LocalPositionX=\"1\" "
        "LocalPositionY=\"0\" LocalPositionZ=\"0\"/><MobileObject/></MobileObjects>"
        "<MarkersSets Number=\"1\"><MarkersSet><Markers Number=\"2\"><MarkerData ModelFileName=\"\"/>"
        "<MarkerData ModelFileName=\"\" LocalPositionX=\"1\" LocalPositionY=\"0\" LocalPositionZ=\"0\"/>"
        "</Markers></MarkersSet></MarkersSets>";
    auto part = std::make_unique<Component>(
        element(objectText(componentBlocks(0, "LocalDirectionX=\"1\" LocalDirectionY=\"0\" LocalDirectionZ=\"0\"", mobiles),
                           Ogre::Vector3::UNIT_SCALE, Ogre::Vector3(0, 2, 0))),
        &owner);
    // Turned so that its Z axis points along X; merged into the hull.
    EXPECT_TRUE(part->getWorldDirection().positionEquals(Ogre::Vector3::UNIT_X, 1e-5f));
    // The file gives a direction, not an orientation, so the component derives the turn that takes
    // Z to that direction and keeps it as its initial orientation.
    EXPECT_TRUE((part->getInitialOrientation() * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::UNIT_X, 1e-5f));
    EXPECT_EQ(part->getParent(), hull.get());
    EXPECT_FLOAT_EQ(hull->getMass(), 2.0f);
    EXPECT_EQ(part->getMobilityType(), -1);
    ASSERT_EQ(part->getMobileObjects().size(), 2u); // fewer present than "Number": the list ends
    // The object at x = 1 comes first in the file but has index 1 here: loading reverses the
    // order. After the save and reload further down it is at index 0, so code must not rely on an
    // index surviving a round trip.
    EXPECT_TRUE(part->getMobileObjects()[1]->getNodePosition().positionEquals(Ogre::Vector3(1, 0, 0)));
    // The two MarkerData entries belong to one set, and one set gives one marker program, which is
    // also entered in the registry.
    ASSERT_EQ(part->getMarkers().size(), 1u);
    EXPECT_EQ(Singleton<MarkerRegistry>::instance->markers.back(), part->getMarkers()[0]);

    // Hits go to the element.
    part->applyDamage(&owner, 1.0f, Ogre::ColourValue::White, 1);
    EXPECT_EQ(owner.hits, 1);
    EXPECT_EQ(owner.lastPart, part.get());
    EXPECT_FLOAT_EQ(owner.lastFactor, 1.0f);
    EXPECT_EQ(owner.lastMode, 1);

    // The component's block round-trips.
    XmlElement* saved = element("<SAVED/>");
    part->saveComponentData(saved);
    // Preset to a value that differs from the expected 0, so a missing attribute cannot pass for a
    // correct one.
    int index = 5;
    saved->firstChildElement("ComponentData")->queryIntAttribute("HullIndexParent", &index);
    EXPECT_EQ(index, 0);
    EXPECT_NE(saved->firstChildElement("MarkersSets"), nullptr);
    // Read without an element, so there is no hull to look up; only the data of the blocks is
    // compared.
    Component reread(saved, nullptr);
    EXPECT_TRUE(reread.getLocalDirectionData().positionEquals(Ogre::Vector3::UNIT_X));
    EXPECT_EQ(reread.getMobilityType(), -1);
    ASSERT_EQ(reread.getMobileObjects().size(), 2u);
    EXPECT_TRUE(reread.getMobileObjects()[0]->getNodePosition().positionEquals(Ogre::Vector3::UNIT_X));
    EXPECT_FLOAT_EQ(reread.getMaximumLife(), 10.0f);

    // Killing detaches it first: it leaves the hull's compound and enters the world on its own.
    // A reset hangs it back where the file puts it on the hull, not offset by the hull's position.
    const Ogre::Vector3 placed = part->getWorldPosition();
    EXPECT_TRUE(placed.positionEquals(Ogre::Vector3(10, 2, 0), 1e-4f));
    // The world position must survive the detachment, although the node's position is relative to
    // the hull before and absolute after: (0, 2, 0) on a hull at x = 10 becomes (10, 2, 0).
    part->kill(true);
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_FLOAT_EQ(hull->getMass(), 1.0f);
    EXPECT_TRUE(part->getBody()->isInWorld());
    EXPECT_TRUE(part->getWorldPosition().positionEquals(placed, 1e-4f));
    part->reset();
    EXPECT_EQ(part->getParent(), hull.get());
    // The local position from the file is used again, so the world position comes out as before.
    // Taking the world position as a local one would put the part at x = 20.
    EXPECT_TRUE(part->getNodePosition().positionEquals(Ogre::Vector3(0, 2, 0), 1e-4f));
    EXPECT_TRUE(part->getWorldPosition().positionEquals(placed, 1e-4f));

    // A state change deletes the programs under the component's feet: it forgets them.
    Singleton<MarkerRegistry>::instance->deleteAll();
    part->reset();
    EXPECT_TRUE(part->getMarkers().empty());

    // An index naming no hull gives none.
    auto stray = std::make_unique<Component>(element(objectText(componentBlocks(4, ""))), &owner);
    EXPECT_EQ(stray->getHullIndexParent(), -1);
    EXPECT_EQ(stray->getParentHull(), nullptr);
    EXPECT_EQ(stray->getParent(), nullptr);

    // A component deleted while it hangs on its hull leaves it first.
    part.reset();
    EXPECT_FLOAT_EQ(hull->getMass(), 1.0f);
    EXPECT_EQ(static_cast<const btCompoundShape*>(hull->getShape())->getNumChildShapes(), 1);
}
}

namespace
{
TEST_F(PhysicalObjects, TheTestBodiesFixtureBuildsABodyForEveryComponent)
{
    // The path is relative, so the test depends on the directory it is started from.
    XmlDocument document("..//XML//TestLevels//Bodies.xml");
    ASSERT_TRUE(document.loadFile("..//XML//TestLevels//Bodies.xml"));
    XmlElement* list = document.firstChildElement("TESTBODIES")->firstChildElement("Components");
    ASSERT_NE(list, nullptr);
    // It has no hulls, so no component in the list can be merged into another. Being declared
    // before the vector, it also outlives the components that point to it.
    TestElement owner;
    std::vector<std::unique_ptr<Component>> bodies;
    std::set<int> materials;
    for (XmlElement* item = list->firstChildElement("Component"); item; item = item->nextSiblingElement("Component"))
    {
        bodies.push_back(std::make_unique<Component>(item, &owner));
        SCOPED_TRACE(bodies.back()->getCollisionModelFileName());
        EXPECT_NE(bodies.back()->getBody(), nullptr);
        materials.insert(bodies.back()->getMaterial());
    }
    int count = 0;
    list->queryIntAttribute("Number", &count);
    // The announced number must match the entries really present, so an entry added to the file
    // without raising the count fails here.
    EXPECT_EQ(static_cast<int>(bodies.size()), count);
    // The set drops duplicates: each of the three materials must occur at least once, and no other
    // may occur.
    EXPECT_EQ(materials, (std::set<int>{1, 2, 3}));
}
}
