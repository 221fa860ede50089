// Fuzz target of the display-service link's readers of network input: the message framing, the
// handshake answer and the session's own handshake, the remote-call packets with the client's
// signal handlers, the device-creation reply with its block name and the device information
// reply. The first input byte sets the size of the chunks the bytes arrive in.

#include "HeadMountedDisplay/Service/BitStream.h"
#include "HeadMountedDisplay/Service/NetClient.h"
#include "HeadMountedDisplay/Service/RPC1.h"
#include "HeadMountedDisplay/Service/Session.h"
#include "HeadMountedDisplay/Service/Socket.h"

#include <cstddef>
#include <cstdint>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace CVR::Net;

// Every signal the client takes, read as the client's handlers read it.
void readSignal(void*, BitStream* parameters, ReceivePayload*)
{
    bool latencyTester = false;
    CVR::Service::NetClient::readServerState(*parameters, latencyTester);
    int32_t count = 0;
    CVR::Service::NetClient::readHmdCount(*parameters, count);
    CVR::LogMessageType type = CVR::LogMessage_Text;
    CVR::String text;
    CVR::Service::NetClient::readLogOutput(*parameters, type, text);
}

class MessageReader : public SocketEvent_TCP
{
public:
    MessageReader()
    {
        observer = CVR::Ptr<Plugins::SlotObserver>::adopt(new Plugins::SlotObserver(Plugins::SlotDelegate(readSignal, nullptr)));
        for(const char* signal : {signalDefaultLogOutput, signalHmdCountUpdate, signalInitialServerState,
                                  signalLatencyTesterAvailable})
            rpc.registerSlot(signal, observer.get());
    }
    ~MessageReader() override { observer->releaseObserver(); }

    void onSocketReceive(TCPSocket*, const uint8_t* bytes, uint32_t count) override
    {
        BitStream handshake(bytes, count, false);
        const char* text = nullptr;
        uint32_t length = 0;
        uint16_t version = 0;
        if(handshake.readStringInPlace(text, length))
            handshake.readUInt16(version);

        ReceivePayload payload;
        payload.bytes = bytes;
        payload.count = count;
        ListenerResult result = PassOn;
        rpc.onReceive(payload, result);

        BitStream reply(bytes, count, false);
        CVR::DeviceInfo info;
        CVR::Service::NetClient::readHmdInfo(reply, info);

        // The device-creation reply with its block name (the result bytes after the call's
        // two leading bytes, as the client reads them).
        if(count > 2)
        {
            BitStream created(bytes + 2, count - 2, false);
            CVR::Service::DeviceNetworkInfo device;
            CVR::Service::NetClient::readCreateReply(created, device);
        }
    }

    Plugins::RPC1 rpc;
    CVR::Ptr<Plugins::SlotObserver> observer;
};

// The session's own handshake: the bytes arrive, framed, on an accepted connection (one end of
// a socket pair), and the session reads them as a hello, answers and keeps or drops the
// connection.
void handshakeThroughSession(const uint8_t* data, size_t size)
{
    int ends[2];
    if(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    {
        Session session;
        SocketAddress loopback;
        loopback.set("::1", 1, SOCK_STREAM);
        session.onSocketAccept(nullptr, loopback, ends[0]);
        uint8_t prefix[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        // The peer's end closes for writing after the message: every poll then has something
        // to read, and the connection ends with the stream.
        bool written = ::write(ends[1], prefix, 4) == 4 && ::write(ends[1], data, size) == ssize_t(size);
        ::shutdown(ends[1], SHUT_WR);
        for(int i = 0; written && i < 4 && session.hasActiveSockets(); ++i)
            session.poll(false);
        session.shutdown();
    }
    ::close(ends[1]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size == 0)
        return 0;
    if(size < 8192)
        handshakeThroughSession(data + 1, size - 1);
    size_t chunk = size_t(data[0]) + 1;
    MessageReader reader;
    CVR::Ptr<PacketizedTCPSocket> socket = CVR::Ptr<PacketizedTCPSocket>::adopt(new PacketizedTCPSocket());
    for(size_t offset = 1; offset < size; offset += chunk)
    {
        size_t count = size - offset < chunk ? size - offset : chunk;
        if(!socket->onReceive(&reader, data + offset, uint32_t(count)))
            break;
    }
    return 0;
}
