/*
 * Packs named calls and signals into packets of an identifier byte, a kind byte, the name and the
 * parameters, and pairs the one blocking call in progress with its reply. callBlocking marks
 * itself as waiting, sends, and sleeps on replyArrived; onReceive, run by the thread that delivers
 * the session's packets, hands a reply from the awaited connection to finishWait, which stores it
 * and wakes the caller. onConnectionLost ends the wait the same way, cancelWaits by a flag. The
 * state of the wait is shared under replyMutex. Incoming calls and signals take the other branch,
 * to answerCall and deliverSignal.
 */
#include "HeadMountedDisplay/Service/RPC1.h"

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"

#include <cstdio>

namespace CVR
{
namespace Net
{
namespace Plugins
{
RPC1::RPC1() : slotsLock(10000), callLock(10000), replyMutex(true) {}

RPC1::~RPC1()
{
    Lock::Locker guard(&slotsLock);
    slots.clear();
    blockingHandlers.clear();
}

void RPC1::registerSlot(const char* name, SlotObserver* observer)
{
    Lock::Locker guard(&slotsLock);
    String key(name);
    // Each name has one subject, made at its first registration; later observers of that name join
    // it. The lookup is repeated after the insertion to get a pointer to the stored entry.
    Ptr<SlotObserver>* subject = slots.findValue(key);
    if(subject == nullptr)
    {
        slots.set(key, Ptr<SlotObserver>::adopt(new SlotObserver()));
        subject = slots.findValue(key);
    }
    (*subject)->addObserver(observer);
}

// The handler and object are kept as plain pointers, so both must stay valid for as long as a call
// of this name can arrive. answerCall passes the object back as the handler's first argument.
void RPC1::registerBlockingHandler(const char* name, BlockingHandler handler, void* object)
{
    HandlerEntry entry;
    entry.handler = handler;
    entry.object = object;
    blockingHandlers.set(String(name), entry);
}

// The parameters are rewound so that they are copied from their first bit, and start on a whole
// byte because answerCall and deliverSignal align their reading the same way after the name.
// Without parameters the packet ends with the name.
void RPC1::writePacket(BitStream& packet, uint8_t kind, const char* name, BitStream* parameters)
{
    packet.writeByte(rpcMessageIdentifier);
    packet.writeByte(kind);
    packet.writeString(name);
    if(parameters != nullptr)
    {
        parameters->resetReadPointer();
        packet.alignWriteToByteBoundary();
        packet.write(*parameters);
    }
}

bool RPC1::callBlocking(const char* name, BitStream* parameters, Connection* connection, BitStream* replyOut)
{
    // A call given up here never touches the reply state, so getLastFailure still tells of an
    // earlier call.
    if(connection == nullptr || session == nullptr || waitsCancelled.load())
        return false;
    BitStream packet;
    writePacket(packet, BlockingCall, name, parameters);
    if(replyOut != nullptr)
        replyOut->reset();

    // Held until the call returns, the wait included: there is a single reply and a single
    // outcome, so a second caller queues here.
    Lock::Locker callGuard(&callLock);
    // Taken before the packet goes out. A reply that comes back at once has to wait for this mutex
    // until the caller sleeps, and then finds the call marked as Waiting.
    replyMutex.lock();
    reply.reset();
    awaitedConnection = connection;
    outcome = Waiting;
    strayMessages = 0;
    connectionUnreadable = false;
    const int timeoutMs = callTimeoutMs.load();
    SendParameters send;
    send.connection = connection;
    send.bytes = packet.getData();
    send.count = int(packet.getNumberOfBytesUsed());
    bool delivered = false;
    if(session->send(send) == send.count)
    {
        // The deadline is fixed once and the rest is worked out anew on each round, so early
        // wake-ups do not lengthen the wait: with 5000 ms allowed and a wake-up after 1200 ms, the
        // next sleep is at most 3800 ms.
        uint64_t deadline = PosixPlatform::monotonicNanoseconds() / 1000000 + uint64_t(timeoutMs);
        while(outcome == Waiting && !waitsCancelled.load())
        {
            uint64_t now = PosixPlatform::monotonicNanoseconds() / 1000000;
            if(now >= deadline)
                break;
            replyArrived.wait(&replyMutex, int(deadline - now));
        }
        // Must come before outcome is rewritten below, since noteFailure knows a timeout by
        // outcome still being Waiting. A cancelled call leaves the earlier reason in place.
        if(!waitsCancelled.load())
            noteFailure(name, timeoutMs);
        // A cancelled wait arrives here as well, so it closes the connection's socket just as a
        // timeout does.
        if(outcome == Waiting)
        {
            // No reply in time: the service is taken as gone. Closing the socket makes the
            // session report the connection lost, and no late reply can answer a later call.
            outcome = ConnectionLost;
            if(connection->transportKind == TransportPacketizedTcp)
            {
                Ptr<PacketizedTCPSocket> socket = static_cast<PacketizedTCPConnection*>(connection)->socket;
                if(socket)
                    socket->close();
            }
        }
        delivered = outcome == ResultArrived;
        if(delivered)
            lastFailure.clear();
        if(delivered && replyOut != nullptr)
        {
            replyOut->write(reply);
            replyOut->resetReadPointer();
        }
    }
    else if(lastFailure.isEmpty())
    {
        // A call that cannot be sent after an earlier one failed (its connection lost with an
        // unreadable reply, or closed) says nothing new: the earlier failure stays the reason.
        lastFailure = String("the call \"") + name + "\" could not be sent";
        failureTimedOut = false;
    }
    // After a failed send outcome is still Waiting; the emptied awaitedConnection is what keeps
    // later packets from being matched to this call.
    awaitedConnection = Ptr<Connection>();
    replyMutex.unlock();
    return delivered;
}

void RPC1::noteFailure(const char* name, int timeoutMs)
{
    char reason[320];
    failureTimedOut = outcome == Waiting;
    switch(outcome)
    {
    case ResultArrived:
        return;
    case NoHandlerArrived:
        snprintf(reason, sizeof reason, "the service does not know the call \"%s\"", name);
        break;
    case ConnectionLost:
        snprintf(reason, sizeof reason,
                 connectionUnreadable ? "the service's reply to \"%s\" cannot be read"
                                      : "the service closed the connection during the call \"%s\"",
                 name);
        break;
    case Waiting:
        // With 5000 ms and three stray messages the text ends in "within 5.0 s (3 of its messages
        // were no reply)".
        if(strayMessages > 0)
            snprintf(reason, sizeof reason,
                     "the service did not answer the call \"%s\" within %.1f s (%d of its messages were no reply)",
                     name, timeoutMs / 1000.0, strayMessages);
        else
            snprintf(reason, sizeof reason, "the service did not answer the call \"%s\" within %.1f s", name,
                     timeoutMs / 1000.0);
        break;
    }
    lastFailure = reason;
}

bool RPC1::lastFailureTimedOut()
{
    replyMutex.lock();
    const bool result = failureTimedOut;
    replyMutex.unlock();
    return result;
}

String RPC1::getLastFailure()
{
    replyMutex.lock();
    String result = lastFailure;
    replyMutex.unlock();
    return result;
}

void RPC1::cancelWaits(bool cancel)
{
    // Stored before the mutex is taken: a waiter either sees the flag when it tests its loop
    // condition or is already asleep and gets the notification. Clearing the flag has nobody to
    // wake.
    waitsCancelled.store(cancel);
    if(!cancel)
        return;
    replyMutex.lock();
    replyArrived.notifyAll();
    replyMutex.unlock();
}

// True means that the session took all bytes of the packet, not that the peer has an observer for
// the name.
bool RPC1::signal(const char* name, BitStream* parameters, Connection* connection)
{
    if(connection == nullptr || session == nullptr)
        return false;
    BitStream packet;
    writePacket(packet, Signal, name, parameters);
    SendParameters send;
    send.connection = connection;
    send.bytes = packet.getData();
    send.count = int(packet.getNumberOfBytesUsed());
    return session->send(send) == send.count;
}

// Runs under replyMutex, after the caller has checked that the connection is the awaited one. The
// bytes are copied because they lie in the received packet, and clearing awaitedConnection makes a
// second reply to the same call go unnoticed.
void RPC1::finishWait(ReplyOutcome arrived, const uint8_t* resultBytes, uint32_t resultCount)
{
    reply.reset();
    if(resultCount > 0)
        reply.writeAlignedBytes(resultBytes, resultCount);
    outcome = arrived;
    awaitedConnection = Ptr<Connection>();
    replyArrived.notifyAll();
}

void RPC1::onReceive(const ReceivePayload& payload, ListenerResult&)
{
    if(payload.count < 2 || payload.bytes[0] != rpcMessageIdentifier ||
       (payload.bytes[1] != NoHandler && payload.bytes[1] != Result))
    {
        // Whatever comes from the awaited peer but a reply is counted for the reason of a call
        // that gets none.
        replyMutex.lock();
        // A signal or call from the awaited peer is counted here and still handled below; a packet
        // without the identifier is counted and left to other listeners.
        if(outcome == Waiting && awaitedConnection && awaitedConnection.get() == payload.connection)
            ++strayMessages;
        replyMutex.unlock();
        if(payload.count < 2 || payload.bytes[0] != rpcMessageIdentifier)
            return;
    }
    BitStream message(payload.bytes, payload.count, false);
    message.ignoreBytes(2);
    switch(payload.bytes[1])
    {
    case NoHandler:
    case Result:
    {
        replyMutex.lock();
        // A reply answers only the call waiting on this very connection.
        if(outcome == Waiting && awaitedConnection && awaitedConnection.get() == payload.connection)
        {
            // The result starts right after the two header bytes, so a Result packet of 10 bytes
            // gives a reply of 8, and one of 2 bytes an empty but successful reply.
            if(payload.bytes[1] == Result)
                finishWait(ResultArrived, payload.bytes + 2, payload.count - 2);
            else
                finishWait(NoHandlerArrived, nullptr, 0);
        }
        replyMutex.unlock();
        return;
    }
    case BlockingCall:
        answerCall(message, payload);
        return;
    case Signal:
        deliverSignal(message, payload);
        return;
    default:
        return;
    }
}

void RPC1::answerCall(BitStream& message, const ReceivePayload& payload)
{
    String name;
    // A call whose name cannot be read gets no answer, not even NoHandler, as there is no name to
    // look up.
    if(!message.readString(name) || session == nullptr)
        return;
    // An unknown name is answered with NoHandler, which lets the peer's call fail at once instead
    // of waiting out its timeout.
    HandlerEntry* entry = blockingHandlers.findValue(name);
    BitStream answer;
    answer.writeByte(rpcMessageIdentifier);
    if(entry == nullptr)
        answer.writeByte(NoHandler);
    else
    {
        message.alignReadToByteBoundary();
        BitStream result;
        ReceivePayload copy = payload;
        entry->handler(entry->object, &message, &result, &copy);
        answer.writeByte(Result);
        answer.alignWriteToByteBoundary();
        answer.write(result);
    }
    SendParameters send;
    send.connection = payload.connection;
    send.bytes = answer.getData();
    send.count = int(answer.getNumberOfBytesUsed());
    session->send(send);
}

void RPC1::deliverSignal(BitStream& message, const ReceivePayload& payload)
{
    String name;
    if(!message.readString(name))
        return;
    // The reference taken under the lock keeps the subject alive after the lock is released, so
    // the observers run without slotsLock held.
    Ptr<SlotObserver> subject;
    {
        Lock::Locker guard(&slotsLock);
        Ptr<SlotObserver>* found = slots.findValue(name);
        if(found == nullptr)
            return;
        subject = *found;
    }
    message.alignReadToByteBoundary();
    // The read position counts bits: a name ending at bit 99 is aligned to 104, giving offset 13,
    // and a packet of 20 bytes leaves 7 for the parameters. The separate stream makes a handler's
    // rewind land on the first parameter instead of the packet header.
    uint32_t offset = message.getReadOffset() / 8;
    BitStream parameters(payload.bytes + offset, payload.count - offset, false);
    ReceivePayload copy = payload;
    subject->notify(&parameters, &copy);
}

void RPC1::onConnectionLost(Connection* connection)
{
    replyMutex.lock();
    // A connection closed by callBlocking's own timeout no longer matches here, since outcome has
    // already left Waiting.
    if(outcome == Waiting && awaitedConnection && awaitedConnection.get() == connection)
    {
        connectionUnreadable = connection->transportKind == TransportPacketizedTcp &&
                               static_cast<PacketizedTCPConnection*>(connection)->socket &&
                               static_cast<PacketizedTCPConnection*>(connection)->socket->wasUnreadable();
        finishWait(ConnectionLost, nullptr, 0);
    }
    replyMutex.unlock();
}

} // namespace Plugins
} // namespace Net
} // namespace CVR
