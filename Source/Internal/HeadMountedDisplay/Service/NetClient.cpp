/*
 * Keeps the connection to the display service alive and turns the runtime's requests into named
 * remote calls over it. The constructor wires the plug-ins and signal handlers to the session and
 * then starts a thread that polls the session until a stop is requested. A request packs its
 * parameters into a BitStream in a fixed order, obtains a ready connection, and either waits for a
 * reply or sends a one-way signal. Static readers unpack replies and signals, so they need no
 * connection. What the signals report is kept in atomics, which other threads may read while the
 * polling goes on.
 */
#include "HeadMountedDisplay/Service/NetClient.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Service/SharedMemory.h"

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace CVR
{
namespace Service
{
namespace
{
using Net::BitStream;

constexpr int32_t clientBlockingTimeoutMs = 5000;

// Keys of the service's properties, per value type; a list ends with an empty entry.
const char* const serviceProperties[10][10] = {
    {"CameraSerial", "CameraUUID", ""},
    {"ReleaseHS2Sensors", "ReleaseLegacySensors", ""},
    {""},
    {"CenterPupilDepth", "LoggingMask", ""},
    {"NeckModelVector3f", ""},
    {""},
    {"ReleaseHS2Sensors", "ReleaseLegacySensors", ""},
    {""},
    {"CenterPupilDepth", "LoggingMask", ""},
    {"NeckModelVector3f", ""},
};

// A 32-bit value of the reply taken as the bits of a float or an integer field.
template <typename T> void readWord(BitStream& reply, T& field)
{
    // The copy keeps the bit pattern and converts nothing: 0x3F800000 in the reply becomes 1.0f in
    // a float field but 1065353216 in an integer one.
    static_assert(sizeof(T) == 4, "a 32-bit field");
    uint32_t bits = 0;
    if(reply.readUInt32(bits))
        std::memcpy(&field, &bits, 4);
}

// Reads into a local string because readString leaves its destination alone for a length of 0.
// This way an empty text in the reply empties the field, and only a failed read keeps the old
// value.
void readText(BitStream& reply, String& field)
{
    String text;
    if(reply.readString(text))
        field = text;
}

String cutShortReason(const char* call, const BitStream& reply)
{
    // A longer text is cut to 159 characters by snprintf. The byte count given is the size of the
    // whole reply, not of the part that was read.
    char reason[160];
    snprintf(reason, sizeof reason, "the service's reply to \"%s\" was cut short (%u bytes)", call,
             unsigned(reply.getNumberOfBytesUsed()));
    return reason;
}
} // namespace

// NetSessionCommon -----------------------------------------------------------------------------

NetSessionCommon::NetSessionCommon() : Thread(0x20000, -1)
{
    session = new Net::Session();
    rpc = new Net::Plugins::RPC1();
    session->addSessionListener(rpc);
}

NetSessionCommon::~NetSessionCommon()
{
    // The session goes first because it still has rpc registered as a listener.
    delete session;
    delete rpc;
}

// The flag is set before the shutdown so that the polling loop ends instead of starting another
// turn. The release comes last, after the join, so that run() no longer uses the session when the
// object is let go.
void NetSessionCommon::stopAndRelease()
{
    quitRequested = true;
    NetSessionCommon::session->shutdown();
    join(-1);
    release();
}

// The same request without the join and the release: the thread may still be running on return,
// and the object stays owned as before.
void NetSessionCommon::requestStop()
{
    quitRequested = true;
    NetSessionCommon::session->shutdown();
}

bool NetSessionCommon::isServiceProperty(int typeIndex, const char* key)
{
    if(key == nullptr)
        return false;
    // Tested before the type range, so a "server:" key belongs to the service whatever the type
    // index.
    if(std::strncmp(key, "server:", 7) == 0)
        return true;
    if(typeIndex < 0 || typeIndex > 9)
        return false;
    // The empty entry must end each list: the unused slots behind it are null pointers, which the
    // loop would otherwise dereference. With type 3 "LoggingMask" is found at the second entry;
    // with type 2 the list ends at once.
    for(const char* const* entry = serviceProperties[typeIndex]; (*entry)[0] != 0; ++entry)
        if(std::strcmp(*entry, key) == 0)
            return true;
    return false;
}

// NetClient ------------------------------------------------------------------------------------

NetClient* NetClient::getInstance() { return SystemSingletonBase<NetClient>::instance(); }

namespace
{
// Read as the constructor's default argument, so a change affects clients made afterwards and not
// one that already exists.
std::atomic<uint16_t> instancePort{Net::servicePort};
}

void NetClient::setInstancePort(uint16_t port) { instancePort = port; }
uint16_t NetClient::getInstancePort() { return instancePort.load(); }

NetClient::NetClient(uint16_t servicePort, bool systemSingleton) : servicePort(servicePort)
{
    serverStateObserver = Ptr<Net::Plugins::SlotObserver>::adopt(new Net::Plugins::SlotObserver());
    latencyTesterObserver = Ptr<Net::Plugins::SlotObserver>::adopt(new Net::Plugins::SlotObserver());
    logOutputObserver = Ptr<Net::Plugins::SlotObserver>::adopt(new Net::Plugins::SlotObserver());
    hmdCountObserver = Ptr<Net::Plugins::SlotObserver>::adopt(new Net::Plugins::SlotObserver());
    NetSessionCommon::session->addSessionListener(static_cast<Net::Plugins::NetworkPlugin*>(this));

    // Two signals share onServerState, each through its own observer, so whichever arrives last
    // sets the latency tester flag.
    serverStateObserver->setHandler(Net::Plugins::SlotDelegate::fromMethod<NetClient, &NetClient::onServerState>(this));
    rpc->registerSlot(Net::signalInitialServerState, serverStateObserver.get());
    latencyTesterObserver->setHandler(Net::Plugins::SlotDelegate::fromMethod<NetClient, &NetClient::onServerState>(this));
    rpc->registerSlot(Net::signalLatencyTesterAvailable, latencyTesterObserver.get());
    logOutputObserver->setHandler(Net::Plugins::SlotDelegate::fromMethod<NetClient, &NetClient::onDefaultLogOutput>(this));
    rpc->registerSlot(Net::signalDefaultLogOutput, logOutputObserver.get());
    hmdCountObserver->setHandler(Net::Plugins::SlotDelegate::fromMethod<NetClient, &NetClient::onHmdCountUpdate>(this));
    rpc->registerSlot(Net::signalHmdCountUpdate, hmdCountObserver.get());

    // Started only after the listener and the handlers are in place, since signals can be handled
    // as soon as the thread polls.
    start(ThreadState_Running);
    if(systemSingleton)
        registerForStop();
}

// The handlers and the session's listener list point at this object, so they are undone here. The
// base destructor, which deletes the session, runs when the NetworkPlugin part is already gone.
NetClient::~NetClient()
{
    serverStateObserver->releaseObserver();
    latencyTesterObserver->releaseObserver();
    logOutputObserver->releaseObserver();
    hmdCountObserver->releaseObserver();
    NetSessionCommon::session->removeSessionListener(static_cast<Net::Plugins::NetworkPlugin*>(this));
}

void NetClient::setTimeouts(int connectMs, int callMs)
{
    NetSessionCommon::session->setConnectTimeoutMs(connectMs);
    rpc->setCallTimeoutMs(callMs);
}

// A request can be waiting in either of two places, the session's connect or the RPC's reply, so
// both are told.
void NetClient::cancelWaits(bool cancel)
{
    NetSessionCommon::session->cancelWaits(cancel);
    rpc->cancelWaits(cancel);
}

int NetClient::run()
{
    setName("NetClient");
    while(!quitRequested)
    {
        NetSessionCommon::session->poll(false);
        // With no socket to serve the loop would otherwise spin; the pause also means a stop
        // request may be noticed some 10 ms late.
        if(!NetSessionCommon::session->hasActiveSockets())
            Thread::sleep(10);
    }
    return 0;
}

void NetClient::onThreadsStop() { requestStop(); }
void NetClient::onSystemStop() { stopAndRelease(); }

// A count belongs to the connection that reported it. Both losing and gaining a connection make it
// invalid until the next count signal, while hmdCount itself keeps the old number.
void NetClient::onConnectionLost(Net::Connection*) { hmdCountValid = false; }
void NetClient::onConnectionReady(Net::Connection*) { hmdCountValid = false; }

// True also covers a connect still in progress, so it does not promise a usable connection; ask
// isConnected for that.
bool NetClient::connect(bool blocking)
{
    Net::BindParameters bind;
    // Port 0 lets the system choose the local port; the service's port goes into the remote
    // address.
    bind.port = 0;
    bind.address = Net::serviceHost;
    bind.blockingTimeoutMs = clientBlockingTimeoutMs;
    Net::SocketAddress remote;
    remote.set(Net::serviceHost, servicePort, SOCK_STREAM);
    if(!remote.isSet())
        return false;
    Net::ConnectResult result = NetSessionCommon::session->connectPacketized(bind, remote, blocking);
    return result == Net::ConnectOk || result == Net::ConnectInProgress || result == Net::ConnectAlreadyConnected;
}

bool NetClient::isConnected(bool attempt, bool blocking)
{
    if(NetSessionCommon::session->getReadyConnectionCount() > 0)
        return true;
    if(!attempt)
        return false;
    // The result is ignored because it may only mean "in progress"; the count of ready connections
    // decides. A non-blocking attempt can therefore return false here and succeed on a later call.
    connect(blocking);
    return NetSessionCommon::session->getReadyConnectionCount() > 0;
}

// ConnectOnce may block the caller for the length of one connect. The result can still be null, so
// callers must test it.
Ptr<Net::Connection> NetClient::readyConnection(Attempt attempt)
{
    Ptr<Net::Connection> connection = NetSessionCommon::session->getReadyConnection(0);
    if(!connection && attempt == Attempt::ConnectOnce)
    {
        connect(true);
        connection = NetSessionCommon::session->getReadyConnection(0);
    }
    return connection;
}

// One named call over the service connection (connecting first when the attempt says so): false
// when there is no connection or, for a blocking call, no answer.
bool NetClient::callService(Attempt attempt, const char* name, BitStream& parameters, BitStream* reply,
                            String* failure, bool* connected)
{
    Ptr<Net::Connection> connection = readyConnection(attempt);
    // Set before the early return, so the caller can tell a missing connection from a call that
    // failed on an existing one.
    if(connected != nullptr)
        *connected = bool(connection);
    if(!connection)
    {
        if(failure != nullptr)
        {
            *failure = NetSessionCommon::session->getLastConnectFailure();
            // The session may have no reason to give, for instance when GiveUp made no attempt,
            // and the caller should still get a text.
            if(failure->isEmpty())
                *failure = "there is no connection to the service";
        }
        return false;
    }
    if(rpc->callBlocking(name, &parameters, connection.get(), reply))
        return true;
    if(failure != nullptr)
        *failure = rpc->getLastFailure();
    return false;
}

// True says that the signal was handed over for sending, not that the service accepted it.
bool NetClient::signalService(const char* name, BitStream& parameters)
{
    Ptr<Net::Connection> connection = readyConnection(Attempt::ConnectOnce);
    return connection && rpc->signal(name, &parameters, connection.get());
}

// Expects a fresh info: an old failure text is not cleared here and would make a good reply count
// as unanswered.
bool NetClient::createHmd(uint32_t index, DeviceNetworkInfo& info)
{
    BitStream parameters;
    parameters.writeUInt32(index);
    parameters.writeUInt32(uint32_t(getpid()));
    BitStream reply;
    if(!callService(Attempt::ConnectOnce, Net::callCreateHmd, parameters, &reply, &info.failure, &info.reachedService))
    {
        // The RPC's last failure is asked about only if this call reached the service; otherwise
        // it could describe an earlier call.
        info.timedOut = info.reachedService && rpc->lastFailureTimedOut();
        return false;
    }
    const int32_t created = readCreateReply(reply, info);
    info.answered = info.failure.isEmpty();
    if(info.refused)
        setLastError("The service named an unusable shared-memory block");
    // The service has created the device even though its block name is refused. If it gave id 7,
    // info.netId is already -1, but created still holds 7 and the device is given back.
    if(info.refused && created != -1)
        releaseHmd(created);
    return info.netId != -1 && !info.refused;
}

// The reply holds the id, then the block name. The return value is the id as the service sent it,
// while info.netId falls back to -1 when the reply is unusable, so a refused device can still be
// released.
int32_t NetClient::readCreateReply(BitStream& reply, DeviceNetworkInfo& info)
{
    int32_t netId = -1;
    const bool idRead = reply.readInt32(netId);
    if(idRead)
        info.netId = netId;
    String name;
    // Both parts or none: a reply without its id once read as "no such device".
    if(!idRead || !reply.readString(name))
    {
        info.failure = cutShortReason(Net::callCreateHmd, reply);
        info.netId = -1;
        return netId;
    }
    if(info.netId == -1 && name.isEmpty())
        return -1; // no such device
    // The name comes from another process and names a system object: only a plain name of
    // bounded length is taken.
    if(!SharedMemoryFactory::isValidName(name.toCStr(), uint32_t(name.size())))
    {
        // The precision limits how much of the peer's text reaches the log to 64 bytes.
        logError("[NetClient] The service named an unusable shared-memory block \"%.*s\"", 64, name.toCStr());
        info.netId = -1;
        info.refused = true;
        return netId;
    }
    info.sharedMemoryName = name;
    return netId;
}

// Makes no new connection just to release, and ignores the outcome; the caller learns nothing of a
// failure.
void NetClient::releaseHmd(int32_t netId)
{
    BitStream parameters;
    parameters.writeInt32(netId);
    callService(Attempt::GiveUp, Net::callReleaseHmd, parameters, nullptr);
}

bool NetClient::getHmdInfo(int32_t netId, DeviceInfo& info, String* failure)
{
    BitStream parameters;
    parameters.writeInt32(netId);
    BitStream reply;
    if(!callService(Attempt::GiveUp, Net::callGetHmdInfo, parameters, &reply, failure))
        return false;
    if(readHmdInfo(reply, info))
        return true;
    if(failure != nullptr)
        *failure = cutShortReason(Net::callGetHmdInfo, reply);
    return false;
}

// The reads must keep the order in which the service writes, as nothing in the reply names a
// field. Only the first and the last number are checked: when the reply runs out before the last
// one the result is false, though info may already be partly filled.
bool NetClient::readHmdInfo(BitStream& reply, DeviceInfo& info)
{
    readText(reply, info.productName);
    readText(reply, info.manufacturer);
    uint32_t first = 0;
    if(!reply.readUInt32(first))
        return false;
    info.unusedNumber = first;
    readWord(reply, info.deviceType);
    readWord(reply, info.resolution[0]);
    readWord(reply, info.resolution[1]);
    for(int i = 0; i < 4; ++i)
        readWord(reply, info.displayShim[i]);
    readWord(reply, info.screenSize[0]);
    readWord(reply, info.screenSize[1]);
    readWord(reply, info.screenGap);
    readWord(reply, info.centreFromTop);
    readWord(reply, info.lensSeparation);
    readWord(reply, info.desktopPosition[0]);
    readWord(reply, info.desktopPosition[1]);
    readWord(reply, info.shutterType);
    for(int i = 0; i < 5; ++i)
        readWord(reply, info.displayTiming[i]);
    readText(reply, info.displayDeviceName);
    readWord(reply, info.displayId);
    readText(reply, info.serial);
    uint8_t desktop = 0;
    if(reply.readByte(desktop))
        info.desktopFlag = desktop != 0 ? 1 : 0;
    readWord(reply, info.vendorId);
    readWord(reply, info.productId);
    // The four frustum values arrive in the order 3, 0, 2, 1 of the array; sorting these lines
    // would mix them up.
    readWord(reply, info.cameraFrustum[3]);
    readWord(reply, info.cameraFrustum[0]);
    readWord(reply, info.cameraFrustum[2]);
    readWord(reply, info.cameraFrustum[1]);
    readWord(reply, info.firmwareMajor);
    readWord(reply, info.firmwareMinor);
    for(int i = 0; i < 3; ++i)
        readWord(reply, info.displayValues[i]);
    uint32_t last = 0;
    if(!reply.readUInt32(last))
        return false;
    // The closing number is the fourth display value, read apart from the loop because its
    // presence decides the result.
    std::memcpy(&info.displayValues[3], &last, 4);
    return true;
}

// False covers both a call that failed and a service that answered with 0; the caller cannot tell
// them apart.
bool NetClient::configureTracking(int32_t netId, uint32_t supportedCaps, uint32_t requiredCaps)
{
    BitStream parameters;
    parameters.writeInt32(netId);
    parameters.writeUInt32(supportedCaps);
    parameters.writeUInt32(requiredCaps);
    BitStream reply;
    if(!callService(Attempt::GiveUp, Net::callConfigureTracking, parameters, &reply))
        return false;
    uint8_t accepted = 0;
    return reply.readByte(accepted) && accepted != 0;
}

// May connect first, and so block. Any failure gives the default, which the caller cannot
// distinguish from a stored value that happens to be equal.
double NetClient::getNumberValue(int32_t netId, const char* key, double defaultValue)
{
    BitStream parameters;
    parameters.writeInt32(netId);
    parameters.writeString(key);
    parameters.writeDouble(defaultValue);
    BitStream reply;
    if(!callService(Attempt::ConnectOnce, Net::callGetNumberValue, parameters, &reply))
        return defaultValue;
    // A reply without a number leaves the caller's default, not 0.
    double value = defaultValue;
    reply.readDouble(value);
    return value;
}

bool NetClient::setNumberValue(int32_t netId, const char* key, double value)
{
    BitStream parameters;
    parameters.writeInt32(netId);
    parameters.writeString(key);
    parameters.writeDouble(value);
    return signalService(Net::callSetNumberValue, parameters);
}

bool NetClient::setNumberValues(int32_t netId, const char* key, const double* values, int count)
{
    // A negative count would otherwise go out as a huge unsigned one, -1 as 4294967295, with no
    // values behind it. A count of 3 sends the number 3 and then 24 bytes of doubles.
    if(count < 0)
        count = 0;
    BitStream parameters;
    parameters.writeInt32(netId);
    parameters.writeString(key);
    parameters.writeUInt32(uint32_t(count));
    for(int i = 0; i < count; ++i)
        parameters.writeDouble(values[i]);
    return signalService(Net::callSetNumberValues, parameters);
}

bool NetClient::readServerState(BitStream& parameters, bool& latencyTester)
{
    // Starts from the front, however much of the stream has been read before.
    parameters.resetReadPointer();
    uint8_t available = 0;
    if(!parameters.readByte(available))
        return false;
    latencyTester = available != 0;
    return true;
}

bool NetClient::readHmdCount(BitStream& parameters, int32_t& count)
{
    parameters.resetReadPointer();
    return parameters.readInt32(count);
}

// A text of length 0 succeeds and leaves the string as it was, so the caller should pass an empty
// one.
bool NetClient::readLogOutput(BitStream& parameters, LogMessageType& type, String& text)
{
    parameters.resetReadPointer();
    uint32_t messageType = 0x100;
    if(!parameters.readUInt32(messageType))
        messageType = 0x100;
    if(!parameters.readString(text))
        return false;
    // The service's own type, but never one of the debug types, which are not the peer's to choose.
    type = messageType == LogMessage_Error ? LogMessage_Error : LogMessage_Text;
    return true;
}

void NetClient::onServerState(BitStream* parameters, Net::ReceivePayload*)
{
    bool available = false;
    if(readServerState(*parameters, available))
        latencyTesterAvailable = available;
}

void NetClient::onHmdCountUpdate(BitStream* parameters, Net::ReceivePayload*)
{
    int32_t count = 0;
    if(readHmdCount(*parameters, count))
    {
        // The number is stored before the flag, so a reader that sees the flag set by this signal
        // does not find the count from before it.
        hmdCount = count;
        hmdCountValid = true;
    }
}

void NetClient::onDefaultLogOutput(BitStream* parameters, Net::ReceivePayload*)
{
    LogMessageType type = LogMessage_Text;
    String text;
    if(!readLogOutput(*parameters, type, text))
        return;
    Log* log = Log::installed();
    if(log == nullptr)
        return;
    const uint64_t now = PosixPlatform::monotonicNanoseconds();
    if(serviceLogMinuteStart == 0 || now - serviceLogMinuteStart >= 60000000000ull)
    {
        if(serviceLogLinesLeftOut > 0)
            logError("[NetClient] %d log lines of the service left out in the last minute (more than %d a minute)",
                     serviceLogLinesLeftOut, serviceLogLinesPerMinute);
        serviceLogMinuteStart = now;
        serviceLogLinesThisMinute = 0;
        serviceLogLinesLeftOut = 0;
    }
    if(serviceLogLinesThisMinute >= serviceLogLinesPerMinute)
    {
        ++serviceLogLinesLeftOut;
        return;
    }
    ++serviceLogLinesThisMinute;
    // The service's text is passed as an argument and not as the format, so percent signs in it
    // are printed as they are.
    logTo(log, type, "[From Service] %.*s", serviceLogLineLength, text.toCStr());
}

} // namespace Service
} // namespace CVR
