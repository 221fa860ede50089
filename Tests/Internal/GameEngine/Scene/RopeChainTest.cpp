// A soft-body rope drawn through the graphics manager's billboard-chain pool under Xvfb: it takes
// a chain of its pool, the chain follows the nodes on render steps with the rope's colour times
// its fade, and the chain goes back to the pool with the rope.

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Physics/SoftObjectRope.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RopeChain, RopeDrawsItsNodesIntoAPooledChain)
{
    GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
    ASSERT_NE(graphics, nullptr);
    if (!Singleton<DelayedFunctionQueue>::instance)
        Singleton<DelayedFunctionQueue>::create();
    SoftBodyPhysics physics;
    RenderStepClock clock(0.02f);
    clock->renderIdle = true;

    auto rope = std::make_unique<SoftObjectRope>(Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 7), nullptr, nullptr, 0, 6,
                                                 1.0f);
    const int chain = rope->getChainIndex();
    ASSERT_NE(chain, -1);
    Ogre::BillboardChain* chainObject = graphics->getChainSet(RibbonTrailKind::Short);
    ASSERT_EQ(chainObject->getNumChainElements(chain), 10u); // 8 nodes and two caps
    EXPECT_FALSE(graphics->getChainFreeMask(RibbonTrailKind::Short)[chain]);

    rope->getSoftBody()->m_nodes[3].m_x = btVector3(1, 2, 3);
    rope->setColour(Ogre::ColourValue(1, 0.5f, 0, 1));
    rope->setFade(0.5f);
    rope->updateChain();
    const Ogre::BillboardChain::Element& element = chainObject->getChainElement(chain, 4);
    EXPECT_EQ(element.position, Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(element.colour, Ogre::ColourValue(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(chainObject->getChainElement(chain, 9).position, Ogre::Vector3(0, 0, 7));

    rope.reset();
    EXPECT_TRUE(graphics->getChainFreeMask(RibbonTrailKind::Short)[chain]);
    EXPECT_EQ(chainObject->getNumChainElements(chain), 0u);
    EXPECT_EQ(physics.world()->getSoftBodyArray().size(), 0);
}
