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
    // Waits until the set is empty, then deletes it.
    static void finishAll();
    // Threads in the set (0 when there is no set).
    static int count();
};

} // namespace CVR
