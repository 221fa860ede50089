// Model objects in the real scene under Xvfb: what a rig draws, alpha and attach/detach, the
// queueing of changes while the render thread draws, destruction mid-frame and material clones.

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ModelObjects : public ModelObjectFixture
{
};
}

TEST_F(ModelObjects, RigDrawsAnObjectWhereTheCameraProjectsIt)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_FALSE(Capture(camera()).isRed(captureWidth / 2, captureHeight / 2)); // alpha 0: not drawn
    object->setAlpha(1.0f);
    EXPECT_TRUE(Capture(camera()).isRed(captureWidth / 2, captureHeight / 2));

    object->setNodePosition(Ogre::Vector3(3.0f, 0.0f, 10.0f));
    int x = 0, y = 0;
    Capture::project(camera(), Ogre::Vector3(3.0f, 0.0f, 10.0f), x, y);
    EXPECT_LT(x, captureWidth / 2); // the camera's right is world -X
    const Capture moved(camera());
    EXPECT_TRUE(moved.isRed(x, y));
    EXPECT_FALSE(moved.isRed(captureWidth / 2, captureHeight / 2));

    // A whole frame through the rig's viewport on the render thread.
    handOver();
    settle();
    object->setAlpha(0.0f);
    EXPECT_FALSE(Capture(camera()).isRed(x, y));
    object->setAlpha(1.0f);
    EXPECT_TRUE(Capture(camera()).isRed(x, y));
    delete object;
    EXPECT_FALSE(Capture(camera()).isRed(x, y));
}

TEST_F(ModelObjects, AttachAndDetachKeepWorldPoseAndScale)
{
    ModelObject* parent = new ModelObject("", Ogre::Vector3(2.0f, 2.0f, 2.0f), nullptr, Ogre::Vector3(0.0f, 0.0f, 10.0f),
                                          Ogre::Quaternion::IDENTITY);
    ModelObject* child = square(Ogre::Vector3(0.0f, 0.0f, 30.0f));
    child->setAlpha(1.0f);
    parent->attachChildInPlace(child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_TRUE(child->getWorldPosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 30.0f), 1e-4f));
    EXPECT_TRUE(child->getWorldScale().positionEquals(Ogre::Vector3::UNIT_SCALE, 1e-5f));
    EXPECT_TRUE(Capture(camera()).isRed(captureWidth / 2, captureHeight / 2));

    parent->setNodePosition(Ogre::Vector3(-4.0f, 0.0f, 10.0f)); // the child follows
    int x = 0, y = 0;
    Capture::project(camera(), child->getWorldPosition(), x, y);
    EXPECT_TRUE(child->getWorldPosition().positionEquals(Ogre::Vector3(-4.0f, 0.0f, 30.0f), 1e-4f));
    EXPECT_TRUE(Capture(camera()).isRed(x, y));

    parent->detachChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNode()->getParent(), scene->getRootSceneNode());
    EXPECT_TRUE(child->getWorldPosition().positionEquals(Ogre::Vector3(-4.0f, 0.0f, 30.0f), 1e-4f));
    parent->setNodePosition(Ogre::Vector3(0.0f, 0.0f, 10.0f)); // no longer moves the child
    EXPECT_TRUE(Capture(camera()).isRed(x, y));
    delete child;
    delete parent;
}

TEST_F(ModelObjects, ChangesWhileTheRenderThreadDrawsAreQueuedAndRunInOrder)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    handOver();
    const size_t before = queue->size();
    object->setNodePosition(Ogre::Vector3(1.0f, 0.0f, 10.0f));
    object->setNodePosition(Ogre::Vector3(2.0f, 0.0f, 10.0f));
    for (float alpha : {0.8f, 0.4f, 0.5f})
        object->setAlpha(alpha);
    object->setLocalScale(Ogre::Vector3(3.0f, 3.0f, 3.0f));
    EXPECT_FLOAT_EQ(object->getAlpha(), 0.5f);        // the request is stored at once
    EXPECT_FLOAT_EQ(object->getAppliedAlpha(), 1.0f); // applied later
    EXPECT_TRUE(object->getLocalScale().positionEquals(Ogre::Vector3(3.0f, 3.0f, 3.0f)));
    EXPECT_EQ(queue->size(), before + 6);
    // The node moves later; the pose getter answers the request at once, as alpha and scale do.
    EXPECT_TRUE(object->getNode()->getPosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 10.0f)));
    EXPECT_TRUE(object->getNodePosition().positionEquals(Ogre::Vector3(2.0f, 0.0f, 10.0f)));
    // The changes land, in order, as soon as the frame is settled and the scene is ours again.
    settle();
    EXPECT_TRUE(queue->empty());
    EXPECT_TRUE(object->getNodePosition().positionEquals(Ogre::Vector3(2.0f, 0.0f, 10.0f)));
    EXPECT_FLOAT_EQ(object->getAppliedAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(firstPass(object)->getDiffuse().a, 0.5f);
    EXPECT_TRUE(object->getNode()->getScale().positionEquals(Ogre::Vector3(3.0f, 3.0f, 3.0f)));

    // An object made mid-frame gets its entity from the queue.
    handOver();
    ModelObject* late = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_FALSE(late->hasEntity());
    settle();
    EXPECT_TRUE(late->hasEntity());
    delete late;
    delete object;
}

// A change queued while a frame is drawn never lands after a later change made at once: the
// pass that only collects the finished frame lands the queue before a logic step can change the
// object directly (here: hidden while drawing, shown at once afterwards, so it stays shown).
TEST_F(ModelObjects, AQueuedChangeNeverLandsAfterALaterImmediateOne)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    handOver();
    object->setAlpha(0.0f);
    EXPECT_FLOAT_EQ(object->getAppliedAlpha(), 1.0f);
    graphics->waitForRenderThread();
    clock->renderStep = false; // a pass that only collects the finished frame
    graphics->renderFrame();
    ASSERT_TRUE(clock->renderIdle);
    object->setAlpha(1.0f); // a logic step changes it at once
    clock->renderStep = true;
    queue->run(); // the next render step
    EXPECT_FLOAT_EQ(object->getAppliedAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(object->getAlpha(), 1.0f);
    EXPECT_NE(object->getNode()->getParent(), nullptr);
    delete object;
}

TEST_F(ModelObjects, DestroyingMidFrameWaitsForTheFrameAndDropsPendingChanges)
{
    ModelObject* object = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    object->setAlpha(1.0f);
    const std::string cloneName = object->getMaterialSet()->getClonedMaterials().front()->getName();
    handOver();
    object->setNodePosition(Ogre::Vector3(5.0f, 0.0f, 0.0f));
    object->setAlpha(0.0f);
    const size_t queued = queue->size();
    EXPECT_GE(queued, 2u);
    delete object; // the render thread is drawing it
    EXPECT_TRUE(clock->renderIdle);
    EXPECT_EQ(queue->size(), queued - 2);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName(cloneName, "General"));
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName("SceneTestRed", "General"));
    queue->run(); // nothing left runs on the deleted object
}

// Objects of a shared material draw through one material while they are opaque and show their
// own colours; fading or flashing, an object draws its own clone, and the shared one never changes.
TEST_F(ModelObjects, OpaqueUncolouredObjectsOfASharedMaterialDrawThroughOneMaterial)
{
    if (!Ogre::MeshManager::getSingleton().getByName("SceneTestSharedSquare.mesh", "General"))
    {
        Ogre::MaterialManager::getSingleton().getByName("SceneTestRed", "General")->clone("SceneTestShared");
        makeSquareMesh("SceneTestSharedSquare", {"SceneTestShared"});
    }
    SubEntitySet::shareWhenOpaque("SceneTestShared");
    ModelObject* first = square(Ogre::Vector3(0.0f, 0.0f, 10.0f), nullptr, "SceneTestSharedSquare.mesh");
    ModelObject* second = square(Ogre::Vector3(0.0f, 0.0f, 10.0f), nullptr, "SceneTestSharedSquare.mesh");
    auto drawn = [](const ModelObject* object) { return object->getMaterialSet()->getDrawnMaterial(0); };
    auto ownClone = [](const ModelObject* object) { return object->getMaterialSet()->getClonedMaterials().front(); };
    EXPECT_EQ(drawn(first), ownClone(first)); // alpha 0: its own clone
    first->setAlpha(1.0f);
    second->setAlpha(1.0f);
    const Ogre::MaterialPtr shared = drawn(first);
    EXPECT_NE(shared, ownClone(first));
    EXPECT_EQ(drawn(second), shared);
    EXPECT_TRUE(Capture(camera()).isRed(captureWidth / 2, captureHeight / 2));
    const Ogre::Pass* sharedPass = shared->getTechnique(0)->getPass(0);
    const Ogre::ColourValue sharedDiffuse = sharedPass->getDiffuse();

    // Each keeps its own alpha and colours: the shared material never takes them.
    first->setAlpha(0.5f);
    EXPECT_EQ(drawn(first), ownClone(first));
    EXPECT_FLOAT_EQ(firstPass(first)->getDiffuse().a, 0.5f);
    EXPECT_EQ(drawn(second), shared);
    second->blendColours(1.0f, 0.0f, 0.25f, 0.0f, nullptr, false, false);
    EXPECT_EQ(drawn(second), ownClone(second));
    EXPECT_FLOAT_EQ(firstPass(second)->getDiffuse().g, 0.25f);
    EXPECT_EQ(sharedPass->getDiffuse(), sharedDiffuse);
    EXPECT_FLOAT_EQ(sharedDiffuse.a, 1.0f);

    // Back to opaque and uncoloured, both draw through the shared material again.
    second->restoreColours();
    first->setAlpha(0.0f);
    first->setAlpha(1.0f);
    EXPECT_EQ(drawn(first), shared);
    EXPECT_EQ(drawn(second), shared);
    delete first;
    delete second;
}

// Lit objects of a shared material given colours of their own as their default (as altar lights
// and engine lights are tinted): each colour draws through a shared material of its own, objects
// of one colour through the same one, and every object shows its colour on screen.
TEST_F(ModelObjects, SharedMaterialsKeepEachObjectsOwnDefaultColour)
{
    if (!Ogre::MeshManager::getSingleton().getByName("SceneTestSharedLitSquare.mesh", "General"))
    {
        Ogre::Pass* pass = Ogre::MaterialManager::getSingleton()
                               .create("SceneTestSharedLit", "General")
                               ->getTechnique(0)
                               ->getPass(0);
        pass->setCullingMode(Ogre::CULL_NONE);
        pass->setAmbient(Ogre::ColourValue::Black);
        pass->setDiffuse(Ogre::ColourValue::Black);
        pass->setSelfIllumination(Ogre::ColourValue::White);
        makeSquareMesh("SceneTestSharedLitSquare", {"SceneTestSharedLit"});
    }
    SubEntitySet::shareWhenOpaque("SceneTestSharedLit");
    struct Case
    {
        Ogre::Vector3 position;
        Ogre::ColourValue colour;
    };
    const Case cases[] = {{Ogre::Vector3(-2.5f, 0.0f, 10.0f), Ogre::ColourValue::Red},
                          {Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::ColourValue::Green},
                          {Ogre::Vector3(2.5f, 0.0f, 10.0f), Ogre::ColourValue::Red}};
    std::vector<ModelObject*> objects;
    for (const Case& entry : cases)
    {
        ModelObject* object = square(entry.position, nullptr, "SceneTestSharedLitSquare.mesh");
        object->setColours(Ogre::ColourValue::Black, entry.colour, nullptr, true);
        object->setAlpha(1.0f);
        objects.push_back(object);
    }
    auto drawn = [](const ModelObject* object) { return object->getMaterialSet()->getDrawnMaterial(0); };
    for (const ModelObject* object : objects)
        EXPECT_NE(drawn(object), object->getMaterialSet()->getClonedMaterials().front());
    EXPECT_NE(drawn(objects[0]), drawn(objects[1]));
    EXPECT_EQ(drawn(objects[0]), drawn(objects[2]));

    const Capture capture(camera());
    for (size_t index = 0; index < objects.size(); ++index)
    {
        int x = 0, y = 0;
        Capture::project(camera(), cases[index].position, x, y);
        const unsigned char* pixel = &capture.pixels[(y * captureWidth + x) * 4];
        EXPECT_NEAR(pixel[0], cases[index].colour.r * 255.0f, 2.0f) << "object " << index;
        EXPECT_NEAR(pixel[1], cases[index].colour.g * 255.0f, 2.0f) << "object " << index;
        EXPECT_NEAR(pixel[2], cases[index].colour.b * 255.0f, 2.0f) << "object " << index;
    }
    for (ModelObject* object : objects)
        delete object;
}

TEST_F(ModelObjects, EachObjectGetsItsOwnMaterialClones)
{
    ModelObject* first = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    ModelObject* second = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    const Ogre::MaterialPtr firstClone = first->getMaterialSet()->getClonedMaterials().front();
    const Ogre::MaterialPtr secondClone = second->getMaterialSet()->getClonedMaterials().front();
    EXPECT_NE(firstClone->getName(), secondClone->getName());
    EXPECT_EQ(first->getEntity()->getSubEntity(0)->getMaterial(), firstClone);

    const Ogre::ColourValue original = secondClone->getTechnique(0)->getPass(0)->getDiffuse();
    first->setColours(Ogre::ColourValue(0.0f, 0.5f, 0.0f), Ogre::ColourValue::Black, nullptr, false);
    EXPECT_EQ(firstClone->getTechnique(0)->getPass(0)->getDiffuse().r, 0.0f);
    EXPECT_EQ(firstClone->getTechnique(0)->getPass(0)->getDiffuse().g, 0.5f);
    EXPECT_EQ(secondClone->getTechnique(0)->getPass(0)->getDiffuse(), original);
    first->restoreColours();
    EXPECT_EQ(firstClone->getTechnique(0)->getPass(0)->getDiffuse().r, original.r);
    EXPECT_EQ(firstClone->getTechnique(0)->getPass(0)->getDiffuse().g, original.g);

    // A name already taken is skipped; the counter ends one past the number chosen.
    const unsigned int next = SubEntitySet::cloneCounter;
    Ogre::MaterialManager::getSingleton().create("SceneTestRed_" + std::to_string(next), "General");
    ModelObject* third = square(Ogre::Vector3::ZERO);
    EXPECT_EQ(third->getMaterialSet()->getClonedMaterials().front()->getName(), "SceneTestRed_" + std::to_string(next + 1));
    EXPECT_EQ(SubEntitySet::cloneCounter, next + 2);
    Ogre::MaterialManager::getSingleton().remove("SceneTestRed_" + std::to_string(next), "General");
    delete third;
    delete second;
    delete first;
}

// While the material colour manager records, every clone's name is appended, in creation
// order; outside recording nothing is.
TEST_F(ModelObjects, ClonesMadeWhileRecordingAreRecordedByName)
{
    MaterialColourManager* colours = graphics->materialColourManager;
    ASSERT_NE(colours, nullptr);
    colours->clearRecordedNames();
    ModelObject* before = square(Ogre::Vector3::ZERO);
    EXPECT_TRUE(colours->recordedNames.empty());

    colours->recording = true;
    ModelObject* first = square(Ogre::Vector3::ZERO);
    ModelObject* second = square(Ogre::Vector3::ZERO);
    colours->recording = false;
    ModelObject* after = square(Ogre::Vector3::ZERO);

    const std::vector<std::string> expected = {first->getMaterialSet()->getClonedMaterials().front()->getName(),
                                               second->getMaterialSet()->getClonedMaterials().front()->getName()};
    EXPECT_EQ(colours->recordedNames, expected);
    EXPECT_EQ(colours->findContaining(expected[1].substr(expected[1].rfind('_'))), expected[1]);
    colours->clearRecordedNames();
    for (ModelObject* object : {after, second, first, before})
        delete object;
}

TEST_F(ModelObjects, RenderLayersScaleAndObjectData)
{
    ModelObject* object = square(Ogre::Vector3(1.0f, 2.0f, 3.0f));
    struct Layer
    {
        int layer;
        int group;
        bool depthCheck;
    };
    for (const Layer& l : {Layer{0, 0, false}, Layer{3, 50, true}, Layer{13, 105, false}, Layer{99, 50, true}})
    {
        object->setRenderLayer(l.layer, false);
        EXPECT_EQ(object->getEntity()->getRenderQueueGroup(), l.group) << "layer " << l.layer;
        EXPECT_EQ(object->getMaterialSet()->getClonedMaterials().front()->getTechnique(0)->getPass(0)->getDepthCheckEnabled(),
                  l.depthCheck);
    }

    handOver();
    const size_t before = queue->size();
    object->setLocalScale(Ogre::Vector3(1.0f, 1.0f, 1.000001f)); // within 1e-5: nothing queued
    EXPECT_EQ(queue->size(), before);
    settle();
    object->setLocalScale(Ogre::Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(object->getNode()->getScale().positionEquals(Ogre::Vector3(2.0f, 2.0f, 2.0f)));
    EXPECT_FLOAT_EQ(object->getMaxScale(), 2.0f);

    XmlElement root("Root");
    object->writeData(&root);
    ModelObject* copy = new ModelObject(&root);
    EXPECT_EQ(copy->getMeshFileName(), "SceneTestSquare.mesh");
    EXPECT_TRUE(copy->getInitialPosition().positionEquals(Ogre::Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(copy->getWorldScale().positionEquals(Ogre::Vector3(2.0f, 2.0f, 2.0f)));
    delete copy;

    XmlElement empty("Empty"); // no "ObjectData": defaults, no crash
    ModelObject* fallback = new ModelObject(&empty);
    EXPECT_FALSE(fallback->hasEntity());
    EXPECT_TRUE(fallback->isVisible());
    delete fallback;
    delete object;
}

// Alpha changes blend the opaque passes by their alpha and give them back their opaque state at
// 1; passes with a blending of their own (an additive glow) keep it at every alpha, or the glow
// turns into a flat shell that hides what it surrounds.
TEST_F(ModelObjects, AlphaKeepsTheBlendingOfTransparentPasses)
{
    ModelObject* object = new ModelObject("SceneTestGlowingSquare.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                          Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_EQ(object->getMaterialSet()->getClonedMaterials().size(), 2u);
    Ogre::Pass* solid = object->getMaterialSet()->getClonedMaterials()[0]->getTechnique(0)->getPass(0);
    Ogre::Pass* glow = object->getMaterialSet()->getClonedMaterials()[1]->getTechnique(0)->getPass(0);
    struct Case
    {
        float alpha;
        Ogre::SceneBlendFactor solidSource, solidDestination;
        bool solidDepthWrite;
    };
    for (const Case& c : {Case{1.0f, Ogre::SBF_ONE, Ogre::SBF_ZERO, true},
                          Case{0.5f, Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, false},
                          Case{1.0f, Ogre::SBF_ONE, Ogre::SBF_ZERO, true}})
    {
        object->setAlpha(c.alpha);
        EXPECT_EQ(solid->getSourceBlendFactor(), c.solidSource) << c.alpha;
        EXPECT_EQ(solid->getDestBlendFactor(), c.solidDestination) << c.alpha;
        EXPECT_EQ(solid->getDepthWriteEnabled(), c.solidDepthWrite) << c.alpha;
        EXPECT_FLOAT_EQ(solid->getDiffuse().a, c.alpha);
        EXPECT_EQ(glow->getSourceBlendFactor(), Ogre::SBF_ONE) << c.alpha;
        EXPECT_EQ(glow->getDestBlendFactor(), Ogre::SBF_ONE) << c.alpha;
        EXPECT_FALSE(glow->getDepthWriteEnabled()) << c.alpha;
    }
    delete object;
}

// A lit pass with an alpha test draws nothing once its alpha is below the test's threshold, yet
// would still cost a shader run per covered pixel: its sub-entity is left out while that holds,
// and comes back when the alpha rises or lighting (which gives the fragments their alpha) is off.
TEST_F(ModelObjects, SubEntitiesWhoseAlphaTestRejectsEveryFragmentAreLeftOut)
{
    ModelObject* object = new ModelObject("SceneTestGlowingSquare.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                          Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_EQ(object->getEntity()->getNumSubEntities(), 2u);
    object->getMaterialSet()->getClonedMaterials()[0]->getTechnique(0)->getPass(0)->setAlphaRejectSettings(
        Ogre::CMPF_GREATER, 128);
    Ogre::SubEntity* tested = object->getEntity()->getSubEntity(0);
    Ogre::SubEntity* plain = object->getEntity()->getSubEntity(1);
    struct Case
    {
        float alpha;
        bool lighting, testedShown;
    };
    for (const Case& c : {Case{0.3f, true, false}, Case{0.6f, true, true}, Case{0.49f, true, false},
                          Case{0.49f, false, true}, Case{0.2f, true, false}, Case{1.0f, true, true}})
    {
        object->setLightingEnabled(c.lighting, nullptr);
        object->setAlpha(c.alpha);
        EXPECT_EQ(tested->isVisible(), c.testedShown) << c.alpha << " lighting " << c.lighting;
        EXPECT_TRUE(plain->isVisible()) << c.alpha;
    }
    delete object;
}

// A stand-in model whose material writes neither colour nor depth changes no pixel: it is never
// drawn, whatever its alpha, while the object keeps its place in the scene.
TEST_F(ModelObjects, SubEntitiesThatWriteNothingAreNeverDrawn)
{
    ModelObject* object = new ModelObject("dummy0.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                          Ogre::Vector3(0.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(object->hasEntity());
    Ogre::SubEntity* standIn = object->getEntity()->getSubEntity(0);
    EXPECT_FALSE(standIn->isVisible());
    for (float alpha : {0.5f, 1.0f})
    {
        object->setAlpha(alpha);
        EXPECT_FALSE(standIn->isVisible()) << alpha;
    }
    delete object;
}

// A planet: a vertex-coloured surface inside an additive atmosphere shell. Drawn through a
// model object it shows the warm colour of its vertices, not a white disc.
TEST_F(ModelObjects, PlanetsKeepTheirVertexColourThroughTheirClones)
{
    ModelObject* planet = new ModelObject("afrodhiti.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                          Ogre::Vector3(0.0f, 0.0f, 6.0f), Ogre::Quaternion::IDENTITY);
    ASSERT_TRUE(planet->hasEntity());
    scene->createDirectionalLight("PlanetTestLight", Ogre::Vector3(0.0f, 0.0f, 1.0f), Ogre::ColourValue::White);
    const auto centre = [&] {
        const Capture capture(camera());
        const unsigned char* p = &capture.pixels[(captureHeight / 2 * captureWidth + captureWidth / 2) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    planet->setAlpha(1.0f);
    planet->setColours(Ogre::ColourValue(0.2f, 0.2f, 1.0f), Ogre::ColourValue::Black, nullptr, false);
    for (int round = 0; round < 2; ++round)
    {
        const std::vector<int> colour = centre();
        EXPECT_GT(colour[0], colour[2] + 30) << "round " << round; // warm, from the vertex colour
        EXPECT_LT(colour[2], 230) << "round " << round;           // not washed out to white
        planet->setAlpha(0.5f);
        planet->setAlpha(1.0f);
    }
    scene->destroyLights();
    delete planet;
}

// Destroying a parent that still has children leaves every child whole, under the root node,
// where it was in the world: shown children stay drawn, hidden ones stay hidden until shown.
TEST_F(ModelObjects, DestroyingAParentReleasesItsChildrenInPlace)
{
    ModelObject* parent = new ModelObject("", Ogre::Vector3(2.0f, 2.0f, 2.0f), nullptr,
                                          Ogre::Vector3(-3.0f, 0.0f, 10.0f), Ogre::Quaternion::IDENTITY);
    ModelObject* shown = square(Ogre::Vector3(0.0f, 0.0f, 0.0f), parent);
    shown->setAlpha(1.0f);
    ModelObject* hidden = square(Ogre::Vector3(3.0f, 0.0f, 0.0f), parent);
    ModelObject* gone = square(Ogre::Vector3(1.0f, 0.0f, 0.0f), parent);
    delete gone; // a child that goes first leaves nothing behind in its parent
    handOver();
    ModelObject* late = square(Ogre::Vector3(0.0f, 1.0f, 0.0f), parent); // attach still queued
    EXPECT_EQ(parent->getChildren().size(), 3u);
    delete parent; // mid-frame
    EXPECT_TRUE(clock->renderIdle);

    struct Expected
    {
        ModelObject* child;
        Ogre::Vector3 world;
    };
    for (const Expected& e : {Expected{shown, Ogre::Vector3(-3.0f, 0.0f, 10.0f)},
                              Expected{hidden, Ogre::Vector3(3.0f, 0.0f, 10.0f)},
                              Expected{late, Ogre::Vector3(-3.0f, 2.0f, 10.0f)}})
    {
        EXPECT_EQ(e.child->getParent(), nullptr);
        EXPECT_EQ(e.child->getParentNode(), scene->getRootSceneNode());
        EXPECT_TRUE(e.child->getWorldPosition().positionEquals(e.world, 1e-4f)) << e.child->getWorldPosition();
        EXPECT_TRUE(e.child->getWorldScale().positionEquals(Ogre::Vector3::UNIT_SCALE, 1e-5f));
    }
    EXPECT_EQ(shown->getNode()->getParent(), scene->getRootSceneNode());
    EXPECT_EQ(hidden->getNode()->getParent(), nullptr);
    queue->run();
    int x = 0, y = 0;
    Capture::project(camera(), Ogre::Vector3(-3.0f, 0.0f, 10.0f), x, y);
    EXPECT_TRUE(Capture(camera()).isRed(x, y));
    hidden->setAlpha(1.0f); // back into the graph under the root, not the freed node
    EXPECT_EQ(hidden->getNode()->getParent(), scene->getRootSceneNode());
    Capture::project(camera(), Ogre::Vector3(3.0f, 0.0f, 10.0f), x, y);
    EXPECT_TRUE(Capture(camera()).isRed(x, y));
    hidden->setLocalScale(Ogre::Vector3(0.5f, 0.5f, 0.5f));
    delete late;
    delete hidden;
    delete shown;
}

// HUD pieces hang from a rig's anchors; clearing the scene deletes the rig and its anchors
// while the pieces live on.
TEST_F(ModelObjects, PiecesOnAnAnchorOutliveTheRig)
{
    ModelObject* piece = square(Ogre::Vector3(0.0f, 0.0f, 10.0f));
    piece->setAlpha(1.0f);
    rig->mount->anchors[1]->attachChildInPlace(piece);
    EXPECT_EQ(piece->getParent(), rig->mount->anchors[1]);
    scene->clear();
    EXPECT_EQ(piece->getParent(), nullptr);
    EXPECT_TRUE(piece->getWorldPosition().positionEquals(Ogre::Vector3(0.0f, 0.0f, 10.0f), 1e-4f));
    piece->setNodePosition(Ogre::Vector3(1.0f, 0.0f, 10.0f));
    delete piece;
    rig = scene->addCameraRig("ModelObjectTest", 1);
}
