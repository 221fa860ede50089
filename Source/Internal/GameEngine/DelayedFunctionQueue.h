#pragma once
// The queue of deferred scene changes. While the clock's renderIdle flag is clear, code that
// would change the scene appends a DelayedFunction here instead; the logic thread runs the
// queue on every render step, at every state reset, when an overlay screen is removed and when
// control returns to the players. Logic thread only: the render thread never touches it.

#include <cstddef>
#include <vector>

class DelayedFunction;
struct ChainElement;

class DelayedFunctionQueue
{
public:
    static constexpr std::size_t reservedCommands = 50000;

    DelayedFunctionQueue();
    ~DelayedFunctionQueue();

    DelayedFunctionQueue(const DelayedFunctionQueue&) = delete;
    DelayedFunctionQueue& operator=(const DelayedFunctionQueue&) = delete;

    // Appends a command and takes ownership of it; nothing runs. A null command is ignored.
    void push(DelayedFunction* function);

    // Executes and deletes, in queue order, the commands that were queued when the run started.
    // Commands appended while it runs (commands that find the render thread busy queue
    // themselves again) stay for the next run, so every run ends.
    void run();

    // The billboard-chain pool's deferred commands: release a chain again (kind 21), and write a
    // copy of a chain's elements (kind 22). Both retry by queueing themselves again while the
    // render thread still draws when they run.
    void pushChainCommand(int kind, int chainIndex);
    void pushUpdateBillboardChain(int kind, int chainIndex, const std::vector<ChainElement>& elements);

    // Deletes, unrun, every queued command whose object or second object is the given one, so that
    // nothing runs on an object that is being destroyed. Safe while the queue runs.
    void discardFor(const void* object);

    std::size_t size() const { return commands.size(); }
    bool empty() const { return commands.empty(); }
    std::size_t capacity() const { return commands.capacity(); }

private:
    std::vector<DelayedFunction*> commands; // owned, queue order
    bool running = false;
};
