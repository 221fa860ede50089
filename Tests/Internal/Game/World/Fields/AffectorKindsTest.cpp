// Affector kinds on the shared window: what their models show on screen while the affector's own
// body stays faint.

#include "Game/World/Fields/AffectorKinds.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "Internal/Game/World/ElementTestSupport.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <memory>

namespace
{
class AffectorKindsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        clock->renderStepSeconds = 0.01f;
        clock->timeScale = 1.0f;
        registry = std::make_unique<HeldSingleton<MarkerRegistry>>();
        manager = std::make_unique<AffectorManager>();
    }
    void TearDown() override
    {
        manager.reset();
        registry.reset();
        WorldTest::TearDown();
    }
    AffectorWithModels* request(int type)
    {
        AffectorRequest r;
        r.type = type;
        r.position = &where;
        r.orientation = &Ogre::Quaternion::IDENTITY;
        r.startScale = 1.0f;
        r.power = 100.0f;
        r.colour = &colour;
        return dynamic_cast<AffectorWithModels*>(manager->createAffector(r));
    }
    void run(int steps)
    {
        for (int step = 0; step < steps; ++step)
        {
            advance(10);
            manager->update();
            manager->updateFrame();
        }
    }

    std::unique_ptr<HeldSingleton<MarkerRegistry>> registry;
    std::unique_ptr<AffectorManager> manager;
    Ogre::Vector3 where = Ogre::Vector3(0.0f, 0.0f, 50.0f);
    Ogre::ColourValue colour = Ogre::ColourValue(0.5f, 0.8f, 1.0f, 1.0f);
};
}

TEST_F(AffectorKindsTest, ModelsShowTheirOwnAlphaNotScaledByTheFaintBody)
{
    AffectorWithModels* spark = request(1);
    AffectorWithModels* ray = request(8);
    ASSERT_TRUE(spark && ray);
    run(5);
    // The bodies stay faint: at most a tenth, and 0.0001 for the radial ray.
    EXPECT_LE(spark->getBodyAlpha(), 0.1f);
    EXPECT_NEAR(ray->getBodyAlpha(), 0.0001f, 1e-6f);
    for (AffectorWithModels* affector : {spark, ray})
    {
        int shown = 0;
        for (size_t i = 0; i < affector->getModels().size(); ++i)
        {
            const ModelObject* model = affector->getModels()[i];
            ASSERT_NE(model->getMaterialSet(), nullptr) << model->getMeshFileName();
            // The alpha the materials carry is the model's own.
            EXPECT_NEAR(model->getMaterialSet()->getAppliedAlpha(), affector->getModelAlpha(i), 1e-5f) << i;
            shown += model->getMaterialSet()->getAppliedAlpha() > 0.2f ? 1 : 0;
        }
        EXPECT_GT(shown, 0);
    }
    // A hidden affector hides its models; shown again, they show their own alpha again.
    spark->setAlpha(0.0f);
    for (const ModelObject* model : spark->getModels())
        EXPECT_EQ(model->getMaterialSet()->getAppliedAlpha(), 0.0f);
    spark->setAlpha(0.05f);
    for (size_t i = 0; i < spark->getModels().size(); ++i)
        EXPECT_NEAR(spark->getModels()[i]->getMaterialSet()->getAppliedAlpha(), spark->getModelAlpha(i), 1e-5f);
}
