// The instanced drawing of many entities under Xvfb: a field of lit, textured asteroids drawn in
// a few batches looks as the same entities drawn one by one, opaque, fading and flashing, with
// and without fog; entities out of view are not drawn and a removed entity draws on its own again.

#include "GameEngine/Scene/EntityInstancer.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace
{
class EntityInstancerTest : public ModelObjectFixture
{
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        if (!EntityInstancer::isSupported())
            GTEST_SKIP() << "the render system cannot draw instanced batches";
        try
        {
            Ogre::MeshManager::getSingleton().load("asteroid0.mesh", Ogre::RGN_AUTODETECT);
        }
        catch (const Ogre::Exception& error)
        {
            GTEST_SKIP() << "no asteroid model: " << error.getDescription();
        }
        sceneManager = scene->getSceneManager();
        savedAmbient = sceneManager->getAmbientLight();
        sceneManager->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));
        light = sceneManager->createLight("EntityInstancerTestLight");
        light->setType(Ogre::Light::LT_DIRECTIONAL);
        light->setDiffuseColour(Ogre::ColourValue(0.9f, 0.8f, 0.7f));
        light->setSpecularColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        lightNode = sceneManager->getRootSceneNode()->createChildSceneNode();
        lightNode->attachObject(light);
        lightNode->setDirection(Ogre::Vector3(0.3f, -0.5f, 1.0f), Ogre::Node::TS_WORLD);
        // A field ahead of the camera: three meshes, near and far (several levels of detail),
        // turned and stretched unevenly.
        for (int index = 0; index < 60; ++index)
        {
            const float z = 8.0f + static_cast<float>(index % 5) * 12.0f;
            const float x = (static_cast<float>(index % 6) - 2.5f) * z * 0.15f;
            const float y = (static_cast<float>((index / 6) % 4) - 1.5f) * z * 0.12f;
            ModelObject* asteroid =
                new ModelObject("asteroid" + std::to_string(index % 3) + ".mesh",
                                Ogre::Vector3(0.6f + 0.1f * (index % 4), 0.5f + 0.05f * (index % 3), 0.7f) * (index % 2 ? 0.12f * z : 1.5f), nullptr,
                                Ogre::Vector3(x, y, z),
                                Ogre::Quaternion(Ogre::Degree(37.0f * index), Ogre::Vector3(1.0f, 0.4f, 0.2f).normalisedCopy()));
            asteroid->setAlpha(1.0f);
            asteroids.emplace_back(asteroid);
        }
        asteroids[3]->setAlpha(0.5f);                                      // fading
        asteroids[8]->setAlpha(0.25f);                                     // fading
        asteroids[13]->blendColours(0.7f, 1.0f, 0.2f, 0.1f, nullptr, false, false); // flashing
        // An unlit square: not a look the batches draw.
        ModelObject* square = new ModelObject("SceneTestSquare.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                              Ogre::Vector3(0.0f, 0.0f, 40.0f), Ogre::Quaternion::IDENTITY);
        square->setAlpha(1.0f);
        asteroids.emplace_back(square);
        // One behind the camera.
        ModelObject* behind = new ModelObject("asteroid0.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                              Ogre::Vector3(0.0f, 0.0f, -20.0f), Ogre::Quaternion::IDENTITY);
        behind->setAlpha(1.0f);
        asteroids.emplace_back(behind);
    }
    void TearDown() override
    {
        instancer.reset();
        asteroids.clear();
        if (sceneManager)
        {
            sceneManager->setFog(Ogre::FOG_NONE);
            sceneManager->setAmbientLight(savedAmbient);
            sceneManager->destroySceneNode(lightNode);
            sceneManager->destroyLight(light);
        }
        ModelObjectFixture::TearDown();
    }

    // Pixels whose channels differ by more than the tolerance, of the whole capture.
    static int differingPixels(const Capture& a, const Capture& b, int tolerance)
    {
        int differing = 0;
        for (size_t index = 0; index + 3 < a.pixels.size(); index += 4)
            for (size_t channel = 0; channel < 3; ++channel)
                if (std::abs(int(a.pixels[index + channel]) - int(b.pixels[index + channel])) > tolerance)
                {
                    ++differing;
                    break;
                }
        return differing;
    }
    static int pixelsOtherThanBackground(const Capture& capture)
    {
        int drawn = 0;
        for (size_t index = 0; index + 3 < capture.pixels.size(); index += 4)
            drawn += capture.pixels[index] > 10 || capture.pixels[index + 1] > 10 || capture.pixels[index + 2] < 245;
        return drawn;
    }

    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::ColourValue savedAmbient;
    Ogre::Light* light = nullptr;
    Ogre::SceneNode* lightNode = nullptr;
    std::vector<std::unique_ptr<ModelObject>> asteroids;
    std::unique_ptr<EntityInstancer> instancer;
};
}

TEST_F(EntityInstancerTest, AFieldInAFewBatchesLooksAsItsEntitiesDrawnOneByOne)
{
    struct Case
    {
        const char* name;
        Ogre::FogMode fog;
        float density;
        bool lit;
        bool withBlackLight; // a scene light without colour beside the others: the batches leave it out
    };
    const Case cases[] = {{"no fog", Ogre::FOG_NONE, 0.0f, true, false},
                          {"linear fog", Ogre::FOG_LINEAR, 0.0f, true, false},
                          {"exponential squared fog", Ogre::FOG_EXP2, 0.02f, true, false},
                          {"no light but the ambient", Ogre::FOG_NONE, 0.0f, false, false},
                          {"a black light beside the lit one", Ogre::FOG_NONE, 0.0f, true, true}};
    std::vector<Ogre::MovableObject*> lights;
    for (const auto& named : sceneManager->getMovableObjects(Ogre::LightFactory::FACTORY_TYPE_NAME))
        if (named.second->getVisible())
            lights.push_back(named.second);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sceneManager->setFog(c.fog, Ogre::ColourValue(0.2f, 0.3f, 0.4f), c.density, 10.0f, 60.0f);
        for (Ogre::MovableObject* sceneLight : lights)
            sceneLight->setVisible(c.lit);
        Ogre::Light* black = c.withBlackLight ? scene->createDirectionalLight("EntityInstancerTestBlackLight",
                                                                             Ogre::Vector3(0.3f, -0.5f, 1.0f),
                                                                             Ogre::ColourValue::Black)
                                              : nullptr;
        const Capture oneByOne(camera());
        EXPECT_GT(pixelsOtherThanBackground(oneByOne), captureWidth * captureHeight / 20) << "the field is in view";

        instancer = std::make_unique<EntityInstancer>(sceneManager);
        instancer->attachToScene();
        for (const auto& asteroid : asteroids)
            instancer->add(asteroid->getEntity());
        const Capture instanced(camera());
        const EntityInstancer::FrameCounts counts = instancer->getLastFrameCounts();

        // Rounding apart (the shader lights and fogs in floats as the fixed-function path does),
        // every pixel is the same.
        EXPECT_LE(differingPixels(oneByOne, instanced, 3), captureWidth * captureHeight / 500);
        // The square draws on its own; the one behind the camera not at all.
        EXPECT_EQ(counts.singles, 1u);
        EXPECT_EQ(counts.instances, asteroids.size() - 2);
        // At most one batch per mesh, level of detail and opaque or fading look, and the flashing
        // one's own colour.
        std::set<std::pair<const Ogre::Mesh*, unsigned short>> meshLevels;
        for (const auto& asteroid : asteroids)
            meshLevels.insert({asteroid->getEntity()->getMesh().get(), asteroid->getEntity()->getCurrentLodIndex()});
        EXPECT_GE(meshLevels.size(), 4u) << "the field shows several meshes and levels of detail";
        EXPECT_LE(counts.batches, meshLevels.size() * 2 + 1);
        EXPECT_LT(counts.batches, counts.instances / 2);
        // The lights the batches are lit by.
        const Ogre::LightList& drawnLights = instancer->queryLights();
        EXPECT_EQ(std::count(drawnLights.begin(), drawnLights.end(), black), 0);
        EXPECT_EQ(std::count(drawnLights.begin(), drawnLights.end(), light), c.lit ? 1 : 0);
        instancer.reset();
        if (black)
            scene->destroyLight(black);
    }
    for (Ogre::MovableObject* sceneLight : lights)
        sceneLight->setVisible(true);
}

TEST_F(EntityInstancerTest, ARemovedEntityDrawsOnItsOwnAgain)
{
    instancer = std::make_unique<EntityInstancer>(sceneManager);
    instancer->attachToScene();
    Ogre::Entity* entity = asteroids.front()->getEntity();
    const Ogre::uint32 flags = entity->getVisibilityFlags();
    instancer->add(entity);
    EXPECT_EQ(entity->getVisibilityFlags(), 0u);
    EXPECT_EQ(instancer->getEntityCount(), 1u);
    { const Capture drawn(camera()); }
    EXPECT_EQ(instancer->getLastFrameCounts().instances, 1u);

    instancer->remove(entity);
    EXPECT_EQ(entity->getVisibilityFlags(), flags);
    EXPECT_EQ(instancer->getEntityCount(), 0u);
    { const Capture drawn(camera()); }
    EXPECT_EQ(instancer->getLastFrameCounts().instances, 0u);
}
