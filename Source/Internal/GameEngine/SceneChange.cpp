/*
 * Decides by the model objects' deferral state whether a scene change touches the scene directly
 * or goes through their queue.
 */
#include "GameEngine/SceneChange.h"

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/ModelObject.h"

void changeSceneNowOrLater(const void* owner, std::function<void()> change)
{
    if (!ModelObject::sceneChangesDeferred())
        change();
    else if (DelayedFunctionQueue* queue = ModelObject::changeQueue())
        queue->push(new SceneChangeFunction(owner, std::move(change)));
}

void claimSceneFromRenderThread()
{
    if (!ModelObject::sceneChangesDeferred())
        return;
    // With deferral on, the sync happens only if a graphics manager exists and runs a render
    // thread.
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (graphics->hasRenderThread())
            graphics->syncWithRenderThread();
}
