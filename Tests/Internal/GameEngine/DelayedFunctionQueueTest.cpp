/*
 * Checks how a queue of heap-allocated commands orders, runs and frees them. Each test pushes
 * recording commands that write to a list of labels and a deletion counter owned by the test, then
 * compares both after a run or after the queue is destroyed. The queue owns what is pushed, so the
 * tests never delete a command themselves. The list and counter must outlive the queue, because
 * commands still write to them while it is destroyed.
 */
#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Records its label when run and whether it was deleted; optionally queues a follower.
class RecordingFunction : public DelayedFunction
{
public:
    RecordingFunction(std::vector<std::string>& runs, int& deletions, std::string label,
                      DelayedFunctionQueue* requeueInto = nullptr, bool fail = false)
        : runs(runs), deletions(deletions), label(std::move(label)), requeueInto(requeueInto), fail(fail)
    {
    }
    ~RecordingFunction() override { ++deletions; }

    int getType() const override { return 16; }
    void execute() override
    {
        // Recorded before the possible throw, so a failing command still shows up as having run.
        runs.push_back(label);
        if (fail)
            throw std::runtime_error("scene node already has a parent");
        // Like a command that finds the render thread busy: it queues itself again.
        if (requeueInto)
            requeueInto->push(new RecordingFunction(runs, deletions, label + "'", requeueInto));
    }

private:
    std::vector<std::string>& runs;
    int& deletions;
    std::string label;
    DelayedFunctionQueue* requeueInto;
    bool fail;
};
}

TEST(DelayedFunctionQueueTest, RunsInQueueOrderAndDeletesEachCommand)
{
    std::vector<std::string> runs;
    int deletions = 0;
    DelayedFunctionQueue queue;
    EXPECT_EQ(queue.capacity(), DelayedFunctionQueue::reservedCommands);

    queue.run(); // empty run does nothing
    EXPECT_TRUE(runs.empty());

    for (const char* label : {"a", "b", "c"})
        queue.push(new RecordingFunction(runs, deletions, label));
    // A null command is ignored: the size below stays 3.
    queue.push(nullptr);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_TRUE(runs.empty()); // appending never runs anything

    queue.run();
    EXPECT_EQ(runs, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(deletions, 3);
    EXPECT_TRUE(queue.empty());
    // Running empties the queue but keeps its reserved storage.
    EXPECT_EQ(queue.capacity(), DelayedFunctionQueue::reservedCommands);
}

TEST(DelayedFunctionQueueTest, CommandsQueuedDuringARunWaitForTheNextRun)
{
    // A command that re-queues itself on every run must not keep one run going for ever.
    std::vector<std::string> runs;
    int deletions = 0;
    // Declared after the list and counter, so it is destroyed first; the command still queued at
    // the end then increments a live counter.
    DelayedFunctionQueue queue;
    queue.push(new RecordingFunction(runs, deletions, "x", &queue));
    queue.push(new RecordingFunction(runs, deletions, "y"));

    queue.run();
    EXPECT_EQ(runs, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(queue.size(), 1u);

    queue.run();
    // The second run executes only x', which queues x'' in turn: three commands deleted, one
    // waiting.
    EXPECT_EQ(runs, (std::vector<std::string>{"x", "y", "x'"}));
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(deletions, 3);
}

TEST(DelayedFunctionQueueTest, FailingCommandIsDroppedAndTheRunGoesOn)
{
    std::vector<std::string> runs;
    int deletions = 0;
    DelayedFunctionQueue queue;
    queue.push(new RecordingFunction(runs, deletions, "bad", nullptr, true));
    queue.push(new RecordingFunction(runs, deletions, "good"));
    // The exception must not leave run(), or the test would fail here and "good" would never be
    // recorded.
    queue.run();
    EXPECT_EQ(runs, (std::vector<std::string>{"bad", "good"}));
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(queue.empty());
}

TEST(DelayedFunctionQueueTest, DestructionDeletesCommandsWithoutRunningThem)
{
    std::vector<std::string> runs;
    int deletions = 0;
    {
        // The inner scope destroys the queue before the checks.
        DelayedFunctionQueue queue;
        queue.push(new RecordingFunction(runs, deletions, "a"));
        queue.push(new RecordingFunction(runs, deletions, "b"));
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(deletions, 2);
}
