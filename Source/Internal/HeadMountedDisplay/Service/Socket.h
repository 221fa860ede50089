#pragma once
// The transport under the service session: non-blocking IPv6 stream sockets, one poll over all
// sockets of a session, and the framing that turns the byte stream into messages (a 4-byte
// little-endian length, then that many bytes).

#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <netinet/in.h>
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace CVR
{
namespace Net
{
class SocketEvent_TCP;

// The peer's IPv6 socket address, copied whole.
struct SocketAddress
{
    SocketAddress();
    // Resolves host and port for the socket type (stream); a failure leaves the address cleared.
    void set(const char* host, uint16_t port, int socketType);
    bool isLoopback() const;
    bool isSet() const { return address.sin6_family == AF_INET6; }

    sockaddr_in6 address;
};

struct BindParameters
{
    uint16_t port = 0;     // 0: any
    String address;        // empty: any address
    int32_t blockingTimeoutMs = 0x7FFFFFFF;
};

class Socket : public RefCountBase<Socket>
{
public:
    explicit Socket(int32_t transportKind) : transportKind(transportKind) {}
    virtual ~Socket() = default;

    const int32_t transportKind;
};

class BerkleySocket : public Socket
{
public:
    explicit BerkleySocket(int32_t transportKind) : Socket(transportKind) {}
    ~BerkleySocket() override;

    // Closes the handle; -1 when it was already closed. Safe from any thread: the handle is
    // shut down at once, which wakes a poll that waits on it, and the descriptor itself is
    // released when the last system call using it (a HandleUse) has returned, so its number is
    // never reused under a call still running on another thread.
    virtual int close();
    virtual int getSockName(SocketAddress& address);
    virtual void setBlockingTimeout(int32_t milliseconds);

    int getHandle() const { return handle.load(std::memory_order_acquire); }
    // The longest wait of a poll over this socket, in milliseconds.
    int getBlockingTimeoutMs() const;

    // Holds the descriptor open for system calls on it: the handle, or -1 (nothing held) when
    // the socket is closed. Every use that got a handle ends with endHandleUse.
    int beginHandleUse();
    void endHandleUse();

    // One use for a scope; get() is -1 when the socket was already closed.
    class HandleUse
    {
    public:
        explicit HandleUse(BerkleySocket& socket) : socket(socket), used(socket.beginHandleUse()) {}
        ~HandleUse()
        {
            if(used >= 0)
                socket.endHandleUse();
        }
        HandleUse(const HandleUse&) = delete;
        HandleUse& operator=(const HandleUse&) = delete;
        int get() const { return used; }

    private:
        BerkleySocket& socket;
        int used;
    };

protected:
    // Takes a descriptor made on this thread as the socket's own, closing any it held.
    void adoptHandle(int descriptor);

    std::atomic<int> handle{-1};
    int32_t timeoutMicroseconds = 0;
    int32_t timeoutSeconds = 1;

private:
    Lock handleLock;
    int handleUsers = 0; // guarded by handleLock
    // Descriptors the socket closed while they were in use (a re-bound socket may leave more
    // than one), closed when the last use ends; guarded by handleLock.
    std::vector<int> closeWhenUnused;
};

class TCPSocketBase : public BerkleySocket
{
public:
    explicit TCPSocketBase(int32_t transportKind) : BerkleySocket(transportKind) {}

    // Makes and binds a new non-blocking IPv6 stream socket; -1 on failure (nothing changes).
    virtual int bind(const BindParameters& parameters);
    virtual int listen();
    // 0 when the connect completed or is under way (connecting set), negative on failure.
    virtual int connect(const SocketAddress& address);
    virtual int send(const uint8_t* bytes, int count) = 0;
    // Takes received bytes; false when they break the framing (the caller then drops the socket).
    virtual bool onReceive(SocketEvent_TCP* handler, const uint8_t* bytes, uint32_t count) = 0;

    bool isListening() const { return listening; }
    bool isConnecting() const { return connecting.load(std::memory_order_acquire); }
    void setConnecting(bool value) { connecting.store(value, std::memory_order_release); }

protected:
    // Sends every byte, waiting (bounded) while the send buffer is full; false on failure.
    bool sendAll(const uint8_t* bytes, size_t count);

    bool listening = false;
    std::atomic<bool> connecting{false};
};

class TCPSocket : public TCPSocketBase
{
public:
    TCPSocket();
    // Around an accepted handle: options and non-blocking mode are applied.
    TCPSocket(int acceptedHandle, bool listening);

    int send(const uint8_t* bytes, int count) override;
    bool onReceive(SocketEvent_TCP* handler, const uint8_t* bytes, uint32_t count) override;

protected:
    explicit TCPSocket(int32_t transportKind);
    TCPSocket(int32_t transportKind, int acceptedHandle, bool listening);
};

class PacketizedTCPSocket : public TCPSocket
{
public:
    PacketizedTCPSocket();
    PacketizedTCPSocket(int acceptedHandle, bool listening);
    ~PacketizedTCPSocket() override;

    // One framed message: -1 for a count of 0 or less or when the message cannot be sent whole
    // (the socket is then closed); otherwise count.
    int send(const uint8_t* bytes, int count) override;
    int sendGathered(const uint8_t* const* buffers, const int* lengths, int bufferCount);
    bool onReceive(SocketEvent_TCP* handler, const uint8_t* bytes, uint32_t count) override;

    // What the peer sent of a message not yet whole (its bytes so far), and whether the stream
    // was dropped as unreadable: the reasons a caller gives for a handshake or call that failed.
    uint32_t getPartialMessageBytes();
    bool wasUnreadable() const { return unreadable.load(); }
    // The length the peer announced for the message that made the stream unreadable.
    uint64_t getAnnouncedBytes() const { return announcedBytes.load(); }

private:
    Lock sendLock;
    Lock receiveLock;
    uint8_t* leftover = nullptr; // guarded by receiveLock
    uint32_t leftoverCount = 0;
    std::atomic<bool> unreadable{false};
    std::atomic<uint64_t> announcedBytes{0};
};

// One poll over the sockets of a session, plus a wake-up descriptor through which another
// thread ends the wait at once.
class SocketPollSet
{
public:
    static constexpr int maximumSockets = 64;

    explicit SocketPollSet(int wakeDescriptor = -1);
    // The set holds each added socket's descriptor open until it is destroyed, so a socket
    // closed on another thread during the wait cannot hand its number to a new descriptor.
    ~SocketPollSet();
    SocketPollSet(const SocketPollSet&) = delete;
    SocketPollSet& operator=(const SocketPollSet&) = delete;
    // False when the set is full (the socket is not held).
    bool add(TCPSocketBase* socket);
    // True when at least one socket is ready.
    bool wait(int32_t microseconds, int32_t seconds);
    void dispatch(TCPSocketBase* socket, SocketEvent_TCP* handler);
    bool isEmpty() const { return count == 0; }

private:
    int find(int handle) const;

    pollfd entries[maximumSockets + 1];
    BerkleySocket* holders[maximumSockets];
    int count = 0;
    int wakeDescriptor;
    int largestHandle = -1;
};

} // namespace Net
} // namespace CVR
