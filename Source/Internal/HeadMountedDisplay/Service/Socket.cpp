/*
 * Runs stream sockets whose descriptor can be closed on one thread while another is still inside a
 * system call on it. Calls on a socket's descriptor borrow it through a use count, and closing
 * parks the descriptor until the count is back to zero. For one poll round a caller adds sockets
 * to a SocketPollSet, waits, then dispatches the sockets one by one. Dispatch accepts a
 * connection, finishes a connect or reads one chunk, and onReceive passes the bytes on to the
 * SocketEvent_TCP handler. Packetized sockets cut messages out of those chunks and keep an
 * unfinished tail for the next one. Sending bypasses the poll set and runs on the caller's thread
 * under a lock of its own.
 */
#include "HeadMountedDisplay/Service/Socket.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Service/ServiceMemory.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"
#include "HeadMountedDisplay/Service/SocketEvent_TCP.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace CVR
{
namespace Net
{
namespace
{
constexpr int32_t transportTcp = 2;
constexpr int32_t transportPacketizedTcp = 4;
// The most one dispatch takes from a socket. A framed message of 20004 bytes therefore needs at
// least three reads (8096, 8096, 3812), which PacketizedTCPSocket::onReceive joins.
constexpr uint32_t receiveChunkBytes = 8096;
// A send that finds the peer's buffers full waits this long for room before the socket is
// given up as broken.
constexpr int sendStallMs = 5000;

// Results are ignored on purpose of use: a refused option leaves the system's default and the
// socket still works.
void applySocketOptions(int handle)
{
    int receiveBuffer = 0x40000;
    setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Zeroed, so lingering is off: close returns at once and the system goes on delivering unsent
    // data in the background.
    linger noLinger{};
    setsockopt(handle, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    int sendBuffer = 0x4000;
    setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
}

// The old flags are read first because F_SETFL replaces the whole set. sendAll and dispatch count
// on this mode: a full or empty buffer must give EAGAIN instead of blocking the thread.
bool makeNonBlocking(int handle)
{
    int flags = fcntl(handle, F_GETFL, 0);
    return flags >= 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}
} // namespace

void SocketEvent_TCP::onSocketReceive(TCPSocket*, const uint8_t*, uint32_t) {}
void SocketEvent_TCP::onSocketClosed(TCPSocket*) {}
void SocketEvent_TCP::onSocketAccept(TCPSocket*, const SocketAddress&, int handle)
{
    // Nobody takes the accepted handle: it must not leak.
    ::close(handle);
}
void SocketEvent_TCP::onSocketConnected(TCPSocket*) {}

// SocketAddress --------------------------------------------------------------------------------

SocketAddress::SocketAddress() { std::memset(&address, 0, sizeof address); }

// With AF_UNSPEC the lookup may return both address families, but just the first IPv6 result is
// copied. A host that has IPv4 results alone leaves the address cleared, so isSet tells whether
// the call found something usable.
void SocketAddress::set(const char* host, uint16_t port, int socketType)
{
    std::memset(&address, 0, sizeof address);
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_protocol = 0;
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", unsigned(port));
    addrinfo* results = nullptr;
    int error = getaddrinfo(host, portText, &hints, &results);
    if(error != 0)
    {
        logError("{ERR-008w} getaddrinfo error: %s", gai_strerror(error));
        return;
    }
    for(addrinfo* result = results; result != nullptr; result = result->ai_next)
    {
        if(result->ai_family == AF_INET6 && result->ai_addrlen <= sizeof address)
        {
            std::memcpy(&address, result->ai_addr, result->ai_addrlen);
            break;
        }
    }
    freeaddrinfo(results);
}

bool SocketAddress::isLoopback() const
{
    return address.sin6_family == AF_INET6 && IN6_IS_ADDR_LOOPBACK(&address.sin6_addr);
}

// BerkleySocket --------------------------------------------------------------------------------

BerkleySocket::~BerkleySocket() { close(); }

int BerkleySocket::close()
{
    Lock::Locker guard(&handleLock);
    // The exchange lets one caller win the old descriptor; a second close sees -1 and does
    // nothing. New uses take the same lock, so none can begin between this line and the check of
    // handleUsers.
    int old = handle.exchange(-1, std::memory_order_acq_rel);
    if(old < 0)
        return -1;
    // A poll on another thread is woken by the shutdown, not by the close.
    ::shutdown(old, SHUT_RDWR);
    // Someone is still in a system call on this number. Closing now would let the system give the
    // number to a new descriptor under that call, so the last endHandleUse closes it.
    if(handleUsers > 0)
    {
        closeWhenUnused.push_back(old);
        return 0;
    }
    return ::close(old);
}

void BerkleySocket::adoptHandle(int descriptor)
{
    // close takes handleLock itself, so it has to finish before the guard below is taken.
    close();
    Lock::Locker guard(&handleLock);
    handle.store(descriptor, std::memory_order_release);
}

int BerkleySocket::beginHandleUse()
{
    // Reading the handle and counting the use happen under the lock close takes, so a number
    // handed out here cannot be released before it is counted.
    Lock::Locker guard(&handleLock);
    int used = handle.load(std::memory_order_acquire);
    if(used >= 0)
        ++handleUsers;
    return used;
}

void BerkleySocket::endHandleUse()
{
    Lock::Locker guard(&handleLock);
    // The count covers the socket, not single descriptors: after a re-bind, a parked old
    // descriptor also waits for uses of the new one to end.
    if(--handleUsers > 0)
        return;
    for(int descriptor : closeWhenUnused)
        ::close(descriptor);
    closeWhenUnused.clear();
}

int BerkleySocket::getSockName(SocketAddress& address)
{
    HandleUse use(*this);
    socklen_t length = sizeof address.address;
    return ::getsockname(use.get(), reinterpret_cast<sockaddr*>(&address.address), &length);
}

// Splits the time into whole seconds and the rest: 1500 becomes 1 s and 500000 us. A negative time
// becomes 0, which is no wait, not an endless one.
void BerkleySocket::setBlockingTimeout(int32_t milliseconds)
{
    if(milliseconds < 0)
        milliseconds = 0;
    timeoutSeconds = milliseconds / 1000;
    timeoutMicroseconds = (milliseconds % 1000) * 1000;
}

int BerkleySocket::getBlockingTimeoutMs() const
{
    // Computed in 64 bits so that a large number of seconds is capped and does not wrap. The
    // default of BindParameters comes back whole: 2147483 s and 647000 us give 2147483647.
    int64_t ms = int64_t(timeoutSeconds) * 1000 + timeoutMicroseconds / 1000;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms);
}

// TCPSocketBase --------------------------------------------------------------------------------

int TCPSocketBase::bind(const BindParameters& parameters)
{
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    char portText[8];
    std::snprintf(portText, sizeof portText, "%u", unsigned(parameters.port));
    // A null host together with AI_PASSIVE resolves to the wildcard address.
    const char* host = parameters.address.isEmpty() ? nullptr : parameters.address.toCStr();
    addrinfo* results = nullptr;
    int error = getaddrinfo(host, portText, &hints, &results);
    if(error != 0)
    {
        logError("{ERR-020w} getaddrinfo error: %s", gai_strerror(error));
        return -1;
    }
    int bound = -1;
    // Tries the results until one is bound and non-blocking. The socket's present handle is not
    // touched in the loop, so a failure leaves it as it was.
    for(addrinfo* result = results; result != nullptr && bound < 0; result = result->ai_next)
    {
        // SOCK_CLOEXEC keeps the descriptor out of programs this process may start.
        int candidate = ::socket(result->ai_family, result->ai_socktype | SOCK_CLOEXEC, result->ai_protocol);
        if(candidate < 0)
            continue;
        if(::bind(candidate, result->ai_addr, result->ai_addrlen) == 0 && makeNonBlocking(candidate))
            bound = candidate;
        else
            ::close(candidate);
    }
    freeaddrinfo(results);
    if(bound < 0)
        return -1;
    setBlockingTimeout(parameters.blockingTimeoutMs);
    // Options are set before adoptHandle publishes the descriptor to other threads.
    applySocketOptions(bound);
    adoptHandle(bound);
    return bound;
}

// The listening flag is set after the system call succeeds; it is what makes dispatch accept
// connections on this socket instead of reading from it.
int TCPSocketBase::listen()
{
    if(listening)
        return 0;
    HandleUse use(*this);
    int result = ::listen(use.get(), SOMAXCONN);
    if(result == 0)
        listening = true;
    return result;
}

// On a non-blocking handle this starts the connect. Its outcome arrives later, when dispatch sees
// the socket writable and reads SO_ERROR.
int TCPSocketBase::connect(const SocketAddress& address)
{
    HandleUse use(*this);
    int result = ::connect(use.get(), reinterpret_cast<const sockaddr*>(&address.address), sizeof address.address);
    if(result == 0 || errno == EINPROGRESS || errno == EWOULDBLOCK)
    {
        // A connect that completed at once is reported by the next poll like one that finished
        // later (the socket is writable at once), so the handshake follows in both cases.
        setConnecting(true);
        return 0;
    }
    // Saved first, since printf may change errno.
    int code = errno;
    std::printf("TCPSocket::Connect failed:Error code - %d (%s)\n", code, std::strerror(code));
    errno = code; // the caller gives the reason
    return -1;
}

// Keeps its use for the whole loop, so the number stays this socket's even if another thread
// closes it. On false an unknown part of the bytes may already be sent, so a framed stream cannot
// go on after it.
bool TCPSocketBase::sendAll(const uint8_t* bytes, size_t count)
{
    HandleUse use(*this);
    int current = use.get();
    if(current < 0)
        return false;
    size_t sent = 0;
    while(sent < count)
    {
        // Checked before each send: once another thread has closed the socket, the rest is given
        // up.
        if(getHandle() < 0)
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an error result; without it SIGPIPE could end
        // the process. A send may take part of the bytes: 12000 of 20000 leaves 8000 for the next
        // turn, starting at offset 12000.
        ssize_t result = ::send(current, bytes + sent, count - sent, MSG_NOSIGNAL);
        if(result > 0)
        {
            sent += size_t(result);
            continue;
        }
        if(result < 0 && errno == EINTR)
            continue;
        if(result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd room{current, POLLOUT, 0};
            // The limit holds for one stall, not for the whole message: each time room appears,
            // the next stall gets the full time again.
            int ready = ::poll(&room, 1, sendStallMs);
            if(ready > 0 && (room.revents & POLLOUT) != 0)
                continue;
            if(ready < 0 && errno == EINTR)
                continue;
        }
        return false;
    }
    return true;
}

// TCPSocket ------------------------------------------------------------------------------------

TCPSocket::TCPSocket() : TCPSocketBase(transportTcp) {}
TCPSocket::TCPSocket(int32_t transportKind) : TCPSocketBase(transportKind) {}
TCPSocket::TCPSocket(int acceptedHandle, bool isListening) : TCPSocket(transportTcp, acceptedHandle, isListening) {}

TCPSocket::TCPSocket(int32_t transportKind, int acceptedHandle, bool isListening) : TCPSocketBase(transportKind)
{
    listening = isListening;
    if(acceptedHandle >= 0)
    {
        // An accepted descriptor does not inherit non-blocking mode on Linux, and dispatch accepts
        // with SOCK_CLOEXEC alone, so the mode is set here. A negative handle makes a socket that
        // holds nothing yet.
        applySocketOptions(acceptedHandle);
        makeNonBlocking(acceptedHandle);
        adoptHandle(acceptedHandle);
    }
}

// All or nothing for the caller: count or -1. No lock is taken, so bytes sent from two threads at
// once may mix.
int TCPSocket::send(const uint8_t* bytes, int count)
{
    if(count <= 0)
        return 0;
    return sendAll(bytes, size_t(count)) ? count : -1;
}

// Passes the chunk on as it arrived; its borders say nothing about how the peer grouped its sends.
bool TCPSocket::onReceive(SocketEvent_TCP* handler, const uint8_t* bytes, uint32_t count)
{
    handler->onSocketReceive(this, bytes, count);
    return true;
}

// PacketizedTCPSocket --------------------------------------------------------------------------

PacketizedTCPSocket::PacketizedTCPSocket() : TCPSocket(transportPacketizedTcp) {}

PacketizedTCPSocket::PacketizedTCPSocket(int acceptedHandle, bool isListening)
    : TCPSocket(transportPacketizedTcp, acceptedHandle, isListening)
{
}

PacketizedTCPSocket::~PacketizedTCPSocket()
{
    ServiceMemory::free(leftover);
}

int PacketizedTCPSocket::send(const uint8_t* bytes, int count)
{
    if(count <= 0)
        return -1;
    // Held over prefix and payload, so frames from two threads cannot interleave. Other senders
    // wait while this one is stalled.
    Lock::Locker guard(&sendLock);
    // Built byte by byte, so the order does not depend on the machine: a count of 300 becomes 2C
    // 01 00 00.
    uint8_t prefix[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    // The prefix and the payload reach the peer whole, or the framing is lost: a broken send
    // closes the socket, which the session's next poll reports.
    if(!sendAll(prefix, 4) || !sendAll(bytes, size_t(count)))
    {
        close();
        return -1;
    }
    return count;
}

// Sends several buffers as one message without first copying them together. Success gives 4, the
// size of the prefix, whatever the payload; an empty list gives 0 and sends nothing.
int PacketizedTCPSocket::sendGathered(const uint8_t* const* buffers, const int* lengths, int bufferCount)
{
    if(bufferCount <= 0)
        return 0;
    Lock::Locker guard(&sendLock);
    uint64_t total = 0;
    // Lengths of 0 or less add nothing here and are skipped again when sending, so the prefix
    // matches the payload: 10, 0 and 5 announce 15 bytes.
    for(int i = 0; i < bufferCount; ++i)
        total += lengths[i] > 0 ? uint64_t(lengths[i]) : 0;
    // Refused before a byte has left, so the framing is intact and the socket stays open.
    if(total > maximumMessageBytes)
        return -1;
    uint8_t prefix[4] = {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), uint8_t(total >> 24)};
    bool whole = sendAll(prefix, 4);
    for(int i = 0; whole && i < bufferCount; ++i)
        if(lengths[i] > 0)
            whole = sendAll(buffers[i], size_t(lengths[i]));
    if(!whole)
    {
        close();
        return -1;
    }
    return 4;
}

// The prefix counts too: a result of 3 means that not even the length has arrived whole. onReceive
// holds this lock while it runs the handler, so a call from another thread waits for those
// callbacks.
uint32_t PacketizedTCPSocket::getPartialMessageBytes()
{
    Lock::Locker guard(&receiveLock);
    return leftoverCount;
}

// Example: a message of 10 bytes is 14 with its prefix and arrives as 6 and 8. The first call
// reads the length, finds 6 < 14 and stores the 6 bytes. The second joins them to 14, hands out
// the 10 payload bytes and frees the buffer.
bool PacketizedTCPSocket::onReceive(SocketEvent_TCP* handler, const uint8_t* bytes, uint32_t count)
{
    Lock::Locker guard(&receiveLock);
    const uint8_t* cursor = bytes;
    uint64_t remaining = count;
    if(leftover != nullptr)
    {
        // The new bytes go behind the stored tail, so the loop below sees one unbroken run. If the
        // buffer cannot grow, the tail is dropped and false makes dispatch close the socket.
        auto* grown = static_cast<uint8_t*>(ServiceMemory::reallocate(leftover, size_t(leftoverCount) + count));
        if(grown == nullptr)
        {
            ServiceMemory::free(leftover);
            leftover = nullptr;
            leftoverCount = 0;
            return false;
        }
        std::memcpy(grown + leftoverCount, bytes, count);
        leftover = grown;
        cursor = leftover;
        remaining = uint64_t(leftoverCount) + count;
    }
    bool intact = true;
    // Hands out as many whole messages as the run holds. The handler's pointer leads into the
    // chunk or into leftover, so it is good just for the duration of the callback.
    while(remaining >= 4)
    {
        uint64_t length = uint64_t(cursor[0]) | uint64_t(cursor[1]) << 8 | uint64_t(cursor[2]) << 16 |
                          uint64_t(cursor[3]) << 24;
        if(length > maximumMessageBytes)
        {
            // No message of this protocol is that long: the stream is not ours or is broken.
            // Said by the session that owns the socket (once for a run of such peers), with
            // the length the peer announced.
            unreadable = true;
            announcedBytes = length;
            intact = false;
            // Leads into the clean-up below, which drops what is stored and returns false.
            remaining = 0;
            break;
        }
        // The tail is not whole yet. A length of 0 passes with its 4 prefix bytes and is reported
        // as an empty message.
        if(remaining < length + 4)
            break;
        handler->onSocketReceive(this, cursor + 4, uint32_t(length));
        cursor += length + 4;
        remaining -= length + 4;
    }
    if(remaining == 0)
    {
        ServiceMemory::free(leftover);
        leftover = nullptr;
        leftoverCount = 0;
        return intact;
    }
    // The source lies inside leftover itself and may overlap the target, hence memmove.
    if(leftover != nullptr)
        std::memmove(leftover, cursor, size_t(remaining));
    else
    {
        // The tail still lies in the caller's receive buffer, which is reused or gone after this
        // call, so it needs memory of its own.
        leftover = static_cast<uint8_t*>(ServiceMemory::allocate(size_t(remaining)));
        if(leftover == nullptr)
        {
            leftoverCount = 0;
            return false;
        }
        std::memcpy(leftover, cursor, size_t(remaining));
    }
    leftoverCount = uint32_t(remaining);
    return true;
}

// SocketPollSet --------------------------------------------------------------------------------

SocketPollSet::SocketPollSet(int wakeDescriptor) : wakeDescriptor(wakeDescriptor) {}

// Gives back the one use held per entry. The set keeps plain pointers, so the sockets must outlive
// it.
SocketPollSet::~SocketPollSet()
{
    for(int i = 0; i < count; ++i)
        holders[i]->endHandleUse();
}

int SocketPollSet::find(int handleToFind) const
{
    for(int i = 0; i < count; ++i)
        if(entries[i].fd == handleToFind)
            return i;
    return -1;
}

bool SocketPollSet::add(TCPSocketBase* socket)
{
    int socketHandle = socket->beginHandleUse();
    // A closed socket is simply left out; false is kept for a full set.
    if(socketHandle < 0)
        return true;
    int index = find(socketHandle);
    // One entry stands for one use, so the extra use taken above is given back at once.
    if(index >= 0)
        socket->endHandleUse(); // already held by the set
    else
    {
        if(count >= maximumSockets)
        {
            socket->endHandleUse();
            return false;
        }
        index = count++;
        entries[index] = pollfd{socketHandle, POLLIN, 0};
        holders[index] = socket;
    }
    if(socketHandle > largestHandle)
        largestHandle = socketHandle;
    // The end of a connect shows as writability. A connected socket does not ask for it, as it is
    // writable nearly all the time and the poll would return at once.
    if(socket->isConnecting())
        entries[index].events |= POLLOUT;
    return true;
}

bool SocketPollSet::wait(int32_t microseconds, int32_t seconds)
{
    int total = count;
    // The wake entry goes in the spare slot behind the sockets and is not added to count, so find
    // and the destructor pass over it.
    if(wakeDescriptor >= 0)
        entries[total++] = pollfd{wakeDescriptor, POLLIN, 0};
    // Parts of a millisecond are dropped: 2 s and 1500 us wait 2001 ms.
    int64_t timeoutMs = int64_t(seconds) * 1000 + microseconds / 1000;
    if(timeoutMs > 0x7FFFFFFF)
        timeoutMs = 0x7FFFFFFF;
    int ready = ::poll(entries, nfds_t(total), int(timeoutMs));
    // A timeout and a failed or interrupted poll both give false.
    if(ready <= 0)
        return false;
    if(wakeDescriptor >= 0 && (entries[count].revents & POLLIN) != 0)
    {
        // Reading the 8 bytes resets an eventfd's counter; otherwise the next poll would wake at
        // once. A wake-up alone also returns true, and dispatch then finds no events on the
        // sockets.
        uint64_t drained = 0;
        ssize_t unusedResult = ::read(wakeDescriptor, &drained, sizeof drained);
        (void)unusedResult;
    }
    return true;
}

void SocketPollSet::dispatch(TCPSocketBase* socket, SocketEvent_TCP* handler)
{
    // Keeps the descriptor open through the callbacks, even if one closes the socket. The use ends
    // after they return, so the socket object must still exist then.
    BerkleySocket::HandleUse use(*socket);
    int socketHandle = use.get();
    // A socket closed or re-bound since it was added is not found under its present handle, so
    // events of the old descriptor are not applied to it.
    int index = socketHandle < 0 ? -1 : find(socketHandle);
    if(index < 0)
        return;
    short events = entries[index].revents;
    if(events == 0)
        return;
    auto* tcpSocket = static_cast<TCPSocket*>(socket);
    if(socket->isConnecting() && (events & (POLLOUT | POLLERR | POLLHUP)) != 0)
    {
        socket->setConnecting(false);
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the connect; writability alone would also be seen after a
        // failed one.
        if(getsockopt(socketHandle, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
           (events & (POLLERR | POLLHUP)) != 0)
        {
            handler->onSocketClosed(tcpSocket);
            return;
        }
        handler->onSocketConnected(tcpSocket);
    }
    // Hang-up and error go on to the read, so data that arrived before the end is still delivered
    // and recv then reports the end.
    if((events & (POLLIN | POLLHUP | POLLERR)) == 0)
        return;
    if(socket->isListening())
    {
        sockaddr_in6 peer{};
        socklen_t length = sizeof peer;
        // Takes one connection per dispatch; poll reports the socket again while more are waiting.
        // The handler becomes the owner of the accepted descriptor.
        int accepted = ::accept4(socketHandle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if(accepted >= 0)
        {
            SocketAddress peerAddress;
            if(length <= sizeof peerAddress.address)
                std::memcpy(&peerAddress.address, &peer, length);
            handler->onSocketAccept(tcpSocket, peerAddress, accepted);
        }
        return;
    }
    uint8_t chunk[receiveChunkBytes];
    ssize_t received = ::recv(socketHandle, chunk, sizeof chunk, 0);
    // Nothing to read after all, or a signal came in between: the connection is still good and the
    // next round tries again.
    if(received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // 0 is the peer's orderly end, a negative value a broken connection. The handler is told, but
    // the socket is not closed here.
    if(received < 1)
    {
        socket->setConnecting(false);
        handler->onSocketClosed(tcpSocket);
        return;
    }
    if(!socket->onReceive(handler, chunk, uint32_t(received)))
    {
        // The rest of the stream cannot be used, so the socket is closed before the handler hears
        // of it.
        socket->close();
        handler->onSocketClosed(tcpSocket);
    }
}

} // namespace Net
} // namespace CVR
