// The game's head-mounted display: its device text, the orientation it hands the camera, and its
// life with the stand-in service (re-centring on input action 41) and without any service.

#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"
#include "HeadMountedDisplay/Service/NetClient.h"
#include "Internal/HeadMountedDisplay/Service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Input action 41 as a test presses it.
class PressableAction : public InputAction
{
public:
    PressableAction() : InputAction(InputManager::recentreHeadAction, 0, 0, "RecentreHead") {}
    bool wasPressed() const override { return pressed; }
    bool pressed = false;
};

// A log file, the input table and profiles of the test's own; the runtime on a port the test names.
class HeadMountedDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("hmd-game-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        CVR::PosixPlatform::setApplicationDataFolderOverride(folder.c_str());
        Singleton<LogManager>::create();
        Singleton<LogManager>::instance->openLog((folder / "Log.txt").string());
        Singleton<InputManager>::create();
        InputManager* input = Singleton<InputManager>::instance;
        input->buildDefaultProfile();
        auto action = std::make_unique<PressableAction>();
        recentre = action.get();
        input->actions[InputManager::recentreHeadAction] = std::move(action);
    }
    void TearDown() override
    {
        if (Singleton<HeadMountedDisplay>::instance)
            Singleton<HeadMountedDisplay>::destroy();
        Singleton<InputManager>::destroy();
        Singleton<LogManager>::destroy();
        CVR::Service::NetClient::setInstancePort(CVR::Net::servicePort);
        CVR::PosixPlatform::setApplicationDataFolderOverride(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string log() const { return readFile(folder / "Log.txt"); }

    std::filesystem::path folder;
    PressableAction* recentre = nullptr;
};

double yawOf(const Ogre::Quaternion& q) { return std::fabs(q.getYaw().valueRadians()); }
} // namespace

TEST(HeadMountedDisplayText, TheDeviceTextListsNameIdFirmwareAndResolution)
{
    CVR::DeviceDescription device;
    device.productName = "X";
    device.productId = 3;
    device.firmwareMajor = 2;
    device.firmwareMinor = 12;
    device.resolution[0] = 1920;
    device.resolution[1] = 1080;
    EXPECT_EQ(HeadMountedDisplay::formatDeviceInfo(device),
              "Corvid Iris found\nProduct Name: X\tProduct ID:   3\tFirmware:     2.12\tResolution:   1920x1080");
    device.productId = -2; // a signed 16-bit id
    EXPECT_NE(HeadMountedDisplay::formatDeviceInfo(device).find("Product ID:   -2\t"), std::string::npos);
}

TEST(HeadMountedDisplayPose, ATrackedOrientationIsStoredAsWMinusXYMinusZ)
{
    HeadMountedDisplay display;
    EXPECT_EQ(display.headOrientation, Ogre::Quaternion::IDENTITY);

    CVR::TrackingStateRecord state;
    const float orientation[4] = {0.1f, 0.2f, 0.3f, 0.927f};
    std::copy(orientation, orientation + 4, state.headPose.pose.orientation);
    state.headPose.pose.position[1] = 1.5f;

    state.statusFlags = 0x04 | 0x80; // neither orientation nor position: nothing changes
    display.applyTrackingState(state);
    EXPECT_EQ(display.headOrientation, Ogre::Quaternion::IDENTITY);

    for (uint32_t flags : {0x01u, 0x02u})
    {
        display.headOrientation = Ogre::Quaternion::IDENTITY;
        state.statusFlags = flags;
        display.applyTrackingState(state);
        EXPECT_FLOAT_EQ(display.headOrientation.w, 0.927f);
        EXPECT_FLOAT_EQ(display.headOrientation.x, -0.1f);
        EXPECT_FLOAT_EQ(display.headOrientation.y, 0.2f);
        EXPECT_FLOAT_EQ(display.headOrientation.z, -0.3f);
        EXPECT_FLOAT_EQ(display.headPosition.y, 1.5f);
    }

    // A later frame without tracking keeps the last pose.
    state.statusFlags = 0;
    std::fill(state.headPose.pose.orientation, state.headPose.pose.orientation + 4, 0.0f);
    display.applyTrackingState(state);
    EXPECT_FLOAT_EQ(display.headOrientation.w, 0.927f);

    // A tracked pose that is not finite or has no rotation never reaches the camera: the last
    // pose stays (OGRE would assert on it in the render thread).
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    const float hostile[][7] = {{nan, 0, 0, 1, 0, 0, 0}, {0, inf, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
                                {0, 0, 0, 1, nan, 0, 0}, {0, 0, 0, 1, 0, 0, -inf}};
    for (const auto& pose : hostile)
    {
        std::copy(pose, pose + 4, state.headPose.pose.orientation);
        std::copy(pose + 4, pose + 7, state.headPose.pose.position);
        state.statusFlags = 0x01 | 0x02;
        display.applyTrackingState(state);
        EXPECT_FLOAT_EQ(display.headOrientation.w, 0.927f);
        EXPECT_FLOAT_EQ(display.headPosition.y, 1.5f);
    }
}

TEST_F(HeadMountedDisplayTest, FollowsTheStandInsHeadAndRecentresOnAction41)
{
    ServiceTest::StandInService service;
    ASSERT_NE(service.port, 0);
    CVR::Service::NetClient::setInstancePort(service.port);

    // The search runs on its own thread; an update takes the device once it is found. The search
    // gives the service two seconds for its handshake and its answer, and a stand-in started a
    // moment before under a sanitizer on a busy machine can take longer (the game then plays on
    // without the headset, as it should, and says why): a search that ends without the device is
    // made again, three at most.
    HeadMountedDisplay* display = nullptr;
    for (int search = 0; search < 3 && !(display && display->device); ++search)
    {
        if (display)
            Singleton<HeadMountedDisplay>::destroy();
        Singleton<HeadMountedDisplay>::create();
        display = Singleton<HeadMountedDisplay>::instance;
        display->initialize();
        ASSERT_TRUE(ServiceTest::waitForCondition([&] {
            // Ended before the update: the update has taken what the search found.
            const bool ended = display->searchEnded();
            display->update();
            return display->device != nullptr || ended;
        }));
    }
    ASSERT_NE(display->device, nullptr) << log();
    EXPECT_TRUE(display->runtimeStarted);
    EXPECT_FLOAT_EQ(display->interpupillaryDistance, 0.064f);
    EXPECT_EQ(countOf(log(), "Corvid Iris found\nProduct Name: Stand-in Headset\tProduct ID:   33\t"
                             "Firmware:     2.12\tResolution:   1920x1080"),
              1u)
        << log();

    // The stand-in turns the head steadily: the orientation leaves the identity and keeps turning.
    ASSERT_TRUE(ServiceTest::waitForCondition([&] {
        display->update();
        return yawOf(display->headOrientation) > 0.3;
    }));
    EXPECT_NE(log().find("Head orientation ("), std::string::npos);

    // Action 41 re-centres before the frame is read: the same update returns the centred pose.
    recentre->pressed = true;
    display->update();
    recentre->pressed = false;
    EXPECT_LT(yawOf(display->headOrientation), 0.1);

    Singleton<HeadMountedDisplay>::destroy();
    EXPECT_FALSE(CVR::RuntimeSystem::isStarted());
    EXPECT_EQ(CVR::Service::NetClient::existingInstance(), nullptr); // its thread ended
}

TEST_F(HeadMountedDisplayTest, WithoutAServiceItKeepsTheIdentityAndSaysSoOnce)
{
    ServiceTest::ClosedPort closed;
    CVR::Service::NetClient::setInstancePort(closed.port);

    Singleton<HeadMountedDisplay>::create();
    HeadMountedDisplay* display = Singleton<HeadMountedDisplay>::instance;
    display->initialize();
    EXPECT_EQ(display->device, nullptr);
    ASSERT_TRUE(ServiceTest::waitForCondition([&] { return display->searchEnded(); }));
    recentre->pressed = true;
    for (int i = 0; i < 3; ++i)
        display->update();
    EXPECT_EQ(display->headOrientation, Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(display->interpupillaryDistance, 0.0f);

    const std::string text = log();
    EXPECT_EQ(countOf(text, "Head-mounted display not found (Not connected to service: "), 1u) << text;
    EXPECT_EQ(countOf(text, "Corvid Iris found"), 0u);

    Singleton<HeadMountedDisplay>::destroy(); // stops the runtime it started
    EXPECT_FALSE(CVR::RuntimeSystem::isStarted());
}

TEST_F(HeadMountedDisplayTest, APeerThatNeverAnswersHoldsNeitherTheStartNorTheFrames)
{
    // Accepts the connection and stays silent: the handshake waits its whole time.
    ServiceTest::LoopbackPeer silent;
    CVR::Service::NetClient::setInstancePort(silent.port);

    Singleton<HeadMountedDisplay>::create();
    HeadMountedDisplay* display = Singleton<HeadMountedDisplay>::instance;
    display->initialize(); // returns at once: the search waits on its own thread
    ASSERT_TRUE(silent.accept());
    EXPECT_FALSE(display->searchEnded()); // the peer has not answered and cannot have
    for (int i = 0; i < 3; ++i)
        display->update(); // the frames go on without the headset
    EXPECT_EQ(display->device, nullptr);
    EXPECT_EQ(display->headOrientation, Ogre::Quaternion::IDENTITY);

    ASSERT_TRUE(ServiceTest::waitForCondition([&] { return display->searchEnded(); }));
    display->update();
    EXPECT_EQ(display->device, nullptr);
    EXPECT_EQ(countOf(log(), "Head-mounted display not found"), 1u) << log();
}

// Every way a hostile or broken service ends the device search gives the player's log one line
// with its reason: before, nine of them ended in a bare "Not connected to service" or "No HMD
// Detected". Each reason is said once, however many times the search tried within its budget.
TEST_F(HeadMountedDisplayTest, EveryEndOfTheDeviceSearchSaysItsReasonOnce)
{
    using namespace ServiceTest;
    using Script = ScriptedService::Script;
    const std::vector<uint8_t> accept = framed(handshake("KsnvqeBB_Hruqbxhhkd", 1, 2, 0));
    auto scripted = [](auto change) {
        Script script;
        change(script);
        return script;
    };
    const auto answerCalls = [&](std::vector<uint8_t> raw) {
        return scripted([&](Script& s) { s.rawCallAnswer = raw; });
    };
    struct Case
    {
        const char* name;
        Script script;
        // What the line says after "Head-mounted display not found (", and a later piece of it
        // when the line holds a figure the machine's speed decides (the time a call had left).
        std::string reason;
        std::string later;
        // The service's own refusal is also the runtime's line, as before: the reason twice.
        size_t reasonLines = 1;
    };
    const std::string noReply = "No HMD Detected: the service did not answer the call \"Hmd_Create_1\" within ";
    const Case cases[] = {
        {"says nothing to the hello", scripted([](Script& s) { s.handshakeAnswer.clear(); }),
         "Not connected to service: the service took the connection but did not answer the handshake within 2.0 s)", ""},
        {"drips its answer a byte every half second", scripted([](Script& s) { s.dripMs = 500; }),
         "Not connected to service: the service did not finish its answer to the handshake within 2.0 s (", ""},
        {"sends half a frame",
         scripted([&](Script& s) { s.handshakeAnswer.assign(accept.begin(), accept.begin() + long(accept.size() / 2)); }),
         "Not connected to service: the service did not finish its answer to the handshake within 2.0 s (15 bytes "
         "of it came))",
         ""},
        {"closes during the handshake", scripted([](Script& s) { s.closeOnHello = true; }),
         "Not connected to service: the service closed the connection during the handshake)", ""},
        {"refuses the version", scripted([](Script& s) { s.handshakeAnswer = framed(handshake("KsnvqeBB_Hruqbxhhkd", 2, 0, 0)); }),
         "The service refused the connection: it speaks version 2.0.0, this program version 1)", "", 2},
        {"answers calls with an empty message", answerCalls(framed({})), noReply, " s (1 of its messages were no reply))"},
        {"answers calls with zeros", answerCalls(framed(bytes({0, 0, 0, 0, 0, 0, 0, 0}))), noReply,
         " s (1 of its messages were no reply))"},
        {"answers calls with random bytes", answerCalls(bytes({0x5C, 0xE1, 0x93, 0x2F, 0x07, 0xAA, 0x31, 0xD4})),
         "No HMD Detected: the service's reply to \"Hmd_Create_1\" cannot be read)", ""},
        {"answers calls with an unknown reply", answerCalls(framed(bytes({CVR::Net::rpcMessageIdentifier, 9}))), noReply,
         " s (1 of its messages were no reply))"},
        {"answers calls with a reply cut short",
         answerCalls(framed(bytes({CVR::Net::rpcMessageIdentifier, CVR::Net::Result, 0, 0, 0}))),
         "No HMD Detected: the service's reply to \"Hmd_Create_1\" was cut short (3 bytes))", ""},
        {"does not know the call", scripted([](Script& s) { s.createKnown = false; }),
         "No HMD Detected: the service does not know the call \"Hmd_Create_1\")", ""},
        {"closes during a call", scripted([](Script& s) { s.closeOnCall = true; }),
         "No HMD Detected: the service closed the connection during the call \"Hmd_Create_1\")", ""},
    };
    for (const Case& c : cases)
    {
        ScriptedService service(c.script);
        CVR::Service::NetClient::setInstancePort(service.port);
        const size_t logBefore = log().size();
        Singleton<HeadMountedDisplay>::create();
        HeadMountedDisplay* display = Singleton<HeadMountedDisplay>::instance;
        display->initialize();
        ASSERT_TRUE(ServiceTest::waitForCondition([&] { return display->searchEnded(); })) << c.name;
        Singleton<HeadMountedDisplay>::destroy();
        const std::string text = log().substr(logBefore);
        const std::string lineStart = "Head-mounted display not found (";
        ASSERT_EQ(countOf(text, lineStart), 1u) << c.name << ":\n" << text;
        const size_t at = text.find(lineStart) + lineStart.size();
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_EQ(line.rfind(c.reason, 0), 0u) << c.name << ":\n" << line;
        EXPECT_NE(line.find(c.later), std::string::npos) << c.name << ":\n" << line;
        // The reason itself is said once too: retries and their lines do not repeat it.
        const std::string reason = c.reason.substr(c.reason.find(": ") + 2);
        EXPECT_EQ(countOf(text, reason.substr(0, reason.size() - 1)), c.reasonLines) << c.name << ":\n" << text;
    }

    // Nothing listens on the port: the line says so, with the port.
    ServiceTest::ClosedPort closed;
    CVR::Service::NetClient::setInstancePort(closed.port);
    const size_t logBefore = log().size();
    Singleton<HeadMountedDisplay>::create();
    Singleton<HeadMountedDisplay>::instance->initialize();
    ASSERT_TRUE(ServiceTest::waitForCondition([&] { return Singleton<HeadMountedDisplay>::instance->searchEnded(); }));
    Singleton<HeadMountedDisplay>::destroy();
    const std::string text = log().substr(logBefore);
    EXPECT_EQ(countOf(text, "Head-mounted display not found (Not connected to service: "), 1u) << text;
    EXPECT_EQ(countOf(text, "port " + std::to_string(closed.port)), 1u) << text;
}
