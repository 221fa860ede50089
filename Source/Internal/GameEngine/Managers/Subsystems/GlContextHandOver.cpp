/*
 * Guards a GL context with an atomic thread id, where the default id means that nobody holds it.
 * beginTurn claims a free context and endTurn frees it again; without a context, turns always
 * succeed.
 */
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"

#include "GameEngine/Managers/LogManager.h"

#include <OgreRenderWindow.h>
#include <RenderSystems/GL/OgreGLContext.h>

void GlContextHandOver::attach(Ogre::RenderWindow* window)
{
    Ogre::GLContext* windowContext = nullptr;
    if (window)
        window->getCustomAttribute("GLCONTEXT", &windowContext);
    attach(windowContext);
}

void GlContextHandOver::attach(Ogre::GLContext* newContext)
{
    context = newContext;
    // Creating the window made its context current on the creating thread.
    holder.store(context ? std::this_thread::get_id() : std::thread::id());
    refusedTurns.store(0);
}

void GlContextHandOver::detach()
{
    context = nullptr;
    holder.store(std::thread::id());
}

bool GlContextHandOver::beginTurn()
{
    if (!context)
        return true;
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id expected{};
    // On failure expected receives the actual holder, which tells a repeated turn of this thread
    // from a clash.
    if (!holder.compare_exchange_strong(expected, self))
    {
        if (expected == self)
            return true;
        ++refusedTurns;
        logLine("GL context: a thread took its turn while the other still held the context; turn refused");
        return false;
    }
    context->setCurrent();
    return true;
}

void GlContextHandOver::endTurn()
{
    if (!context || !isHeldByThisThread())
        return;
    // Released before the holder is cleared; otherwise another thread could claim the context
    // while it is still current here.
    context->endCurrent();
    holder.store(std::thread::id());
}
