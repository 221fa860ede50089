// Fuzz target of the display-service link's readers of network input: the message framing, the
// handshake answer, the remote-call packets with the signals the client answers, and the device
// information reply. The first input byte sets the size of the chunks the bytes arrive in.

#include "HeadMountedDisplay/Service/BitStream.h"
#include "HeadMountedDisplay/Service/NetClient.h"
#include "HeadMountedDisplay/Service/RPC1.h"
#include "HeadMountedDisplay/Service/Session.h"
#include "HeadMountedDisplay/Service/Socket.h"

#include <cstddef>
#include <cstdint>

namespace
{
using namespace CVR::Net;

void readSignal(void*, BitStream* parameters, ReceivePayload*)
{
    parameters->resetReadPointer();
    uint32_t type = 0;
    CVR::String text;
    parameters->readUInt32(type);
    parameters->readString(text);
}

class MessageReader : public SocketEvent_TCP
{
public:
    MessageReader()
    {
        observer = CVR::Ptr<Plugins::SlotObserver>::adopt(new Plugins::SlotObserver(Plugins::SlotDelegate(readSignal, nullptr)));
        rpc.registerSlot(signalDefaultLogOutput, observer.get());
        rpc.registerSlot(signalHmdCountUpdate, observer.get());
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
    }

    Plugins::RPC1 rpc;
    CVR::Ptr<Plugins::SlotObserver> observer;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size == 0)
        return 0;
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
