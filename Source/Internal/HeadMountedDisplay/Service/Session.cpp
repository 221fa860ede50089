/*
 * Keeps the connections of a session and drives them from poll, which gathers their sockets, waits
 * for activity and has the set call back the onSocket methods. Those carry the handshake, from
 * Connecting over HelloSent to Connected for a connect and from AwaitingHello to Connected for an
 * accepted peer, and then hand packets to the listeners through deliver. A blocking connect only
 * sleeps until the state changes, so another thread has to be polling. connectionsLock guards the
 * connection lists and failure texts; where locks nest, socketsLock comes before connectionsLock
 * and connectionsLock before listenersLock.
 */
#include "HeadMountedDisplay/Service/Session.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Service/BitStream.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace CVR
{
namespace Net
{
namespace
{
// The text is a pointer into the received bytes, not a copy, so a message is usable only while
// those bytes are. Fields that were not reached by read keep their zeros.
struct HandshakeMessage
{
    const char* text = nullptr;
    uint32_t textLength = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t patch = 0;

    // Reads in the order sendHandshake writes. It stops at the first field that is missing, and
    // what was read before stays set, which lets the refusal path quote the text of a message cut
    // short after it.
    bool read(BitStream& stream)
    {
        return stream.readStringInPlace(text, textLength) && stream.readUInt16(major) && stream.readUInt16(minor) &&
               stream.readUInt16(patch);
    }

    bool textIs(const char* expected) const
    {
        // The lengths are compared first, because the text is measured by textLength and not by a
        // terminator. helloText has 14 characters, so a text of 13 fails before a byte is
        // compared, and a longer text that merely begins with it fails too.
        return text != nullptr && std::strlen(expected) == textLength && std::memcmp(text, expected, textLength) == 0;
    }
};
uint16_t portOf(const SocketAddress& address) { return ntohs(address.address.sin6_port); }

// The arrays hold plain pointers, so the reference added here belongs to the array's entry;
// removeReference gives it back when the entry goes.
template <class T, class U> void pushReference(ArrayData<T*>& array, U* element)
{
    element->addRef();
    array.pushBack(static_cast<T*>(element));
}

// Removes an element, moving the last one into its place, and drops its reference.
template <class T> void removeReference(ArrayData<T*>& array, int index)
{
    // Removing index 1 of A, B, C, D leaves A, D, C, so a loop that goes on after a removal would
    // skip the moved element. The release comes last because it may destroy the element.
    T* element = array[index];
    array[index] = array[array.size() - 1];
    array.resize(array.size() - 1);
    element->release();
}
} // namespace

void SessionListener::onReceive(const ReceivePayload&, ListenerResult&) {}

void Plugins::NetworkPlugin::onAttached(Session* newSession)
{
    // A plugin belongs to one session at a time and leaves the old one first. The member is set
    // after that, so nothing done on detaching can undo the new value.
    if(session != nullptr && session != newSession)
        session->removeSessionListener(this);
    session = newSession;
}

// Connections ----------------------------------------------------------------------------------

void NetworkConnection::setState(ConnectionState newState)
{
    if(newState == getState())
        return;
    // The state changes under the mutex that waitForHandshake holds while it tests the state, so a
    // change cannot slip in between its test and its sleep and be missed.
    stateMutex.lock();
    state.store(newState);
    if(newState != Connecting)
        stateChanged.notifyAll();
    stateMutex.unlock();
}

// Sleeps through Connecting and HelloSent and returns whatever state holds when the handshake
// settles, the time runs out or the wait is cancelled; the caller must tell these apart. A timeout
// of zero or less returns the current state without sleeping.
ConnectionState NetworkConnection::waitForHandshake(int timeoutMs, const std::atomic<bool>* cancelled)
{
    stateMutex.lock();
    uint64_t deadline = PosixPlatform::monotonicNanoseconds() / 1000000 + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
    while(getState() == Connecting || getState() == HelloSent)
    {
        if(cancelled != nullptr && cancelled->load())
            break;
        uint64_t now = PosixPlatform::monotonicNanoseconds() / 1000000;
        if(now >= deadline)
            break;
        stateChanged.wait(&stateMutex, int(deadline - now));
    }
    ConnectionState result = getState();
    stateMutex.unlock();
    return result;
}

void NetworkConnection::wakeWaiters()
{
    // The mutex makes sure that a waiter which has just read its cancel flag as unset is already
    // asleep, and so hears the notification.
    stateMutex.lock();
    stateChanged.notifyAll();
    stateMutex.unlock();
}

// Session --------------------------------------------------------------------------------------

Session::Session() : socketsLock(10000), connectionsLock(10000), listenersLock(10000)
{
    // A counter that poll waits on beside the sockets. Being non-blocking, it cannot hold up a
    // thread that calls wake; a failed creation leaves -1, which wake and the destructor check
    // for.
    wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Session::~Session()
{
    pollSockets.releaseAll();
    readyConnections.releaseAll();
    allConnections.releaseAll();
    listeningSockets.releaseAll();
    // Listeners are borrowed, not counted, so the list is emptied without a release, and
    // onDetached is not called.
    listeners.reserve(0);
    if(wakeDescriptor >= 0)
        ::close(wakeDescriptor);
}

void Session::wake()
{
    if(wakeDescriptor >= 0)
    {
        uint64_t one = 1;
        // The result can be ignored: a write refused because the counter is full means that it is
        // already readable, and poll wakes anyway.
        ssize_t unusedResult = ::write(wakeDescriptor, &one, sizeof one);
        (void)unusedResult;
    }
}

// Returns 0 on success and 2 when a packetized socket is absent or cannot listen. For the
// in-process transport it only sets the flag that connect looks at.
int Session::listen(const ListenParameters& parameters)
{
    if(parameters.transportKind == TransportPacketizedTcp)
    {
        if(parameters.socket == nullptr || parameters.socket->listen() < 0)
            return 2;
        Lock::Locker guard(&socketsLock);
        pushReference(listeningSockets, parameters.socket);
        // A copy of the size that connect can read while it holds connectionsLock. Taking
        // socketsLock there would reverse the order used by hasActiveSockets and could deadlock.
        listeningSocketCount = listeningSockets.size();
        wake();
        return 0;
    }
    if(parameters.transportKind == TransportInProcess)
        inProcessListening = true;
    return 0;
}

// Gives 1 when the bind fails, otherwise the result of listen. The local reference ends with this
// method; the one in listeningSockets keeps the socket open.
int Session::listenPacketized(const BindParameters& bindParameters)
{
    Ptr<PacketizedTCPSocket> socket = Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket());
    if(socket->bind(bindParameters) == -1)
        return 1;
    ListenParameters parameters;
    parameters.transportKind = TransportPacketizedTcp;
    parameters.socket = socket.get();
    return listen(parameters);
}

// The connection made by connect takes its own reference to the socket, so a socket whose connect
// fails before that goes away with the local one.
ConnectResult Session::connectPacketized(const BindParameters& bindParameters, const SocketAddress& peerAddress,
                                         bool blocking)
{
    Ptr<PacketizedTCPSocket> socket = Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket());
    if(socket->bind(bindParameters) == -1)
        return ConnectBindFailed;
    ConnectParameters parameters;
    parameters.transportKind = TransportPacketizedTcp;
    parameters.peerAddress = peerAddress;
    parameters.socket = socket.get();
    parameters.blocking = blocking;
    return connect(parameters);
}

ConnectResult Session::connect(const ConnectParameters& parameters)
{
    if(parameters.transportKind == TransportInProcess)
    {
        if(!inProcessListening)
            return ConnectOk;
        // An in-process connection has no handshake: it is Connected from the start and is
        // announced to the listeners before connect returns.
        Ptr<Connection> connection = Ptr<Connection>::adopt(allocConnection(TransportInProcess));
        connection->setState(Connected);
        Lock::Locker guard(&connectionsLock);
        pushReference(allConnections, connection.get());
        Lock::Locker listenersGuard(&listenersLock);
        for(int i = 0; i < listeners.size(); ++i)
            listeners[i]->onOutgoingAccepted(connection.get());
        return ConnectOk;
    }
    if(parameters.transportKind != TransportPacketizedTcp || parameters.socket == nullptr)
        return ConnectOk;

    Ptr<PacketizedTCPConnection> connection;
    {
        // One hold of the lock covers the duplicate check, the count and the insertion, so two
        // threads cannot connect the same socket or both take the last free place.
        Lock::Locker guard(&connectionsLock);
        for(int i = 0; i < allConnections.size(); ++i)
        {
            Connection* existing = allConnections[i];
            if(existing->transportKind == TransportPacketizedTcp &&
               static_cast<PacketizedTCPConnection*>(existing)->socket.get() == parameters.socket)
                return ConnectAlreadyConnected;
        }
        // This connect's failure, if it fails, is the one to tell.
        lastConnectFailure.clear();
        // Every connection's socket must fit the poll set beside the listening sockets: one left
        // out would never be served, and its connect would wait out its whole time.
        int packetized = 0;
        // Were the maximum 8, two listening sockets would leave room for six packetized
        // connections, and the seventh connect would be refused. In-process connections have no
        // socket and do not count.
        for(int i = 0; i < allConnections.size(); ++i)
            packetized += allConnections[i]->transportKind == TransportPacketizedTcp ? 1 : 0;
        if(packetized + listeningSocketCount.load() >= SocketPollSet::maximumSockets)
        {
            logError("[Session] Connect refused: all %d sockets the session serves are in use",
                     SocketPollSet::maximumSockets);
            setConnectFailure("all %d sockets the session serves are in use", SocketPollSet::maximumSockets);
            return ConnectFailed;
        }
        if(parameters.socket->connect(parameters.peerAddress) < 0)
        {
            // Saved at once, before a later call can overwrite errno.
            const int code = errno;
            setConnectFailure("connecting to port %u failed (%s)", unsigned(portOf(parameters.peerAddress)),
                              std::strerror(code));
            return ConnectFailed;
        }
        connection = Ptr<PacketizedTCPConnection>::adopt(static_cast<PacketizedTCPConnection*>(allocConnection(TransportPacketizedTcp)));
        connection->socket = parameters.socket;
        connection->address = parameters.peerAddress;
        connection->setState(Connecting);
        pushReference(allConnections, connection.get());
    }
    // The polling thread may be waiting on other sockets: it takes the new one at once.
    wake();
    if(parameters.blocking)
    {
        // Bounded: a service that accepts the socket but never answers the hello must not hold
        // the caller (the render thread at start-up) for ever. A connect that runs out of time is
        // given up like a lost one.
        const int timeoutMs = connectTimeoutMs.load();
        // connectionsLock has been released by now, as it must be: the callbacks that move the
        // handshake along on the polling thread need it.
        ConnectionState reached = connection->waitForHandshake(timeoutMs, &waitsCancelled);
        // Connected and Closed are settled results, the latter with its reason already kept by the
        // callback that set it. Any other state means the time ran out or the wait was cancelled.
        if(reached != Connected && reached != Closed)
        {
            if(!waitsCancelled.load())
            {
                // The failure text is guarded by this lock. The state reached and the bytes of an
                // unfinished message tell apart no connection, a broken-off answer and no answer
                // at all.
                Lock::Locker guard(&connectionsLock);
                const uint32_t partial = parameters.socket->getPartialMessageBytes();
                if(reached == Connecting)
                    setConnectFailure("the connection to port %u was not made within %.1f s",
                                      unsigned(portOf(parameters.peerAddress)), timeoutMs / 1000.0);
                else if(partial > 0)
                    setConnectFailure("the service did not finish its answer to the handshake within %.1f s "
                                      "(%u bytes of it came)",
                                      timeoutMs / 1000.0, unsigned(partial));
                else
                    setConnectFailure("the service took the connection but did not answer the handshake within %.1f s",
                                      timeoutMs / 1000.0);
            }
            // Only the socket is closed here. The connection stays listed until poll, woken by the
            // next line, finds the handle gone and lets onSocketClosed remove it and tell the
            // listeners.
            parameters.socket->close();
            wake();
            return ConnectFailed;
        }
    }
    // Without blocking this is normally reached before the handshake is done and gives
    // ConnectInProgress; the outcome then comes through the listeners.
    switch(connection->getState())
    {
    case Connected:
        return ConnectOk;
    case Connecting:
    case HelloSent:
        return ConnectInProgress;
    default:
        return ConnectFailed;
    }
}

// Callers compare the result with the count they passed. A missing connection gives 0, a
// packetized one without a socket -1, and otherwise the socket's own result is returned.
int Session::send(const SendParameters& parameters)
{
    Connection* connection = parameters.connection;
    if(!connection)
        return 0;
    if(connection->transportKind == TransportPacketizedTcp)
    {
        // A reference of its own keeps the socket alive for the length of the send, even if the
        // connection lets go of it meanwhile.
        Ptr<PacketizedTCPSocket> socket = static_cast<PacketizedTCPConnection*>(connection)->socket;
        if(!socket)
            return -1;
        return socket->send(parameters.bytes, parameters.count);
    }
    if(connection->transportKind == TransportInProcess)
    {
        // In process there is no queue: the listeners of this same session get the sender's own
        // bytes on the calling thread, and have finished with them before send returns.
        ReceivePayload payload;
        payload.connection = connection;
        payload.bytes = parameters.bytes;
        payload.count = uint32_t(parameters.count);
        deliver(payload);
        return parameters.count;
    }
    return 0;
}

// The lock is held over the whole walk so that the list cannot change under it. Send results are
// not looked at, so one failing peer does not stop the rest.
void Session::broadcast(const SendParameters& parameters)
{
    Lock::Locker guard(&connectionsLock);
    for(int i = 0; i < readyConnections.size(); ++i)
    {
        SendParameters each = parameters;
        each.connection = readyConnections[i];
        send(each);
    }
}

// Adding a listener twice has no effect. The session takes no ownership, so a listener has to be
// removed before it is destroyed; onAttached runs with listenersLock held.
void Session::addSessionListener(SessionListener* listener)
{
    Lock::Locker guard(&listenersLock);
    for(int i = 0; i < listeners.size(); ++i)
        if(listeners[i] == listener)
            return;
    listeners.pushBack(listener);
    listener->onAttached(this);
}

void Session::removeSessionListener(SessionListener* listener)
{
    Lock::Locker guard(&listenersLock);
    for(int i = 0; i < listeners.size(); ++i)
    {
        if(listeners[i] == listener)
        {
            // Told while still in the list and under listenersLock. The last listener then takes
            // the freed place, so the order in which packets are offered can change.
            listener->onDetached(this);
            listeners[i] = listeners[listeners.size() - 1];
            listeners.resize(listeners.size() - 1);
            return;
        }
    }
}

bool Session::hasActiveSockets()
{
    // Connections still in their handshake count as well, since they too need polling.
    Lock::Locker socketsGuard(&socketsLock);
    Lock::Locker connectionsGuard(&connectionsLock);
    return listeningSockets.size() > 0 || allConnections.size() > 0;
}

// The caller adopts the new object's first reference. The kind must match the class, because other
// methods cast a connection by its transportKind alone.
Connection* Session::allocConnection(int32_t transportKind)
{
    switch(transportKind)
    {
    case TransportInProcess:
        return new Connection(TransportInProcess);
    case TransportTcp:
        return new TCPConnection();
    case TransportPacketizedTcp:
        return new PacketizedTCPConnection();
    default:
        return nullptr;
    }
}

// The index holds only for the moment, as connections come and go between calls; one that has run
// past the end gives an empty pointer. The reference is taken under the lock, so the connection
// outlives its removal from the list.
Ptr<Connection> Session::getReadyConnection(int index)
{
    Lock::Locker guard(&connectionsLock);
    if(index < 0 || index >= readyConnections.size())
        return Ptr<Connection>();
    return Ptr<Connection>(readyConnections[index]);
}

int Session::getReadyConnectionCount()
{
    Lock::Locker guard(&connectionsLock);
    return readyConnections.size();
}

// Closes the sockets but removes no connection: the next poll sees the closed handles, takes the
// connections off the lists and reports them to the listeners. The wake brings that poll on at
// once.
void Session::shutdown()
{
    {
        Lock::Locker guard(&socketsLock);
        for(int i = 0; i < listeningSockets.size(); ++i)
            listeningSockets[i]->close();
    }
    {
        Lock::Locker guard(&connectionsLock);
        for(int i = 0; i < allConnections.size(); ++i)
        {
            Connection* connection = allConnections[i];
            if(connection->transportKind == TransportPacketizedTcp)
            {
                Ptr<PacketizedTCPSocket>& socket = static_cast<PacketizedTCPConnection*>(connection)->socket;
                if(socket)
                    socket->close();
            }
        }
    }
    wake();
}

void Session::cancelWaits(bool cancel)
{
    waitsCancelled.store(cancel);
    if(!cancel)
        return;
    // The flag is set before each waiter's lock is taken: a waiter either sees it before it
    // waits or is woken here.
    Lock::Locker guard(&connectionsLock);
    for(int i = 0; i < allConnections.size(); ++i)
        if(allConnections[i]->transportKind == TransportPacketizedTcp)
            static_cast<PacketizedTCPConnection*>(allConnections[i])->wakeWaiters();
}

String Session::getLastRefusal()
{
    Lock::Locker guard(&connectionsLock);
    return lastRefusal;
}

String Session::getLastConnectFailure()
{
    Lock::Locker guard(&connectionsLock);
    return lastConnectFailure;
}

// To be called with connectionsLock held, which guards the text. Reasons longer than 319
// characters are cut.
void Session::setConnectFailure(const char* format, ...)
{
    char reason[320];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    lastConnectFailure = reason;
}

// The port is asked of the first listening socket itself. 0 stands for no listening socket or an
// address that could not be read.
uint16_t Session::getListeningPort()
{
    Lock::Locker guard(&socketsLock);
    if(listeningSockets.size() == 0)
        return 0;
    SocketAddress local;
    if(listeningSockets[0]->getSockName(local) != 0)
        return 0;
    return ntohs(local.address.sin6_port);
}

// The caller holds connectionsLock; the returned reference stays good after it is released. A
// socket without a connection, such as a listening one, gives an empty pointer.
Ptr<PacketizedTCPConnection> Session::findConnection(TCPSocket* socket)
{
    for(int i = 0; i < allConnections.size(); ++i)
    {
        Connection* connection = allConnections[i];
        if(connection->transportKind != TransportPacketizedTcp)
            continue;
        auto* packetized = static_cast<PacketizedTCPConnection*>(connection);
        if(packetized->socket.get() == socket)
            return Ptr<PacketizedTCPConnection>(packetized);
    }
    return Ptr<PacketizedTCPConnection>();
}

// Needs connectionsLock. A connection that left allConnections while its handshake message was
// being handled is not added, so the ready list names only connections the session still knows; a
// second call for the same one does nothing.
void Session::addReady(Connection* connection)
{
    bool known = false;
    for(int i = 0; i < allConnections.size() && !known; ++i)
        known = allConnections[i] == connection;
    if(!known)
        return;
    for(int i = 0; i < readyConnections.size(); ++i)
        if(readyConnections[i] == connection)
            return;
    pushReference(readyConnections, connection);
}

void Session::removeReady(Connection* connection)
{
    for(int i = 0; i < readyConnections.size(); ++i)
    {
        if(readyConnections[i] == connection)
        {
            removeReference(readyConnections, i);
            return;
        }
    }
}

// Needs connectionsLock and a reference held by the caller, since the lists may have had the last
// ones and the connection is used after them. Once it is unlisted, onSocketClosed no longer finds
// it, so no loss is reported for it.
void Session::dropConnection(PacketizedTCPConnection* connection)
{
    for(int i = 0; i < allConnections.size(); ++i)
    {
        if(allConnections[i] == connection)
        {
            removeReference(allConnections, i);
            break;
        }
    }
    removeReady(connection);
    if(connection->socket)
        connection->socket->close();
}

// Offers the payload to the listeners in list order, on the calling thread and under
// listenersLock, until one consumes or halts it.
void Session::deliver(const ReceivePayload& payload)
{
    Lock::Locker guard(&listenersLock);
    for(int i = 0; i < listeners.size(); ++i)
    {
        ListenerResult result = PassOn;
        listeners[i]->onReceive(payload, result);
        if(result == Consumed || result == Halt)
            return;
    }
}

// Hello, acceptance and refusal share this layout: the text, then major, minor and patch.
// HandshakeMessage::read depends on that order.
void Session::sendHandshake(PacketizedTCPSocket* socket, const char* text)
{
    BitStream stream;
    stream.writeString(text);
    stream.writeUInt16(protocolMajor);
    stream.writeUInt16(protocolMinor);
    stream.writeUInt16(protocolPatch);
    socket->send(stream.getData(), int(stream.getNumberOfBytesUsed()));
}

void Session::onSocketConnected(TCPSocket* socket)
{
    Lock::Locker guard(&connectionsLock);
    Ptr<PacketizedTCPConnection> connection = findConnection(socket);
    if(!connection)
        return;
    sendHandshake(connection->socket.get(), helloText);
    // waitForHandshake sleeps through HelloSent just as through Connecting, so a blocking connect
    // needs no waking here.
    connection->storeState(HelloSent);
}

void Session::onSocketAccept(TCPSocket*, const SocketAddress& peerAddress, int handle)
{
    // The new socket owns the handle from the start, so a peer turned away below is simply closed,
    // before any connection exists for it. Only peers on this machine's loopback address are
    // served.
    Ptr<PacketizedTCPSocket> socket = Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket(handle, false));
    if(!peerAddress.isLoopback())
    {
        socket->close();
        return;
    }
    Ptr<PacketizedTCPConnection> connection = Ptr<PacketizedTCPConnection>::adopt(static_cast<PacketizedTCPConnection*>(allocConnection(TransportPacketizedTcp)));
    connection->socket = socket;
    connection->address = peerAddress;
    // Set before the connection is listed, so that nobody finds it in another state.
    connection->storeState(AwaitingHello);
    Lock::Locker guard(&connectionsLock);
    pushReference(allConnections, connection.get());
}

void Session::onSocketReceive(TCPSocket* socket, const uint8_t* bytes, uint32_t count)
{
    // The lock covers only the lookup. The reference keeps the connection alive afterwards, and
    // deliver runs without connectionsLock, which a listener's own calls into the session may
    // need.
    Ptr<PacketizedTCPConnection> connection;
    {
        Lock::Locker guard(&connectionsLock);
        connection = findConnection(socket);
    }
    if(!connection)
        return;
    switch(connection->getState())
    {
    case Connected:
    {
        ReceivePayload payload;
        payload.connection = connection.get();
        payload.bytes = bytes;
        payload.count = count;
        deliver(payload);
        return;
    }
    case HelloSent:
    {
        BitStream stream(bytes, count, false);
        HandshakeMessage answer;
        bool complete = answer.read(stream);
        // Only the accepting answer of a service that speaks this protocol's major version makes
        // the connection ready: what it then sends (shared-memory names, sizes) follows rules
        // this client knows.
        if(complete && answer.textIs(acceptText) && answer.major == protocolMajor)
        {
            // Minor and patch are only recorded here, not compared: a service of version 1.9 is
            // taken, one of 2.0 is not.
            connection->remoteMajor = answer.major;
            connection->remoteMinor = answer.minor;
            connection->remotePatch = answer.patch;
            // Ready before the waiting connect wakes: its caller looks for a ready connection
            // at once.
            refusalLogged = false;
            Lock::Locker guard(&connectionsLock);
            lastRefusal.clear();
            lastConnectFailure.clear();
            addReady(connection.get());
            connection->setState(Connected);
            // Nested inside connectionsLock, in the same order as in connect and onSocketClosed;
            // the listeners therefore run with both locks held.
            Lock::Locker listenersGuard(&listenersLock);
            for(int i = 0; i < listeners.size(); ++i)
                listeners[i]->onOutgoingAccepted(connection.get());
            return;
        }
        char received[256];
        // An incomplete message can still have a readable text, which is worth quoting. It is cut
        // to leave room for the terminator: of 400 bytes, the first 255 are shown.
        uint32_t shown = complete || answer.text != nullptr ? answer.textLength : 0;
        if(shown > sizeof received - 1)
            shown = sizeof received - 1;
        if(shown > 0)
            std::memcpy(received, answer.text, shown);
        received[shown] = 0;
        // The reason is kept for the caller's error text as well as logged.
        char reason[320];
        // The text was right, so the major version must be what differs, and the reason reads for
        // example "it speaks version 2.0.0, this program version 1".
        if(complete && answer.textIs(acceptText))
            snprintf(reason, sizeof reason, "it speaks version %d.%d.%d, this program version %d", int(answer.major),
                     int(answer.minor), int(answer.patch), int(protocolMajor));
        else if(shown > 0)
            snprintf(reason, sizeof reason, "it answered \"%s\"", received);
        else
            snprintf(reason, sizeof reason, "its answer cannot be read");
        // Said once until a connection is made: the device search connects again and again.
        if(!refusalLogged.exchange(true))
            logError("{ERR-001} [Session] REJECTED: CVRService did not authorize us: %s", reason);
        // The reason is kept before the waiting connect wakes: its caller reads it at once.
        Lock::Locker guard(&connectionsLock);
        lastRefusal = reason;
        setConnectFailure("the service refused the connection: %s", reason);
        // Wakes a blocking connect, which takes Closed as settled and returns ConnectFailed with
        // the reason kept above.
        connection->setState(Closed);
        {
            Lock::Locker listenersGuard(&listenersLock);
            for(int i = 0; i < listeners.size(); ++i)
                listeners[i]->onHandshakeRejected(connection.get());
        }
        // Nothing more comes of a refused connection: kept open, each retry would leave one more.
        dropConnection(connection.get());
        return;
    }
    case AwaitingHello:
    {
        BitStream stream(bytes, count, false);
        HandshakeMessage hello;
        // Stricter than the connecting side: with our version 1.2, hellos of 1.0 to 1.2 pass while
        // 1.3 and 2.0 are refused, since a newer minor may ask for what this side does not know.
        // The patch number is not compared.
        if(hello.read(stream) && hello.major == protocolMajor && hello.minor <= protocolMinor &&
           hello.textIs(helloText))
        {
            connection->remoteMajor = hello.major;
            connection->remoteMinor = hello.minor;
            connection->remotePatch = hello.patch;
            // Sent before the connection becomes ready. The other way round, a broadcast from
            // another thread could reach the peer first and be read as the answer to its hello.
            sendHandshake(connection->socket.get(), acceptText);
            Lock::Locker guard(&connectionsLock);
            addReady(connection.get());
            connection->setState(Connected);
            Lock::Locker listenersGuard(&listenersLock);
            for(int i = 0; i < listeners.size(); ++i)
                listeners[i]->onIncomingAccepted(connection.get());
            return;
        }
        logError("{ERR-002} [Session] REJECTED: Iris application is using an incompatible version %d.%d.%d (my "
                 "version=%d.%d.%d)",
                 int(hello.major), int(hello.minor), int(hello.patch), int(protocolMajor), int(protocolMinor),
                 int(protocolPatch));
        connection->setState(Closed);
        // The refusal has to go out before dropConnection closes the socket; the peer quotes this
        // text in its own failure reason.
        sendHandshake(connection->socket.get(), refusalText);
        Lock::Locker guard(&connectionsLock);
        dropConnection(connection.get());
        return;
    }
    // Bytes for a connection in another state, such as one already Closed, are dropped.
    default:
        return;
    }
}

void Session::onSocketClosed(TCPSocket* socket)
{
    Lock::Locker guard(&connectionsLock);
    // This reference keeps the connection usable below, after the lists have given up theirs. None
    // is found for a connection that dropConnection has already taken off, and then nothing is
    // reported.
    Ptr<PacketizedTCPConnection> connection = findConnection(socket);
    if(!connection)
        return;
    for(int i = 0; i < allConnections.size(); ++i)
    {
        if(allConnections[i] == connection.get())
        {
            removeReference(allConnections, i);
            break;
        }
    }
    removeReady(connection.get());
    socket->close();
    // Read before the state becomes Closed at the end, because it decides both the failure text
    // and which listener method is called.
    ConnectionState previous = connection->getState();
    // The reason is kept before the waiting connect wakes: its caller reads it at once. A connect
    // that gave up waiting has said why already (its own close comes here too).
    const PacketizedTCPSocket* packetized = connection->socket.get();
    if(packetized != nullptr && packetized->wasUnreadable())
    {
        char line[160];
        snprintf(line, sizeof line, "A peer announced a message of %llu bytes (at most %u): connection dropped",
                 static_cast<unsigned long long>(packetized->getAnnouncedBytes()), unsigned(maximumMessageBytes));
        unreadableStreamLine.sayIfDue(repeatedLineClockSeconds(), "[Socket] ", line,
                                      "A peer announced a message too long to read");
    }
    // connect clears the text when it starts, so the first reason noted for an attempt stands and
    // this later one does not replace it.
    if(lastConnectFailure.isEmpty())
    {
        if(previous == Connecting)
            setConnectFailure("no service took the connection on port %u", unsigned(portOf(connection->address)));
        else if(previous == HelloSent && packetized != nullptr && packetized->wasUnreadable())
            setConnectFailure("the service's answer to the handshake cannot be read");
        else if(previous == HelloSent)
            setConnectFailure("the service closed the connection during the handshake");
    }
    {
        Lock::Locker listenersGuard(&listenersLock);
        for(int i = 0; i < listeners.size(); ++i)
        {
            switch(previous)
            {
            // A connection already marked Closed but still listed is reported as lost, like a
            // ready one.
            case Closed:
            case Connected:
                listeners[i]->onConnectionLost(connection.get());
                break;
            case Connecting:
                listeners[i]->onConnectFailed(connection.get());
                break;
            case HelloSent:
            case AwaitingHello:
                listeners[i]->onHandshakeLost(connection.get());
                break;
            }
        }
    }
    // Comes last, so that a blocking connect wakes only when the reason is kept and the listeners
    // have been told.
    connection->setState(Closed);
}

// Does one round: collects the sockets, waits once and handles what came. The caller repeats it.
// Only one thread may poll, as pollSockets is used without a lock.
void Session::poll(bool includeListeningSockets)
{
    // The list is a snapshot with its own references, so callbacks can change the session's lists
    // while the sockets of this round stay alive; they are let go here, at the start of the next.
    pollSockets.releaseAll();
    if(includeListeningSockets)
    {
        Lock::Locker guard(&socketsLock);
        for(int i = 0; i < listeningSockets.size(); ++i)
            pushReference(pollSockets, listeningSockets[i]);
    }
    {
        Lock::Locker guard(&connectionsLock);
        for(int i = 0; i < allConnections.size(); ++i)
        {
            Connection* connection = allConnections[i];
            if(connection->transportKind == TransportPacketizedTcp)
            {
                PacketizedTCPSocket* socket = static_cast<PacketizedTCPConnection*>(connection)->socket.get();
                if(socket != nullptr)
                    pushReference(pollSockets, socket);
            }
        }
    }
    // Returns at once instead of waiting, so a caller's loop has to do its own pausing while there
    // is nothing to serve.
    if(pollSockets.size() == 0)
        return;
    SocketPollSet set(wakeDescriptor);
    for(int i = 0; i < pollSockets.size(); ++i)
    {
        PacketizedTCPSocket* socket = pollSockets[i];
        // A socket closed elsewhere, by a connect that gave up, by shutdown or by a call that
        // timed out, can no longer report an event. Its closing is handled here instead.
        if(socket->getHandle() < 0)
        {
            socket->setConnecting(false);
            onSocketClosed(socket);
        }
        else if(!set.add(socket))
        {
            // Never more than the set holds (connects are refused before that): should one be
            // left over, it is closed with a line rather than silently never served.
            logError("[Session] A socket does not fit the poll set of %d: closed", SocketPollSet::maximumSockets);
            // The connection itself is cleaned up in the next round, through the closed-handle
            // branch above.
            socket->close();
        }
    }
    if(set.isEmpty())
        return;
    // The first socket's timeout serves for the whole set. It is split into microseconds and
    // seconds: 2500 ms becomes 500000 and 2.
    int timeoutMs = pollSockets[0]->getBlockingTimeoutMs();
    if(set.wait((timeoutMs % 1000) * 1000, timeoutMs / 1000))
    {
        // The callbacks run on this thread with no session lock held, so they can take the locks
        // they need.
        for(int i = 0; i < pollSockets.size(); ++i)
            set.dispatch(pollSockets[i], this);
    }
}

} // namespace Net
} // namespace CVR
