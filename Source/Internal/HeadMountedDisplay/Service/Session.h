#pragma once
// The connections between the runtime client and the display service: listening sockets and
// connections, the version handshake that makes a connection ready, connection events for the
// session's listeners, delivery of received messages, and sending. One thread polls the session;
// other threads connect, send and look connections up. Locks are taken in the order sockets,
// connections, listeners.

#include "HeadMountedDisplay/Kernel/ArrayData.h"
#include "HeadMountedDisplay/Kernel/KernelCondition.h"
#include "HeadMountedDisplay/Kernel/KernelMutex.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/RepeatedLine.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Service/Socket.h"
#include "HeadMountedDisplay/Service/SocketEvent_TCP.h"

#include <atomic>
#include <cstdint>

namespace CVR
{
namespace Net
{
class Session;

enum TransportKind : int32_t
{
    TransportInProcess = 1,
    TransportTcp = 2,
    TransportPacketizedTcp = 4,
};

enum ConnectionState : int32_t
{
    Closed = 0,
    Connecting = 1,
    HelloSent = 2,
    AwaitingHello = 3,
    Connected = 4,
};

enum ConnectResult : int32_t
{
    ConnectOk = 0,
    ConnectBindFailed = 1,
    ConnectFailed = 3,
    ConnectInProgress = 4,
    ConnectAlreadyConnected = 5,
};

enum ListenerResult : int32_t
{
    Consumed = 0,
    Halt = 1,
    PassOn = 2,
};

class Connection : public RefCountBase<Connection>
{
public:
    explicit Connection(int32_t transportKind) : transportKind(transportKind) {}
    virtual ~Connection() = default;
    virtual void setState(ConnectionState newState) { state.store(newState); }
    ConnectionState getState() const { return ConnectionState(state.load()); }
    // The state stored without waking anybody.
    void storeState(ConnectionState newState) { state.store(newState); }

    int32_t transportKind;
    int32_t remoteMajor = 0;
    int32_t remoteMinor = 0;
    int32_t remotePatch = 0;

protected:
    std::atomic<int32_t> state{Closed};
};

class NetworkConnection : public Connection
{
public:
    explicit NetworkConnection(int32_t transportKind) : Connection(transportKind), stateMutex(true) {}
    void setState(ConnectionState newState) override;
    // Waits until the handshake ended (Connected or Closed), at most timeoutMs and no longer than
    // until cancelled is set (and wakeWaiters called); returns the state.
    ConnectionState waitForHandshake(int timeoutMs, const std::atomic<bool>* cancelled = nullptr);
    // Wakes a waitForHandshake, which then looks at its cancel flag.
    void wakeWaiters();

    SocketAddress address;

private:
    KernelMutex stateMutex;        // guards state changes
    KernelCondition stateChanged;  // woken by every change except to Connecting
};

class TCPConnection : public NetworkConnection
{
public:
    explicit TCPConnection(int32_t transportKind = TransportTcp) : NetworkConnection(transportKind) {}
    Ptr<PacketizedTCPSocket> socket;
};

class PacketizedTCPConnection : public TCPConnection
{
public:
    PacketizedTCPConnection() : TCPConnection(TransportPacketizedTcp) {}
};

// One received message of a connection (the bytes belong to the receiver's buffer).
struct ReceivePayload
{
    Connection* connection = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
};

class SessionListener
{
public:
    virtual ~SessionListener() = default;
    virtual void onReceive(const ReceivePayload& payload, ListenerResult& result);
    virtual void onConnectionLost(Connection* connection) = 0;
    virtual void onConnectionReady(Connection* connection) = 0;
    virtual void onIncomingAccepted(Connection* connection) { onConnectionReady(connection); }
    virtual void onOutgoingAccepted(Connection* connection) { onConnectionReady(connection); }
    virtual void onConnectFailed(Connection* connection) { onConnectionLost(connection); }
    virtual void onHandshakeRejected(Connection* connection) { onConnectFailed(connection); }
    virtual void onHandshakeLost(Connection* connection) { onConnectFailed(connection); }
    virtual void onAttached(Session*) {}
    virtual void onDetached(Session*) {}
};

namespace Plugins
{
// A listener that belongs to one session at a time.
class NetworkPlugin : public SessionListener
{
public:
    void onAttached(Session* newSession) override;
    void onDetached(Session*) override { session = nullptr; }

protected:
    Session* session = nullptr;
};
} // namespace Plugins

struct ListenParameters
{
    int32_t transportKind = TransportPacketizedTcp;
    PacketizedTCPSocket* socket = nullptr;
};

struct ConnectParameters
{
    int32_t transportKind = TransportPacketizedTcp;
    SocketAddress peerAddress;
    PacketizedTCPSocket* socket = nullptr;
    bool blocking = false;
};

struct SendParameters
{
    Connection* connection = nullptr;
    const uint8_t* bytes = nullptr;
    int count = 0;
};

class Session : public SocketEvent_TCP
{
public:
    Session();
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void onSocketReceive(TCPSocket* socket, const uint8_t* bytes, uint32_t count) override;
    void onSocketClosed(TCPSocket* socket) override;
    void onSocketAccept(TCPSocket* listeningSocket, const SocketAddress& peerAddress, int handle) override;
    void onSocketConnected(TCPSocket* socket) override;

    virtual int listen(const ListenParameters& parameters);
    virtual ConnectResult connect(const ConnectParameters& parameters);
    virtual int send(const SendParameters& parameters);
    virtual void broadcast(const SendParameters& parameters);
    virtual void poll(bool includeListeningSockets);
    virtual void addSessionListener(SessionListener* listener);
    virtual void removeSessionListener(SessionListener* listener);
    virtual bool hasActiveSockets();
    virtual int listenPacketized(const BindParameters& bindParameters);
    virtual ConnectResult connectPacketized(const BindParameters& bindParameters, const SocketAddress& peerAddress,
                                            bool blocking);
    virtual Connection* allocConnection(int32_t transportKind);

    Ptr<Connection> getReadyConnection(int index);
    int getReadyConnectionCount();
    // Closes every socket; the connections go at the next poll, which this wakes.
    void shutdown();
    // The local port of the first listening socket (0 when none).
    uint16_t getListeningPort();

    // The longest a blocking connect waits for the handshake; a connect that takes longer is
    // given up and its socket closed.
    void setConnectTimeoutMs(int milliseconds) { connectTimeoutMs = milliseconds; }
    // Ends every blocking connect's wait at once, and gives every later one up before it waits,
    // until called again with false (a program that is closing must not wait out the handshake).
    void cancelWaits(bool cancel);
    // Why the last handshake was refused ("" when none was since the last ready connection).
    String getLastRefusal();
    // Why the last connect came to no ready connection, whatever the cause (refused, timed out,
    // closed or unreadable during the handshake); "" when none failed since the last ready one.
    String getLastConnectFailure();

private:
    Ptr<PacketizedTCPConnection> findConnection(TCPSocket* socket); // under connectionsLock
    void removeReady(Connection* connection);                       // under connectionsLock
    void addReady(Connection* connection);                          // under connectionsLock
    // A connection whose handshake was refused (either way): out of the session, its socket closed.
    void dropConnection(PacketizedTCPConnection* connection); // under connectionsLock
    void deliver(const ReceivePayload& payload);
    void sendHandshake(PacketizedTCPSocket* socket, const char* text);
    void setConnectFailure(const char* format, ...) __attribute__((format(printf, 2, 3))); // under connectionsLock
    void wake();

    Lock socketsLock;
    Lock connectionsLock;
    Lock listenersLock;
    bool inProcessListening = false;
    // The arrays of sockets and connections hold one reference per element.
    ArrayData<PacketizedTCPSocket*> listeningSockets; // guarded by socketsLock
    ArrayData<Connection*> allConnections;            // guarded by connectionsLock
    ArrayData<Connection*> readyConnections;          // guarded by connectionsLock
    ArrayData<SessionListener*> listeners;            // guarded by listenersLock; not owned
    ArrayData<PacketizedTCPSocket*> pollSockets;      // the polling thread's own
    int wakeDescriptor = -1;
    std::atomic<int> connectTimeoutMs{5000};
    std::atomic<int> listeningSocketCount{0};
    std::atomic<bool> refusalLogged{false}; // a refused handshake was logged since the last ready one
    String lastRefusal;                     // guarded by connectionsLock
    String lastConnectFailure;              // guarded by connectionsLock
    // A peer whose stream cannot be read (a message longer than any of the protocol): said once
    // for a run of them, as a search that connects again and again would meet it each time.
    RepeatedLine unreadableStreamLine;      // guarded by connectionsLock
    std::atomic<bool> waitsCancelled{false};
};

} // namespace Net
} // namespace CVR
