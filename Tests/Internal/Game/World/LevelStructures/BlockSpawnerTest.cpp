// Blocks and spawners on the game's own templates: matrix cells (hollow interior, the kind walk,
// positions), the readers' counts, scale 14 on every block handed out, drops and enemy requests;
// the spawner's countdown on real render time, its activation, its defaults and its writer, and
// the spawner manager's kinds and size factors.

#include "Game/World/LevelStructures/Block.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/Spawner.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/Items/ItemWeaponUp.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include "Internal/Game/World/ItemTestSupport.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Runs blocks and spawners from their templates inside the world that ItemWorldTest prepares, with
// a new block manager and a new spawner manager for each test. The tests create objects through
// the managers, then read the effects where the rest of the game would receive them: the active
// pool, the last item made, the reported goal events and the last request held by the population
// controller. Spawners move only when a test calls frame, which sets the clock's values before it
// updates them.
class BlockSpawnerTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        // The base comes first so that both managers are built in a world that is already set up;
        // TearDown takes the steps in reverse.
        ItemWorldTest::SetUp();
        blocks = std::make_unique<BlockManager>();
        spawners = std::make_unique<SpawnerManager>();
    }
    void TearDown() override
    {
        spawners.reset();
        blocks.reset();
        ItemWorldTest::TearDown();
    }
    // A "BLOCKSMATRICES" element read from text.
    XmlElement* parse(const char* text)
    {
        // The document is a member because the returned element belongs to it. The next call
        // replaces it, so an element from an earlier call must not be used after that.
        document = std::make_unique<XmlDocument>();
        document->parse(text);
        return document->firstChildElement("BLOCKSMATRICES");
    }
    void frame(Spawner& spawner, float seconds)
    {
        clock->renderStepSeconds = seconds;
        // The step is cut to whole milliseconds: 0.05 seconds adds 50.
        clock->gameMs += static_cast<uint32_t>(seconds * 1000.0f);
        spawner.updateVisuals();
    }

    std::unique_ptr<BlockManager> blocks;
    std::unique_ptr<SpawnerManager> spawners;
    std::unique_ptr<XmlDocument> document;
};

size_t countKind(const std::vector<int>& cells, int kind)
{
    // std::count returns a signed number; the cast lets callers compare it with container sizes.
    return static_cast<size_t>(std::count(cells.begin(), cells.end(), kind));
}
}

TEST_F(BlockSpawnerTest, MatrixCells)
{
    const std::vector<int> hollow3 = BlockManager::cellKinds(3, 3, 3, true, 0, 0);
    // Of 27 cells only the one that touches no face is taken out, which leaves 26.
    EXPECT_EQ(hollow3.size() - countKind(hollow3, BlockManager::removedCell), 26u);
    // The middle cell is 1 + 3 * 1 + 9 * 1 = 13, whichever axis runs fastest.
    EXPECT_EQ(hollow3[13], BlockManager::removedCell);
    // With two cells per axis every cell lies on a face, so a hollow matrix loses none.
    EXPECT_EQ(countKind(BlockManager::cellKinds(2, 2, 2, true, 0, 0), BlockManager::removedCell), 0u);
    // The last two arguments are the numbers of kind-1 and kind-2 cells: two ones, then one two,
    // and the cell left over is kind 0.
    EXPECT_EQ(BlockManager::cellKinds(2, 2, 1, false, 2, 1), (std::vector<int>{1, 1, 2, 0}));
    // Counts larger than the matrix are cut off: five kind-2 blocks asked for, two cells filled.
    EXPECT_EQ(BlockManager::cellKinds(2, 1, 1, false, 0, 5), (std::vector<int>{2, 2}));
    // Kind 1 is served first, so nine of them use up the three cells and kind 2 gets none.
    EXPECT_EQ(BlockManager::cellKinds(3, 1, 1, false, 9, 9), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(BlockManager::cellKinds(0, 3, 3, false, 1, 1).empty());
    // The walk skips the hollow interior: 3 x 3 x 3 with 13 kind-1 blocks ends at cell 13 + 1.
    const std::vector<int> walk = BlockManager::cellKinds(3, 3, 3, true, 13, 1);
    // Cells 0 to 12 take the thirteen kind-1 blocks. Cell 13 is removed and uses up no block, so
    // the single kind-2 block lands in 14 and cell 15 falls back to kind 0.
    EXPECT_EQ(walk[12], 1);
    EXPECT_EQ(walk[14], 2);
    EXPECT_EQ(walk[15], 0);
}

TEST_F(BlockSpawnerTest, MatricesArePlacedScaledAndCountedByTheirChildren)
{
    // A quarter turn about Y sends the x axis to -z, so a reader that ignored the rotation would
    // put the row in the wrong place.
    const Ogre::Quaternion turn(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    XmlElement* root = parse("<BLOCKSMATRICES Number=\"5\"><BlocksMatrix>"
                             "<DimensionsData DimensionX=\"3\" DimensionY=\"1\" DimensionZ=\"1\" />"
                             "<LocalPositionData LocalPositionX=\"1\" LocalPositionY=\"0\" LocalPositionZ=\"0\" />"
                             "</BlocksMatrix><BlocksMatrix><DimensionsData DimensionX=\"2\" /></BlocksMatrix>"
                             "</BLOCKSMATRICES>");
    ASSERT_TRUE(root);
    // Five announced, two present (the second without a full set of dimensions builds nothing).
    blocks->readBlocksMatrices(root, Ogre::Vector3(0, 0, 100), turn, 10.0f);
    const auto& active = blocks->getPool().getActive();
    ASSERT_EQ(active.size(), 3u);
    // The local position is multiplied by the factor 10 and then turned: (1, 0, 0) becomes (0, 0,
    // -10), which puts the centre at (0, 0, 90).
    const Ogre::Vector3 centre = Ogre::Vector3(0, 0, 100) + turn * Ogre::Vector3(10, 0, 0);
    const Ogre::Vector3 x = turn.xAxis();
    for (size_t index = 0; index < 3; ++index)
    {
        Ogre::Vector3 position;
        active[index].object->getPosition(position);
        // The row is centred on its position, so the three blocks stand at -1, 0 and 1 spacings.
        // The index is cast before the subtraction because an unsigned 0 - 1 would wrap round.
        const Ogre::Vector3 expected = centre + BlockManager::spacing * (static_cast<float>(index) - 1.0f) * x;
        EXPECT_TRUE(position.positionEquals(expected, 1e-3f)) << index;
        EXPECT_EQ(active[index].object->getScale(), Ogre::Vector3(14.0f)) << index;
    }
    // No count: nothing.
    blocks->clear();
    // The matrix itself is a complete 1 x 1 x 1, so only the missing Number can explain an empty
    // pool.
    blocks->readBlocksMatrices(parse("<BLOCKSMATRICES><BlocksMatrix><DimensionsData DimensionX=\"1\" "
                                     "DimensionY=\"1\" DimensionZ=\"1\" /></BlocksMatrix></BLOCKSMATRICES>"),
                               Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f);
    EXPECT_TRUE(blocks->getPool().getActive().empty());
    // A dimension nothing bounds: the matrix has the most cells an axis may have.
    blocks->readBlocksMatrices(parse("<BLOCKSMATRICES Number=\"1\"><BlocksMatrix><DimensionsData DimensionX=\"100000\" "
                                     "DimensionY=\"1\" DimensionZ=\"1\" /></BlocksMatrix></BLOCKSMATRICES>"),
                               Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 1.0f);
    // The other two axes are 1, so the number of blocks equals the limit on the long axis.
    EXPECT_EQ(blocks->getPool().getActive().size(), static_cast<size_t>(BlockManager::maximumMatrixDimension));
}

TEST_F(BlockSpawnerTest, BlocksHandedOutAreScaledAndSetUpByKind)
{
    Block* gas = blocks->createBlock(1, Ogre::Vector3(0, 0, 40), Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(gas);
    EXPECT_EQ(gas->droppedItemKind, 7);
    EXPECT_TRUE(gas->spawnsEnemies);
    EXPECT_EQ(gas->getScale(), Ogre::Vector3(14.0f));
    EXPECT_EQ(gas->getCollisionGroup(), 12); // massless
    // A reset clears the set-up; the manager gives it again with scale 14 on reuse.
    gas->setScale(Ogre::Vector3(3.0f));
    blocks->getPool();
    blocks->clear();
    Block* plain = blocks->createBlock(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(plain->droppedItemKind, 12);
    EXPECT_FALSE(plain->spawnsEnemies);
    Block* bonus = blocks->createBlock(2, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(bonus->droppedItemKind, 12);
    EXPECT_TRUE(bonus->isSwallowable());
    EXPECT_EQ(BlockManager::templatePath(2), "..//XML//Blocks//Block2.xml");
    // A kind without a file of its own falls back to the plain block's template.
    EXPECT_EQ(BlockManager::templatePath(7), "..//XML//Blocks//Block.xml");
    // Mended: the block without a kind, which a reached point goal leaves, had no template.
    Block* goalBlock = blocks->createBlock(-1, Ogre::Vector3(0.0f, 500.0f, 0.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_NE(goalBlock, nullptr);
    EXPECT_EQ(goalBlock->droppedItemKind, 12);

    // A killed block leaves its item for the session's player; kind 2 also reports 2002.
    bonus->droppedItemKind = 2;
    // Whether a block can be swallowed follows its current dropped item, not its template: this
    // same block said yes with item 12 and says no with item 2.
    EXPECT_FALSE(bonus->isSwallowable());
    bonus->destroy(true);
    ASSERT_TRUE(items->getLastItem());
    EXPECT_TRUE(dynamic_cast<ItemWeaponUp*>(items->getLastItem()));
    EXPECT_EQ(items->getLastItem()->getOwner(), player.get());
    EXPECT_EQ(goals->events.back(), 2002);
    // -1 leaves nothing.
    Item* last = items->getLastItem();
    plain->droppedItemKind = -1;
    plain->destroy(true);
    // The same pointer as before shows that no newer item was made.
    EXPECT_EQ(items->getLastItem(), last);
}

TEST_F(BlockSpawnerTest, GasBlocksAskForEnemiesByTheirSize)
{
    auto* population = Singleton<PopulationController>::instance;
    Block* block = blocks->createBlock(1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // Both results stop growing at scale 30, so 45 gives the same 12 and 7.5. Below that the value
    // is a quarter of the scale, 14 giving 3.5, and even scale 0 asks for one enemy.
    const struct
    {
        float scale;
        int count;
        float value;
    } cases[] = {{30.0f, 12, 7.5f}, {45.0f, 12, 7.5f}, {14.0f, 6, 3.5f}, {0.0f, 1, 0.0f}};
    for (const auto& c : cases)
    {
        block->setScale(Ogre::Vector3(c.scale));
        // The report is called directly, without killing the block, so one block can serve for all
        // the scales.
        block->reportKillFirst();
        EXPECT_EQ(population->lastCount, c.count) << c.scale;
        EXPECT_EQ(population->lastUnitType, 9) << c.scale;
        EXPECT_FLOAT_EQ(population->lastValue, c.value) << c.scale;
    }
    block->spawnsEnemies = false;
    // The number of requests is compared because the last count and value would still hold the
    // previous request's data.
    const int requests = population->requestCount;
    block->reportKillFirst();
    EXPECT_EQ(population->requestCount, requests);
}

TEST_F(BlockSpawnerTest, MaterialisingBlockClearsItsSpace)
{
    Block* block = blocks->createBlock(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    block->materialise(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // The clearing below belongs to a block that is materialising, so the test stops here if that
    // state was not reached.
    ASSERT_TRUE(block->isMaterialising());
    TestElement solid;
    solid.clearCollisionFlags();
    EXPECT_EQ(block->onContact(nullptr, &solid, nullptr, Ogre::Vector3::ZERO), 1);
    EXPECT_TRUE(solid.isDestroyed());
    Block* other = blocks->createBlock(0, Ogre::Vector3(1, 0, 0), Ogre::Quaternion::IDENTITY);
    other->materialise(Ogre::Vector3(1, 0, 0), Ogre::Quaternion::IDENTITY);
    // Another materialising block is destroyed too, but the contact returns 0 where the plain
    // solid element gave 1.
    EXPECT_EQ(block->onContact(nullptr, other, nullptr, Ogre::Vector3::ZERO), 0);
    EXPECT_TRUE(other->isDestroyed());
    TestElement mist;
    mist.affector = true; // affectors are not solid...
    EXPECT_EQ(block->onContact(nullptr, &mist, nullptr, Ogre::Vector3::ZERO), 0);
    EXPECT_FALSE(mist.isDestroyed());
}

TEST_F(BlockSpawnerTest, SpawnerCountdownAndActivation)
{
    // Kinds outside 0 to 2 give a null pointer and leave nothing behind in the pool.
    EXPECT_EQ(spawners->createSpawner(3, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
    EXPECT_EQ(spawners->createSpawner(-1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY), nullptr);
    EXPECT_TRUE(spawners->getPool().getActive().empty());

    auto* population = Singleton<PopulationController>::instance;
    // Spawner2: always active, two hornets eight seconds apart.
    Spawner* nest = spawners->createSpawner(2, Ogre::Vector3(0, 0, 200), Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(nest);
    EXPECT_TRUE(nest->isActive());
    EXPECT_EQ(nest->getUnitType(), 12);
    clock->timeScale = 0.0f; // real render time: a stopped game clock does not stop the nest
    frame(*nest, 0.05f);
    // The first unit comes with the very first frame; the eight seconds only separate it from the
    // next one.
    EXPECT_EQ(nest->getSpawned(), 1u);
    EXPECT_EQ(population->lastSource, nest);
    EXPECT_EQ(population->lastUnitType, 12);
    // 159 steps of 0.05 seconds make 7.95 seconds, just short of the interval; the step after the
    // loop completes the eight.
    for (int pass = 0; pass < 159; ++pass)
        frame(*nest, 0.05f);
    EXPECT_EQ(nest->getSpawned(), 1u);
    frame(*nest, 0.05f);
    EXPECT_EQ(nest->getSpawned(), 2u);
    // Twenty more seconds would cover two further intervals, so only the maximum can hold the
    // number at two.
    for (int pass = 0; pass < 400; ++pass)
        frame(*nest, 0.05f);
    EXPECT_EQ(nest->getSpawned(), 2u); // the maximum
    clock->timeScale = 1.0f;

    // Spawner0: wakes within 300 units, never during its first second.
    Singleton<AltarBackdrop>::instance->place(Ogre::Vector3(0, 0, 0), Ogre::Vector3::ZERO);
    Spawner* far = spawners->createSpawner(0, Ogre::Vector3(0, 0, 299), Ogre::Quaternion::IDENTITY);
    // The distance is kept squared, 300 * 300, so it can be compared with a squared length without
    // taking a root.
    EXPECT_FLOAT_EQ(far->getActivationDistanceSquared(), 90000.0f);
    EXPECT_FALSE(far->isActive());
    // At 299 units the spawner is in range, so only its age of half a second keeps it asleep. The
    // next half second completes the first second, and it wakes and spawns in that same frame.
    frame(*far, 0.5f);
    EXPECT_FALSE(far->isActive());
    frame(*far, 0.5f);
    EXPECT_TRUE(far->isActive());
    EXPECT_EQ(far->getSpawned(), 1u);
    // Being awake is not permanent: at 301 units the squared distance is 90601, above 90000, and
    // the next frame puts it back to sleep.
    far->setPosition(Ogre::Vector3(0, 0, 301));
    frame(*far, 0.05f);
    EXPECT_FALSE(far->isActive());
    // A reused spawner starts its count again.
    spawners->clear();
}

TEST_F(BlockSpawnerTest, SpawnerDefaultsWriterAndSizes)
{
    const std::string path = fixture("SpawnerWithoutValues.xml");
    // Built directly from a template without values, this spawner shows the defaults: it is
    // active, but with a maximum of 0 units and unit type -1.
    Spawner bare(nullptr, path, nullptr, nullptr);
    EXPECT_TRUE(bare.isActive());
    EXPECT_EQ(bare.getMaximumUnits(), 0u);
    EXPECT_FLOAT_EQ(bare.getLifeTime(), 0.0f);
    EXPECT_EQ(bare.getExpiryTime(), 0u);
    EXPECT_EQ(bare.getUnitType(), -1);

    Spawner* nest = spawners->createSpawner(0, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    const std::string written = GraphicsTestEnvironment::temporaryFolder() + "/SpawnerWritten.xml";
    nest->saveTemplate(written);
    // This local hides the fixture's member of the same name. The root read below points into it
    // and is valid only as long as it lives.
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, written, "SPAWNER");
    ASSERT_TRUE(root);
    // Starting from 0 keeps an attribute that was not written from passing as 300.
    float distance = 0.0f;
    root->firstChildElement("SpawnerData")->queryFloatAttribute("ActivationDistance", &distance);
    // The file holds the plain distance, not the squared 90000 that the spawner works with.
    EXPECT_FLOAT_EQ(distance, 300.0f);
    std::remove(written.c_str());

    float low = 0.0f;
    float high = 0.0f;
    // The bounds are 1 - 1.5 and 1 + 1.5. The lower one would be -0.5, so it is raised to 0.01,
    // which keeps every factor positive.
    SpawnerManager::scaleBounds(1.5f, low, high);
    EXPECT_FLOAT_EQ(low, 0.01f);
    EXPECT_FLOAT_EQ(high, 2.5f);
    // Spawner1 varies by 0.4 per axis; Spawner2 (no variation) keeps its template scale.
    Spawner* varied = spawners->createSpawner(1, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // Dividing by the template's scale leaves the bare factor of each axis, expected between 1 -
    // 0.4 and 1 + 0.4. The small tolerance in the checks absorbs the rounding of this division.
    const Ogre::Vector3 factors = varied->getScale() / varied->getInitialScale();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_GE(factors[axis], 0.6f - 1e-5f) << axis;
        EXPECT_LT(factors[axis], 1.4f + 1e-5f) << axis;
    }
    Spawner* steady = spawners->createSpawner(2, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(steady->getScale(), steady->getInitialScale());
}
