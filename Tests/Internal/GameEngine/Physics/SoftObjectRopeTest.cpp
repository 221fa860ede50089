// Soft-body ropes in the physics manager's world, without a window: node spacing and masses, the
// chain's elements and pool, the solver presets, anchors (and their return to soft-rigid
// collision when removed), scale and length.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class SoftObjectRopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        physics = std::make_unique<SoftBodyPhysics>();
        ownsClock = !Singleton<GameClock>::instance;
        if (ownsClock)
            Singleton<GameClock>::create();
        Singleton<GameClock>::instance->renderStep = true;
    }
    void TearDown() override
    {
        for (btRigidBody* body : bodies)
            physics->world()->removeRigidBody(body);
        if (ownsClock)
            Singleton<GameClock>::destroy();
        physics.reset();
    }

    // A small sphere body at a point, in the world; static when massless.
    btRigidBody* body(const Ogre::Vector3& at, float mass = 1.0f)
    {
        shapes.emplace_back(new btSphereShape(0.2f));
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
        owned.emplace_back(new btRigidBody(info));
        physics->world()->addRigidBody(owned.back().get());
        bodies.push_back(owned.back().get());
        return owned.back().get();
    }

    std::unique_ptr<SoftBodyPhysics> physics;
    bool ownsClock = false;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> owned;
    std::vector<btRigidBody*> bodies;
};

Ogre::Vector3 nodePosition(const SoftObjectRope& rope, int i)
{
    const btVector3& x = rope.getSoftBody()->m_nodes[i].m_x;
    return Ogre::Vector3(x.x(), x.y(), x.z());
}
}

// Segments are shortest at the ends and longest in the middle; node 0 and the last node are the ends.
TEST_F(SoftObjectRopeTest, NodesAreSpacedTriangularly)
{
    const Ogre::Vector3 a(1, 2, 3);
    const Ogre::Vector3 b(9, 2, 3);
    SoftObjectRope rope(a, b, nullptr, nullptr, 0, 2, 2.0f);
    ASSERT_EQ(rope.getNodeCount(), 4);
    const float expected[] = {1.0f, 3.0f, 7.0f, 9.0f}; // 1 : 2 : 1
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(nodePosition(rope, i).x, expected[i], 1e-5f);
    EXPECT_EQ(rope.getSoftBody()->m_links.size(), 3);
    EXPECT_NEAR(rope.getLength(), 8.0f, 1e-5f);
    EXPECT_NEAR(rope.getSoftBody()->getTotalMass(), 2.0f, 1e-5f);
    EXPECT_NEAR(1.0f / rope.getSoftBody()->m_nodes[1].m_im, 0.5f, 1e-5f);

    for (int n : {2, 3, 5, 8, 21})
    {
        SCOPED_TRACE(n);
        const std::vector<Ogre::Vector3> points = SoftObjectRope::nodePositions(a, b, n);
        ASSERT_EQ(points.size(), static_cast<size_t>(n));
        EXPECT_EQ(points.front(), a);
        EXPECT_NEAR(points.back().distance(b), 0.0f, 1e-5f);
        for (int i = 1; i < n / 2; ++i) // growing towards the middle
            EXPECT_LT(points[i].x - points[i - 1].x, points[i + 1].x - points[i].x + 1e-5f);
    }
}

// Zero elements: two nodes, one segment and a chain of four elements (two caps around the nodes).
TEST_F(SoftObjectRopeTest, ZeroElementsGiveTwoNodesAndFourChainElements)
{
    SoftObjectRope rope(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 2), nullptr, nullptr, 2, 0, 1.0f);
    ASSERT_EQ(rope.getNodeCount(), 2);
    EXPECT_EQ(rope.getSoftBody()->m_links.size(), 1);
    const float w = rope.getWidthFactor();
    EXPECT_FLOAT_EQ(w, 0.3f);
    const std::vector<ChainElement>& chain = rope.getChainElements();
    ASSERT_EQ(chain.size(), 4u);
    const float widths[] = {0.050000012f, 0.05f, 0.5f, 0.050000012f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(chain[i].width, widths[i] * w, 1e-6f);
    EXPECT_EQ(chain.back().position, Ogre::Vector3(0, 0, 2));
}

// Node widths follow 0.5 - 0.45 (i - h)^2 / h^2 with h half the node count as a float: an odd count
// is widest between its two middle nodes, not at one of them.
TEST_F(SoftObjectRopeTest, NodeWidthsTakeHalfTheNodeCountAsAFloat)
{
    struct Case
    {
        int elements;
        std::vector<float> widths; // per node, before the width factor
    };
    for (const Case& c : {Case{1, {0.05f, 0.45f, 0.45f}}, Case{2, {0.05f, 0.3875f, 0.5f, 0.3875f}},
                          Case{3, {0.05f, 0.338f, 0.482f, 0.482f, 0.338f}}})
    {
        SCOPED_TRACE(c.elements);
        SoftObjectRope rope(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 10), nullptr, nullptr, 1, c.elements, 1.0f);
        const std::vector<ChainElement>& chain = rope.getChainElements();
        ASSERT_EQ(chain.size(), c.widths.size() + 2);
        const float w = rope.getWidthFactor();
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_NEAR(chain[i + 1].width, c.widths[i] * w, 1e-5f) << i;
    }
}

// More than 20 nodes take the long-chain pool: 19 elements (21 nodes) long, 18 (20 nodes) short.
TEST_F(SoftObjectRopeTest, RopesOfMoreThanTwentyNodesUseTheLongChain)
{
    SoftObjectRope longRope(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 10), nullptr, nullptr, 0, 19, 1.0f);
    SoftObjectRope shortRope(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 10), nullptr, nullptr, 0, 18, 1.0f);
    EXPECT_EQ(longRope.getNodeCount(), 21);
    EXPECT_TRUE(longRope.isLongChain());
    EXPECT_EQ(shortRope.getNodeCount(), 20);
    EXPECT_FALSE(shortRope.isLongChain());
    EXPECT_EQ(longRope.getChainElements().size(), 23u);
}

TEST_F(SoftObjectRopeTest, RopeTypesSetTheirSolverPresets)
{
    struct Case
    {
        int type;
        int iterations;
        int collisions;
        float widthFactor;
    };
    const btSoftBody::Config defaults = SoftObjectRope(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, nullptr, nullptr,
                                                       9, 1, 1.0f)
                                            .getSoftBody()
                                            ->m_cfg;
    const Case cases[] = {{0, 1, 0, 1.0f},
                          {1, 16, 0, 1.0f},
                          {2, 16, btSoftBody::fCollision::SDF_RS, 0.3f},
                          {9, defaults.piterations, defaults.collisions, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        SoftObjectRope rope(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, nullptr, nullptr, c.type, 3, 1.0f);
        const btSoftBody::Config& config = rope.getSoftBody()->m_cfg;
        EXPECT_EQ(config.piterations, c.iterations);
        EXPECT_EQ(config.viterations, c.type == 9 ? defaults.viterations : c.iterations);
        EXPECT_EQ(config.collisions, c.collisions);
        EXPECT_FLOAT_EQ(rope.getWidthFactor(), c.widthFactor);
        EXPECT_FLOAT_EQ(config.kAHR, 1.0f);
    }
    EXPECT_EQ(physics->world()->getSoftBodyArray().size(), 0);
}

// The chain's first element lies on the anchoring body's point even when the node drifts; a removed
// anchor's node takes part in soft-rigid collision again, and the last anchor takes its place.
TEST_F(SoftObjectRopeTest, AnchorsHoldTheEndsAndRemovedAnchorsCollideAgain)
{
    btRigidBody* first = body(Ogre::Vector3::ZERO);
    btRigidBody* second = body(Ogre::Vector3(4, 0, 0));
    SoftObjectRope rope(Ogre::Vector3::ZERO, Ogre::Vector3(4, 0, 0), first, second, 2, 4, 1.0f);
    btSoftBody* soft = rope.getSoftBody();
    ASSERT_EQ(soft->m_anchors.size(), 2);
    EXPECT_TRUE(soft->m_nodes[0].m_battach);
    const int last = rope.getNodeCount() - 1;
    EXPECT_TRUE(soft->m_nodes[last].m_battach);

    soft->m_nodes[0].m_x = btVector3(0, 1, 0); // the node drifts; the chain keeps to the body
    rope.updateChain();
    EXPECT_EQ(rope.getChainElements().front().position, Ogre::Vector3::ZERO);
    EXPECT_EQ(rope.getChainElements()[1].position, Ogre::Vector3(0, 1, 0));

    rope.removeAnchor(0);
    ASSERT_EQ(soft->m_anchors.size(), 1);
    EXPECT_EQ(soft->m_anchors[0].m_node, &soft->m_nodes[last]);
    EXPECT_FALSE(soft->m_nodes[0].m_battach);
    EXPECT_TRUE(soft->m_nodes[last].m_battach);
    rope.updateChain();
    EXPECT_EQ(rope.getChainElements().front().position, Ogre::Vector3(0, 1, 0));

    rope.anchorFirst(first, false, 1.0f);
    rope.removeAllAnchors();
    EXPECT_EQ(soft->m_anchors.size(), 0);
    EXPECT_FALSE(soft->m_nodes[0].m_battach);
    EXPECT_FALSE(soft->m_nodes[last].m_battach);
}

// After its anchor goes, an end node is pushed off a static box like any other node.
TEST_F(SoftObjectRopeTest, EndNodeFreedFromItsAnchorHitsABox)
{
    btRigidBody* holder = body(Ogre::Vector3(0, 5, 0), 0.0f);
    shapes.emplace_back(new btBoxShape(btVector3(1, 1, 1)));
    btRigidBody::btRigidBodyConstructionInfo boxInfo(0.0f, nullptr, shapes.back().get());
    owned.emplace_back(new btRigidBody(boxInfo));
    physics->world()->addRigidBody(owned.back().get());
    bodies.push_back(owned.back().get());

    // Only the rope's first node starts inside the box, anchored elsewhere; the anchor then goes.
    SoftObjectRope rope(Ogre::Vector3(0, 0, 0.5f), Ogre::Vector3(0, 0, 8.5f), holder, nullptr, 2, 3, 1.0f);
    rope.removeAnchor(0);
    for (int i = 0; i < 60; ++i)
        physics->world()->stepSimulation(0.01f, 1, 0.01f);
    const Ogre::Vector3 end = nodePosition(rope, 0);
    const bool inside = std::fabs(end.x) < 0.95f && std::fabs(end.y) < 0.95f && std::fabs(end.z) < 0.95f;
    EXPECT_FALSE(inside) << end;
}

TEST_F(SoftObjectRopeTest, ScaleLengthAndTranslation)
{
    SoftObjectRope rope(Ogre::Vector3::ZERO, Ogre::Vector3(3, 0, 0), nullptr, nullptr, 1, 1, 1.5f);
    rope.setScale(Ogre::Vector3(2, 1, 1));
    EXPECT_NEAR(rope.getRopeMass(), 3.0f, 1e-5f);
    EXPECT_NEAR(rope.getSoftBody()->getTotalMass(), 3.0f, 1e-4f);
    EXPECT_NEAR(nodePosition(rope, 2).x, 6.0f, 1e-5f);

    const float length = rope.getLength();
    rope.setLength(length * 0.5f);
    EXPECT_NEAR(rope.getLength(), length * 0.5f, 1e-5f);
    const btSoftBody::Link& link = rope.getSoftBody()->m_links[0];
    EXPECT_NEAR(link.m_c1, link.m_rl * link.m_rl, 1e-5f);

    rope.translate(Ogre::Vector3(0, 2, 0));
    EXPECT_NEAR(nodePosition(rope, 0).y, 2.0f, 1e-5f);
    rope.clearAirForces();
    EXPECT_FLOAT_EQ(rope.getSoftBody()->m_cfg.kDG, 0.0f);
}
