// The debris manager on the shared window: preloading and reuse by family, reuse-only requests
// during play, mask bursts that follow a hull, and the scatter of a family-4 burst over its life.

#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/DebrisPieceKinds.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
class DebrisManagerTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
        clock->renderStep = true;
        clock->renderStepSeconds = 0.05f;
        clock->timeScale = 1.0f;
    }
    void TearDown() override
    {
        debris.reset();
        *clock = saved;
        ModelObjectFixture::TearDown();
    }
    size_t freeOf(int32_t family) const
    {
        size_t count = 0;
        for (const auto& entry : debris->getPool().getFree())
            count += entry.typeId == family ? 1 : 0;
        return count;
    }
    // Frame updates until the burst's life is over and its models have faded.
    void play(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / clock->renderStepSeconds + 0.5f); ++frame)
        {
            debris->updateFrame();
            debris->update();
        }
    }

    std::unique_ptr<DebrisManager> debris = std::make_unique<DebrisManager>();
    GameClock saved;
};
}

TEST_F(DebrisManagerTest, PreloadFillsThePoolOnceAndPlayOnlyReuses)
{
    const size_t preload[] = {3, 4, 6, 1, 1, 6, 4, 9};
    const std::vector<int32_t> withoutShells = {2};
    debris->preloadPieces(&withoutShells);
    EXPECT_TRUE(debris->getPool().getActive().empty());
    for (int32_t family = 0; family < 8; ++family)
        EXPECT_EQ(freeOf(family), family == 2 ? 0u : preload[family]) << family;
    debris->preloadPieces(nullptr); // reuses every piece already there
    for (int32_t family = 0; family < 8; ++family)
        EXPECT_EQ(freeOf(family), preload[family]) << family;
    EXPECT_EQ(debris->getPool().getFree().size(), 34u);
    for (const auto& entry : debris->getPool().getFree())
        for (ModelObject* model : entry.object->getModels())
            EXPECT_EQ(model->getAlpha(), 0.0f);

    const Ogre::Vector3 where(1.0f, 2.0f, 3.0f);
    DebrisRequest request;
    request.family = 6;
    request.position = &where;
    for (int count = 0; count < 4; ++count)
        EXPECT_NE(debris->spawnPiece(request), nullptr);
    EXPECT_EQ(debris->spawnPiece(request), nullptr); // all four busy: nothing
    request.family = 8;
    request.reuseOnly = false;
    EXPECT_EQ(debris->spawnPiece(request), nullptr); // no family
}

TEST_F(DebrisManagerTest, MaskBurstsFollowTheHullAndScatterOutAndFade)
{
    debris->preloadPieces(nullptr);
    std::unique_ptr<ModelObject> hull(square(Ogre::Vector3(0.0f, 0.0f, 50.0f)));
    const Ogre::Vector3 start = hull->getWorldPosition();
    debris->spawnMaskEffects(0x100000u | 0x800000u, 1.0f, nullptr, start, Ogre::Quaternion::IDENTITY, 2.0f,
                             Ogre::ColourValue(0.2f, 0.4f, 0.8f), hull.get());
    const auto& active = debris->getPool().getActive();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].typeId, 0);
    EXPECT_EQ(active[1].typeId, 4);
    DebrisPiece* scraps = active[1].object;
    EXPECT_EQ(scraps->getTarget(), hull.get());
    EXPECT_FLOAT_EQ(scraps->getSpread(), 20.0f);
    EXPECT_EQ(scraps->getModels().size(), 120u);

    // The hull moves: the bursts move with it.
    const Ogre::Vector3 moved(5.0f, 0.0f, 0.0f);
    hull->setNodePosition(start + moved);
    debris->updateFrame();
    EXPECT_EQ(scraps->getPosition(), start + moved);

    // Time scale 0: nothing advances.
    clock->timeScale = 0.0f;
    const float elapsed = scraps->getElapsed();
    debris->updateFrame();
    EXPECT_EQ(scraps->getElapsed(), elapsed);
    clock->timeScale = 1.0f;

    play(1.5f - clock->renderStepSeconds);
    ASSERT_EQ(active.size(), 2u) << "the 1.5 s burst still plays";
    auto* scatter = static_cast<DebrisScatter*>(scraps);
    for (size_t i = 0; i < scatter->getModels().size(); ++i)
    {
        const float length = scatter->getDirections()[i].length();
        EXPECT_GE(length, 1.0f - 1e-4f);
        EXPECT_LE(length, 1.5f + 1e-4f);
        const float distance = scatter->getModels()[i]->getNodePosition().distance(scraps->getPosition());
        EXPECT_NEAR(distance, 20.0f * length, 1e-2f);
    }
    play(0.6f);
    // Both are over and faded: back in the free list.
    EXPECT_TRUE(active.empty());
}

TEST_F(DebrisManagerTest, FlashesFaceTheFirstRigsCamera)
{
    debris->preloadPieces(nullptr);
    const Ogre::Quaternion view(Ogre::Radian(0.7f), Ogre::Vector3::UNIT_Y);
    rig->mount->applyPose(Ogre::Vector3::ZERO, view);
    const Ogre::Vector3 where(0.0f, 0.0f, 30.0f);
    DebrisRequest request;
    request.family = 5;
    request.position = &where;
    request.spread = 10.0f;
    DebrisPiece* flash = debris->spawnPiece(request);
    ASSERT_NE(flash, nullptr);
    debris->updateFrame();
    for (ModelObject* model : flash->getModels())
        EXPECT_TRUE(model->getNodeOrientation().equals(view, Ogre::Radian(1e-3f)));
    // Following a hull, a flash turns its forward axis onto the camera's and keeps rolling.
    std::unique_ptr<ModelObject> hull(square(Ogre::Vector3(5.0f, 0.0f, 30.0f)));
    flash->setTarget(hull.get());
    debris->updateFrame();
    for (ModelObject* model : flash->getModels())
        EXPECT_TRUE((model->getNodeOrientation() * Ogre::Vector3::UNIT_Z)
                        .positionEquals(view * Ogre::Vector3::UNIT_Z, 1e-3f));
    EXPECT_EQ(flash->getPosition(), hull->getWorldPosition());
}

// Mended: a burst was only counted and logged; the arenas', the dream's and the selection
// screens' backdrops showed no debris at all.
TEST_F(DebrisManagerTest, BurstsShowTheDefaultScrapsAndTheListedKinds)
{
    struct Case
    {
        std::vector<int32_t> kinds;
        bool listed;
        std::vector<int32_t> families; // of the pieces that play, in order
    };
    const Case cases[] = {
        {{}, false, {3}},       // no list: the default burst
        {{5}, true, {3, 5}},    // kind 5 beside the default burst
        {{5, 6}, true, {3, 5, 6}},
        {{0, 2}, true, {2}},    // kind 0 leaves the default burst out
        {{0, 42}, true, {}},    // an unknown kind shows nothing
    };
    for (const Case& c : cases)
    {
        debris = std::make_unique<DebrisManager>();
        debris->spawnBurst(c.listed ? &c.kinds : nullptr);
        const auto& active = debris->getPool().getActive();
        ASSERT_EQ(active.size(), c.families.size()) << c.kinds.size();
        debris->updateFrame();
        for (size_t index = 0; index < active.size(); ++index)
        {
            EXPECT_EQ(active[index].typeId, c.families[index]);
            const DebrisPiece* piece = active[index].object;
            ASSERT_FALSE(piece->getModels().empty());
            float shown = 0.0f;
            for (const ModelObject* model : piece->getModels())
                shown = std::max(shown, model->getAlpha());
            EXPECT_GT(shown, 0.0f) << "family " << c.families[index];
        }
        // They play out and wait in the pool for the next burst.
        play(3.5f);
        EXPECT_TRUE(active.empty());
    }
}
