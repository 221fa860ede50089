// The runtime's entry points and device state against the stand-in service over loopback, in the
// order the game calls them, and their answers without a device or without a service.

#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/DisplayDiscovery.h"
#include "HeadMountedDisplay/Device/HMDState.h"
#include "HeadMountedDisplay/Device/HmdCApi.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"
#include "HeadMountedDisplay/Service/NetClient.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace CVR;
using CVR::Service::NetClient;

namespace
{
// The yaw (about the vertical axis) of a runtime orientation (x, y, z, w).
double yawOf(const PoseRecord& pose)
{
    const float* q = pose.orientation;
    return std::atan2(2.0 * (q[3] * q[1] + q[0] * q[2]), 1.0 - 2.0 * (q[1] * q[1] + q[0] * q[0]));
}

// Each case starts the runtime itself through initializeRuntime, reads profiles from an empty
// folder of its own, and stops the runtime at the end.
class HmdCApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("hmd-capi-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        PosixPlatform::setApplicationDataFolderOverride(folder.c_str());
    }
    void TearDown() override
    {
        HmdCApi::shutdownRuntime();
        NetClient::setInstancePort(Net::servicePort);
        PosixPlatform::setApplicationDataFolderOverride(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Starts the runtime and opens the stand-in's first device as many times as asked, over the
    // one connection, each opening a search of its own. A search has a budget of real time, which
    // a very busy machine can use up (a sanitizer build's service answering late, whose connection
    // is then dropped): the devices are then released and all opened again with the runtime
    // started anew, up to three times. Empty, with each try's reason as a failure, otherwise.
    static std::vector<DeviceDescription*> openTheStandInsDevice(size_t count = 1)
    {
        std::string reasons;
        for(int attempt = 1; attempt <= 3; ++attempt)
        {
            if(!HmdCApi::initializeRuntime())
            {
                ADD_FAILURE() << "the runtime did not start";
                return {};
            }
            std::vector<DeviceDescription*> devices;
            while(devices.size() < count)
            {
                DeviceDescription* device = HmdCApi::createDevice(0);
                if(device == nullptr)
                    break;
                devices.push_back(device);
            }
            if(devices.size() == count)
                return devices;
            reasons += "\n" + std::to_string(attempt) + ", opening " + std::to_string(devices.size() + 1) + ": " +
                       HmdCApi::getLastError();
            for(DeviceDescription* device : devices)
                HmdCApi::destroyDevice(device);
            HmdCApi::shutdownRuntime();
        }
        ADD_FAILURE() << "no search found the stand-in's device:" << reasons;
        return {};
    }

    std::filesystem::path folder;
};
} // namespace

TEST_F(HmdCApiTest, CreateDeviceBeforeTheRuntimeStartsGivesNoDeviceAndNoErrorText)
{
    EXPECT_EQ(HmdCApi::createDevice(0), nullptr);
    EXPECT_STREQ(HmdCApi::getLastError(), "");
}

TEST_F(HmdCApiTest, OpensTheStandInDeviceAndFollowsItsPublishedHead)
{
    ServiceTest::StandInService service;
    ASSERT_NE(service.port, 0);
    NetClient::setInstancePort(service.port);

    const std::vector<DeviceDescription*> opened = openTheStandInsDevice();
    ASSERT_EQ(opened.size(), 1u);
    DeviceDescription* device = opened[0];
    EXPECT_TRUE(HmdCApi::initializeRuntime()); // already initialised
    EXPECT_FALSE(RuntimeSystem::isDisplayShimActive()); // no display driver here

    EXPECT_STREQ(device->productName, "Stand-in Headset");
    EXPECT_STREQ(device->manufacturer, "Corvid");
    EXPECT_STREQ(device->serialNumber, "STANDIN000001");
    EXPECT_EQ(device->type, 7);
    EXPECT_EQ(device->productId, 0x21);
    EXPECT_EQ(device->firmwareMajor, 2);
    EXPECT_EQ(device->firmwareMinor, 12);
    EXPECT_EQ(device->resolution[0], 1920);
    EXPECT_EQ(device->resolution[1], 1080);
    EXPECT_EQ(device->deviceCaps, 0x1009u); // the stand-in reports a desktop display

    CAPI::HMDState* state = CAPI::HMDState::fromDescription(device);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(CAPI::HMDState::allStates().first(), state);
    EXPECT_TRUE(state->warningDisplay); // the base warning display, enabled by the profile's default
    EXPECT_EQ(state->sensorReader.centredFromWorld.orientation[3], 1.0); // no "CenteredFromWorld"

    EXPECT_TRUE(HmdCApi::configureTracking(device, 0x70, 0));
    EXPECT_FLOAT_EQ(HmdCApi::getFloatProperty(device, "IPD", 0.07f), 0.064f); // the default profile's
    EXPECT_FLOAT_EQ(HmdCApi::getFloatProperty(device, "LensSeparation", 0.0f), 0.0635f);
    EXPECT_FLOAT_EQ(HmdCApi::getFloatProperty(device, "VsyncToNextVsync", 0.0f), 1.0f / 75.0f);
    // The device state told the service its centre pupil depth: the service answers it back.
    EXPECT_FLOAT_EQ(HmdCApi::getFloatProperty(device, "CenterPupilDepth", -1.0f),
                    state->renderState.renderProfile.centrePupilDepth());

    const FrameTimingRecord first = HmdCApi::beginFrameTiming(device, 0);
    EXPECT_EQ(first.deltaSeconds, 0.0f);
    EXPECT_GT(first.scanoutMidpointSeconds, 0.0);

    // The stand-in turns the head about the vertical axis: two readings apart differ in yaw. Its
    // first head pose comes once its publisher has run after the tracking was configured (on a
    // busy machine, a while after).
    TrackingStateRecord earlier{};
    EXPECT_TRUE(ServiceTest::waitForCondition([&] {
        earlier = HmdCApi::getTrackingState(device, HmdCApi::getTimeSeconds());
        return (earlier.statusFlags & HmdCApi::statusOrientationTracked) != 0u;
    })) << "the head's orientation is not tracked";
    TrackingStateRecord later = earlier;
    ASSERT_TRUE(ServiceTest::waitForCondition([&] {
        later = HmdCApi::getTrackingState(device, HmdCApi::getTimeSeconds());
        return std::fabs(yawOf(later.headPose.pose) - yawOf(earlier.headPose.pose)) > 0.05;
    }));

    // Re-centring makes the present yaw the new straight ahead.
    ASSERT_TRUE(ServiceTest::waitForCondition([&] {
        return std::fabs(yawOf(HmdCApi::getTrackingState(device, HmdCApi::getTimeSeconds()).headPose.pose)) > 0.2;
    }));
    HmdCApi::recenterPose(device);
    EXPECT_LT(std::fabs(yawOf(HmdCApi::getTrackingState(device, HmdCApi::getTimeSeconds()).headPose.pose)), 0.1);

    HmdCApi::destroyDevice(device);
    EXPECT_TRUE(CAPI::HMDState::allStates().isEmpty());
    HmdCApi::shutdownRuntime();
    EXPECT_FALSE(RuntimeSystem::isStarted());
    EXPECT_EQ(NetClient::existingInstance(), nullptr); // its thread was joined and the client freed
}

TEST_F(HmdCApiTest, TwoDevicesAreBothListedTheLaterFirst)
{
    ServiceTest::StandInService service;
    NetClient::setInstancePort(service.port);
    // The second over the connection the first search made.
    const std::vector<DeviceDescription*> opened = openTheStandInsDevice(2);
    ASSERT_EQ(opened.size(), 2u);
    DeviceDescription* first = opened[0];
    DeviceDescription* second = opened[1];
    EXPECT_EQ(CAPI::HMDState::allStates().first(), CAPI::HMDState::fromDescription(second));
    EXPECT_EQ(CAPI::HMDState::allStates().last(), CAPI::HMDState::fromDescription(first));
    HmdCApi::destroyDevice(second);
    EXPECT_STREQ(first->productName, "Stand-in Headset"); // valid until its own destroyDevice
    HmdCApi::destroyDevice(first);
}

TEST_F(HmdCApiTest, ADeviceTheServiceDoesNotHaveIsReportedAfterTheBoundedWait)
{
    ServiceTest::StandInService service;
    NetClient::setInstancePort(service.port);
    // The budget is the search's: the connect's share and createDevice's tries together.
    const double start = HmdCApi::getTimeSeconds();
    ASSERT_TRUE(HmdCApi::initializeRuntime());
    EXPECT_EQ(HmdCApi::createDevice(3), nullptr); // the stand-in has one device
    EXPECT_GE(HmdCApi::getTimeSeconds() - start, HmdCApi::createDeviceSeconds);
    EXPECT_STREQ(HmdCApi::getLastError(), "No HMD Detected");
}

// A service that takes the connection and then says nothing, to the hello or to the calls: the
// device search (initializeRuntime and createDevice together) gives up within its budget, and a
// cancel (the game closing) ends it at once, wherever it waits. The search once waited 5 s for
// the hello and again for each call. The slack is for a busy machine: a second and a half, and
// what the machine added to a plain wait as long as the budget, made beside the search (under
// ThreadSanitizer at load 80 the search took 4.4 s of its 2).
TEST_F(HmdCApiTest, AStalledServiceHoldsTheDeviceSearchNoLongerThanItsBudgetOrACancel)
{
    using namespace ServiceTest;
    using Clock = std::chrono::steady_clock;
    ScriptedService::Script silent;
    silent.handshakeAnswer.clear();
    ScriptedService::Script stalledCalls;
    stalledCalls.answerCalls = false;
    struct Case
    {
        const char* name;
        const ScriptedService::Script& script;
        bool cancel;
    };
    const Case cases[] = {
        {"silent", silent, false},
        {"stalled calls", stalledCalls, false},
        {"silent, cancelled", silent, true},
        {"stalled calls, cancelled", stalledCalls, true},
    };
    for(const Case& c : cases)
    {
        // A cancelled search ends well before its budget would have ended it: within what the
        // budget had left at the cancel, less a quarter of a second. Where the service took the
        // hello (or the first call) so late, on a busy machine, that less than a second was left,
        // the try shows nothing of the cancel and is made again, up to three times.
        for(int attempt = 1;; ++attempt)
        {
            ScriptedService service(c.script);
            NetClient::setInstancePort(service.port);
            DeviceDescription* device = nullptr;
            const Clock::time_point start = Clock::now();
            Clock::time_point connected = start;
            std::thread search([&] {
                HmdCApi::initializeRuntime();
                connected = Clock::now();
                device = HmdCApi::createDevice(0);
            });
            double lag = 0.0;
            std::thread reference;
            if(!c.cancel)
                reference = std::thread([&] {
                    const std::chrono::duration<double> budget(HmdCApi::createDeviceSeconds);
                    const Clock::time_point begun = Clock::now();
                    std::this_thread::sleep_for(budget);
                    lag = std::max(0.0, std::chrono::duration<double>(Clock::now() - begun - budget).count());
                });
            Clock::time_point waitStart = start;
            double allowed = HmdCApi::createDeviceSeconds + 1.5;
            if(c.cancel)
            {
                // Once the service has the hello (or the first call) the search waits for its answer.
                const auto waiting = [&] { return c.script.answerCalls ? service.hellos() > 0 : service.calls() > 0; };
                EXPECT_TRUE(waitForCondition(waiting)) << c.name;
                waitStart = Clock::now();
                allowed = HmdCApi::createDeviceSeconds - std::chrono::duration<double>(waitStart - start).count() - 0.25;
                HmdCApi::cancelDeviceSearch();
            }
            search.join();
            const Clock::time_point ended = Clock::now();
            if(reference.joinable())
                reference.join();
            const double waited = std::chrono::duration<double>(ended - waitStart).count();
            allowed += lag;
            if(c.cancel && allowed < 0.75 && attempt < 3)
            {
                HmdCApi::shutdownRuntime();
                continue;
            }
            EXPECT_LT(waited, allowed) << c.name << " (try " << attempt << "): the connect and hello took "
                                       << std::chrono::duration<double>(connected - start).count()
                                       << " s, a plain wait of the budget's length ran " << lag << " s over";
            EXPECT_EQ(device, nullptr) << c.name;
            if(c.cancel)
            {
                EXPECT_STREQ(HmdCApi::getLastError(), "Device search cancelled") << c.name;
            }
            HmdCApi::shutdownRuntime();
            break;
        }
    }
}

TEST_F(HmdCApiTest, WithoutTheServiceTheRuntimeStartsButFindsNoDevice)
{
    ServiceTest::ClosedPort closed;
    NetClient::setInstancePort(closed.port);
    ASSERT_TRUE(HmdCApi::initializeRuntime()); // compatibility mode: the runtime starts
    EXPECT_EQ(HmdCApi::createDevice(0), nullptr);
    // The text callers know, then why: nobody took the connection on the port.
    const std::string error = HmdCApi::getLastError();
    EXPECT_EQ(error.rfind("Not connected to service: ", 0), 0u) << error;
    EXPECT_NE(error.find("port " + std::to_string(closed.port)), std::string::npos) << error;
}

// A machine whose display driver drives the headset directly: the runtime would need the driver
// shim, which cannot be installed here, so it refuses to start (and no device can be opened).
TEST_F(HmdCApiTest, WithADirectModeDriverButNoShimTheRuntimeRefusesToStart)
{
    class DirectModeDriver : public DisplayPlatform
    {
    public:
        bool openDriver() override { return true; }
        bool driverControl(uint32_t code, uint32_t& answer) override
        {
            answer = code == DisplayDiscovery::driverModeControl ? 0 : 1; // direct mode, one display
            return true;
        }
    } driver;
    DisplayDiscovery::reset();
    DisplayDiscovery::setPlatform(&driver);
    EXPECT_FALSE(HmdCApi::initializeRuntime());
    EXPECT_FALSE(RuntimeSystem::isDisplayShimActive());
    EXPECT_FALSE(DisplayDiscovery::isCompatibilityMode(false));
    EXPECT_EQ(HmdCApi::createDevice(0), nullptr);
    HmdCApi::shutdownRuntime(); // the system layer it started stops again
    EXPECT_FALSE(RuntimeSystem::isStarted());
    DisplayDiscovery::setPlatform(nullptr);
    DisplayDiscovery::reset();
}

TEST_F(HmdCApiTest, ANullDeviceGetsZeroedOrDefaultAnswers)
{
    EXPECT_FALSE(HmdCApi::configureTracking(nullptr, 0x70, 0));
    EXPECT_FLOAT_EQ(HmdCApi::getFloatProperty(nullptr, "IPD", 0.064f), 0.064f);

    const FrameTimingRecord timing = HmdCApi::beginFrameTiming(nullptr, 0);
    EXPECT_EQ(timing.thisFrameSeconds, 0.0);
    EXPECT_EQ(timing.scanoutMidpointSeconds, 0.0);

    const TrackingStateRecord tracking = HmdCApi::getTrackingState(nullptr, 1.0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&tracking);
    for(size_t i = 0; i < sizeof tracking; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;

    HmdCApi::recenterPose(nullptr);
    HmdCApi::destroyDevice(nullptr);
    RowMatrix4 matrices[2];
    HmdCApi::getEyeTimewarpMatrices(nullptr, 0, PoseRecord(), matrices);
    DistortionMeshRecord mesh;
    EXPECT_FALSE(HmdCApi::createDistortionMesh(nullptr, 0, FovTangents(), 0, &mesh));
    EXPECT_EQ(mesh.vertices, nullptr);
}

TEST_F(HmdCApiTest, WaitingForAPastTimeReturnsAtOnce)
{
    EXPECT_EQ(HmdCApi::waitUntilTime(0.0), 0.0);
    EXPECT_EQ(HmdCApi::waitUntilTime(HmdCApi::getTimeSeconds() - 1.0), 0.0);
    EXPECT_GE(HmdCApi::waitUntilTime(HmdCApi::getTimeSeconds() + 0.001), 0.0);
}

// The serial the service prints is copied into the handle's 24-byte field: at most 23 characters
// and a terminator, however long the service's text is.
TEST(DeviceDescriptionSerial, ALongServiceSerialIsCutTo23CharactersAndTerminated)
{
    const struct
    {
        const char* serial;
        const char* stored;
    } cases[] = {
        {"", ""},
        {"SHORT", "SHORT"},
        {"ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVW"},
    };
    for(const auto& c : cases)
    {
        DeviceRenderState state;
        state.info.serial = c.serial;
        DeviceDescription description;
        std::memset(description.serialNumber, 'x', sizeof description.serialNumber);
        buildDeviceDescription(state, &description);
        EXPECT_STREQ(description.serialNumber, c.stored) << c.serial;
        EXPECT_EQ(description.serialNumber[23], '\0');
    }
}

namespace
{
std::vector<uint8_t> createReply(int32_t netId, const std::string& blockName)
{
    using ServiceTest::operator+;
    uint32_t id = uint32_t(netId);
    return ServiceTest::bytes({int(id >> 24), int(id >> 16 & 0xFF), int(id >> 8 & 0xFF), int(id & 0xFF)}) +
           ServiceTest::wireString(blockName.c_str());
}

// A sensor block of the given size, named for this test process, removed with the object.
class TestBlock
{
public:
    explicit TestBlock(off_t size) : name("/HmdHostileTest_" + std::to_string(getpid()))
    {
        descriptor = shm_open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        EXPECT_GE(descriptor, 0);
        EXPECT_EQ(ftruncate(descriptor, size), 0);
    }
    ~TestBlock()
    {
        ::close(descriptor);
        shm_unlink(name.c_str());
    }
    std::string name;
    int descriptor = -1;
};
} // namespace

// Hostile answers to the handshake and to the device creation: each ends with no device (the
// caller goes on without the headset), the device released at most once, one line naming the
// fault, and the fault's reason as the last error.
// A service that says it has no such headset and then is gone: the search reports what the service
// said, not a lost service. (The same holds when the last try's reply comes too late, which drops
// the connection: on a busy machine the search told a present service "Not connected".)
TEST_F(HmdCApiTest, AServiceThatSaidNoHeadsetIsReportedSoThoughItsConnectionEndedSince)
{
    ServiceTest::ScriptedService::Script answersOnce;
    answersOnce.create = createReply(-1, "");
    answersOnce.answeredCalls = 1;
    answersOnce.hangUp = true;
    ServiceTest::ScriptedService service(answersOnce);
    NetClient::setInstancePort(service.port);
    ASSERT_TRUE(HmdCApi::initializeRuntime());
    EXPECT_EQ(HmdCApi::createDevice(0), nullptr);
    EXPECT_EQ(service.calls(), 2);
    EXPECT_STREQ(HmdCApi::getLastError(), "No HMD Detected");
}

TEST_F(HmdCApiTest, HostileServiceRepliesEndWithoutADeviceAndOneLine)
{
    using namespace ServiceTest;
    TestBlock smallBlock(100);
    CVR::DeviceInfo zeroSeparation = usableDeviceInfo();
    zeroSeparation.lensSeparation = 0.0f;
    CVR::DeviceInfo hugeResolution = usableDeviceInfo();
    hugeResolution.resolution[0] = 0x7FFFFFF0;
    CVR::DeviceInfo negativeScreen = usableDeviceInfo();
    negativeScreen.screenSize[1] = -0.07f;
    CVR::DeviceInfo noVsync = usableDeviceInfo();
    noVsync.displayTiming[0] = std::nanf("");

    struct Case
    {
        const char* name;
        ScriptedService::Script script;
        const char* line;
        const char* error;
        int releases;
    };
    auto script = [](std::vector<uint8_t> handshakeAnswer, std::vector<uint8_t> create = {},
                     std::vector<uint8_t> info = {}, bool createKnown = true) {
        ScriptedService::Script result;
        result.handshakeAnswer = std::move(handshakeAnswer);
        result.create = std::move(create);
        result.info = std::move(info);
        result.createKnown = createKnown;
        return result;
    };
    const std::vector<uint8_t> accept = framed(handshake("KsnvqeBB_Hruqbxhhkd", 1, 2, 0));
    std::vector<uint8_t> shortInfo = deviceInfoReply(usableDeviceInfo());
    shortInfo.resize(shortInfo.size() - 4); // the last value missing
    const std::string shortInfoError = "The service did not describe the device: the service's reply to "
                                       "\"Hmd_GetHmdInfo_1\" was cut short (" + std::to_string(shortInfo.size()) + " bytes)";
    const Case cases[] = {
        {"wrong version", script(framed(handshake("KsnvqeBB_Hruqbxhhkd", 2, 0, 0))), "REJECTED",
         "The service refused the connection: it speaks version 2.0.0, this program version 1", 0},
        {"unknown answer", script(framed(handshake("Go away", 1, 2, 0))), "REJECTED",
         "The service refused the connection: it answered \"Go away\"", 0},
        {"truncated frame", script(framed(bytes({0x00, 0x13}) + text("Ksnv"))), "REJECTED",
         "The service refused the connection: its answer cannot be read", 0},
        {"zero length", script(framed({})), "REJECTED", "The service refused the connection: its answer cannot be read",
         0},
        {"huge length", script(bytes({0xF0, 0xFF, 0xFF, 0x7F})), "announced a message of",
         "Not connected to service: the service's answer to the handshake cannot be read",
         0},
        {"path characters in the block name", script(accept, createReply(1, "../../dev/shm/x")),
         "unusable shared-memory block", "The service named an unusable shared-memory block", 1},
        {"a description cut short", script(accept, createReply(1, smallBlock.name), shortInfo),
         "did not describe the device", shortInfoError.c_str(), 1},
        {"a block smaller than its size", script(accept, createReply(1, smallBlock.name), deviceInfoReply(usableDeviceInfo())),
         "is smaller than the 1184 bytes expected", "The service's sensor block cannot be opened whole", 1},
        {"zero lens separation", script(accept, createReply(1, smallBlock.name), deviceInfoReply(zeroSeparation)),
         "unusable lens separation", "The service reported an unusable lens separation", 1},
        {"resolution near 2^31", script(accept, createReply(1, smallBlock.name), deviceInfoReply(hugeResolution)),
         "unusable resolution", "The service reported an unusable resolution", 1},
        {"negative screen size", script(accept, createReply(1, smallBlock.name), deviceInfoReply(negativeScreen)),
         "unusable screen size", "The service reported an unusable screen size", 1},
        {"vsync interval NaN", script(accept, createReply(1, smallBlock.name), deviceInfoReply(noVsync)),
         "unusable vsync interval", "The service reported an unusable vsync interval", 1},
    };
    for(const Case& c : cases)
    {
        // The search's budget (createDeviceSeconds) bounds the connect and the calls together: on
        // a busy machine it can run out before the scripted reply is read, and the try then says
        // only that a wait ran out (" within "), nothing of the reply. Such a try is made again,
        // up to three times.
        for(int attempt = 1;; ++attempt)
        {
            ScriptedService service(c.script);
            NetClient::setInstancePort(service.port);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(HmdCApi::initializeRuntime()) << c.name;
            EXPECT_EQ(HmdCApi::createDevice(0), nullptr) << c.name;
            const std::string error = HmdCApi::getLastError();
            HmdCApi::shutdownRuntime();
            const std::string written = testing::internal::GetCapturedStderr();
            if(attempt < 3 && error != c.error && error.find(" within ") != std::string::npos)
                continue;
            EXPECT_EQ(error, c.error) << c.name << " (try " << attempt << ")";
            size_t lines = 0;
            for(size_t at = written.find(c.line); at != std::string::npos; at = written.find(c.line, at + 1))
                ++lines;
            EXPECT_EQ(lines, 1u) << c.name << ":\n" << written;
            EXPECT_EQ(service.releases(), c.releases) << c.name;
            break;
        }
    }
}
