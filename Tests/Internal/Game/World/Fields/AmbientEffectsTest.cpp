// The cloud layer and the ether field on the shared window, around the stand-in altar backdrop:
// how they build, stream ahead, fade, tint their materials, and hold their changes back while
// the render thread may draw.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/EtherField.h"
#include "GameEngine/Scene/BillboardGroup.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreTextureUnitState.h>

#include <memory>

namespace
{
class AmbientEffectsTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        saved = *clock;
        clock->renderStep = true;
        clock->logicStep = true;
        clock->renderStepSeconds = 0.02f;
        clock->timeScale = 1.0f;
        Singleton<AltarBackdrop>::create();
        backdrop = Singleton<AltarBackdrop>::instance;
        backdrop->place(Ogre::Vector3(100.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    }
    void TearDown() override
    {
        clouds.reset();
        ether.reset();
        Singleton<AltarBackdrop>::destroy();
        *clock = saved;
        ModelObjectFixture::TearDown();
    }
    // Clouds whose billboard does not show the layer's position and alpha, or not the cloud's
    // size while it is visible and zero size while it is not.
    int unshownClouds() const
    {
        int count = 0;
        for (size_t i = 0; i < clouds->getClouds().size(); ++i)
        {
            const Ogre::Billboard* billboard =
                clouds->getGroups()[i / 10]->getBillboardSet()->getBillboard(static_cast<unsigned>(i % 10));
            const CloudLayer::CloudState& cloud = clouds->getClouds()[i];
            const float size = cloud.alpha < CloudLayer::invisibleAlpha ? 0.0f : cloud.size;
            if (billboard->getPosition() != cloud.position || billboard->getColour().a != cloud.alpha ||
                !billboard->hasOwnDimensions() || billboard->getOwnWidth() != size ||
                billboard->getOwnHeight() != size)
                ++count;
        }
        return count;
    }
    static Ogre::ColourValue firstUnitColour(const char* material)
    {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, "General");
        return m->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getColourBlendMode().colourArg1;
    }

    AltarBackdrop* backdrop = nullptr;
    std::unique_ptr<CloudLayer> clouds;
    std::unique_ptr<EtherField> ether;
    GameClock saved;
};
}

TEST_F(AmbientEffectsTest, CloudShellsBuildStreamAheadAndFade)
{
    clouds = std::make_unique<CloudLayer>();
    clouds->build();
    ASSERT_EQ(clouds->getGroups().size(), 3u);
    ASSERT_EQ(clouds->getClouds().size(), 30u);
    for (BillboardGroup* group : clouds->getGroups())
        EXPECT_EQ(group->getBillboardSet()->getRenderQueueGroup(), 94);
    EXPECT_EQ(clouds->getGroups()[2]->getBillboardSet()->getMaterialName(), "Cloud2");
    const Ogre::Vector3 point = backdrop->getFollowedPoint();
    for (size_t i = 0; i < 10; ++i) // the near shell
    {
        const float distance = clouds->getClouds()[i].position.distance(point);
        EXPECT_GE(distance, 500.0f - 1e-2f);
        EXPECT_LE(distance, 1000.0f + 1e-2f);
        EXPECT_GE(clouds->getClouds()[i].size, 500.0f);
        EXPECT_LE(clouds->getClouds()[i].size, 1000.0f);
    }
    for (size_t i = 20; i < 30; ++i) // the far shell
        EXPECT_GE(clouds->getClouds()[i].size, 4000.0f);
    // At the start point the shells are mostly in view: those show at their size.
    clouds->update();
    int visible = 0;
    for (const CloudLayer::CloudState& cloud : clouds->getClouds())
        visible += cloud.alpha >= CloudLayer::invisibleAlpha ? 1 : 0;
    EXPECT_GT(visible, 0);
    EXPECT_EQ(unshownClouds(), 0);

    // Far away with no travel direction: nothing moves, everything fades to 0.
    backdrop->place(Ogre::Vector3(100000.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    const std::vector<CloudLayer::CloudState> before = clouds->getClouds();
    clouds->update();
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(clouds->getClouds()[i].position, before[i].position);
        EXPECT_EQ(clouds->getClouds()[i].alpha, 0.0f);
    }
    EXPECT_EQ(unshownClouds(), 0); // all invisible: every billboard has zero size
    // Travelling along +X: every cloud that comes back lands ahead of the plane, on its shell.
    backdrop->place(Ogre::Vector3(100000.0f, 0.0f, 0.0f), Ogre::Vector3(50.0f, 0.0f, 0.0f));
    for (int pass = 0; pass < 20; ++pass)
        clouds->update();
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (clouds->getClouds()[i].position != before[i].position)
        {
            ++moved;
            const Ogre::Vector3 rel = clouds->getClouds()[i].position - backdrop->getFollowedPoint();
            EXPECT_GE(rel.x, -1e-2f);
            EXPECT_NEAR(rel.length(), clouds->getRings()[i].radius, 0.5f);
        }
    EXPECT_GT(moved, 0);
    // The billboards show the layer's positions (the render thread was idle).
    EXPECT_EQ(unshownClouds(), 0);
}

// The cloud pictures' fully transparent fragments are rejected before blending (a third of
// every screen-sized quad); they changed no pixel, so the picture is the same without rejection.
TEST_F(AmbientEffectsTest, CloudsRejectOnlyFragmentsThatChangeNothing)
{
    clouds = std::make_unique<CloudLayer>();
    clouds->build();
    clouds->update();
    const Capture rejecting(camera());
    std::vector<Ogre::Pass*> passes;
    for (const char* name : {"Cloud0", "Cloud1", "Cloud2"})
    {
        Ogre::Pass* pass = Ogre::MaterialManager::getSingleton().getByName(name, "General")->getTechnique(0)->getPass(0);
        EXPECT_EQ(pass->getAlphaRejectFunction(), Ogre::CMPF_GREATER) << name;
        EXPECT_EQ(pass->getAlphaRejectValue(), 0) << name;
        pass->setAlphaRejectFunction(Ogre::CMPF_ALWAYS_PASS);
        passes.push_back(pass);
    }
    const Capture blendingAll(camera());
    for (Ogre::Pass* pass : passes)
        pass->setAlphaRejectFunction(Ogre::CMPF_GREATER);
    EXPECT_TRUE(rejecting.pixels == blendingAll.pixels);
    size_t clouded = 0;
    for (size_t index = 0; index + 3 < rejecting.pixels.size(); index += 4)
        clouded += rejecting.pixels[index] > 0 || rejecting.pixels[index + 1] > 0 ? 1 : 0;
    EXPECT_GT(clouded, rejecting.pixels.size() / 40) << "clouds are in view";
}

TEST_F(AmbientEffectsTest, ChangesWaitWhileTheRenderThreadMayDraw)
{
    clouds = std::make_unique<CloudLayer>();
    clouds->build();
    ether = std::make_unique<EtherField>();
    ether->build();
    const Ogre::ColourValue red(1.0f, 0.0f, 0.0f, 1.0f);
    const Ogre::ColourValue farBefore = firstUnitColour("Cloud2");

    clock->renderIdle = false;
    const size_t queued = queue->size();
    clouds->setColour(red);
    ether->setColour(red);
    backdrop->place(Ogre::Vector3(100.0f, 0.0f, 5000.0f), Ogre::Vector3(0.0f, 0.0f, 10.0f));
    clouds->update();
    EXPECT_GT(queue->size(), queued);
    EXPECT_NE(firstUnitColour("Cloud0"), red);
    EXPECT_GT(unshownClouds(), 0);

    clock->renderIdle = true;
    queue->run();
    EXPECT_EQ(firstUnitColour("Cloud0"), red);
    EXPECT_EQ(firstUnitColour("Cloud1"), red);
    EXPECT_EQ(firstUnitColour("StarDust2"), red);
    EXPECT_EQ(firstUnitColour("Cloud2"), farBefore); // the far shell keeps its colour
    EXPECT_EQ(unshownClouds(), 0);

    // Destroyed with changes still queued: they are dropped, not run on a deleted layer.
    clock->renderIdle = false;
    clouds->update();
    clouds.reset();
    clock->renderIdle = true;
    queue->run();
    clouds = std::make_unique<CloudLayer>();
    clouds->setColour(Ogre::ColourValue::White);
    ether->setColour(Ogre::ColourValue::White);
}

TEST_F(AmbientEffectsTest, EtherRaysStayAroundTheViewAndStretchWithSpeed)
{
    ether = std::make_unique<EtherField>();
    ether->build();
    ASSERT_EQ(ether->getRays().size(), 50u);
    for (ModelObject* ray : ether->getRays())
        EXPECT_EQ(ray->getAlpha(), 0.0f);

    // At rest, far from every ray: one ray moves per update.
    backdrop->place(Ogre::Vector3(0.0f, 0.0f, 1000.0f), Ogre::Vector3::ZERO);
    ether->update();
    EXPECT_EQ(ether->getMovedCount(), 1);

    // At speed 1000 the region is 96 / 120 and the rays are about 31.7 long; within a few updates
    // every ray is back in range, ahead of the travel plane through the region's centre.
    backdrop->place(Ogre::Vector3(0.0f, 0.0f, 1000.0f), Ogre::Vector3(0.0f, 0.0f, 1000.0f));
    for (int pass = 0; pass < 40; ++pass)
        ether->update();
    const Ogre::Vector3 centre = backdrop->getFollowedPoint() + backdrop->viewAxis * 60.0f;
    for (size_t i = 0; i < ether->getRays().size(); ++i)
    {
        const Ogre::Vector3& p = ether->getRayPositions()[i];
        EXPECT_LE(p.distance(centre), 120.0f + 1e-2f);
        EXPECT_NEAR(ether->getRays()[i]->getLocalScale().z, 31.7f, 0.05f);
    }
    ether->shiftOrigin(Ogre::Vector3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(ether->getRays()[0]->getNodePosition(), ether->getRayPositions()[0]);
    ether->reset();
    for (ModelObject* ray : ether->getRays())
        EXPECT_EQ(ray->getAlpha(), 0.0f);
}
