#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include <cstdio>
#include <sstream>

HeadMountedDisplay::HeadMountedDisplay() = default;

HeadMountedDisplay::~HeadMountedDisplay() { shutdown(); }

void HeadMountedDisplay::initialize()
{
    if (!runtimeStarted)
    {
        CVR::HmdCApi::initializeRuntime();
        runtimeStarted = true;
    }
    device = CVR::HmdCApi::createDevice(0);
    if (!device)
    {
        // The runtime keeps the reason; the player learns once why the view does not follow the head.
        const char* reason = CVR::HmdCApi::getLastError();
        logLine(std::string("Head-mounted display not found (") + (reason && *reason ? reason : "runtime not started") +
                "): the view keeps its own orientation");
        return;
    }
    logLine(formatDeviceInfo(*device), 2);
    if (CVR::HmdCApi::configureTracking(device, CVR::HmdCApi::trackingOrientation |
                                                    CVR::HmdCApi::trackingMagYawCorrection |
                                                    CVR::HmdCApi::trackingPosition,
                                        0))
        interpupillaryDistance = CVR::HmdCApi::getFloatProperty(device, "IPD", 0.064f);
}

std::string HeadMountedDisplay::formatDeviceInfo(const CVR::DeviceDescription& device)
{
    std::ostringstream text;
    text << "Corvid Iris found"
         << "\nProduct Name: " << (device.productName ? device.productName : "")
         << "\tProduct ID:   " << device.productId
         << "\tFirmware:     " << device.firmwareMajor << "." << device.firmwareMinor
         << "\tResolution:   " << device.resolution[0] << "x" << device.resolution[1];
    return text.str();
}

Ogre::Quaternion HeadMountedDisplay::toGameOrientation(const CVR::PoseRecord& pose)
{
    return Ogre::Quaternion(pose.orientation[3], -pose.orientation[0], pose.orientation[1], -pose.orientation[2]);
}

void HeadMountedDisplay::applyTrackingState(const CVR::TrackingStateRecord& state)
{
    if ((state.statusFlags & (CVR::HmdCApi::statusOrientationTracked | CVR::HmdCApi::statusPositionTracked)) == 0)
        return;
    headOrientation = toGameOrientation(state.headPose.pose);
    headPosition = Ogre::Vector3(state.headPose.pose.position[0], state.headPose.pose.position[1],
                                 state.headPose.pose.position[2]);
}

void HeadMountedDisplay::update()
{
    if (!device)
        return;
    if (InputManager* input = Singleton<InputManager>::instance)
        if (input->action(InputManager::recentreHeadAction).wasPressed())
            CVR::HmdCApi::recenterPose(device);
    frameTiming = CVR::HmdCApi::beginFrameTiming(device, 0);
    applyTrackingState(CVR::HmdCApi::getTrackingState(device, frameTiming.scanoutMidpointSeconds));
    logPoseNow(std::chrono::steady_clock::now());
}

void HeadMountedDisplay::logPoseNow(std::chrono::steady_clock::time_point now)
{
    if (poseLineStarted && now - lastPoseLine < poseLineInterval)
        return;
    poseLineStarted = true;
    lastPoseLine = now;
    char line[96];
    std::snprintf(line, sizeof(line), "Head orientation (%.4f, %.4f, %.4f, %.4f)", headOrientation.w,
                  headOrientation.x, headOrientation.y, headOrientation.z);
    logLine(line, 3);
}

void HeadMountedDisplay::shutdown()
{
    if (device)
    {
        CVR::HmdCApi::destroyDevice(device);
        device = nullptr;
    }
    if (runtimeStarted)
    {
        CVR::HmdCApi::shutdownRuntime();
        runtimeStarted = false;
    }
}
