#pragma once
// Renders the current scene with its overlays into an off-screen texture and reads the pixels
// back, on the calling thread (which must hold the GL context, as a test's logic thread does
// between frames). For pixel checks of overlays, materials and compositors.

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgrePixelFormat.h>
#include <OgreRenderTexture.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cstdint>
#include <string>
#include <vector>

class RenderCapture
{
public:
    static constexpr unsigned width = 640;
    static constexpr unsigned height = 480;

    explicit RenderCapture(Ogre::SceneManager* sceneManager, const std::string& name = "CaptureTarget")
        : sceneManager(sceneManager)
    {
        texture = Ogre::TextureManager::getSingleton().createManual(name, "General", Ogre::TEX_TYPE_2D, width, height,
                                                                    0, Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
        camera = sceneManager->createCamera(name + "Camera");
        camera->setNearClipDistance(0.1f);
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        viewport = target->addViewport(camera);
        viewport->setBackgroundColour(Ogre::ColourValue::Black);
        viewport->setOverlaysEnabled(true);
        target->setAutoUpdated(false);
    }
    ~RenderCapture()
    {
        texture->getBuffer()->getRenderTarget()->removeAllViewports();
        sceneManager->destroyCamera(camera);
        Ogre::TextureManager::getSingleton().remove(texture);
    }

    // Renders one frame and returns RGBA bytes, row by row from the top.
    std::vector<uint8_t> render()
    {
        Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
        target->update();
        std::vector<uint8_t> pixels(width * height * 4);
        Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
        target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box);
        return pixels;
    }

    // Number of pixels in the rectangle (fractions of the picture) whose brightest channel
    // reaches the threshold.
    static int countBright(const std::vector<uint8_t>& pixels, float left, float top, float right, float bottom,
                           int threshold)
    {
        int count = 0;
        for (unsigned y = static_cast<unsigned>(top * height); y < static_cast<unsigned>(bottom * height); ++y)
            for (unsigned x = static_cast<unsigned>(left * width); x < static_cast<unsigned>(right * width); ++x)
            {
                const uint8_t* pixel = &pixels[(y * width + x) * 4];
                if (pixel[0] >= threshold || pixel[1] >= threshold || pixel[2] >= threshold)
                    ++count;
            }
        return count;
    }

    Ogre::SceneManager* sceneManager;
    Ogre::TexturePtr texture;
    Ogre::Camera* camera = nullptr;
    Ogre::Viewport* viewport = nullptr;
};
