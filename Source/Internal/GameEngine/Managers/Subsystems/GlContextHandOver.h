#pragma once
// The one GL context of the render window travels between the render thread and the logic
// thread with the frame hand-off: whoever takes its turn with the scene makes the context
// current, and releases it before handing the turn back. OGRE creating or destroying GPU
// resources on a thread without the context fails silently (untextured or invisible objects,
// leaked buffers) and Mesa does not report a context left current on two threads, so both
// threads go through this one object, which also notices a turn taken while the other thread
// still holds the context.

#include <atomic>
#include <thread>

namespace Ogre
{
class GLContext;
class RenderWindow;
}

class GlContextHandOver
{
public:
    // Takes the context from the window ("GLCONTEXT"); the thread that created the window holds it.
    void attach(Ogre::RenderWindow* window);
    // For tests and windowless use: any context (or none).
    void attach(Ogre::GLContext* context);
    void detach();

    // The calling thread's turn begins: make the context current here. Returns false, and
    // changes nothing, when another thread still holds it (a forgotten endTurn).
    bool beginTurn();
    // The calling thread's turn ends: release the context. Nothing happens on a thread that
    // does not hold it.
    void endTurn();

    bool isHeldByThisThread() const { return holder.load() == std::this_thread::get_id(); }
    bool isHeld() const { return holder.load() != std::thread::id(); }
    // Whether the calling thread may make or free GPU resources now: it holds the context, or
    // there is no context to hold (windowless use).
    bool allowsGpuWorkHere() const { return !context || isHeldByThisThread(); }
    Ogre::GLContext* getContext() const { return context; }
    // Number of refused turns since attach (a turn taken while another thread held the context).
    int getRefusedTurns() const { return refusedTurns.load(); }

private:
    Ogre::GLContext* context = nullptr;
    std::atomic<std::thread::id> holder{};
    std::atomic<int> refusedTurns{0};
};
