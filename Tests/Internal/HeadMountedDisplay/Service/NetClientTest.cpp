#include "HeadMountedDisplay/Device/SensorStateReader.h"
#include "HeadMountedDisplay/Service/NetClient.h"
#include "HeadMountedDisplay/Service/SharedMemory.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using CVR::Service::DeviceNetworkInfo;
using CVR::Service::NetClient;
using CVR::Service::NetSessionCommon;
using namespace ServiceTest;

namespace
{
// A client of its own (not the process-wide one) on the given port, stopped with the test.
class ClientHolder
{
public:
    explicit ClientHolder(uint16_t port) : client(new NetClient(port, false)) {}
    // Runs also when a failed ASSERT leaves the test early, so the client does not outlive the
    // service or log declared before it.
    ~ClientHolder() { client->stopAndRelease(); }
    NetClient* operator->() const { return client; }
    NetClient* client;
};

class NetClientTest : public RuntimeTest
{
};
} // namespace

TEST_F(NetClientTest, TalksToTheStandInServiceThroughEveryCall)
{
    // Declared before the client, so the client is stopped first, while the service still exists.
    StandInService service;
    ASSERT_NE(service.port, 0);
    ClientHolder client(service.port);
    // No connect call comes before this, so it has to see to the connection itself.
    EXPECT_TRUE(client->isConnected(true, true));
    // The service's first signals: the device count.
    EXPECT_TRUE(waitForCondition([&] { return client->isHmdCountValid(); }));
    EXPECT_EQ(client->getHmdCount(), 1);
    EXPECT_FALSE(client->isLatencyTesterAvailable());

    DeviceNetworkInfo device;
    // The reply supplies the netId used by the calls below and the name of the shared memory
    // opened further down.
    ASSERT_TRUE(client->createHmd(0, device));
    EXPECT_EQ(device.netId, 1);
    EXPECT_FALSE(device.sharedMemoryName.isEmpty());

    CVR::DeviceInfo info;
    ASSERT_TRUE(client->getHmdInfo(device.netId, info));
    EXPECT_EQ(info.productName, "Stand-in Headset");
    EXPECT_EQ(info.manufacturer, "Corvid");
    EXPECT_EQ(info.resolution[0], 1920);
    EXPECT_EQ(info.resolution[1], 1080);
    EXPECT_FLOAT_EQ(info.lensSeparation, 0.0635f);
    EXPECT_EQ(info.shutterType, 2);
    EXPECT_FLOAT_EQ(info.displayTiming[0], 1.0f / 75.0f);
    EXPECT_EQ(info.serial, "STANDIN000001");
    EXPECT_EQ(info.desktopFlag, 1);
    EXPECT_EQ(info.firmwareMinor, 12);
    EXPECT_FLOAT_EQ(info.cameraFrustum[3], 2.5f);

    EXPECT_TRUE(client->configureTracking(device.netId, 0x70, 0));
    // The only id handed out is 1, so the service refuses 99 and the refusal comes back as false.
    EXPECT_FALSE(client->configureTracking(99, 0x70, 0));

    // Numbers: the service's value, the caller's default for a key it does not know, and the
    // caller's default again for a reply without a number.
    EXPECT_EQ(client->getNumberValue(device.netId, "LoggingMask", 7.0), 0.0);
    EXPECT_EQ(client->getNumberValue(device.netId, "server:Unknown", 7.0), 7.0);
    EXPECT_EQ(client->getNumberValue(device.netId, "server:NoValue", 7.0), 7.0);
    EXPECT_TRUE(client->setNumberValue(device.netId, "CenterPupilDepth", 0.125));
    // The default differs from the value just stored, so 0.125 can only have come from the
    // service. It is exact in binary, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(client->getNumberValue(device.netId, "CenterPupilDepth", 1.0), 0.125);
    const double neck[3] = {0.0, 0.075, -0.0805};
    EXPECT_TRUE(client->setNumberValues(device.netId, "NeckModelVector3f", neck, 3));

    // A device index the service does not have.
    DeviceNetworkInfo missing;
    EXPECT_FALSE(client->createHmd(5, missing));
    // A netId of -1 stands for no device.
    EXPECT_EQ(missing.netId, -1);

    // The sensor block: read-only, and the head turns.
    CVR::SharedMemoryParameters parameters;
    parameters.name = device.sharedMemoryName.toCStr();
    parameters.size = CVR::sensorStateBlockSize;
    CVR::Ptr<CVR::SharedMemory> block = CVR::SharedMemoryFactory::instance()->open(parameters);
    ASSERT_TRUE(block);
    CVR::SensorStateReader reader;
    // The reader gets the bare address and reads the live memory at each call, so block must stay
    // held as long as the reader is used.
    reader.setBlock(block->getData());
    CVR::PublishedSensorState first;
    // The service may not have published anything yet, so a failed read or a time of 0 means try
    // again.
    ASSERT_TRUE(waitForCondition([&] { return reader.readPublished(first) && first.worldFromSensor.timeSeconds > 0; }));
    CVR::PublishedSensorState later;
    // Waiting for a newer time stamp makes sure that two different samples are compared; otherwise
    // both reads could return the same one.
    ASSERT_TRUE(waitForCondition([&] {
        return reader.readPublished(later) && later.worldFromSensor.timeSeconds > first.worldFromSensor.timeSeconds;
    }));
    // Element 1 is the quaternion's y part, which changes as the head turns about the vertical.
    EXPECT_NE(later.worldFromSensor.pose.orientation[1], first.worldFromSensor.pose.orientation[1]);
    CVR::TrackingState state;
    EXPECT_TRUE(reader.getStateAt(later.worldFromSensor.timeSeconds, state));
    EXPECT_EQ(state.statusFlags, 0xA1u);

    client->releaseHmd(device.netId);
}

TEST_F(NetClientTest, WithoutTheServiceEveryCallGivesItsFailureResult)
{
    ClosedPort closed;
    ClientHolder client(closed.port);
    EXPECT_FALSE(client->connect(true));
    // getNumberValue has no way to report an error: the caller's default is the failure result.
    // The other calls return false, and createHmd also leaves netId at -1.
    EXPECT_EQ(client->getNumberValue(-1, "CenterPupilDepth", 0.5), 0.5);
    DeviceNetworkInfo device;
    EXPECT_FALSE(client->createHmd(0, device));
    EXPECT_EQ(device.netId, -1);
    EXPECT_FALSE(client->setNumberValue(-1, "CenterPupilDepth", 1.0));
    CVR::DeviceInfo info;
    EXPECT_FALSE(client->getHmdInfo(1, info));
    EXPECT_FALSE(client->configureTracking(1, 0x70, 0));
    client->releaseHmd(1);
    // None of the calls above may have left the client believing it is connected.
    EXPECT_FALSE(client->isConnected(false, false));
}

TEST_F(NetClientTest, AServiceThatStopsAnsweringCostsTheCallerOnlyTheBound)
{
    LoopbackPeer silent;
    ClientHolder client(silent.port);
    // The peer answers the hello and nothing more, so the number call below waits until its bound
    // runs out and then gives its default, 3.0.
    client->setTimeouts(5000, 200);
    // connect(true) waits for the hello to be answered, so the answer has to come from another
    // thread.
    std::thread service([&] { silent.answerHello(); });
    ASSERT_TRUE(client->connect(true));
    service.join();
    EXPECT_EQ(client->getNumberValue(-1, "LoggingMask", 3.0), 3.0);
    // The unanswered call costs the connection too: the peer sees it closed, and the client soon
    // reports itself disconnected.
    EXPECT_TRUE(silent.waitForClose());
    EXPECT_TRUE(waitForCondition([&] { return !client->isConnected(false, false); }));
}

TEST_F(NetClientTest, ServicePropertiesAreTheListedKeysAndEveryServerKey)
{
    struct Case
    {
        int index;
        const char* key;
        bool expected;
    };
    // The index matters as much as the key: LoggingMask counts under 3 but not under 2, 10 or -1,
    // while a key starting with server: counts under both 3 and 10. IPD is not listed even under
    // 3.
    const Case cases[] = {{3, "LoggingMask", true},     {3, "CenterPupilDepth", true}, {3, "server:Anything", true},
                          {10, "server:Anything", true}, {3, "IPD", false},            {2, "LoggingMask", false},
                          {10, "LoggingMask", false},    {-1, "LoggingMask", false},   {9, "NeckModelVector3f", true}};
    for(const Case& c : cases)
        EXPECT_EQ(NetSessionCommon::isServiceProperty(c.index, c.key), c.expected) << c.index << " " << c.key;
}

TEST_F(NetClientTest, TheProcessWideClientStopsWithTheRuntime)
{
    NetClient* client = NetClient::getInstance();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(NetClient::getInstance(), client);
    EXPECT_EQ(NetClient::existingInstance(), client);
    // The runtime's stop asks the client's thread to end, waits for it and deletes the client.
    CVR::RuntimeSystem::stop();
    // The client pointer is dangling after the stop, so only existingInstance is asked, which can
    // answer with null.
    EXPECT_EQ(NetClient::existingInstance(), nullptr);
    // Leaves the runtime running, as the test found it.
    CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance());
}

namespace
{
// Keeps the lines the runtime log receives.
class CapturingLog : public CVR::Log
{
public:
    CapturingLog() : CVR::Log(CVR::LogMask_All) {}
    // Called on whichever thread logs, which for the service's lines is not the test's, hence the
    // lock around lines. Text beyond 511 characters is cut. The type's number is put in front so
    // that a test can check it together with the text.
    void logMessage(CVR::LogMessageType type, const char* format, va_list arguments) override
    {
        char text[512];
        vsnprintf(text, sizeof text, format, arguments);
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::to_string(int(type)) + " " + text);
    }
    // Returns a copy and removes nothing, so later calls see the earlier lines again; callers pick
    // theirs out by the text.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};
} // namespace

TEST_F(NetClientTest, TheServicesSignalsSetTheClientsStateAndReachTheLog)
{
    CapturingLog capture;
    CVR::Log* previous = CVR::Log::installed();
    CVR::Log::setInstalled(&capture);
    LoopbackPeer service;
    {
        // The inner scope stops the client before the previous log is put back and capture is
        // destroyed, so its thread cannot log into an object that is gone.
        ClientHolder client(service.port);
        std::thread hello([&] { service.answerHello(); });
        ASSERT_TRUE(client->connect(true));
        hello.join();
        // A signal is two zero bytes, the name as a string with its length, and then the
        // parameters.
        auto signal = [&](const char* name, const std::vector<uint8_t>& parameters) {
            service.sendMessage(bytes({0x00, 0x00}) + wireString(name) + parameters);
        };
        signal("InitialServerState_1", bytes({1}));
        EXPECT_TRUE(waitForCondition([&] { return client->isLatencyTesterAvailable(); }));
        signal("LatencyTesterAvailable_1", bytes({0}));
        EXPECT_TRUE(waitForCondition([&] { return !client->isLatencyTesterAvailable(); }));
        // The count is a 32-bit number, high byte first, so these bytes mean 2.
        signal("HMDCountUpdate_1", bytes({0, 0, 0, 2}));
        EXPECT_TRUE(waitForCondition([&] { return client->isHmdCountValid() && client->getHmdCount() == 2; }));
        // The first four bytes are the message type, 0x0101 or 257, which is the number in front
        // of the line waited for below.
        signal("DefaultLogOutput_1", bytes({0, 0, 1, 1}) + wireString("camera lost"));
        signal("HMDCountUpdate_1", bytes({0, 0})); // too short: nothing changes
        EXPECT_TRUE(waitForCondition([&] {
            for(const std::string& line : capture.take())
                if(line == "257 [From Service] camera lost")
                    return true;
            return false;
        }));
        EXPECT_EQ(client->getHmdCount(), 2);

        // A flood of log lines reaches the log at a bounded rate (the signals are handled in
        // order: the count update after the flood says it has all been read).
        std::vector<uint8_t> flood;
        // The messages are framed one by one and joined, so all 1000 go out in a single call.
        // Their type is 0x0100, or 256.
        for(int i = 0; i < 1000; ++i)
            flood = flood + framed(bytes({0x00, 0x00}) + wireString("DefaultLogOutput_1") + bytes({0, 0, 1, 0}) +
                                   wireString("flood"));
        service.sendRaw(flood);
        signal("HMDCountUpdate_1", bytes({0, 0, 0, 3}));
        EXPECT_TRUE(waitForCondition([&] { return client->getHmdCount() == 3; }));
        size_t floodLines = 0;
        for(const std::string& line : capture.take())
            floodLines += line == "256 [From Service] flood" ? 1 : 0;
        // At least one line must get through: a limit that swallowed the whole flood would be
        // wrong as well.
        EXPECT_GE(floodLines, 1u);
        EXPECT_LE(floodLines, size_t(NetClient::serviceLogLinesPerMinute)); // a minute's worth at most
        // A lost connection makes the count unknown again.
        service.closeConnection();
        EXPECT_TRUE(waitForCondition([&] { return !client->isHmdCountValid(); }));
    }
    CVR::Log::setInstalled(previous);
}
