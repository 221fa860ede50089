#pragma once
// The game's head-mounted display: the one client of the display runtime. The graphics manager
// creates it when the graphics options select VR system 0, initialises it on the render thread
// once the window exists, updates it on the logic thread at the end of every unsuspended pass
// and destroys it with itself. Its product is the latest head orientation, which the rolling
// camera multiplies into its own.

#include "GameEngine/Foundation/Singleton.h"
#include "HeadMountedDisplay/Device/HmdCApi.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class HeadMountedDisplay
{
public:
    HeadMountedDisplay();
    ~HeadMountedDisplay();
    HeadMountedDisplay(const HeadMountedDisplay&) = delete;
    HeadMountedDisplay& operator=(const HeadMountedDisplay&) = delete;

    // Render thread, once: starts the device search on a thread of its own and returns at once
    // (a silent or hostile service must not hold the start). The search starts the runtime and
    // opens device 0; it logs the device's description, or once that there is none.
    void initialize();
    // Logic thread, every unsuspended pass: takes the device once the search has found it, then
    // re-centres on input action 41 and reads the head pose at the frame's scan-out midpoint.
    void update();
    // Ends the search, releases the device and stops the runtime this object started (every
    // runtime thread ends).
    void shutdown();
    // True once the search has ended, with or without a device.
    bool searchEnded() const { return searchDone.load(std::memory_order_acquire); }

    static std::string formatDeviceInfo(const CVR::DeviceDescription& device);
    // The game's form of a tracked head orientation (x, y, z, w): (w, -x, y, -z).
    static Ogre::Quaternion toGameOrientation(const CVR::PoseRecord& pose);
    // Takes the pose of a tracking state that reports orientation or position; keeps the last
    // one otherwise.
    void applyTrackingState(const CVR::TrackingStateRecord& state);

    CVR::DeviceDescription* device = nullptr;
    CVR::FrameTimingRecord frameTiming;
    Ogre::Quaternion headOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 headPosition = Ogre::Vector3::ZERO;
    bool runtimeStarted = false;
    float interpupillaryDistance = 0.0f;

    // How often the tracked orientation is written to the log (level 3), so that a run driven
    // from outside can tell that the view follows the head.
    static constexpr std::chrono::milliseconds poseLineInterval{2000};

private:
    void logPoseNow(std::chrono::steady_clock::time_point now);
    // The search thread's work: the runtime's calls, until the device is handed over, are made
    // on that thread only.
    void searchForDevice();

    std::thread search;
    // Written by the search thread before searchDone is set; read by the logic thread after.
    CVR::DeviceDescription* foundDevice = nullptr;
    float foundInterpupillaryDistance = 0.0f;
    std::atomic<bool> searchDone{false};

    std::chrono::steady_clock::time_point lastPoseLine{};
    bool poseLineStarted = false;
};

// Destroying the singleton shuts the runtime down before the object is freed.
template <>
struct SingletonAllocation<HeadMountedDisplay>
{
    static HeadMountedDisplay* construct() { return new HeadMountedDisplay(); }
    static void destruct(HeadMountedDisplay* object)
    {
        object->shutdown();
        delete object;
    }
};
