#pragma once
// The graphics manager owns everything the game draws with: OGRE's root and render window, the
// scene map with the current scene, the presentation services, the graphics settings of
// "Graphics.xml", and the render thread with its once-per-frame hand-off.
//
// Threads: the render thread creates Root and the window, renders, pumps the window messages and
// deletes Root. The logic thread changes the scene only while the render thread is idle
// (render state 1); the one GL context travels with the frame hand-off (GlContextHandOver).

#include <OgreUTFString.h>
#include "GameEngine/Scene/LineList.h"
#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <OgreColourValue.h>
#include <OgreSharedPtr.h>
#include <OgreVector.h>

namespace Ogre
{
class Root;
class RenderWindow;
class OverlaySystem;
class SceneNode;
class SceneManager;
class MovableObject;
class SphereSceneQuery;
class BillboardChain;
class Texture;
class LogListener;
}

class Scene;
class OverlayManager;
class RouteAnimator;
class ScreenEffects;
class CompositorController;
class MaterialColourManager;
class GlContextHandOver;
class InputManager;
struct ChainElement;

// Who holds the scene between two frames. 3 is never used.
enum class RenderState : int32_t
{
    NoRenderThread = 0, // the render thread has not been started
    Idle = 1,           // no frame handed over: the logic thread may change the scene
    FrameRequested = 2, // the render thread owns the scene and draws
    FrameFinished = 4   // drawn, not yet settled by the logic thread
};

// One start-up batch of resources handed over before the render thread starts. The byte
// buffers stay owned by the producer and must outlive the render thread's set-up.
struct PreloadList
{
    struct Mesh
    {
        int32_t byteCount = 0;
        const void* bytes = nullptr;
        std::string name;
    };
    struct ImageTexture
    {
        int32_t filtering = 0;
        int32_t imageType = 0;
        int32_t byteCount = 0;
        const void* bytes = nullptr;
        std::string materialName;
    };
    struct ColourTexture
    {
        float brightness = 1.0f;
        Ogre::ColourValue colour = Ogre::ColourValue::White;
        std::string materialName;
    };
    struct FileTexture
    {
        int32_t filtering = 0;
        std::string folder;
        std::string fileName;
        std::string materialName;
    };
    struct MaterialAlpha
    {
        float alpha = 1.0f;
        std::string materialName;
    };

    std::vector<Mesh> meshes;
    std::vector<ImageTexture> imageTextures;
    std::vector<ColourTexture> colourTextures;
    std::vector<FileTexture> fileTextures;
    std::vector<MaterialAlpha> materialAlphas;
    bool forgetMaterials = false;

    void clear() { *this = PreloadList(); }
};

// The per-frame listeners of one scene. A listener is any object with a virtual destructor and
// a per-frame operation; the list owns and deletes them.
class SceneListener
{
public:
    virtual ~SceneListener() = default;
    virtual void onFrame() = 0;
};

class SceneListenerList
{
public:
    SceneListenerList() { listeners.reserve(3); }
    virtual ~SceneListenerList() { clear(); }
    SceneListenerList(const SceneListenerList&) = delete;
    SceneListenerList& operator=(const SceneListenerList&) = delete;

    void clear();
    void add(SceneListener* listener) { listeners.push_back(listener); }

    std::vector<SceneListener*> listeners;
};

class GraphicsManager
{
public:
    // Configuration paths.
    static constexpr const char* graphicsOptionsPath = "..//Configuration//Options//Graphics.xml";
    static constexpr const char* ogreConfigurationFolder = "..//Configuration//Ogre//";
    static constexpr const char* resourcesConfigurationPath = "..//Configuration//Ogre//resources.cfg";
    static constexpr const char* ogreLogName = "ogre.log";
    static constexpr const char* soundOptionsPath = "..//Configuration//Options//Sound.xml";
    static constexpr const char* engineLanguagePath = "..//Configuration//Options//EngineLanguage.xml";
    static constexpr const char* gameLanguagePath = "..//Configuration//Options//GameLanguage.xml";

    // Only constructs empty fields: OGRE is set up on the render thread by startRenderThread.
    GraphicsManager();
    ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    static GraphicsManager* getGraphicsManager();

    // ---- Settings ("Graphics.xml"); see GraphicsOptions.h for the rules.
    GraphicsSettings settings;

    // Clock's real time at the last frame hand-off; screens compare with it.
    uint32_t frameStamp = 0;
    // Frames handed over so far (logic thread). Input bindings order their presses against the
    // hand-offs by it: a hand-off and the next capture often share a clock millisecond.
    uint32_t frameNumber = 0;
    // Clock's real time when the last screenshot job was seen ended (logic thread).
    uint32_t lastScreenshotTime = 0;

    Ogre::Root* root = nullptr;
    Ogre::OverlaySystem* overlaySystem = nullptr;
    Ogre::RenderWindow* renderWindow = nullptr;

    bool shadowsEnabled = false;
    bool updateRigsInFrame = true;

    OverlayManager* overlayManager = nullptr;
    RouteAnimator* routeAnimator = nullptr;
    ScreenEffects* screenEffects = nullptr;
    CompositorController* compositorController = nullptr; // null while compositors are off
    MaterialColourManager* materialColourManager = nullptr;
    // The colour the game stores for its effects (the limbus colour once a levels file is read);
    // white after every scene reset. The debris of the white effect bits takes it.
    Ogre::ColourValue storedColour = Ogre::ColourValue::White;

    std::vector<VideoModeEntry> videoModes;
    // Lines the game keeps in world points (moved with the world's floating origin).
    LineList lineList;
    std::vector<OptionEntry> fullScreenOptions;
    std::vector<OptionEntry> glowOptions;
    std::vector<OptionEntry> qualityOptions;
    std::vector<OptionEntry> visualStyleOptions;

    // Start-up batches: filled by the game object before startRenderThread, emptied by set-up.
    std::deque<PreloadList> preloadLists;
    void queuePreloadList(const PreloadList& list) { preloadLists.push_back(list); }

    // Debug lines of the physics debug drawer, one colour per vertex; pairs form lines.
    std::vector<Ogre::Vector3> debugLineVertices;
    std::vector<Ogre::ColourValue> debugLineColours;
    // Adds one debug line: at once while the render thread is idle, else through the
    // delayed-function queue (kind 23), which adds it once the frame is settled.
    void addDebugLine(const Ogre::Vector3& from, const Ogre::Vector3& to, const Ogre::ColourValue& fromColour,
                      const Ogre::ColourValue& toColour);

    // ---- Render thread and frame hand-off (logic thread unless noted).

    // Starts the render thread and waits until it has set OGRE and the window up. Returns false
    // when set-up failed (the reason is logged and kept in getStartFailure); the caller then
    // shuts down in order and the program exits with an error.
    bool startRenderThread();
    const std::string& getStartFailure() const { return startFailure; }

    // True once OGRE failed while drawing a frame: the window then reads as closed, so the game
    // shuts down in order; the reason is logged and kept for the program's exit message.
    bool hasRenderFailed() const { return renderFailed.load(); }
    const std::string& getRenderFailure() const { return renderFailure; }

    RenderState getRenderState() const { return static_cast<RenderState>(renderState.load()); }
    bool hasRenderThread() const { return getRenderState() != RenderState::NoRenderThread; }

    // Blocks while a frame is requested.
    void waitForRenderThread();
    // Waits for the render thread, then settles a finished frame.
    void syncWithRenderThread();
    // Takes the scene and the GL context back from a frame the render thread has finished (no
    // effect while it draws or when nothing was handed over). Logic thread.
    void settleFrame();
    // Clears every screen effect and hides its overlays. Their overlays may be in the frame the
    // render thread is drawing, so that frame ends first. Logic thread.
    void resetScreenEffects();
    // The frame hand-off of one pass: on a render step prepares the frame and hands it over,
    // otherwise only settles a finished frame.
    void renderFrame();

    // Window state, written by the render thread's message pump and read by the main loop.
    bool isWindowClosed() const { return windowClosed.load(); }
    bool isWindowActive() const { return windowActive.load(); }
    bool isWindowVisible() const { return windowVisible.load(); }
    // On X11 the window's messages are pumped on the render thread only, which owns the window;
    // the main loop's pump step therefore does nothing here.
    void pumpWindowMessages() {}

    // The graphics keys (debug overlay, screenshot, compositors); render steps only.
    void update();
    // What update does for the keys pressed since the last hand-off: debug overlay, screenshot,
    // glow type, glow family, screen filter. Returns true when a compositor setting changed.
    bool applyGraphicsKeys(bool debugOverlayKey, bool screenshotKey, bool glowTypeKey, bool glowFamilyKey,
                           bool screenFilterKey);
    // Starts a screenshot job on a thread of its own and returns at once (GraphicsManagerScreenshots.cpp).
    bool takeScreenshot(bool numbered, const std::string& name, const std::string& folder, float scale);
    // Blocks until every started screenshot job has finished; the destructor calls it first.
    void waitForScreenshots();
    // How long a job waits for the render thread's capture before it gives up (frames stopped).
    // Each job takes the value current when it was started.
    uint32_t screenshotCaptureTimeoutMs = 5000;
    int32_t getPendingScreenshots();

    // ---- Billboard-chain pool (GraphicsManagerChains.cpp); kinds are RibbonTrailKind values.
    Ogre::BillboardChain* createRibbonTrailPool(int kind);
    int acquireBillboardChain(int kind);
    void releaseBillboardChain(int kind, int chainIndex);
    void updateBillboardChain(int kind, int chainIndex, const std::vector<ChainElement>& elements);
    void destroyBillboardChain(Ogre::BillboardChain* chainObject);
    // Replaces the kind's object by one with a chain for every bit of its mask, keeping every
    // chain's elements; queued while the object cannot be built (render thread drawing, no context).
    // queuedGrowth: called by the queued growth itself.
    void growBillboardChainSet(int kind, bool queuedGrowth = false);
    Ogre::BillboardChain* getChainSet(int kind) const { return chainSets[kind]; }
    const std::vector<bool>& getChainFreeMask(int kind) const { return chainFreeMasks[kind]; }

    // ---- Scene services.
    Scene* getCurrentScene() const;
    SceneListenerList* findSceneListeners(Ogre::SceneNode* rootNode) const;
    Ogre::SphereSceneQuery* getSphereQuery(float radius, const Ogre::Vector3& centre);
    void resetScenes();
    void refreshScenes();
    void attachToRootNode(Ogre::MovableObject* object);
    void detachFromRootNode(Ogre::MovableObject* object);

    void buildDebugLines();
    void clearDebugLines();
    void stepRouteAnimator();

    // ---- Settings operations (GraphicsManagerSettings.cpp).
    void setDefaultSettings();
    void loadSettings();
    void saveSettings() const;
    void buildVideoModes();
    void buildFullScreenOptions();
    // The option lists' texts for the options screen: the list emptied, then one text per option
    // in list order (the list of video modes is taken as it stands, the others rebuilt first).
    void fillFullScreenTexts(std::vector<Ogre::UTFString>& list);
    void fillGlowTexts(std::vector<Ogre::UTFString>& list);
    void fillVisualStyleTexts(std::vector<Ogre::UTFString>& list);
    void fillQualityTexts(std::vector<Ogre::UTFString>& list);
    void fillResolutionTexts(std::vector<Ogre::UTFString>& list) const;
    // Hides (alpha 0) or shows (alpha 1) the axis anchor, and all that hangs on it, of every
    // camera rig of every scene.
    void hideAxisAnchors();
    void showAxisAnchors();
    void buildGlowOptions();
    void buildQualityOptions();
    void buildVisualStyleOptions();
    void validateSettings();
    bool isFsaaSupported(int32_t value) const;
    void selectResolution(size_t index);
    void selectFullScreen(size_t index);
    void selectGlowType(size_t index);
    void selectQualityType(size_t index);
    void selectVisualStyleType(size_t index);
    size_t getResolutionIndex() const;
    size_t getFullScreenIndex() const;
    size_t getGlowTypeIndex() const;
    size_t getQualityTypeIndex() const;
    size_t getVisualStyleTypeIndex() const;
    void applySettings();
    void reshapeWindow();
    // Opens the input devices on the render window. The mouse area is the resolution of the
    // graphics options, as reshapeWindow writes it later, not the window's own size (a window
    // manager may have sized the window otherwise).
    bool attachInput(InputManager& input) const;

    // The window title (the debug overlay shows it as the version text).
    std::string getWindowTitle() const { return buildWindowTitle(); }

    // What the last settled frame cost: OGRE's batch and triangle counts of the render window and
    // the render thread's time in renderOneFrame (microseconds). Written when a frame is settled
    // (logic thread), zero before the first; the loop statistics log the busiest of an interval.
    struct FrameCost
    {
        uint32_t batches = 0;
        uint32_t triangles = 0;
        uint32_t drawMicroseconds = 0;
    };
    const FrameCost& getLastFrameCost() const { return lastFrameCost; }

    // Screenshots are served by the render thread after a frame; the capture itself comes later.
    int32_t getScreenshotState() const { return screenshotState.load(); }

    // Loads OGRE binary mesh data from memory as a manual mesh in group "General".
    void loadMeshFromMemory(const std::string& name, const void* bytes, size_t byteCount);

    // The hand-over of the one GL context between the two threads.
    GlContextHandOver& getGlContextHandOver() { return *glContext; }
    // Whether the calling thread may make GPU resources now (see GlContextHandOver); true
    // without a graphics manager. The logic thread may between a settled frame and the next
    // hand-off, not while the render thread draws.
    static bool gpuWorkAllowedHere();

    // Where the settings file is read and written; tests point it at a temporary folder.
    std::string settingsPath = graphicsOptionsPath;
    // Where resources.cfg is read from; tests and tools may point it elsewhere.
    std::string resourcesPath = resourcesConfigurationPath;

private:
    void setUpOgre();
    void shutDownOgre();
    void installPlugins();
    void uninstallPlugins();
    void loadResourceLocations();
    void createRenderWindow();
    void createMaterialColourManager();
    void createDefaultScene();
    void createScreenEffects();
    void createRouteAnimator();
    void createOverlayManager();
    // Adds every character of the "MultiLanguage" languages' texts to the wide font.
    void addMultiLanguageGlyphs();
    void createCompositorController();
    void processPreloadLists();
    // Chain pool set-up and teardown on the render thread, and its repair after a scene clear.
    void createChainPools();
    void destroyChainPools();
    void restoreChainPools();
    Ogre::BillboardChain* buildChainObject(int kind, size_t chainCount);
    // True while the kind's object lacks the chain because its growth has to wait; grows it at
    // once when it may.
    bool chainAwaitsGrowth(int kind, int chainIndex);
    // Screenshot job and its hand-off with the render thread (GraphicsManagerScreenshots.cpp).
    // A job gets every value it needs from the logic thread when it starts, so that it reads
    // nothing the logic thread changes meanwhile.
    struct ScreenshotJob
    {
        bool numbered = false;
        std::string name;
        std::string folder;
        uint32_t outputWidth = 0;
        uint32_t outputHeight = 0;
        uint32_t captureTimeoutMs = 0;
    };
    // A job's thread; the manager joins it, so no job outlives the manager's members.
    struct ScreenshotThread
    {
        std::thread thread;
        std::atomic<bool> finished{false}; // set by the job as its last use of the manager's data
    };
    void screenshotJob(const ScreenshotJob& job, ScreenshotThread& thread);
    void writeScreenshot(const ScreenshotJob& job);
    bool waitForScreenshotTurn(uint32_t timeoutMs);
    // Joins the threads of finished jobs (all threads when every is true); logic thread only.
    void joinScreenshotThreads(bool every);
    // Takes the clock's real time as the last screenshot's time once a job has ended.
    void noteFinishedScreenshots();
    void renderScreenshotTexture();
    void signalScreenshotCaptured();
    void serveScreenshotRequest();
    void finishScreenshot();
    void removeScreenshotTexture();
    void renderThreadMain();
    void signalFrameDone();
    // After a drawn frame, by whoever drew it: one piece of the set-up work put off until after
    // the first picture, once the first frame is a while old.
    void buildPutOffPiece();
    std::string buildWindowTitle() const;
    void pumpOnRenderThread();
    void createInvisibleAnchorMesh();
    // The window's icon, from the maker logo the program carries.
    void setWindowIcon();
    // The system cursor is hidden over the window before every frame, whatever the settings
    // say (the game draws its own pointer where it needs one). The empty cursor is made with
    // the window and freed with it.
    void hideSystemCursor();

    std::unique_ptr<std::thread> renderThread;
    // Wakes the idle render thread at a hand-off or a shutdown request; it also wakes every few
    // milliseconds on its own to pump the window messages.
    std::mutex frameRequestMutex;
    std::condition_variable frameRequestCondition;
    // Set on the render thread when OGRE failed during a frame; frames are then reported done
    // without drawing and the window reads as closed, so the game shuts down in order.
    std::atomic<bool> renderFailed{false};
    std::string renderFailure; // written by the render thread before renderFailed is set
    // Read by both threads outside its lock; renderStateMutex/renderStateCondition only serve
    // the logic thread's wait for the render thread's report.
    // Holds a RenderState value; the clock reads it through its renderStateSource pointer.
    std::atomic<uint32_t> renderState{0};
    void setRenderState(RenderState state) { renderState.store(static_cast<uint32_t>(state)); }
    std::atomic<int32_t> screenshotState{0};
    // Set by the render thread when set-up failed; read by the logic thread after the wait.
    std::atomic<bool> startFailed{false};
    std::string startFailure;
    // Asks the render thread to leave its loop, tear OGRE down and end.
    std::atomic<bool> shutdownRequested{false};

    std::atomic<bool> windowClosed{false};
    std::atomic<bool> windowActive{true};
    std::atomic<bool> windowVisible{true};
    // The render window's X connection (Display*) and window id, for the cursor, the icon and input.
    void* windowDisplay = nullptr;
    unsigned long windowHandle = 0;
    unsigned long hiddenCursor = 0; // the empty X cursor hideSystemCursor sets

    // Scenes ordered by address, each with its listener list. Set-up inserts "DefaultScene".
    std::map<Scene*, SceneListenerList*> scenes;
    int32_t currentSceneIndex = 0;
    Ogre::SphereSceneQuery* sphereQuery = nullptr;

    int32_t screenshotCounter = 0;
    int32_t pendingScreenshots = 0;
    // Started job threads, joined by the logic thread (takeScreenshot and the destructor).
    std::list<ScreenshotThread> screenshotThreads;
    // Jobs ended so far (written by the jobs) and the count the logic thread has already noted.
    std::atomic<uint32_t> finishedScreenshots{0};
    uint32_t notedScreenshots = 0;

    // Held by the render thread while it draws a frame (and serves a capture).
    std::mutex frameMutex;
    // Guards the render thread's report of a finished frame and the logic thread's wait for it.
    std::mutex renderStateMutex;
    std::condition_variable renderStateCondition;
    std::mutex screenshotJobMutex;
    std::mutex screenshotMutex;
    std::condition_variable screenshotCondition;
    std::mutex screenshotCountMutex;
    std::condition_variable screenshotCountCondition;

    Ogre::SharedPtr<Ogre::Texture> screenshotTexture;
    // The capture read back by the thread that rendered it (the GL context never visits a
    // screenshot thread); written before screenshotState becomes 4, read by the job after it.
    std::vector<uint8_t> capturedPixels;
    uint32_t capturedWidth = 0;
    uint32_t capturedHeight = 0;
    // Plug-ins are loaded from OGRE's plug-in folder (shared libraries on this platform).
    std::vector<std::string> loadedPlugins;
    // OGRE's log manager, when set-up created it (so that "ogre.log" does not echo to stdout),
    // and the writer of "ogre.log" then (owned): OGRE's own file output takes no lock, and
    // OGRE's worker threads log beside the render thread.
    bool ownsOgreLog = false;
    Ogre::LogListener* ogreLogFile = nullptr;

    // The ribbon-trail billboard-chain pool (filled later); four kinds.
    std::vector<std::vector<bool>> chainFreeMasks;
    std::vector<Ogre::BillboardChain*> chainSets;
    bool chainGrowthQueued[4] = {}; // per ribbon kind: a growth of the kind waits in the queue

    std::unique_ptr<GlContextHandOver> glContext;

    FrameCost lastFrameCost;
    // The render thread's time in its last renderOneFrame; read by the logic thread after the
    // frame is reported done.
    std::atomic<uint32_t> drawMicroseconds{0};
    // When the first frame was drawn (whoever draws the frames).
    bool firstFrameDrawn = false;
    std::chrono::steady_clock::time_point firstFrameTime;
};
