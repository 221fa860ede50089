#pragma once
// Hands what a frame has drawn so far to the GL driver's rasteriser every millisecond of drawing,
// instead of only at the buffer swap. The software renderer bins a frame's triangles on the
// drawing thread and fills them on its rasteriser threads once the commands are flushed; without
// a flush the fill of the whole frame waits for the last draw, and the drawing thread then waits
// for the fill. Flushed in pieces, the fill of the frame's first part runs while the rest is
// still being drawn. A hardware driver takes a flush as a hint; the picture is the same either way.
//
// The fill of a frame's last piece (the clouds and the other blended things drawn last) still
// runs after its last draw. drawFrame therefore shows each frame a little later: not by a swap at
// its own end, which would wait for that fill, but early in the next frame, once the next frame's
// first scene has been culled and before anything draws into the window. The fill then runs while
// the logic thread takes its turn and the next frame is culled. Each frame is shown whole and in
// order; a frame that draws no scene shows the one before at its end.

#include <OgreRenderObjectListener.h>
#include <OgreSceneManager.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Ogre
{
class Root;
}

class DrawingHandOff : public Ogre::RenderObjectListener, public Ogre::SceneManager::Listener
{
public:
    // The one listener every scene's manager carries: the pieces are timed across scenes and the
    // flushes go to the context current on the drawing thread.
    static DrawingHandOff& instance();

    // A scene manager's listeners go with it: nothing to detach.
    void attach(Ogre::SceneManager* sceneManager);

    // Called before each object is drawn: flushes when a piece's time has passed since the last.
    void notifyRenderSingleObject(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                                  const Ogre::AutoParamDataSource* source, const Ogre::LightList* lights,
                                  bool suppressRenderStateChanges) override;

    // Draws a frame of every render target as Ogre::Root::renderOneFrame does (the same frame
    // events), but leaves the frame waiting to be shown (see above).
    void drawFrame(Ogre::Root& root);
    // Forgets the frame that waits, unshown: its windows are being closed.
    void discardWaitingFrame() { frameWaiting = false; }
    // Called when a scene has been culled, before it draws: the waiting frame is shown then.
    void postFindVisibleObjects(Ogre::SceneManager* source, Ogre::SceneManager::IlluminationRenderStage stage,
                                Ogre::Viewport* viewport) override;

    // The seconds from the program's start to the first frame shown, once: negative before that
    // frame and after the first call that had it.
    double takeFirstFrameShownSeconds()
    {
        double shown = firstFrameShownSeconds.load();
        return shown >= 0.0 && firstFrameShownSeconds.compare_exchange_strong(shown, -2.0) ? shown : -1.0;
    }

    // How many flushes were made; read by tests on the drawing thread.
    uint64_t getFlushCount() const { return flushCount; }
    // 0 turns the flushes off (the frame is then flushed at the swap alone).
    void setPieceMicroseconds(int64_t microseconds) { pieceMicroseconds = microseconds; }

private:
    DrawingHandOff() = default;
    // Shows the frame that waits, if any: swaps the windows' buffers.
    void showWaitingFrame();

    // Measured on llvmpipe at 1280 x 720: 0.5 to 3 ms pieces did about as well (longer ones suit
    // screens of many small draws, shorter ones the modes' heavy fill); 0.25 ms pieces cost more
    // in flushes than they won.
    int64_t pieceMicroseconds = 1000;
    // Drawing-thread state: only the thread that renders reads or writes these.
    std::chrono::steady_clock::time_point lastFlush;
    uint64_t flushCount = 0;
    bool frameWaiting = false; // the windows wait for their swap
    // -1 until the first frame is shown, -2 once its time has been taken.
    std::atomic<double> firstFrameShownSeconds{-1.0};
};
