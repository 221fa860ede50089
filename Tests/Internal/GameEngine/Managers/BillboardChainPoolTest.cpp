/*
 * Tests how GraphicsManager hands out, fills, grows and takes back the billboard chains of four
 * ribbon trail kinds. The chains of one kind share one Ogre::BillboardChain, and a free mask tells
 * which are handed out. Tests acquire an index, write elements through it, compare them with what
 * OGRE holds and release the index again. With renderIdle false, updates, releases and growth wait
 * in the DelayedFunctionQueue until a run finds the render thread idle. The pool outlives a single
 * test, so each test has to give back what it took.
 */
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreMaterial.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

namespace
{
class BillboardChainPoolTest : public ::testing::Test
{
protected:
    // Fetches the singletons afresh for each test and creates the queue only when there is none.
    // The mask check stops a test early if a chain is still out, because the tests expect indices
    // to be handed out from 0 upwards.
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        if (!Singleton<DelayedFunctionQueue>::instance)
            Singleton<DelayedFunctionQueue>::create();
        queue = Singleton<DelayedFunctionQueue>::instance;
        clock = Singleton<GameClock>::instance;
        clock->renderIdle = true;
        for (int kind = 0; kind < RibbonTrailKind::Count; ++kind)
            for (bool free : graphics->getChainFreeMask(kind))
                ASSERT_TRUE(free) << "a previous test left a chain of kind " << kind << " handed out";
    }
    void TearDown() override
    {
        // The flag has to be set before the run: commands that find the render thread busy queue
        // themselves again, so a release left over from a failed test would otherwise stay pending
        // and its chain would stay handed out.
        clock->renderIdle = true;
        queue->run();
    }

    // Builds a recognisable list: line(3, 4.0f) gives positions (4,0,0), (4,1,0), (4,2,0) with
    // widths 1, 2, 3. The x value tells lists of equal length apart, and a count of 0 gives an
    // empty list.
    static ChainElementList line(size_t count, float x)
    {
        ChainElementList elements(count);
        for (size_t i = 0; i < count; ++i)
        {
            elements[i].position = Ogre::Vector3(x, static_cast<float>(i), 0.0f);
            elements[i].width = 1.0f + i;
        }
        return elements;
    }
    static void expectChainHolds(Ogre::BillboardChain* chainObject, int chain, const ChainElementList& elements)
    {
        // The length is asserted first so that the loop does not read elements the chain lacks. A
        // failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(chainObject->getNumChainElements(chain), elements.size());
        for (size_t i = 0; i < elements.size(); ++i)
        {
            EXPECT_EQ(chainObject->getChainElement(chain, i).position, elements[i].position) << "element " << i;
            EXPECT_FLOAT_EQ(chainObject->getChainElement(chain, i).width, elements[i].width) << "element " << i;
        }
    }

    // Borrowed from the singletons and not deleted here.
    GraphicsManager* graphics = nullptr;
    DelayedFunctionQueue* queue = nullptr;
    GameClock* clock = nullptr;
};
}

TEST_F(BillboardChainPoolTest, KindsAreSetUpFromTheirTableAndHangFromTheRootNode)
{
    struct Expected
    {
        const char* material;
        size_t elements;
    };
    // The row number is the kind number passed to the manager.
    const Expected table[4] = {{"LightRibbonTrail", 20},
                               {"LightRibbonTrail", 128},
                               {"LightRibbonTrailTurbulenceHigh", 20},
                               {"LightRibbonTrailTurbulence", 128}};
    Ogre::SceneNode* root = graphics->getCurrentScene()->getRootSceneNode();
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        Ogre::BillboardChain* chainObject = graphics->getChainSet(kind);
        ASSERT_NE(chainObject, nullptr);
        EXPECT_EQ(chainObject->getMaterial()->getName(), table[kind].material);
        EXPECT_EQ(chainObject->getMaxChainElements(), table[kind].elements);
        // While no growth is pending, the mask has one flag for each chain of the object.
        EXPECT_EQ(chainObject->getNumberOfChains(), graphics->getChainFreeMask(kind).size());
        // A lower bound rather than an exact count, so a kind that has already grown still passes.
        EXPECT_GE(chainObject->getNumberOfChains(), RibbonTrailKind::settings(kind).initialChains);
        EXPECT_EQ(chainObject->getRenderQueueGroup(), 95);
        EXPECT_EQ(chainObject->getTextureCoordDirection(), Ogre::BillboardChain::TCD_V);
        EXPECT_EQ(chainObject->getParentSceneNode(), root);
    }
}

// Shows that the lowest free index is handed out. With five chains out, 0 to 4, releasing 3 makes
// 3 the next result, even if chains from 5 upwards are free.
TEST_F(BillboardChainPoolTest, ReleasedChainIsTheNextOneHandedOut)
{
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        const int count = static_cast<int>(std::min<size_t>(graphics->getChainFreeMask(kind).size(), 5));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(graphics->acquireBillboardChain(kind), i);
        // Index 3 is used only if it was acquired: a count of 5 releases 3, a count of 2 releases
        // 0.
        const int released = count > 3 ? 3 : 0;
        // Gives the chain four elements, so that finding none after the release proves it was
        // emptied.
        graphics->updateBillboardChain(kind, released, line(4, 1.0f));
        graphics->releaseBillboardChain(kind, released);
        EXPECT_EQ(graphics->getChainSet(kind)->getNumChainElements(released), 0u) << "release empties the chain";
        EXPECT_EQ(graphics->acquireBillboardChain(kind), released);
        for (int i = 0; i < count; ++i)
            graphics->releaseBillboardChain(kind, i);
    }
}

// Takes every chain of a kind, then acquires two more. Each extra acquire at idle replaces the
// chain object by one with a single chain more, so a pointer from getChainSet must be fetched
// again after an acquire that may grow the kind.
TEST_F(BillboardChainPoolTest, ExhaustedKindGrowsByOneChainKeepingEveryChainsElements)
{
    const int kind = RibbonTrailKind::Short;
    const int initial = static_cast<int>(graphics->getChainFreeMask(kind).size());
    for (int i = 0; i < initial; ++i)
    {
        ASSERT_EQ(graphics->acquireBillboardChain(kind), i);
        // Lengths run 1 to 5 and start over at index 5, while x is the chain's own index. Chains 0
        // and 5 both hold one element but differ in x, so a mix-up while copying would show.
        graphics->updateBillboardChain(kind, i, line(1 + i % 5, static_cast<float>(i)));
    }
    Ogre::BillboardChain* before = graphics->getChainSet(kind);

    EXPECT_EQ(graphics->acquireBillboardChain(kind), initial);
    Ogre::BillboardChain* grown = graphics->getChainSet(kind);
    EXPECT_NE(grown, before);
    EXPECT_EQ(grown->getNumberOfChains(), static_cast<size_t>(initial + 1));
    EXPECT_EQ(grown->getParentSceneNode(), graphics->getCurrentScene()->getRootSceneNode());
    for (int i = 0; i < initial; ++i)
        expectChainHolds(grown, i, line(1 + i % 5, static_cast<float>(i)));

    EXPECT_EQ(graphics->acquireBillboardChain(kind), initial + 1);
    EXPECT_EQ(graphics->getChainSet(kind)->getNumberOfChains(), static_cast<size_t>(initial + 2));
    for (bool free : graphics->getChainFreeMask(kind))
        EXPECT_FALSE(free);

    for (int i = 0; i < initial + 2; ++i)
        graphics->releaseBillboardChain(kind, i);
}

TEST_F(BillboardChainPoolTest, UpdateRebuildsOnANewLengthAndUpdatesInPlaceOtherwise)
{
    const int kind = RibbonTrailKind::Long;
    const int chain = graphics->acquireBillboardChain(kind);
    // Fetched after the acquire, which may have replaced the object.
    Ogre::BillboardChain* chainObject = graphics->getChainSet(kind);
    // Covers a repeated length (3 to 3), a longer list (3 to 7), a shorter one (7 to 2), emptying
    // (2 to 0) and an empty list on an empty chain.
    const struct
    {
        size_t count;
        float x;
    } steps[] = {{3, 1.0f}, {3, 2.0f}, {7, 3.0f}, {2, 4.0f}, {0, 0.0f}, {0, 0.0f}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.count);
        graphics->updateBillboardChain(kind, chain, line(step.count, step.x));
        expectChainHolds(chainObject, chain, line(step.count, step.x));
    }
    graphics->releaseBillboardChain(kind, chain);
}

// Only the flag is switched here; no frame is actually being drawn. Both commands must leave the
// chain and its mask flag untouched until a run happens with the flag set again.
TEST_F(BillboardChainPoolTest, ReleaseAndUpdateWaitForTheRenderThreadToBeIdle)
{
    const int kind = RibbonTrailKind::ShortTurbulence;
    const int chain = graphics->acquireBillboardChain(kind);
    Ogre::BillboardChain* chainObject = graphics->getChainSet(kind);
    graphics->updateBillboardChain(kind, chain, line(2, 1.0f));

    clock->renderIdle = false;
    // The checks are relative to this size: one update and one release make it two larger.
    const size_t queued = queue->size();
    graphics->updateBillboardChain(kind, chain, line(5, 2.0f));
    expectChainHolds(chainObject, chain, line(2, 1.0f));
    graphics->releaseBillboardChain(kind, chain);
    EXPECT_FALSE(graphics->getChainFreeMask(kind)[chain]);
    EXPECT_EQ(queue->size(), queued + 2);

    queue->run(); // still drawing: both commands queue themselves again
    EXPECT_EQ(queue->size(), queued + 2);
    expectChainHolds(chainObject, chain, line(2, 1.0f));

    clock->renderIdle = true;
    queue->run();
    // The commands run in the order they were queued: the update writes five elements, then the
    // release empties the chain. The other way round, the late update could leave elements in a
    // free chain.
    EXPECT_EQ(chainObject->getNumChainElements(chain), 0u);
    EXPECT_TRUE(graphics->getChainFreeMask(kind)[chain]);
}

// The weapon code queues chain updates and releases itself (kinds 22 and 21). A queued update
// carries its own copy of the elements and writes to whatever object holds the kind when it runs;
// a kind that ran out while the render thread was drawing grows after it, keeping what it wrote.
TEST_F(BillboardChainPoolTest, QueuedChainCommandsCarryACopyAndActOnTheKindsObjectWhenRun)
{
    const int kind = RibbonTrailKind::LongTurbulence;
    const int initial = static_cast<int>(graphics->getChainFreeMask(kind).size());
    for (int i = 0; i < initial; ++i)
        ASSERT_EQ(graphics->acquireBillboardChain(kind), i);
    // The last chain that exists before the growth; the acquire below returns the index after it.
    const int chain = initial - 1;

    clock->renderIdle = false;
    ChainElementList elements = line(3, 4.0f);
    // Queued ahead of the acquire, so the write reaches the old object first and the growth then
    // has to carry it over.
    queue->pushUpdateBillboardChain(kind, chain, elements);
    elements = line(1, 9.0f); // the queued command keeps what it was given
    Ogre::BillboardChain* before = graphics->getChainSet(kind);
    EXPECT_EQ(graphics->acquireBillboardChain(kind), initial) << "hands out while drawing";
    EXPECT_EQ(graphics->getChainSet(kind), before) << "grows only once the render thread is idle";
    EXPECT_EQ(before->getNumChainElements(chain), 0u) << "nothing written while the render thread draws";

    clock->renderIdle = true;
    queue->run();
    Ogre::BillboardChain* grown = graphics->getChainSet(kind);
    ASSERT_NE(grown, before);
    EXPECT_EQ(grown->getNumberOfChains(), static_cast<size_t>(initial + 1));
    expectChainHolds(grown, chain, line(3, 4.0f));
    EXPECT_EQ(grown->getParentSceneNode(), graphics->getCurrentScene()->getRootSceneNode());
    // The old object may be gone by now, so its pointer is only compared with the scene manager's
    // entries and not followed.
    bool oldObjectDestroyed = true;
    for (const auto& entry : graphics->getCurrentScene()->getSceneManager()->getMovableObjects("BillboardChain"))
        oldObjectDestroyed = oldObjectDestroyed && entry.second != before;
    EXPECT_TRUE(oldObjectDestroyed);

    // Pushed directly, the release waits for the next run even though the render thread is idle.
    queue->pushChainCommand(kind, chain);
    EXPECT_FALSE(graphics->getChainFreeMask(kind)[chain]);
    queue->run();
    EXPECT_EQ(grown->getNumChainElements(chain), 0u);
    EXPECT_TRUE(graphics->getChainFreeMask(kind)[chain]);

    // Covers the initial chains and the added one, skipping the chain the queued release has
    // already given back.
    for (int i = 0; i <= initial; ++i)
        if (i != chain)
            graphics->releaseBillboardChain(kind, i);
}

// A kind that runs out while the render thread draws (the logic thread then lacks the GL context)
// hands out the next chain at once and grows its object when the frame is settled; updates of
// the new chain wait for the growth, the other chains keep their elements.
TEST_F(BillboardChainPoolTest, KindRunningOutDuringAFrameGrowsAtTheNextIdleMoment)
{
    const int kind = RibbonTrailKind::LongTurbulence;
    const int initial = static_cast<int>(graphics->getChainFreeMask(kind).size());
    for (int i = 0; i < initial; ++i)
    {
        ASSERT_EQ(graphics->acquireBillboardChain(kind), i);
        graphics->updateBillboardChain(kind, i, line(3, static_cast<float>(i)));
    }
    Ogre::BillboardChain* before = graphics->getChainSet(kind);

    clock->renderStep = true;
    graphics->renderFrame(); // the frame goes to the render thread, and the context with it
    ASSERT_FALSE(graphics->getGlContextHandOver().isHeldByThisThread());
    EXPECT_EQ(graphics->acquireBillboardChain(kind), initial);
    EXPECT_EQ(graphics->acquireBillboardChain(kind), initial + 1);
    EXPECT_EQ(graphics->getChainSet(kind), before) << "no chain object is built without the context";
    // The mask grows at once while the object does not, so until the growth runs there are two
    // more flags than chains.
    EXPECT_EQ(graphics->getChainFreeMask(kind), std::vector<bool>(initial + 2, false));
    // This index does not exist in the current object yet, so the update can only be carried out
    // after the growth.
    graphics->updateBillboardChain(kind, initial + 1, line(2, 7.0f));

    // Order matters: the sync settles the frame and brings the context back to this thread, and
    // only then can the queue run build the larger object.
    clock->renderStep = false;
    graphics->syncWithRenderThread();
    queue->run();
    Ogre::BillboardChain* grown = graphics->getChainSet(kind);
    ASSERT_NE(grown, before);
    // Both chains handed out during the frame are there after a single queue run.
    EXPECT_EQ(grown->getNumberOfChains(), static_cast<size_t>(initial + 2));
    EXPECT_EQ(grown->getParentSceneNode(), graphics->getCurrentScene()->getRootSceneNode());
    for (int i = 0; i < initial; ++i)
        expectChainHolds(grown, i, line(3, static_cast<float>(i)));
    expectChainHolds(grown, initial + 1, line(2, 7.0f));

    // The grown object draws, and a chain handed out before the growth ran is usable at idle.
    clock->renderStep = true;
    graphics->renderFrame();
    clock->renderStep = false;
    graphics->syncWithRenderThread();
    graphics->updateBillboardChain(kind, initial, line(4, 1.0f));
    expectChainHolds(grown, initial, line(4, 1.0f));
    // A refused turn is counted when a thread asks for the context while another holds it, so zero
    // means the growth and both frames kept to the hand-over.
    EXPECT_EQ(graphics->getGlContextHandOver().getRefusedTurns(), 0);
    for (int i = 0; i < initial + 2; ++i)
        graphics->releaseBillboardChain(kind, i);
}

TEST_F(BillboardChainPoolTest, PoolSurvivesTheSceneResetOfAStateSwitch)
{
    graphics->resetScenes();
    // Fetched after the reset, as are the chain objects below, since pointers taken earlier may no
    // longer be valid.
    Ogre::SceneManager* sceneManager = graphics->getCurrentScene()->getSceneManager();
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        Ogre::BillboardChain* chainObject = graphics->getChainSet(kind);
        bool owned = false;
        for (const auto& entry : sceneManager->getMovableObjects("BillboardChain"))
            owned = owned || entry.second == chainObject;
        // Ownership is established by comparing addresses before the object is used, so a stale
        // pointer ends the test here instead of being followed below.
        ASSERT_TRUE(owned) << "the pool points at a destroyed chain object";
        EXPECT_EQ(chainObject->getParentSceneNode(), sceneManager->getRootSceneNode());
        const int chain = graphics->acquireBillboardChain(kind);
        graphics->updateBillboardChain(kind, chain, line(2, 1.0f));
        expectChainHolds(chainObject, chain, line(2, 1.0f));
        graphics->releaseBillboardChain(kind, chain);
    }
}
