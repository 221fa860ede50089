#pragma once
// What the model-object tests share under Xvfb: small test meshes, an off-screen capture of a
// camera's view, and a fixture with the shared window, the delayed-function queue and a rig.

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
const int captureWidth = 128;
const int captureHeight = 96;

// A 2 x 2 square in the XY plane with one section per material.
inline void makeSquareMesh(const std::string& meshName, std::initializer_list<const char*> materials)
{
    Ogre::ManualObject square(meshName);
    for (const char* materialName : materials)
    {
        square.begin(materialName, Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
        square.position(-1.0f, -1.0f, 0.0f);
        square.position(1.0f, -1.0f, 0.0f);
        square.position(1.0f, 1.0f, 0.0f);
        square.position(-1.0f, 1.0f, 0.0f);
        square.quad(0, 1, 2, 3);
        square.end();
    }
    square.convertToMesh(meshName + ".mesh", "General");
}

// "SceneTestSquare.mesh": a red square, seen from both sides, unlit. "SceneTestGlowingSquare.mesh":
// the same with a second, additive section, as glows and atmospheres are made.
// "SceneTestHalfSquare.mesh": a square whose material's diffuse alpha is 0.5.
inline void makeTestMesh()
{
    if (Ogre::MeshManager::getSingleton().getByName("SceneTestSquare.mesh", "General"))
        return;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::Pass* pass = materials.create("SceneTestRed", "General")->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                         Ogre::ColourValue::Red);
    makeSquareMesh("SceneTestSquare", {"SceneTestRed"});

    Ogre::Pass* glowPass = materials.create("SceneTestGlow", "General")->getTechnique(0)->getPass(0);
    glowPass->setLightingEnabled(false);
    glowPass->setSceneBlending(Ogre::SBT_ADD);
    glowPass->setDepthWriteEnabled(false);
    makeSquareMesh("SceneTestGlowingSquare", {"SceneTestRed", "SceneTestGlow"});

    Ogre::Pass* halfPass = materials.create("SceneTestHalf", "General")->getTechnique(0)->getPass(0);
    halfPass->setDiffuse(Ogre::ColourValue(0.2f, 0.4f, 0.6f, 0.5f));
    makeSquareMesh("SceneTestHalfSquare", {"SceneTestHalf"});
}

// The first pass of the object's material clone at index.
inline Ogre::Pass* firstPass(const ModelObject* object, size_t material = 0)
{
    return object->getMaterialSet()->getClonedMaterials().at(material)->getTechnique(0)->getPass(0);
}

// Renders the camera's view into an off-screen texture on the logic thread, which holds the GL
// context between frames, and reads it back.
class Capture
{
public:
    explicit Capture(Ogre::Camera* camera)
    {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("SceneTestCapture", "General");
        if (!texture)
            texture = Ogre::TextureManager::getSingleton().createManual(
                "SceneTestCapture", "General", Ogre::TEX_TYPE_2D, captureWidth, captureHeight, 0, Ogre::PF_BYTE_RGBA,
                Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        target->removeAllViewports();
        Ogre::Viewport* viewport = target->addViewport(camera);
        viewport->setBackgroundColour(Ogre::ColourValue::Blue);
        viewport->setOverlaysEnabled(false);
        const float aspect = camera->getAspectRatio();
        camera->setAspectRatio(static_cast<float>(captureWidth) / captureHeight);
        target->update();
        camera->setAspectRatio(aspect);
        pixels.resize(captureWidth * captureHeight * 4);
        Ogre::PixelBox box(captureWidth, captureHeight, 1, Ogre::PF_BYTE_RGBA, pixels.data());
        target->copyContentsToMemory(Ogre::Box(0, 0, captureWidth, captureHeight), box);
        target->removeAllViewports();
    }

    bool isRed(int x, int y) const
    {
        const unsigned char* p = &pixels[(y * captureWidth + x) * 4];
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    // Where the camera projects a world point, in capture pixels.
    static void project(Ogre::Camera* camera, const Ogre::Vector3& point, int& x, int& y)
    {
        const float aspect = camera->getAspectRatio();
        camera->setAspectRatio(static_cast<float>(captureWidth) / captureHeight);
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
        camera->setAspectRatio(aspect);
        x = static_cast<int>((clip.x * 0.5f + 0.5f) * captureWidth);
        y = static_cast<int>((0.5f - clip.y * 0.5f) * captureHeight);
    }

    std::vector<unsigned char> pixels;
};

class ModelObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        clock = Singleton<GameClock>::instance;
        if (!Singleton<DelayedFunctionQueue>::instance)
        {
            Singleton<DelayedFunctionQueue>::create();
            ownsQueue = true;
        }
        queue = Singleton<DelayedFunctionQueue>::instance;
        makeTestMesh();
        scene = graphics->getCurrentScene();
        rig = scene->addCameraRig("ModelObjectTest", 1);
        ASSERT_NE(rig, nullptr);
        rig->setCameraHandler(CameraRig::bare);
        rig->getCurrentHandler()->activate(); // at the origin, looking along +Z
    }
    void TearDown() override
    {
        graphics->syncWithRenderThread();
        clock->renderIdle = true;
        queue->run();
        scene->clear();
        if (ownsQueue)
            Singleton<DelayedFunctionQueue>::destroy();
    }

    // Hands a frame to the render thread; the scene is then the render thread's.
    void handOver()
    {
        clock->renderStep = true;
        graphics->renderFrame();
        ASSERT_FALSE(clock->renderIdle);
    }
    void settle()
    {
        graphics->syncWithRenderThread();
        ASSERT_TRUE(clock->renderIdle);
    }
    ModelObject* square(const Ogre::Vector3& position, ModelObject* parent = nullptr,
                        const std::string& mesh = "SceneTestSquare.mesh")
    {
        return new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, parent, position, Ogre::Quaternion::IDENTITY);
    }
    Ogre::Camera* camera() const { return rig->mount->camera; }

    GraphicsManager* graphics = nullptr;
    GameClock* clock = nullptr;
    DelayedFunctionQueue* queue = nullptr;
    bool ownsQueue = false;
    Scene* scene = nullptr;
    CameraRig* rig = nullptr;
};
}
