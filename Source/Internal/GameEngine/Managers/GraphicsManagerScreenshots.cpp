// Screenshots: a job on a short-lived thread of its own asks for a capture, the thread that
// renders (the render thread, or the logic thread without one) renders the current view into
// "ScreenshotTexture" right after its next frame and reads it back, and the job scales the
// pixels and writes the image file.
//
// GL calls stay with the thread that holds the one GL context, so the job itself never touches
// a texture or render target; it works on the pixels handed back with state 4.

#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"

#include <OgreCamera.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace
{
const char* const screenshotTextureName = "ScreenshotTexture";
const char* const glowCompositorNames[] = {"Glow0",       "Glow1",       "Glow2",       "Glow3",
                                           "GlowSimple0", "GlowSimple1", "GlowSimple2", "GlowSimple3"};

std::string formatZeroPadded(int32_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

void makeOpaque(std::vector<uint8_t>& pixels)
{
    // The window shows no alpha, but the capture's alpha channel holds what the materials wrote
    // (a texture's alpha times the diffuse alpha, vertex colour alpha): kept in the file, image
    // viewers blend those pixels with their own background and the models look washed out or
    // white. The picture is the window's: every pixel opaque.
    for (size_t offset = 0; offset + 4 <= pixels.size(); offset += 4)
    {
        uint32_t pixel;
        std::memcpy(&pixel, &pixels[offset], sizeof pixel);
        pixel |= 0xFF000000u; // A8R8G8B8 packs alpha into the top byte of the native word
        std::memcpy(&pixels[offset], &pixel, sizeof pixel);
    }
}

// The number after the highest "<base><digits>.png" already in the folder (0 when none), so
// that a new start of the program never overwrites earlier screenshots.
int32_t nextFreeNumber(const std::string& folder, const std::string& base)
{
    int32_t next = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string file = entry->path().filename().string();
        if (file.size() <= base.size() + 4 || file.compare(0, base.size(), base) != 0 ||
            file.compare(file.size() - 4, 4, ".png") != 0)
            continue;
        const std::string digits = file.substr(base.size(), file.size() - base.size() - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        next = std::max(next, static_cast<int32_t>(std::stol(digits)) + 1);
    }
    return next;
}
}

int32_t GraphicsManager::getPendingScreenshots()
{
    std::lock_guard<std::mutex> lock(screenshotCountMutex);
    return pendingScreenshots;
}

bool GraphicsManager::takeScreenshot(bool numbered, const std::string& name, const std::string& folder, float scale)
{
    joinScreenshotThreads(false);
    ScreenshotJob job;
    job.numbered = numbered;
    job.name = name;
    job.folder = folder;
    // A NaN or negative scale gives an empty picture, which the job reports instead of writing;
    // a huge one is capped so that the size stays a number the conversion can hold.
    const float outputScale = scale > 0.0f ? std::min(scale, 8.0f) : 0.0f;
    job.outputWidth = static_cast<uint32_t>(outputScale * static_cast<float>(std::max(settings.resolutionX, 0)));
    job.outputHeight = static_cast<uint32_t>(outputScale * static_cast<float>(std::max(settings.resolutionY, 0)));
    job.captureTimeoutMs = screenshotCaptureTimeoutMs;
    {
        std::lock_guard<std::mutex> lock(screenshotCountMutex);
        ++pendingScreenshots;
    }
    ScreenshotThread& entry = screenshotThreads.emplace_back();
    try
    {
        entry.thread = std::thread(&GraphicsManager::screenshotJob, this, std::move(job), std::ref(entry));
        return true;
    }
    catch (const std::system_error& error)
    {
        screenshotThreads.pop_back();
        logLine(std::string("Screenshot thread could not be started: ") + error.what() + "; no screenshot taken");
        finishScreenshot();
        return false;
    }
}

void GraphicsManager::joinScreenshotThreads(bool every)
{
    for (auto entry = screenshotThreads.begin(); entry != screenshotThreads.end();)
    {
        if (!every && !entry->finished.load())
        {
            ++entry;
            continue;
        }
        if (entry->thread.joinable())
            entry->thread.join();
        entry = screenshotThreads.erase(entry);
    }
}

void GraphicsManager::noteFinishedScreenshots()
{
    const uint32_t finished = finishedScreenshots.load();
    if (finished == notedScreenshots)
        return;
    notedScreenshots = finished;
    if (const GameClock* clock = Singleton<GameClock>::instance)
        lastScreenshotTime = clock->realMs;
}

void GraphicsManager::screenshotJob(const ScreenshotJob& job, ScreenshotThread& thread)
{
    {
        std::lock_guard<std::mutex> jobLock(screenshotJobMutex);
        writeScreenshot(job);
        screenshotState = 0;
        ++finishedScreenshots;
        finishScreenshot();
    }
    // The job's last touch of the manager: the logic thread may join and free everything after it.
    thread.finished = true;
}

void GraphicsManager::writeScreenshot(const ScreenshotJob& job)
{
    screenshotState = 1;
    const std::string base = job.name.empty() ? std::string("Screenshot") : job.name;
    std::string fileName = job.folder + base;
    std::error_code folderError;
    if (!job.folder.empty())
        std::filesystem::create_directories(job.folder, folderError);
    if (job.numbered)
    {
        screenshotCounter = std::max(screenshotCounter, nextFreeNumber(job.folder, base));
        fileName += formatZeroPadded(screenshotCounter, 5);
        ++screenshotCounter;
    }
    fileName += ".png";

    screenshotState = 2;
    if (!waitForScreenshotTurn(job.captureTimeoutMs))
        logLine("Screenshot \"" + fileName + "\": no frame was rendered in time; no file written");
    else if (capturedPixels.empty())
        logLine("Screenshot \"" + fileName + "\": nothing was captured; no file written");
    else if (job.outputWidth == 0 || job.outputHeight == 0)
        logLine("Screenshot \"" + fileName + "\": the scaled size is empty; no file written");
    else
    {
        try
        {
            makeOpaque(capturedPixels);
            std::vector<uint8_t> output(static_cast<size_t>(job.outputWidth) * job.outputHeight * 4);
            const Ogre::PixelBox source(capturedWidth, capturedHeight, 1, Ogre::PF_A8R8G8B8, capturedPixels.data());
            const Ogre::PixelBox target(job.outputWidth, job.outputHeight, 1, Ogre::PF_A8R8G8B8, output.data());
            Ogre::Image::scale(source, target, Ogre::Image::FILTER_BILINEAR);
            saveArgbImage(fileName, output.data(), job.outputWidth, job.outputHeight);
        }
        catch (const std::exception& error)
        {
            logLine("Screenshot \"" + fileName + "\" could not be scaled: " + error.what());
        }
    }
    capturedPixels.clear();
    capturedPixels.shrink_to_fit();
}

bool GraphicsManager::waitForScreenshotTurn(uint32_t timeoutMs)
{
    {
        std::unique_lock<std::mutex> lock(screenshotMutex);
        if (screenshotCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [this] { return screenshotState.load() != 2; }))
            return true;
    }
    // No frame came (frames stopped or the window is suspended). Withdraw the request under the
    // frame lock, which the serving thread holds from its test of the state to its report, so
    // a capture either completed before this or will not start.
    std::lock_guard<std::mutex> frameLock(frameMutex);
    std::lock_guard<std::mutex> lock(screenshotMutex);
    if (screenshotState.load() == 4)
        return true;
    screenshotState = 0;
    return false;
}

void GraphicsManager::serveScreenshotRequest()
{
    // Called right after a frame by the thread holding the GL context, inside frameMutex (the
    // render thread) or between frames (the logic thread without a render thread).
    if (screenshotState.load() != 2)
        return;
    try
    {
        renderScreenshotTexture();
    }
    catch (const std::exception& error)
    {
        logLine(std::string("Screenshot capture failed: ") + error.what());
        capturedPixels.clear();
    }
    try
    {
        removeScreenshotTexture();
    }
    catch (const std::exception& error)
    {
        logLine(std::string("Screenshot texture could not be removed: ") + error.what());
    }
    signalScreenshotCaptured();
}

void GraphicsManager::renderScreenshotTexture()
{
    capturedPixels.clear();
    capturedWidth = capturedHeight = 0;
    if (!renderWindow)
        return;
    Ogre::Viewport* windowViewport = renderWindow->getNumViewports() > 0 ? renderWindow->getViewport(0) : nullptr;
    Ogre::Camera* camera = windowViewport ? windowViewport->getCamera() : nullptr;
    if (!camera)
    {
        logLine("Screenshot: the window shows no camera; nothing captured");
        return;
    }

    const uint32_t width = renderWindow->getWidth();
    const uint32_t height = renderWindow->getHeight();
    screenshotTexture = Ogre::TextureManager::getSingleton().createManual(
        screenshotTextureName, "General", Ogre::TEX_TYPE_2D, width, height, 0, Ogre::PF_A8R8G8B8,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = screenshotTexture->getBuffer()->getRenderTarget();
    Ogre::Viewport* viewport = target->addViewport(camera, 0);
    if (compositorController)
    {
        // The picture shows the glow the window shows.
        const std::string glow = compositorController->getGlowCompositorName(compositorController->glowType);
        if (!glow.empty())
            if (Ogre::CompositorInstance* instance =
                    Ogre::CompositorManager::getSingleton().addCompositor(viewport, glow))
                instance->setEnabled(compositorController->postEffects);
        // And what is drawn over the scene, as the window's chain draws it last (a menu over a
        // paused run, the HUD's texts): the glow's scene pass draws only the scene's own queues.
        if (Ogre::CompositorInstance* instance =
                Ogre::CompositorManager::getSingleton().addCompositor(viewport, CompositorController::overLayersName))
            instance->setEnabled(true);
    }
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
    viewport->setBackgroundColour(windowViewport->getBackgroundColour());
    viewport->setOverlaysEnabled(false);
    target->setAutoUpdated(false);
    target->update();

    capturedPixels.resize(static_cast<size_t>(width) * height * 4);
    const Ogre::PixelBox box(width, height, 1, Ogre::PF_A8R8G8B8, capturedPixels.data());
    target->copyContentsToMemory(Ogre::Box(0, 0, width, height), box, Ogre::RenderTarget::FB_AUTO);
    capturedWidth = width;
    capturedHeight = height;
}

void GraphicsManager::removeScreenshotTexture()
{
    if (!screenshotTexture)
        return;
    Ogre::RenderTexture* target = screenshotTexture->getBuffer()->getRenderTarget();
    if (target->getNumViewports() > 0)
    {
        Ogre::Viewport* viewport = target->getViewport(0);
        Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
        if (compositors.hasCompositorChain(viewport))
        {
            for (const char* name : glowCompositorNames)
                compositors.removeCompositor(viewport, name);
            compositors.removeCompositor(viewport, CompositorController::overLayersName);
        }
    }
    target->removeAllViewports();
    screenshotTexture->freeInternalResources();
    Ogre::TextureManager::getSingleton().remove(screenshotTextureName, "General");
    screenshotTexture.reset();
}

void GraphicsManager::signalScreenshotCaptured()
{
    {
        std::lock_guard<std::mutex> lock(screenshotMutex);
        screenshotState = 4;
    }
    screenshotCondition.notify_all();
}

void GraphicsManager::finishScreenshot()
{
    {
        std::lock_guard<std::mutex> lock(screenshotCountMutex);
        --pendingScreenshots;
    }
    screenshotCountCondition.notify_all();
}

void GraphicsManager::waitForScreenshots()
{
    // Called on the logic thread with the render thread idle (after syncWithRenderThread): no
    // frame will come, so a request waiting for one is served here, where the GL context is.
    std::unique_lock<std::mutex> lock(screenshotCountMutex);
    while (pendingScreenshots > 0)
    {
        lock.unlock();
        if (screenshotState.load() == 2 && root && getRenderState() != RenderState::FrameRequested)
        {
            std::lock_guard<std::mutex> frameLock(frameMutex);
            serveScreenshotRequest();
        }
        lock.lock();
        screenshotCountCondition.wait_for(lock, std::chrono::milliseconds(5),
                                          [this] { return pendingScreenshots == 0; });
    }
}
