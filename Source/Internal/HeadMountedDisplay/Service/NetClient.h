#pragma once
// The runtime client's link to the display service, a separate process on this machine: a
// process-wide singleton owning a network session with the named-remote-call plug-in, its own
// polling thread ("NetClient"), the loopback connection to the service, and the typed remote
// calls through which the runtime creates and releases devices, reads a device's description,
// starts tracking and reads and writes number properties. It answers the service's four signals.

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"
#include "HeadMountedDisplay/Kernel/Thread.h"
#include "HeadMountedDisplay/Service/RPC1.h"
#include "HeadMountedDisplay/Service/ServiceProtocol.h"
#include "HeadMountedDisplay/Service/Session.h"

#include <atomic>
#include <cstdint>

namespace CVR
{
namespace Service
{
struct DeviceNetworkInfo
{
    int32_t netId = -1;
    String sharedMemoryName;
    // The service answered with a device this client refuses (an unusable block name): asking
    // again would only bring the same answer.
    bool refused = false;
    // The service's reply came and could be read, whatever it said (no such device among the answers).
    bool answered = false;
    // Why the call brought no device when the service did not say so itself: no connection (and
    // why), no reply (and why), or a reply cut short.
    String failure;
    // The try reached the service (a connection was there for the call): a failure is then the
    // call's, not the connection's.
    bool reachedService = false;
    // The failure is the wait for the reply running out (perhaps only the search's budget).
    bool timedOut = false;
};

class NetSessionCommon : public Thread
{
public:
    NetSessionCommon();
    ~NetSessionCommon() override;

    virtual void stopAndRelease();
    virtual void requestStop();

    // A float property read from the service rather than from the user profile.
    static bool isServiceProperty(int typeIndex, const char* key);

protected:
    std::atomic<bool> quitRequested{false};
    Net::Session* session = nullptr;
    Net::Plugins::RPC1* rpc = nullptr;
};

class NetClient : public NetSessionCommon, public Net::Plugins::NetworkPlugin, public SystemSingletonBase<NetClient>
{
public:
    static NetClient* getInstance();
    // The port the process-wide client talks to (the service's port unless a test set another
    // before the client was first used).
    static void setInstancePort(uint16_t port);
    static uint16_t getInstancePort();
    // The singleton talks to the service's port and is stopped with the runtime system. A test
    // may make a client of another port that it stops itself (stopAndRelease).
    explicit NetClient(uint16_t servicePort = getInstancePort(), bool systemSingleton = true);
    ~NetClient() override;

    bool connect(bool blocking);
    bool isConnected(bool attempt, bool blocking);
    void setLastError(const char* text) { lastError = text; }
    String getLastError() const { return lastError; }

    bool createHmd(uint32_t index, DeviceNetworkInfo& info);
    void releaseHmd(int32_t netId);
    // The device's description; false for no answer or a reply cut short, with why in failure
    // when one is given.
    bool getHmdInfo(int32_t netId, DeviceInfo& info, String* failure = nullptr);
    bool configureTracking(int32_t netId, uint32_t supportedCaps, uint32_t requiredCaps);
    // Reads the reply of "Hmd_GetHmdInfo_1"; a value that is not there leaves its field as it was.
    // Reads the device-creation reply into info; the id the service gave (-1 for none). A reply
    // naming an unusable block marks info refused (its id is then the caller's to release).
    static int32_t readCreateReply(Net::BitStream& reply, DeviceNetworkInfo& info);
    // The service's signals as the client reads them; false for a signal too short to use.
    static bool readServerState(Net::BitStream& parameters, bool& latencyTester);
    static bool readHmdCount(Net::BitStream& parameters, int32_t& count);
    static bool readLogOutput(Net::BitStream& parameters, LogMessageType& type, String& text);
    static bool readHmdInfo(Net::BitStream& reply, DeviceInfo& info);
    double getNumberValue(int32_t netId, const char* key, double defaultValue);
    bool setNumberValue(int32_t netId, const char* key, double value);
    bool setNumberValues(int32_t netId, const char* key, const double* values, int count);

    int run() override;
    void onConnectionLost(Net::Connection* connection) override;
    void onConnectionReady(Net::Connection* connection) override;
    void onThreadsStop() override;
    void onSystemStop() override;

    // Bounds of a blocking connect and of the wait for a reply (5 s unless changed).
    void setTimeouts(int connectMs, int callMs);
    // Ends the blocking connect or call under way at once and gives later ones up without
    // waiting, until called again with false (for a program that closes during the device search).
    void cancelWaits(bool cancel);

    // What the signals last said (read by nobody in the runtime; kept for diagnostics and tests).
    bool isLatencyTesterAvailable() const { return latencyTesterAvailable.load(); }
    int32_t getHmdCount() const { return hmdCount.load(); }
    bool isHmdCountValid() const { return hmdCountValid.load(); }
    Net::Session* getSession() const { return NetSessionCommon::session; }
    Net::Plugins::RPC1* getRpc() const { return rpc; }

private:
    enum class Attempt
    {
        ConnectOnce,
        GiveUp
    };
    Ptr<Net::Connection> readyConnection(Attempt attempt);
    // failure (when given) gets the reason of a call that brought no result.
    bool callService(Attempt attempt, const char* name, Net::BitStream& parameters, Net::BitStream* reply,
                     String* failure = nullptr, bool* connected = nullptr);
    bool signalService(const char* name, Net::BitStream& parameters);

    void onServerState(Net::BitStream* parameters, Net::ReceivePayload* payload);
    void onDefaultLogOutput(Net::BitStream* parameters, Net::ReceivePayload* payload);
    void onHmdCountUpdate(Net::BitStream* parameters, Net::ReceivePayload* payload);

    uint16_t servicePort;
    std::atomic<bool> latencyTesterAvailable{false};
    std::atomic<int32_t> hmdCount{0};
    std::atomic<bool> hmdCountValid{false};
    // The service's log lines are copied to the runtime's log at a bounded rate (they end in the
    // player's log, and a peer's flood would fill the disk): at most serviceLogLinesPerMinute
    // lines a minute, each cut to serviceLogLineLength; what is left out is counted in one line.
    // Client thread only.
    uint64_t serviceLogMinuteStart = 0;
    int serviceLogLinesThisMinute = 0;
    int serviceLogLinesLeftOut = 0;

public:
    static constexpr int serviceLogLinesPerMinute = 6;
    static constexpr int serviceLogLineLength = 1000;
    String lastError;
    Ptr<Net::Plugins::SlotObserver> serverStateObserver;
    Ptr<Net::Plugins::SlotObserver> latencyTesterObserver;
    Ptr<Net::Plugins::SlotObserver> logOutputObserver;
    Ptr<Net::Plugins::SlotObserver> hmdCountObserver;
};

} // namespace Service
} // namespace CVR
