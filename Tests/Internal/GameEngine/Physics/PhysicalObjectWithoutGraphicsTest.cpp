// Physics-only bodies: the trail anchor that touches nothing, compound and mass rules, scaling,
// world membership, and an object whose model gives no shape.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/CollisionComponent.h"
#include "GameEngine/Physics/PhysicalObjectWithoutGraphics.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Runs physics-only objects against a real Bullet world and compares the bodies, shapes, masses
// and saved XML they produce with hand-worked numbers. Objects come either straight from the
// constructor, which already yields a body when the model gives a shape, or from an XML block that
// is loaded and then built. Each test starts with a fresh clock and physics manager, and shares
// the manager's world through borrowed pointers. Objects made in a test body go out of scope
// before the fixture tears the manager down, so a body can still be taken out of a living world.
class PhysicalObjectWithoutGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Singleton<GameClock>::create();
        // Force results depend on this step: a force of 10 on a mass of 2 adds 10 / 2 * 0.01 =
        // 0.05 to the velocity.
        Singleton<GameClock>::instance->logicStepSeconds = 0.01f;
        Singleton<PhysicsManager>::create();
        physics = Singleton<PhysicsManager>::instance;
        world = physics->getWorld();
    }
    void TearDown() override
    {
        // Reverse order of creation, so the clock outlives the physics manager.
        Singleton<PhysicsManager>::destroy();
        Singleton<GameClock>::destroy();
    }

    // An object read from a "PhysicalObjectWithoutGraphicsData" block and built.
    std::unique_ptr<PhysicalObjectWithoutGraphics> fromBlock(const Ogre::Vector3& scale, const char* block)
    {
        // The document dies when this function returns, so the object must not keep pointers into
        // its elements.
        XmlDocument document;
        document.parse(block);
        // The empty model and zero mass are placeholders. The block supplies the real values, and
        // the body exists only after buildBody.
        std::unique_ptr<PhysicalObjectWithoutGraphics> object(new PhysicalObjectWithoutGraphics(scale, "", 0.0f));
        // What is passed is the root element, the parent of the data block, matching saveData,
        // which also takes the parent.
        object->loadData(document.firstChildElementAny());
        object->buildBody();
        return object;
    }

    // Not owned. Both pointers go stale when the manager is destroyed, so a test that recreates it
    // must fetch them again.
    PhysicsManager* physics = nullptr;
    btSoftRigidDynamicsWorld* world = nullptr;
};

// The cast is unchecked, so pass only box shapes. Bullet stores a box's extents less its collision
// margin; this getter adds the margin back, so the result compares directly with the scale: a
// scale of 2 gives a half extent of 2, an edge of 4.
btVector3 halfExtents(btCollisionShape* shape)
{
    return static_cast<btBoxShape*>(shape)->getHalfExtentsWithMargin();
}
}

// The trail anchor: a sphere of radius 1e-7 and mass 1e-8 in group 0 with mask 0. The world's
// gravity does not pull it, a wall in its way does not stop it.
TEST_F(PhysicalObjectWithoutGraphicsTest, TrailAnchorTouchesNothingAndKeepsItsVelocity)
{
    PhysicalObjectWithoutGraphics anchor(Ogre::Vector3(1e-7f, 1e-7f, 1e-7f), "SPHEROID", 0.1f);
    ASSERT_NE(anchor.getBody(), nullptr);
    // The mass argument is multiplied by the largest scale component: 0.1 * 1e-7 = 1e-8, hence an
    // inverse mass of 1e8.
    EXPECT_FLOAT_EQ(anchor.getMass(), 1e-8f);
    EXPECT_FLOAT_EQ(anchor.getBody()->getInvMass(), 1e8f);
    // The tolerance has to be far below the radius itself; with the 1e-5 used elsewhere a radius
    // of zero would pass.
    EXPECT_NEAR(static_cast<btSphereShape*>(anchor.getShape())->getRadius(), 1e-7f, 1e-12f);
    EXPECT_TRUE(anchor.isSimulationDisabled());
    EXPECT_FALSE(anchor.hasContactResponse());
    EXPECT_FLOAT_EQ(anchor.getFriction(), 0.5f);
    EXPECT_FLOAT_EQ(anchor.getRestitution(), 0.2f);

    // Half a unit thick each way and centred at z = 2, the wall fills z from 1.5 to 2.5, right
    // across the anchor's path.
    btBoxShape wallShape(btVector3(5, 5, 0.5f));
    btRigidBody wall(0.0f, nullptr, &wallShape);
    wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 2)));
    world->addRigidBody(&wall);
    // Bullet hands the world's gravity to a body as it is added, so this is set before the anchor
    // enters. If it took hold, one second of it would leave a downward velocity of 10.
    world->setGravity(btVector3(0, -10, 0));

    anchor.enableSimulation(true);
    anchor.enableSimulation(true); // once in the world is enough
    EXPECT_EQ(world->getNumCollisionObjects(), 2);
    EXPECT_EQ(anchor.getBody()->getActivationState(), DISABLE_DEACTIVATION);
    // Bullet's default filter pairs two bodies only if each one's group shares a bit with the
    // other's mask. Zero shares no bit with anything, so no pair with the wall is formed.
    EXPECT_EQ(anchor.getBody()->getBroadphaseHandle()->m_collisionFilterGroup, 0);
    EXPECT_EQ(anchor.getBody()->getBroadphaseHandle()->m_collisionFilterMask, 0);
    anchor.clearCollisionFlags();
    anchor.setLinearVelocity(Ogre::Vector3(0, 0, 4));
    // 100 steps of 0.01 s at 4 units per second cover 4 units, which ends beyond the wall's far
    // face at 2.5.
    for (int step = 0; step < 100; ++step)
        physics->stepSimulation(0.01f);
    EXPECT_TRUE(anchor.getPosition().positionEquals(Ogre::Vector3(0, 0, 4), 1e-3f)) << anchor.getPosition();
    // Compared exactly: the slightest damping, gravity or contact would show here.
    EXPECT_TRUE(anchor.getLinearVelocity() == btVector3(0, 0, 4));

    anchor.deactivate();
    EXPECT_TRUE(anchor.isSimulationDisabled());
    EXPECT_EQ(world->getNumCollisionObjects(), 1);
    // The world holds a bare pointer to this stack object, so it must be removed before the test's
    // locals are destroyed.
    world->removeRigidBody(&wall);
}

// A component's size and position are both multiplied by the object's scale, here 2, but a lone
// component keeps only its size.
TEST_F(PhysicalObjectWithoutGraphicsTest, CompoundOfOneComponentIsThatShapeAndMoreComponentsFormACompound)
{
    auto single = fromBlock(Ogre::Vector3(2, 2, 2), R"(<E><PhysicalObjectWithoutGraphicsData
        CollisionModelFileName="COMPOUND" ObjectMass="1"><CollisionComponents Number="1"><CollisionComponent>
        <CollisionComponentData CollisionModelFileName="CUBOID" ComponentScaleX="1" ComponentScaleY="2" ComponentScaleZ="1"
        ComponentLocalPositionX="5" ComponentLocalPositionY="0" ComponentLocalPositionZ="0"/>
        </CollisionComponent></CollisionComponents></PhysicalObjectWithoutGraphicsData></E>)");
    ASSERT_NE(single->getBody(), nullptr);
    // Must stop the test on failure, because the next check casts the shape to a box.
    ASSERT_EQ(single->getShape()->getShapeType(), BOX_SHAPE_PROXYTYPE) << "the single child's own shape";
    // Object scale times component scale: 2 * (1, 2, 1) = (2, 4, 2).
    EXPECT_LT((halfExtents(single->getShape()) - btVector3(2, 4, 2)).length(), 1e-5f);
    EXPECT_EQ(single->getBody()->getWorldTransform().getOrigin(), btVector3(0, 0, 0)) << "its local pose is ignored";

    auto pair = fromBlock(Ogre::Vector3(2, 2, 2), R"(<E><PhysicalObjectWithoutGraphicsData
        CollisionModelFileName="COMPOUND" ObjectMass="1"><CollisionComponents Number="2">
        <CollisionComponent><CollisionComponentData CollisionModelFileName="CUBOID"
          ComponentLocalPositionX="1" ComponentLocalPositionY="0" ComponentLocalPositionZ="0"/></CollisionComponent>
        <CollisionComponent><CollisionComponentData CollisionModelFileName="SPHEROID"
          ComponentLocalPositionX="-1" ComponentLocalPositionY="0" ComponentLocalPositionZ="0"/></CollisionComponent>
        </CollisionComponents></PhysicalObjectWithoutGraphicsData></E>)");
    ASSERT_EQ(pair->getShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    btCompoundShape& compound = *static_cast<btCompoundShape*>(pair->getShape());
    ASSERT_EQ(compound.getNumChildShapes(), 2);
    EXPECT_EQ(compound.getChildTransform(0).getOrigin(), btVector3(2, 0, 0)) << "placed at the scaled position";
    EXPECT_EQ(pair->getCollisionComponents()[1]->localPosition, Ogre::Vector3(-2, 0, 0));
    // The block gives no component scale, which counts as 1, so the object's scale of 2 remains.
    EXPECT_LT((halfExtents(compound.getChildShape(0)) - btVector3(2, 2, 2)).length(), 1e-5f);

    // The writer gives the positions back as they were read, not scaled a second time, and a
    // rebuild places the children where the first build did.
    XmlElement saved("E");
    pair->saveData(&saved);
    const XmlElement* list = saved.firstChildElement("PhysicalObjectWithoutGraphicsData")->firstChildElement("CollisionComponents");
    ASSERT_NE(list, nullptr);
    std::vector<float> written;
    for (const XmlElement* child = list->firstChildElement("CollisionComponent"); child;
         child = child->nextSiblingElement("CollisionComponent"))
    {
        float x = 0.0f;
        child->firstChildElement("CollisionComponentData")->queryFloatAttribute("ComponentLocalPositionX", &x);
        written.push_back(x);
    }
    EXPECT_EQ(written, (std::vector<float>{1.0f, -1.0f}));
    // Saving must leave the scaled positions in memory as they were, or the rebuild below would
    // start from wrong ones.
    EXPECT_EQ(pair->getCollisionComponents()[0]->localPosition, Ogre::Vector3(2, 0, 0));
    // Scaling again from the stored position would put the first child at 4 instead of 2. The
    // shape is fetched anew afterwards, since a rebuild may replace it.
    pair->buildBody();
    ASSERT_EQ(pair->getShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    EXPECT_EQ(static_cast<btCompoundShape*>(pair->getShape())->getChildTransform(0).getOrigin(), btVector3(2, 0, 0));
}

// Mass grows with the largest scale component (not the volume); the writer gives the read value
// back, with the components of a compound.
TEST_F(PhysicalObjectWithoutGraphicsTest, MassFollowsTheLargestScaleComponentAndIsWrittenBack)
{
    auto object = fromBlock(Ogre::Vector3(1, 2, 3), R"(<E><PhysicalObjectWithoutGraphicsData
        CollisionModelFileName="CUBOID" ObjectMaterial="2" ObjectMass="2"/></E>)");
    // The largest component is 3, so 2 * 3 = 6; going by volume would give 2 * 6 = 12.
    EXPECT_FLOAT_EQ(object->getMass(), 6.0f);
    EXPECT_FLOAT_EQ(object->getBody()->getInvMass(), 1.0f / 6.0f);
    EXPECT_EQ(object->getMaterial(), 2);
    XmlElement parent("E");
    object->saveData(&parent);
    const XmlElement* data = parent.firstChildElement("PhysicalObjectWithoutGraphicsData");
    ASSERT_NE(data, nullptr);
    float mass = 0;
    int material = 0;
    std::string name;
    data->queryFloatAttribute("ObjectMass", &mass);
    data->queryIntAttribute("ObjectMaterial", &material);
    data->queryStringAttribute("CollisionModelFileName", &name);
    EXPECT_FLOAT_EQ(mass, 2.0f);
    EXPECT_EQ(material, 2);
    EXPECT_EQ(name, "CUBOID");
    EXPECT_EQ(data->firstChildElement("CollisionComponents"), nullptr);

    // The children are tagged A and B instead of CollisionComponent, and both must still be
    // counted when the object is saved.
    auto compound = fromBlock(Ogre::Vector3(1, 1, 1), R"(<E><PhysicalObjectWithoutGraphicsData
        CollisionModelFileName="COMPOUND" ObjectMass="1"><CollisionComponents Number="2">
        <A><CollisionComponentData CollisionModelFileName="CUBOID"/></A>
        <B><CollisionComponentData CollisionModelFileName="CONE"/></B>
        </CollisionComponents></PhysicalObjectWithoutGraphicsData></E>)");
    XmlElement compoundParent("E");
    compound->saveData(&compoundParent);
    const XmlElement* list =
        compoundParent.firstChildElement("PhysicalObjectWithoutGraphicsData")->firstChildElement("CollisionComponents");
    ASSERT_NE(list, nullptr);
    int number = 0;
    list->queryIntAttribute("Number", &number);
    EXPECT_EQ(number, 2);
}

// A later change of scale multiplies the mass by the mean of the per-axis ratios, unlike
// construction, which uses the largest component.
TEST_F(PhysicalObjectWithoutGraphicsTest, RescalingChangesShapeAndMassOnce)
{
    PhysicalObjectWithoutGraphics object(Ogre::Vector3(1, 1, 1), "CUBOID", 3.0f);
    // The body has to be in the world to have the broadphase handle that is queried at the end.
    object.enableSimulation(false);
    object.setScale(Ogre::Vector3(2, 2, 5));
    EXPECT_LT((halfExtents(object.getShape()) - btVector3(2, 2, 5)).length(), 1e-5f);
    // (2 + 2 + 5) / 3 = 3, and 3 * 3 = 9; the largest component would have given 15.
    EXPECT_FLOAT_EQ(object.getMass(), 9.0f); // mean ratio 3
    // Setting the same scale is a ratio of 1. Measuring from the first scale again would raise the
    // mass to 27.
    object.setScale(Ogre::Vector3(2, 2, 5));
    EXPECT_LT((halfExtents(object.getShape()) - btVector3(2, 2, 5)).length(), 1e-5f);
    EXPECT_FLOAT_EQ(object.getMass(), 9.0f);
    EXPECT_EQ(object.getScale(), Ogre::Vector3(2, 2, 5));
    btVector3 low, high;
    world->getBroadphase()->getAabb(object.getBody()->getBroadphaseHandle(), low, high);
    // A lower bound, because the broadphase box may be larger than the shape; a box left from the
    // old scale would end near 1.
    EXPECT_GE(high.z(), 5.0f) << "the world knows the new size";
}

// Forces act for one logic step at once; impulses and velocity changes wake the body.
TEST_F(PhysicalObjectWithoutGraphicsTest, ForcesChangeVelocitiesByOneStep)
{
    PhysicalObjectWithoutGraphics object(Ogre::Vector3(1, 1, 1), "CUBOID", 2.0f);
    object.enableSimulation(false);
    object.applyForce(Ogre::Vector3(10, 0, 0));
    EXPECT_LT((object.getLinearVelocity() - btVector3(0.05f, 0, 0)).length(), 1e-6f);
    // An impulse is not multiplied by the step: 4 / 2 = 2 along y, while the earlier 0.05 along x
    // stays.
    object.applyCentralImpulse(Ogre::Vector3(0, 4, 0));
    EXPECT_LT((object.getLinearVelocity() - btVector3(0.05f, 2, 0)).length(), 1e-6f);
    // This takes effect only because simulation was enabled with false: Bullet's
    // setActivationState leaves a body in DISABLE_DEACTIVATION unchanged.
    object.getBody()->setActivationState(ISLAND_SLEEPING);
    object.setLinearVelocity(Ogre::Vector3::ZERO);
    EXPECT_EQ(object.getBody()->getActivationState(), ISLAND_SLEEPING) << "setting a velocity does not wake";
    object.addLinearVelocity(Ogre::Vector3(1, 0, 0));
    EXPECT_EQ(object.getBody()->getActivationState(), ACTIVE_TAG);
    object.applyTorqueImpulse(Ogre::Vector3(0, 1, 0));
    EXPECT_GT(object.getAngularVelocity().y(), 0.0f);
    object.stop();
    EXPECT_TRUE(object.getLinearVelocity().isZero());
    EXPECT_TRUE(object.getAngularVelocity().isZero());
}

// A model that gives no shape: no body and a log line that names it; every operation is harmless
// and every query answers zero.
TEST_F(PhysicalObjectWithoutGraphicsTest, ModelWithoutShapeGivesNoBody)
{
    // The process id keeps test processes that run side by side from sharing a log file.
    const std::string logFile =
        (std::filesystem::temp_directory_path() / ("PhysicsOnlyLog_" + std::to_string(::getpid()) + ".txt")).string();
    Singleton<LogManager>::create();
    // Opened before the object is made, because the constructor already tries to build the body
    // and reports the model.
    Singleton<LogManager>::instance->openLog(logFile);
    {
        PhysicalObjectWithoutGraphics object(Ogre::Vector3(1, 1, 1), "nowhere.obj", 1.0f);
        EXPECT_EQ(object.getBody(), nullptr);
        object.enableSimulation(true);
        object.applyForce(Ogre::Vector3(1, 0, 0));
        object.applyImpulse(Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 1, 0));
        object.addAngularVelocity(Ogre::Vector3(1, 0, 0));
        object.setLinearVelocity(Ogre::Vector3(1, 0, 0));
        object.setScale(Ogre::Vector3(2, 2, 2));
        object.clearCollisionFlags();
        object.setPosition(Ogre::Vector3(1, 2, 3));
        // The position is kept by the object itself, so it can be set and read without a body.
        EXPECT_EQ(object.getPosition(), Ogre::Vector3(1, 2, 3));
        EXPECT_TRUE(object.getLinearVelocity().isZero());
        EXPECT_TRUE(object.getAngularVelocity().isZero());
        EXPECT_TRUE(object.isSimulationDisabled());
        EXPECT_FALSE(object.hasContactResponse());
        EXPECT_EQ(world->getNumCollisionObjects(), 0);

        PhysicalObjectWithoutGraphics none(Ogre::Vector3(1, 1, 1), "", 1.0f);
        EXPECT_EQ(none.getBody(), nullptr);
    }
    // Closed before the file is read, and after the inner block has ended the objects that may
    // log.
    Singleton<LogManager>::destroy();
    std::ifstream file(logFile);
    const std::string log((std::istreambuf_iterator<char>(file)), {});
    std::filesystem::remove(logFile);
    EXPECT_NE(log.find("\"nowhere.obj\""), std::string::npos) << log;
    // Names are logged in quotes, so a complaint about the empty model would show as two quotes
    // side by side.
    EXPECT_EQ(log.find("\"\""), std::string::npos) << "an empty model is no fault";
}

// The body leaves the world with its object; a physics manager that went first took it along.
TEST_F(PhysicalObjectWithoutGraphicsTest, BodyLeavesTheWorldWithItsObject)
{
    {
        PhysicalObjectWithoutGraphics object(Ogre::Vector3(1, 1, 1), "SPHEROID", 1.0f);
        object.enableSimulation(false);
        EXPECT_EQ(world->getNumCollisionObjects(), 1);
        EXPECT_EQ(object.getBody()->getActivationState(), ACTIVE_TAG) << "woken, free to fall asleep later";
    }
    EXPECT_EQ(world->getNumCollisionObjects(), 0);

    PhysicalObjectWithoutGraphics survivor(Ogre::Vector3(1, 1, 1), "SPHEROID", 1.0f);
    survivor.enableSimulation(true);
    // The survivor's body is still in the world at this point, so the manager has to release it
    // without destroying the object.
    Singleton<PhysicsManager>::destroy();
    Singleton<PhysicsManager>::create();
    physics = Singleton<PhysicsManager>::instance;
    world = physics->getWorld();
    // Enabling twice adds a body only once, so the object must have noticed that it left the old
    // world; otherwise this call would do nothing and the count would be 0.
    survivor.enableSimulation(true);
    EXPECT_EQ(world->getNumCollisionObjects(), 1) << "it enters the new world";
    survivor.disableSimulation();
    EXPECT_EQ(world->getNumCollisionObjects(), 0);
}
