#pragma once
// Named remote calls over the ready connections of a session: blocking calls, in which the
// calling thread waits for the peer's reply, and signals, sent without a reply. Incoming
// blocking calls are answered from a table of handlers; incoming signals go to the observers
// registered under the signal's name.

#include "HeadMountedDisplay/Kernel/ChainedHash.h"
#include "HeadMountedDisplay/Kernel/KernelCondition.h"
#include "HeadMountedDisplay/Kernel/KernelMutex.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/Observer.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Service/BitStream.h"
#include "HeadMountedDisplay/Service/Session.h"

#include <atomic>

namespace CVR
{
namespace Net
{
namespace Plugins
{
// A signal handler: (parameters, payload). The stream holds only the signal's parameters and is
// shared by every handler of the name: a handler resets its read position before reading.
using SlotDelegate = Delegate2<BitStream*, ReceivePayload*>;
using SlotObserver = Observer<SlotDelegate>;
// A blocking-call handler: (parameters, result, payload).
using BlockingHandler = void (*)(void* object, BitStream* parameters, BitStream* result, ReceivePayload* payload);

class RPC1 : public NetworkPlugin
{
public:
    RPC1();
    ~RPC1() override;
    RPC1(const RPC1&) = delete;
    RPC1& operator=(const RPC1&) = delete;

    void registerSlot(const char* name, SlotObserver* observer);
    void registerBlockingHandler(const char* name, BlockingHandler handler, void* object);
    // True only when the peer's result arrived: a peer without a handler for the name, a lost
    // connection and a reply that did not come in time all give false (the last also closes the
    // connection, so that a late reply cannot be taken for a later call).
    bool callBlocking(const char* name, BitStream* parameters, Connection* connection, BitStream* reply);
    bool signal(const char* name, BitStream* parameters, Connection* connection);

    void onReceive(const ReceivePayload& payload, ListenerResult& result) override;
    void onConnectionLost(Connection* connection) override;
    void onConnectionReady(Connection*) override {}

    void setCallTimeoutMs(int milliseconds) { callTimeoutMs = milliseconds; }
    int getCallTimeoutMs() const { return callTimeoutMs.load(); }
    // Ends a blocking call's wait at once (as if no reply came in time) and gives every later
    // call up before it is sent, until called again with false.
    void cancelWaits(bool cancel);
    // Why the last blocking call that failed got no result (no handler, the connection closed or
    // unreadable, no reply in time, with what came instead); "" after a call that got its result.
    String getLastFailure();
    // Whether that failure was a reply's wait running out (rather than something the peer did).
    bool lastFailureTimedOut();

private:
    enum ReplyOutcome
    {
        Waiting,
        ResultArrived,
        NoHandlerArrived,
        ConnectionLost,
    };

    struct HandlerEntry
    {
        BlockingHandler handler = nullptr;
        void* object = nullptr;
    };

    void writePacket(BitStream& packet, uint8_t kind, const char* name, BitStream* parameters);
    void finishWait(ReplyOutcome outcome, const uint8_t* resultBytes, uint32_t resultCount);
    void noteFailure(const char* name, int timeoutMs); // under replyMutex
    void answerCall(BitStream& message, const ReceivePayload& payload);
    void deliverSignal(BitStream& message, const ReceivePayload& payload);

    ChainedHash<String, HandlerEntry, StringHash> blockingHandlers;
    Lock slotsLock;                                   // guards slots
    ChainedHash<String, Ptr<SlotObserver>, StringHash> slots; // one subject per signal name
    Lock callLock;                                    // one blocking call at a time
    KernelMutex replyMutex;                           // guards reply, awaitedConnection, outcome
    KernelCondition replyArrived;
    BitStream reply;
    Ptr<Connection> awaitedConnection;
    ReplyOutcome outcome = Waiting;
    // What the awaited connection sent that answers no call (counted while waiting), and the
    // reason of the last failed call; guarded by replyMutex.
    int strayMessages = 0;
    bool connectionUnreadable = false;
    String lastFailure;
    bool failureTimedOut = false;
    std::atomic<int> callTimeoutMs{5000};
    std::atomic<bool> waitsCancelled{false};
};

} // namespace Plugins
} // namespace Net
} // namespace CVR
