#pragma once
// Every started runtime thread, so that system stop can wait until all of them have ended before
// the system singletons go. Created by the first thread start, deleted by system stop.

namespace CVR {

class Thread;

class RunningThreadSet
{
public:
    static void add(Thread* thread);
    static void remove(Thread* thread);
    // A finishing thread leaves the set and lets its own reference go. The set counts as emptied
    // only once that release, which may delete the thread through the runtime allocator, is over:
    // system stop never shuts the allocator down under a thread still on its way out.
    static void leave(Thread* thread);
    // Waits until the set is empty and no thread is still leaving it, then deletes it.
    static void finishAll();
    // Threads in the set (0 when there is no set).
    static int count();
};

} // namespace CVR
