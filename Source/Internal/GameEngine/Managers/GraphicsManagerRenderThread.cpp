// The render thread: OGRE set-up, the frame loop with the window message pump, the frame
// hand-off with the logic thread and OGRE's shutdown.

#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Managers/Subsystems/LogoImages.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/DrawingHandOff.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"
#include "GameEngine/Managers/Subsystems/WindowEventPump.h"
#include "Platform/Platform.h"
#include "Platform/ThreadWait.h"

#include <OgreConfigFile.h>
#include <OgreControllerManager.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>
#include <OgreLog.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreMovableObject.h>
#include <OgreOverlaySystem.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneQuery.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifndef OGRE_PLUGIN_DIR_PATH
#define OGRE_PLUGIN_DIR_PATH ""
#endif

namespace
{
// Writes OGRE's log file under a lock. OGRE 1.12 writes its log file and formats its time stamp
// (localtime) without one, while its worker threads log beside the render thread: lines could
// tear. OGRE's own file output is switched off and every message comes here instead.
class OgreLogFile : public Ogre::LogListener
{
public:
    explicit OgreLogFile(const std::string& fileName) : file(fileName) {}
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&,
                       bool& skipThisMessage) override
    {
        skipThisMessage = true;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[16] = {};
        std::strftime(stamp, sizeof stamp, "%H:%M:%S: ", &local);
        std::lock_guard<std::mutex> lock(fileMutex);
        file << stamp << message << std::endl;
    }

private:
    std::mutex fileMutex; // guards file
    std::ofstream file;
};

// The idle render thread wakes at least this often to pump the window messages.
constexpr std::chrono::milliseconds pumpInterval(4);
// The put-off set-up work waits this long after the first frame.
constexpr std::chrono::milliseconds putOffPieceDelay(1000);

const char* const renderSystemFolders[3] = {"GL//", "Direct3D9//", "Direct3D11//"};
}

bool GraphicsManager::startRenderThread()
{
    if (GameClock* clock = Singleton<GameClock>::instance)
        clock->renderStateSource = &renderState;
    if (!renderThread)
    {
        startFailed = false;
        startFailure.clear();
        setRenderState(RenderState::FrameRequested);
        renderThread = std::make_unique<std::thread>([this] { renderThreadMain(); });
    }
    syncWithRenderThread();
    if (startFailed)
    {
        renderThread->join();
        renderThread.reset();
        setRenderState(RenderState::NoRenderThread);
        return false;
    }
    return true;
}

void GraphicsManager::renderThreadMain()
{
    // The render thread starts with the logic thread's priority and steps one below it: on a busy
    // machine the frames give way first and the logic keeps its hundred steps a second. (It once
    // raised itself as the logic thread had, from the raised priority it inherited, and so stood
    // above the logic.) The logic thread's refusal of a raise is logged here, once the log is open.
    if (!Platform::lowerThreadPriority())
        logLine("The render thread's priority could not be set below the logic thread's");
    const std::string priorityRefusal = Platform::takePriorityRefusal();
    if (!priorityRefusal.empty())
        logLine(priorityRefusal);
    try
    {
        setUpOgre();
    }
    catch (const std::exception& error)
    {
        startFailure = error.what();
        startFailed = true;
    }
    if (startFailed)
    {
        logLine("Graphics set-up failed: " + startFailure);
        try
        {
            shutDownOgre();
        }
        catch (const std::exception& error)
        {
            logLine(std::string("Graphics shutdown after the failed set-up failed: ") + error.what());
        }
        signalFrameDone();
        return;
    }
    glContext->endTurn();
    signalFrameDone();

    while (!shutdownRequested)
    {
        pumpOnRenderThread();
        if (getRenderState() != RenderState::FrameRequested)
        {
            std::unique_lock<std::mutex> lock(frameRequestMutex);
            frameRequestCondition.wait_for(lock, pumpInterval, [this] {
                return shutdownRequested.load() || getRenderState() == RenderState::FrameRequested;
            });
            continue;
        }
        if (!renderFailed)
        {
            hideSystemCursor();
            std::lock_guard<std::mutex> frameLock(frameMutex);
            glContext->beginTurn();
            try
            {
                const auto drawStart = std::chrono::steady_clock::now();
                // Shown early in the next frame; this one's last piece is filled meanwhile.
                DrawingHandOff::instance().drawFrame(*root);
                drawMicroseconds.store(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                                 std::chrono::steady_clock::now() - drawStart)
                                                                 .count()));
                serveScreenshotRequest();
                buildPutOffPiece();
            }
            catch (const std::exception& error)
            {
                // The log belongs to the logic thread, which reports the failure when it
                // finds the window closed.
                renderFailure = error.what();
                renderFailed = true;
                windowClosed = true;
            }
            glContext->endTurn();
        }
        signalFrameDone();
    }

    glContext->beginTurn();
    try
    {
        shutDownOgre();
    }
    catch (const std::exception& error)
    {
        logLine(std::string("Graphics shutdown failed: ") + error.what());
    }
}

void GraphicsManager::buildPutOffPiece()
{
    // What the set-up put off until after the first picture is built one piece after a frame,
    // from a while after the first frame on: the first screen's opening frames (a fade from
    // black) keep their pace, and the logic thread goes on meanwhile; only the next frame waits.
    if (!overlayManager)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!firstFrameDrawn)
    {
        firstFrameDrawn = true;
        firstFrameTime = now;
        return;
    }
    if (now - firstFrameTime >= putOffPieceDelay)
        overlayManager->buildNextDeferredFont();
}

void GraphicsManager::pumpOnRenderThread()
{
    if (!renderWindow)
        return;
    // The logic thread reads the window's events as flags. A close request only raises its
    // flag: the window stays until the game has shut its users down in order (the input devices
    // still hold it), and the graphics manager's destructor goes last.
    const WindowEvents events = pumpWindowEvents(*renderWindow);
    if (events.closeRequested || renderWindow->isClosed())
        windowClosed = true;
    if (events.stateChanged)
    {
        windowActive = renderWindow->isActive();
        windowVisible = renderWindow->isVisible();
    }
}

void GraphicsManager::signalFrameDone()
{
    {
        std::lock_guard<std::mutex> lock(renderStateMutex);
        setRenderState(RenderState::FrameFinished);
    }
    renderStateCondition.notify_all();
    // The main loop may sleep on the state itself between its steps.
    Platform::wakeWaiters(renderState);
}

void GraphicsManager::waitForRenderThread()
{
    std::unique_lock<std::mutex> lock(renderStateMutex);
    renderStateCondition.wait(lock, [this] { return getRenderState() != RenderState::FrameRequested; });
}

void GraphicsManager::syncWithRenderThread()
{
    waitForRenderThread();
    settleFrame();
}

void GraphicsManager::resetScreenEffects()
{
    if (!screenEffects)
        return;
    syncWithRenderThread();
    screenEffects->reset();
}

void GraphicsManager::settleFrame()
{
    if (getRenderState() != RenderState::FrameFinished)
        return;
    // The scene is the logic thread's again until the next hand-off, and so is the GL context.
    glContext->beginTurn();
    if (GameClock* clock = Singleton<GameClock>::instance)
    {
        clock->averageRenderMs = (clock->averageRenderMs + clock->realMs - clock->lastRenderStepRealMs) >> 1;
        clock->renderIdle = true;
    }
    if (renderWindow)
    {
        const Ogre::RenderTarget::FrameStats& stats = renderWindow->getStatistics();
        lastFrameCost.batches = static_cast<uint32_t>(stats.batchCount);
        lastFrameCost.triangles = static_cast<uint32_t>(stats.triangleCount);
    }
    lastFrameCost.drawMicroseconds = drawMicroseconds.load();
    setRenderState(RenderState::Idle);
    // How long the player waited for a picture, for whoever looks into the start-up's speed.
    const double firstShown = DrawingHandOff::instance().takeFirstFrameShownSeconds();
    if (firstShown >= 0.0)
    {
        char seconds[32];
        std::snprintf(seconds, sizeof(seconds), "%.2f", firstShown);
        logLine(std::string("First frame shown ") + seconds + " s after the program started", 2);
    }
    clearDebugLines();
    // What was queued while the frame was drawn lands now, before anything the logic thread
    // changes at once from here on: a queued change must never overtake a later immediate one
    // (a queued hide landing after an immediate show would leave the object hidden).
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->run();
    // The fonts the render thread built after the last frame reach the text areas waiting for them.
    if (overlayManager)
        overlayManager->giveBuiltFontsToWaitingAreas();
}

void GraphicsManager::renderFrame()
{
    GameClock* clock = Singleton<GameClock>::instance;
    const bool renderStep = clock ? clock->renderStep : true;
    noteFinishedScreenshots();
    if (renderStep)
    {
        if (clock && clock->timeScale >= 0.0f && root)
            Ogre::ControllerManager::getSingleton().setTimeFactor(clock->timeScale);
        Scene* scene = getCurrentScene();
        if (scene)
            scene->updateSoundListener(updateRigsInFrame);
        if (screenEffects)
            screenEffects->update();
        stepRouteAnimator();
        if (overlayManager)
            overlayManager->updateDebugOverlay();
        if (scene)
            if (SceneListenerList* listeners = findSceneListeners(scene->getRootSceneNode()))
                for (SceneListener* listener : listeners->listeners)
                    listener->onFrame();
        // The physics world draws its debug lines into the lists while the scene is still ours.
        if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
            if (physics->getDebugMode() != 0)
                physics->drawDebugWorld();

        const uint32_t now = clock ? clock->realMs : 0;
        if (hasRenderThread())
        {
            buildDebugLines();
            glContext->endTurn();
            if (clock)
                clock->renderIdle = false;
            frameStamp = now;
            ++frameNumber;
            {
                std::lock_guard<std::mutex> lock(frameRequestMutex);
                setRenderState(RenderState::FrameRequested);
            }
            frameRequestCondition.notify_all();
        }
        else
        {
            buildDebugLines();
            if (root)
            {
                hideSystemCursor();
                root->renderOneFrame();
                std::lock_guard<std::mutex> frameLock(frameMutex);
                serveScreenshotRequest();
                buildPutOffPiece();
                if (overlayManager)
                    overlayManager->giveBuiltFontsToWaitingAreas();
            }
            clearDebugLines();
            frameStamp = now;
            ++frameNumber;
        }
    }
    else if (getRenderState() == RenderState::FrameFinished)
    {
        settleFrame();
    }

    NotificationLog* notifications = Singleton<NotificationLog>::instance;
    if (renderStep && notifications && notifications->needsUpdate())
        notifications->update();
    // The head pose is read once per step (render or logic), not on the passes between steps,
    // where the main loop only waits.
    if (HeadMountedDisplay* display = Singleton<HeadMountedDisplay>::instance)
        if (!clock || clock->renderStep || clock->logicStep)
            display->update();
}

void GraphicsManager::setUpOgre()
{
    setDefaultSettings();
    loadSettings();

    const int32_t folder = std::clamp(settings.renderSystemType, 0, 2);
    std::string configurationFile = std::string(ogreConfigurationFolder) + renderSystemFolders[folder] + "ogre.cfg";
    // OGRE reads its configuration files without checking what they are; a folder in place of
    // one makes its reader loop forever. A configuration that is not a plain file is not used.
    std::error_code fileError;
    if (std::filesystem::exists(configurationFile, fileError) &&
        !std::filesystem::is_regular_file(configurationFile, fileError))
    {
        logLine("\"" + configurationFile + "\" is not a regular file; OGRE starts without it");
        configurationFile.clear();
    }

    // OGRE's log goes to "ogre.log" only, without echoing to the terminal.
    if (!Ogre::LogManager::getSingletonPtr())
    {
        new Ogre::LogManager();
        ownsOgreLog = true;
        Ogre::Log* log = Ogre::LogManager::getSingleton().createLog(ogreLogName, true, false, true);
        ogreLogFile = new OgreLogFile(ogreLogName);
        log->addListener(ogreLogFile);
    }

    Platform::installWindowSystemErrorHandler();
    root = new Ogre::Root("", configurationFile, ogreLogName);
    overlaySystem = new Ogre::OverlaySystem();
    installPlugins();
    loadResourceLocations();

    const Ogre::RenderSystemList& renderSystems = root->getAvailableRenderers();
    if (renderSystems.empty())
        OGRE_EXCEPT(Ogre::Exception::ERR_RENDERINGAPI_ERROR, "no render system is available", "setUpOgre");
    root->setRenderSystem(renderSystems.front());
    root->initialise(false, "OGRE Render Window");

    buildVideoModes();
    buildFullScreenOptions();
    buildGlowOptions();
    buildQualityOptions();
    buildVisualStyleOptions();
    validateSettings();

    createRenderWindow();

    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(settings.numberOfMipmaps);
    Ogre::MovableObject::setDefaultQueryFlags(0);

    createInvisibleAnchorMesh();
    createMaterialColourManager();
    createDefaultScene();
    createScreenEffects();
    createRouteAnimator();
    // The wide font's glyph texture is built once, with every character the "MultiLanguage"
    // languages' texts use, rather than built and then built again with each language's.
    addMultiLanguageGlyphs();
    createOverlayManager();
    createCompositorController();
    createChainPools();
    setWindowIcon();

    updateRigsInFrame = true;
    shadowsEnabled = false;
    screenshotCounter = 0;

    processPreloadLists();

    Singleton<NotificationLog>::create();
    if (settings.vrSystemType == 0)
    {
        Singleton<HeadMountedDisplay>::create();
        Singleton<HeadMountedDisplay>::instance->initialize();
    }
    // A wide font the font script did not declare exists only now: it gets its characters here.
    addMultiLanguageGlyphs();
}

void GraphicsManager::addMultiLanguageGlyphs()
{
    if (EngineLanguage* language = Singleton<EngineLanguage>::instance)
        language->addMultiLanguageGlyphs(addFontCodePoints);
    if (GameLanguage* language = Singleton<GameLanguage>::instance)
        language->addMultiLanguageGlyphs(addFontCodePoints);
}

void GraphicsManager::shutDownOgre()
{
    DrawingHandOff::instance().discardWaitingFrame();
    if (Singleton<HeadMountedDisplay>::instance)
        Singleton<HeadMountedDisplay>::destroy();
    clearDebugLines();
    if (sphereQuery)
    {
        if (Scene* scene = getCurrentScene())
            scene->getSceneManager()->destroyQuery(sphereQuery);
        sphereQuery = nullptr;
    }
    delete compositorController;
    compositorController = nullptr;
    if (overlayManager)
        overlayManager->destroyAll();
    delete overlayManager;
    overlayManager = nullptr;
    delete routeAnimator;
    routeAnimator = nullptr;
    delete screenEffects;
    screenEffects = nullptr;
    destroyChainPools();
    for (auto& entry : scenes)
    {
        delete entry.second;
        delete entry.first;
    }
    scenes.clear();
    delete materialColourManager;
    materialColourManager = nullptr;
    screenshotTexture.reset();
    glContext->detach();
    renderWindow = nullptr;
    // The X connection closes with the window below.
    Platform::freeCursor(windowDisplay, hiddenCursor);
    hiddenCursor = 0;
    windowDisplay = nullptr;
    windowHandle = 0;
    delete overlaySystem; // unregisters its resource managers from Root's
    overlaySystem = nullptr;
    delete root; // shuts the render system and the window down
    root = nullptr;
    uninstallPlugins();
    if (ownsOgreLog)
    {
        delete Ogre::LogManager::getSingletonPtr();
        ownsOgreLog = false;
        delete ogreLogFile;
        ogreLogFile = nullptr;
    }
}

void GraphicsManager::installPlugins()
{
    // Direct3D does not exist here: every render-system choice uses OpenGL. There is no Cg; the
    // materials are fixed-function or GLSL. Images need a codec plug-in (OgreMain has no PNG).
    const std::string pluginFolder = OGRE_PLUGIN_DIR_PATH;
    for (const char* plugin : {"/RenderSystem_GL", "/Codec_STBI"})
    {
        root->loadPlugin(pluginFolder + plugin);
        loadedPlugins.push_back(plugin);
    }
}

void GraphicsManager::uninstallPlugins()
{
    // Root unloads the plug-ins it loaded when it is deleted.
    loadedPlugins.clear();
}

void GraphicsManager::loadResourceLocations()
{
    // Without resources.cfg nothing can be drawn: set-up fails with the reason. OGRE's reader
    // would loop forever on a folder, so anything but a plain file is refused before it reads.
    std::error_code fileError;
    if (!std::filesystem::is_regular_file(resourcesPath, fileError))
        throw std::runtime_error("\"" + resourcesPath + "\" is " +
                                 (std::filesystem::exists(resourcesPath, fileError) ? "not a regular file" : "missing"));
    Ogre::ConfigFile configuration;
    configuration.load(resourcesPath, "\t:=", true);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& section : configuration.getSettingsBySection())
        for (const auto& setting : section.second)
            groups.addResourceLocation(setting.second, setting.first, section.first, false, false);
}

std::string GraphicsManager::buildWindowTitle() const
{
    // The title is kept reversed, as the game keeps its other short labels.
    std::string title = "ecapS fo eludoM";
    std::reverse(title.begin(), title.end());
    return title;
}

void GraphicsManager::createRenderWindow()
{
    const std::string title = buildWindowTitle();
    Ogre::NameValuePairList parameters;
    parameters["title"] = title;
    parameters["colourDepth"] = std::to_string(settings.colourDepth);
    parameters["depthBuffer"] = settings.hasDepthBuffer ? "true" : "false";
    parameters["FSAA"] = std::to_string(settings.fsaa);
    parameters["vsync"] = settings.hasVsync ? "true" : "false";
    parameters["left"] = std::to_string(
        GraphicsOptions::centredWindowOffset(settings.isFullScreen, settings.desktopWidth, settings.resolutionX));
    parameters["top"] = std::to_string(
        GraphicsOptions::centredWindowOffset(settings.isFullScreen, settings.desktopHeight, settings.resolutionY));
    parameters["monitorIndex"] = std::to_string(settings.forcedMonitorIndex >= 0 ? settings.forcedMonitorIndex : 0);
    renderWindow = root->createRenderWindow(title, settings.resolutionX, settings.resolutionY, settings.isFullScreen,
                                            &parameters);

    renderWindow->getCustomAttribute("XDISPLAY", &windowDisplay);
    renderWindow->getCustomAttribute("WINDOW", &windowHandle);
    hiddenCursor = Platform::createHiddenCursor(windowDisplay, windowHandle);

    // The window's context is current on this thread from here on until the first hand-over.
    glContext->attach(renderWindow);
    windowClosed = false;
    windowActive = true;
    windowVisible = true;
}

void GraphicsManager::hideSystemCursor()
{
    Platform::hideCursor(windowDisplay, windowHandle, hiddenCursor);
}

void GraphicsManager::setWindowIcon()
{
    constexpr uint32_t iconSize = 64;
    try
    {
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<unsigned char*>(LogoImages::makerLogo),
                                                              LogoImages::makerLogoSize, false, true));
        Ogre::Image logo;
        logo.load(stream, "png");
        std::vector<uint32_t> full(static_cast<size_t>(logo.getWidth()) * logo.getHeight());
        Ogre::PixelUtil::bulkPixelConversion(
            logo.getPixelBox(), Ogre::PixelBox(logo.getWidth(), logo.getHeight(), 1, Ogre::PF_A8R8G8B8, full.data()));
        std::vector<uint32_t> icon(static_cast<size_t>(iconSize) * iconSize);
        Ogre::Image::scale(Ogre::PixelBox(logo.getWidth(), logo.getHeight(), 1, Ogre::PF_A8R8G8B8, full.data()),
                           Ogre::PixelBox(iconSize, iconSize, 1, Ogre::PF_A8R8G8B8, icon.data()),
                           Ogre::Image::FILTER_BILINEAR);
        Platform::setWindowIcon(windowDisplay, windowHandle, iconSize, iconSize, icon);
    }
    catch (const std::exception& error)
    {
        logLine(std::string("The window icon could not be made: ") + error.what());
    }
}

void GraphicsManager::createInvisibleAnchorMesh()
{
    // "dummy0.mesh" is the invisible anchor other objects hang from: one submesh with the
    // material "Invisible", which writes neither colour nor depth.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (!materials.resourceExists("Invisible", "General"))
    {
        Ogre::MaterialPtr invisible = materials.create("Invisible", "General");
        Ogre::Pass* pass = invisible->getTechnique(0)->getPass(0);
        pass->setColourWriteEnabled(false);
        pass->setDepthWriteEnabled(false);
        pass->setLightingEnabled(false);
    }
    if (Ogre::MeshManager::getSingleton().resourceExists("dummy0.mesh", "General"))
        return;
    Ogre::ManualObject anchor("dummy0");
    anchor.begin("Invisible", Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
    anchor.position(0.0f, 0.0f, 0.0f);
    anchor.position(0.001f, 0.0f, 0.0f);
    anchor.position(0.0f, 0.001f, 0.0f);
    anchor.triangle(0, 1, 2);
    anchor.end();
    anchor.convertToMesh("dummy0.mesh", "General");
}

void GraphicsManager::loadMeshFromMemory(const std::string& name, const void* bytes, size_t byteCount)
{
    if (!bytes || byteCount == 0)
    {
        logLine("Mesh \"" + name + "\" has no data; not loaded");
        return;
    }
    try
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
        // The stream reads the producer's bytes in place; it neither copies nor frees them.
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(const_cast<void*>(bytes), byteCount, false, true));
        Ogre::MeshSerializer serializer;
        serializer.importMesh(stream, mesh.get());
    }
    catch (const std::exception& error)
    {
        logLine("Mesh \"" + name + "\" could not be loaded from memory: " + error.what());
        Ogre::MeshManager::getSingleton().remove(name, "General");
    }
}

void GraphicsManager::createMaterialColourManager()
{
    materialColourManager = new MaterialColourManager();
}

void GraphicsManager::createDefaultScene()
{
    Scene* scene = new Scene("DefaultScene");
    scenes[scene] = new SceneListenerList();
    currentSceneIndex = 0;
    scene->getSceneManager()->addRenderQueueListener(overlaySystem);
}

void GraphicsManager::createScreenEffects()
{
    screenEffects = new ScreenEffects(settings.resolutionX, settings.resolutionY);
}

void GraphicsManager::createRouteAnimator()
{
    routeAnimator = new RouteAnimator();
}

void GraphicsManager::createOverlayManager()
{
    overlayManager = new OverlayManager();
    overlayManager->initialise();
    overlayManager->createDebugOverlay();
    overlayManager->setOverlayVisible(0, false);
}

void GraphicsManager::createCompositorController()
{
    if (!settings.hasCompositors)
        return;
    compositorController = new CompositorController();
    compositorController->setGlowType(settings.glowType);
}

void GraphicsManager::processPreloadLists()
{
    for (const PreloadList& list : preloadLists)
    {
        for (const PreloadList::Mesh& mesh : list.meshes)
            loadMeshFromMemory(mesh.name, mesh.bytes, static_cast<size_t>(std::max(mesh.byteCount, 0)));
        for (const PreloadList::ImageTexture& texture : list.imageTextures)
            materialColourManager->createImageTexture(texture.materialName, texture.bytes, texture.byteCount,
                                                      texture.imageType, texture.filtering);
        for (const PreloadList::ColourTexture& texture : list.colourTextures)
            materialColourManager->createColourTexture(texture.materialName, texture.colour, texture.brightness);
        for (const PreloadList::FileTexture& texture : list.fileTextures)
            materialColourManager->createFileTexture(texture.materialName, texture.fileName, texture.folder,
                                                     texture.filtering);
        for (const PreloadList::MaterialAlpha& alpha : list.materialAlphas)
            materialColourManager->setMaterialAlpha(alpha.materialName, alpha.alpha);
        if (list.forgetMaterials)
            materialColourManager->forgetTintedMaterials();
    }
    preloadLists.clear();
}
