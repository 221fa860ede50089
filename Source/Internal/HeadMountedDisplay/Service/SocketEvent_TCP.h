#pragma once
// How sockets report to their owner (the session): a whole received message, a closed socket,
// an accepted connection, a finished connect. The base bodies do nothing.

#include <cstdint>

namespace CVR
{
namespace Net
{
class Socket;
class TCPSocket;
struct SocketAddress;

class SocketEvent_TCP
{
public:
    virtual ~SocketEvent_TCP() = default;
    virtual void onSocketReceive(TCPSocket* socket, const uint8_t* bytes, uint32_t count);
    virtual void onSocketClosed(TCPSocket* socket);
    virtual void onSocketAccept(TCPSocket* listeningSocket, const SocketAddress& peerAddress, int handle);
    virtual void onSocketConnected(TCPSocket* socket);
};

} // namespace Net
} // namespace CVR
