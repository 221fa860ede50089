/*
 * Finds a head-mounted display in the background and turns its tracked pose into the orientation
 * and position the game uses. initialize starts a search thread that opens and configures the
 * device, then publishes its result through an atomic flag. update polls that flag without
 * waiting, takes the device over and from then on reads one pose per call. shutdown undoes all
 * this in reverse order and may be called at any stage, even while the search is running.
 */
#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "HeadMountedDisplay/Device/SensorStateReader.h"
#include "HeadMountedDisplay/Kernel/Log.h"

#include <cstdio>
#include <sstream>

namespace
{
// The runtime's lines (its refusals with their reasons, the service's own lines) go to the
// game's log, one line each, rather than to a standard error stream nobody reads.
void logRuntimeLine(const char* text, CVR::LogMessageType)
{
    std::string line(text ? text : "");
    // The loop removes "\r\n" as well as a single line end, and a text made only of line ends logs
    // nothing.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (!line.empty())
        logLine("Head-mounted display runtime: " + line);
}
} // namespace

HeadMountedDisplay::HeadMountedDisplay() = default;

// A second shutdown does nothing, so an earlier explicit call does no harm. The search must be
// joined by then, as destroying a joinable std::thread ends the program.
HeadMountedDisplay::~HeadMountedDisplay() { shutdown(); }

void HeadMountedDisplay::initialize()
{
    // Ignores a repeated call while a search has not been joined or a device is held; assigning to
    // a joinable thread would end the program.
    if (search.joinable() || device)
        return;
    searchDone.store(false, std::memory_order_release);
    // Set before the thread starts, so that the lines of the runtime's own start reach the log.
    CVR::Log::setSink(&logRuntimeLine);
    runtimeStarted = true;
    search = std::thread([this] { searchForDevice(); });
}

void HeadMountedDisplay::searchForDevice()
{
    CVR::HmdCApi::initializeRuntime();
    CVR::DeviceDescription* opened = CVR::HmdCApi::createDevice(0);
    if (!opened)
    {
        // The runtime keeps the reason; the player learns once why the view does not follow the head.
        const char* reason = CVR::HmdCApi::getLastError();
        logLine(std::string("Head-mounted display not found (") + (reason && *reason ? reason : "runtime not started") +
                "): the view keeps its own orientation");
    }
    else
    {
        logLine(formatDeviceInfo(*opened), 2);
        // A device whose tracking cannot be configured is still handed over; only the distance is
        // then not read.
        if (CVR::HmdCApi::configureTracking(opened, CVR::HmdCApi::trackingOrientation |
                                                        CVR::HmdCApi::trackingMagYawCorrection |
                                                        CVR::HmdCApi::trackingPosition,
                                            0))
            foundInterpupillaryDistance = CVR::HmdCApi::getFloatProperty(opened, "IPD", 0.064f);
    }
    foundDevice = opened;
    // Must be the last write. The release here pairs with the acquire in update, which makes the
    // device pointer and the distance visible to the logic thread.
    searchDone.store(true, std::memory_order_release);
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
    // The record stores w last while Ogre's constructor takes it first: (0.1, 0.2, 0.3, 0.9)
    // becomes w 0.9, x -0.1, y 0.2, z -0.3.
    return Ogre::Quaternion(pose.orientation[3], -pose.orientation[0], pose.orientation[1], -pose.orientation[2]);
}

void HeadMountedDisplay::applyTrackingState(const CVR::TrackingStateRecord& state)
{
    // Either flag is enough, and both the orientation and the position are then taken from the
    // pose.
    if ((state.statusFlags & (CVR::HmdCApi::statusOrientationTracked | CVR::HmdCApi::statusPositionTracked)) == 0)
        return;
    // Checked again here, before the camera: a pose that is not finite or has no usable rotation
    // would end in OGRE's bounding-box assertion on the render thread.
    const CVR::PoseRecord& pose = state.headPose.pose;
    if (!CVR::SensorStateReader::isUsable(pose))
        return;
    headOrientation = toGameOrientation(pose);
    headPosition = Ogre::Vector3(pose.position[0], pose.position[1], pose.position[2]);
}

void HeadMountedDisplay::update()
{
    if (!device)
    {
        // After a search without a device the thread has been joined, so later calls return here
        // at once.
        if (!search.joinable() || !searchDone.load(std::memory_order_acquire))
            return;
        // The flag is the thread's last step, so this join hardly waits.
        search.join();
        device = foundDevice;
        interpupillaryDistance = foundInterpupillaryDistance;
        if (!device)
            return;
    }
    if (InputManager* input = Singleton<InputManager>::instance)
        if (input->action(InputManager::recentreHeadAction).wasPressed())
            CVR::HmdCApi::recenterPose(device);
    frameTiming = CVR::HmdCApi::beginFrameTiming(device, 0);
    applyTrackingState(CVR::HmdCApi::getTrackingState(device, frameTiming.scanoutMidpointSeconds));
    logPoseNow(std::chrono::steady_clock::now());
}

void HeadMountedDisplay::logPoseNow(std::chrono::steady_clock::time_point now)
{
    // The flag lets the first pose be logged at once, whatever the clock's starting point is.
    if (poseLineStarted && now - lastPoseLine < poseLineInterval)
        return;
    poseLineStarted = true;
    lastPoseLine = now;
    // Components between -1 and 1 take at most 7 characters each, so the line needs 53 of these 96
    // bytes; snprintf cuts anything longer.
    char line[96];
    std::snprintf(line, sizeof(line), "Head orientation (%.4f, %.4f, %.4f, %.4f)", headOrientation.w,
                  headOrientation.x, headOrientation.y, headOrientation.z);
    logLine(line, 3);
}

void HeadMountedDisplay::shutdown()
{
    // The search ends by itself within the runtime's budget; a closing game ends it at once.
    if (search.joinable())
    {
        CVR::HmdCApi::cancelDeviceSearch();
        search.join();
        // A device that was found but not yet taken by update is picked up here, or it would never
        // be destroyed.
        device = foundDevice;
    }
    if (device)
    {
        CVR::HmdCApi::destroyDevice(device);
        device = nullptr;
    }
    if (runtimeStarted)
    {
        CVR::HmdCApi::shutdownRuntime();
        runtimeStarted = false;
        // The sink is removed last, so lines the runtime writes while it stops are still logged.
        CVR::Log::setSink(nullptr);
    }
}
