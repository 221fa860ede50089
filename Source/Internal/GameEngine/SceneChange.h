#pragma once
// Scene changes that are not model-object operations (billboards, shared materials): made at
// once while the render thread is idle, otherwise packed as a delayed function that the logic
// thread runs on its next render step. The owner names the object the change belongs to, so that
// its destructor can drop what is still queued (DelayedFunctionQueue::discardFor).

#include "GameEngine/DelayedFunction.h"

#include <functional>

class SceneChangeFunction : public DelayedFunction
{
public:
    SceneChangeFunction(const void* owner, std::function<void()> change) : owner(owner), change(std::move(change)) {}
    void execute() override { change(); }
    void* getObject() const override { return const_cast<void*>(owner); }

private:
    const void* owner;
    std::function<void()> change;
};

// Runs the change now while the render thread is idle, else queues it (dropped, with a log line,
// when there is no queue).
void changeSceneNowOrLater(const void* owner, std::function<void()> change);

// Waits for the frame the render thread may be drawing to end, so that the scene and the shared
// material lists are the logic thread's: for changes that cannot wait in the queue, such as
// building new scene objects and their material clones. Logic thread only.
void claimSceneFromRenderThread();
