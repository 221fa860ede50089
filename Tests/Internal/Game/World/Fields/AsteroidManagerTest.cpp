// The asteroid field without a window, on the game's own templates: counts per size, variants
// by pool, the streaming pass that puts asteroids left behind back ahead, the distance fade, the
// kill reports, and a clear that leaves the manager ready for the next populate.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Internal/Game/World/WorldManagerTestSupport.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
class AsteroidManagerTest : public HeadlessWorldTest
{
protected:
    void SetUp() override
    {
        HeadlessWorldTest::SetUp();
        manager = std::make_unique<AsteroidManager>();
    }
    void TearDown() override
    {
        manager.reset();
        HeadlessWorldTest::TearDown();
    }
    size_t activeOfType(size_t size, int type) const
    {
        size_t count = 0;
        for (const auto& entry : manager->getPools()[size].getActive())
            count += entry.typeId == type ? 1 : 0;
        return count;
    }
    // Physics steps until every asteroid has turned solid.
    void settle()
    {
        for (int step = 0; step < 3; ++step)
        {
            clock->gameMs += 10;
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            manager->update();
            manager->updateFrame();
        }
    }

    std::unique_ptr<AsteroidManager> manager;
};
}

TEST_F(AsteroidManagerTest, PopulateClampsTheCountAndPoolsByVariant)
{
    manager->populate(1000, 2000.0f, 10.0f, 10.0f);
    EXPECT_EQ(manager->getMaximumCount(), 300u);
    const size_t counts[] = {180, 90, 30};
    const float halfExtent[] = {400.0f, 800.0f, 1600.0f};
    for (size_t size = 0; size < 3; ++size)
    {
        ASSERT_EQ(manager->getPools()[size].getActive().size(), counts[size]);
        // Variant 2 loads the "1" template but stays its own type.
        EXPECT_EQ(activeOfType(size, 0), counts[size] / 3);
        EXPECT_EQ(activeOfType(size, 2), counts[size] / 3);
        for (const auto& entry : manager->getPools()[size].getActive())
        {
            Ogre::Vector3 p;
            entry.object->getPosition(p);
            EXPECT_LE(std::fabs(p.x), halfExtent[size] + 1e-2f);
            EXPECT_LE(std::fabs(p.z), halfExtent[size] + 1e-2f);
        }
    }
    // A clear deletes them all and keeps three empty pools: the next populate works.
    manager->clear();
    ASSERT_EQ(manager->getPools().size(), 3u);
    for (const auto& pool : manager->getPools())
        EXPECT_TRUE(pool.getActive().empty() && pool.getFree().empty());
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    EXPECT_EQ(manager->getPools()[0].getActive().size(), 3u);
    EXPECT_EQ(manager->getPools()[1].getActive().size(), 1u);
    EXPECT_EQ(manager->getPools()[2].getActive().size(), 0u);
    // Recycled asteroids are handed out again for the same variant only.
    manager->recycleAll();
    EXPECT_EQ(manager->getPools()[0].getFree().size(), 3u);
    Asteroid* again = manager->loadAsteroid(0, 1, Ogre::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(manager->getPools()[0].getFree().size(), 2u);
    ASSERT_NE(again, nullptr);
    Ogre::Vector3 p;
    again->getPosition(p);
    // Read back through the body's transform: float rounding, which depends on the random scale.
    EXPECT_TRUE(p.positionEquals(Ogre::Vector3(1.0f, 2.0f, 3.0f), 1e-3f)) << p;
}

TEST_F(AsteroidManagerTest, AsteroidsLeftBehindComeBackAheadAndFadeWithDistance)
{
    manager->populate(30, 2000.0f, 10.0f, 10.0f);
    settle();
    // The player flies 5000 units along +X: the whole field lies behind.
    backdrop->place(Ogre::Vector3(5000.0f, 0.0f, 0.0f), Ogre::Vector3(100.0f, 0.0f, 0.0f));
    manager->stream();
    for (size_t size = 0; size < 3; ++size)
    {
        const float radius = manager->getSizeRadius()[size];
        for (const auto& entry : manager->getPools()[size].getActive())
        {
            Ogre::Vector3 p;
            entry.object->getPosition(p);
            const Ogre::Vector3 d = p - backdrop->getFollowedPoint();
            EXPECT_GE(d.length(), radius - 10.0f - 1e-2f);
            EXPECT_LT(d.length(), radius + 1e-2f);
            EXPECT_GT(d.x, 0.0f);
            EXPECT_LE(std::fabs(d.y) / d.x, 0.5f + 1e-4f);
            EXPECT_LE(std::fabs(d.z) / d.x, 0.5f + 1e-4f);
        }
    }
    // Respawned asteroids materialise again; once solid they fade by distance. The positions are
    // random: one placed inside another vanishes at once, so the check takes one that turned solid.
    settle();
    Asteroid* asteroid = nullptr;
    for (const auto& entry : manager->getPools()[0].getActive())
        if (Asteroid* candidate = entry.object->asAsteroid(); candidate && candidate->hasContactResponse())
        {
            asteroid = candidate;
            break;
        }
    ASSERT_NE(asteroid, nullptr);
    EXPECT_FLOAT_EQ(asteroid->getFadeDistanceSquared(), 500.0f * 500.0f);
    EXPECT_FLOAT_EQ(asteroid->getClearDistanceSquared(), 450.0f * 450.0f);
    Ogre::Vector3 p;
    asteroid->getPosition(p);
    backdrop->place(p, Ogre::Vector3::ZERO);
    asteroid->updateFade();
    ASSERT_TRUE(asteroid->hasContactResponse());
    EXPECT_FLOAT_EQ(asteroid->getAlphaValue(), 1.0f);
    backdrop->place(p + Ogre::Vector3(600.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO);
    asteroid->updateFade();
    EXPECT_FLOAT_EQ(asteroid->getAlphaValue(), 0.0f);
}

TEST_F(AsteroidManagerTest, KillReportsScoreAndAskForUnitsBySize)
{
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    Asteroid* asteroid = manager->getPools()[1].getActive().front().object->asAsteroid();
    ASSERT_NE(asteroid, nullptr);
    asteroid->reportKillFirst();
    asteroid->reportKillSecond();
    EXPECT_EQ(Singleton<PopulationController>::instance->requestCount, 1);
    // Medium asteroids are 30 to 60 across: 2 to 4 units.
    EXPECT_GE(Singleton<PopulationController>::instance->lastCount, 2);
    EXPECT_LE(Singleton<PopulationController>::instance->lastCount, 4);
    EXPECT_EQ(Singleton<ScoreManager>::instance->hitCount, 1);
}

TEST_F(AsteroidManagerTest, TemplatesWriteTheirRootAndEmptyDataBlockAndReadBack)
{
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    Asteroid* asteroid = manager->getPools()[0].getActive().front().object->asAsteroid();
    ASSERT_NE(asteroid, nullptr);
    const std::string path = temporaryPath("AsteroidWritten.xml").string();
    asteroid->saveTemplate(path);
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "ASTEROID");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->firstChildElement("AsteroidData"), nullptr);
    EXPECT_NE(root->firstChildElement("HULL"), nullptr);
    Asteroid copy(path, Ogre::Vector3::ZERO, 10.0f, 9.0f);
    EXPECT_TRUE(copy.isBuilt());
    EXPECT_TRUE(copy.isMaterialising()); // the "ASTEROID" root places it
    std::remove(path.c_str());
}

TEST_F(AsteroidManagerTest, ALimbusPreBuildsTheOtherAreasAsteroidsAndUsesItsOwn)
{
    Singleton<AreaCatalogue>::create();
    Singleton<AreaCatalogue>::instance->areas = {Area(Ogre::ColourValue::White, true)};
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    EXPECT_FALSE(manager->isPreWarmPending());
    // Sizes 0 and 1: 3 and 1 asteroids of variants 0 to 2 built ahead and freed, then the
    // limbus's own variant 3 in play.
    EXPECT_EQ(manager->getPools()[0].getFree().size(), 3u);
    EXPECT_EQ(manager->getPools()[1].getFree().size(), 1u);
    EXPECT_EQ(activeOfType(0, 3), 3u);
    EXPECT_EQ(activeOfType(1, 3), 1u);
    // Limbus asteroids are scaled uniformly.
    const Ogre::Vector3 scale = manager->getPools()[0].getActive().front().object->getScale();
    EXPECT_FLOAT_EQ(scale.x, scale.y);
    EXPECT_FLOAT_EQ(scale.y, scale.z);
    // Leaving the limbus builds nothing: the pre-built variants are handed out.
    Singleton<AreaCatalogue>::instance->areas[0].limbus = false;
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    EXPECT_TRUE(manager->getPools()[0].getFree().empty());
    EXPECT_EQ(manager->getPools()[0].getActive().size(), 6u);
    manager->clear();
    EXPECT_TRUE(manager->isPreWarmPending());
    Singleton<AreaCatalogue>::destroy();
}

TEST_F(AsteroidManagerTest, SolidityFadingAndAsteroidsPlacedInsideSomething)
{
    EXPECT_TRUE(manager->hasSolidAsteroid()); // no asteroid at all
    manager->populate(5, 2000.0f, 10.0f, 10.0f);
    EXPECT_FALSE(manager->hasSolidAsteroid()); // all still materialising
    settle();
    EXPECT_TRUE(manager->hasSolidAsteroid());
    manager->fadeOutField();
    EXPECT_FALSE(manager->isFieldShown());
    manager->fadeInField();
    EXPECT_TRUE(manager->isFieldShown());

    // An asteroid materialising where a solid one already is vanishes at once.
    Asteroid* solid = manager->getPools()[0].getActive()[0].object->asAsteroid();
    Ogre::Vector3 place;
    solid->getPosition(place);
    Asteroid* late = manager->loadAsteroid(0, 0, place);
    ASSERT_TRUE(late && late->isMaterialising());
    EXPECT_EQ(late->onContact(nullptr, solid, nullptr, place) & 1, 0);
    EXPECT_FALSE(late->isMaterialising());
    EXPECT_TRUE(late->isDestroyed());
    // The solid one keeps counting contacts with solid elements.
    EXPECT_EQ(solid->onContact(nullptr, manager->getPools()[0].getActive()[1].object, nullptr, place) & 1, 1);
}

TEST_F(AsteroidManagerTest, TheAreaTintIsBroughtToItsBrightnessAndBlackStaysBlack)
{
    const Ogre::ColourValue tint = AsteroidManager::asteroidTint(Ogre::ColourValue(1.0f, 0.5f, 0.25f, 0.8f));
    EXPECT_NEAR(std::sqrt(tint.r * tint.r + std::pow(1.15f * tint.g, 2.0f) + std::pow(0.95f * tint.b, 2.0f)), 0.075f,
                1e-6f);
    EXPECT_NEAR(tint.g / tint.r, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(tint.a, 0.8f);

    manager->populate(6, 2000.0f, 10.0f, 10.0f);
    manager->tintAsteroids(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    const Ogre::ColourValue black = manager->getTint();
    EXPECT_EQ(black, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(std::isnan(black.r));
}
