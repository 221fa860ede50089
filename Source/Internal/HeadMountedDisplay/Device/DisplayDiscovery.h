#pragma once
// Decides at runtime start whether the headset is driven through the vendor's display driver or
// shows up as an ordinary desktop monitor (compatibility mode), and finds headset monitors by
// their monitor ids. What the machine offers (the driver device, the monitors, their EDID) comes
// through DisplayPlatform; this platform has no display driver device and no monitor
// enumeration of that kind, so its platform answers "no driver" and the runtime runs in
// compatibility mode.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <cstddef>
#include <cstdint>

namespace CVR
{
// One headset monitor.
struct FoundDisplay
{
    int32_t displayType = 0; // 7 "CVR0003", 3 "CVR0002", 2 "CVR0001", 8 other "CVR00", 1 other ids
    String monitorDeviceName;
    String modelName;
    String serialText;
    int32_t resolution[2] = {0, 0};
    int32_t nativeResolution[2] = {0, 0};
    int32_t desktopPosition[2] = {0, 0}; // top-left corner; 0, 0 when not found
};

class DisplaySearchHandle : public RefCountBaseV<DisplaySearchHandle>
{
public:
    ~DisplaySearchHandle() override {}
};

namespace Win32
{
class Win32DisplaySearchHandle : public DisplaySearchHandle
{
public:
    static constexpr int capacity = 16;
    FoundDisplay displays[capacity];
    bool extendedDisplaysSearched = false;
    bool applicationDisplaysSearched = false;
    int32_t extendedCount = 0;
    int32_t applicationCount = 0;
    int32_t totalCount = 0;
};
} // namespace Win32

// A monitor of a display adapter, in adapter order.
struct AdapterMonitor
{
    String deviceName; // e.g. "\\.\DISPLAY1\Monitor0"
    String deviceId;   // e.g. "MONITOR\CVR0003\{...}\0001"
};

// A monitor of the desktop with its top-left corner.
struct DesktopMonitor
{
    String deviceName; // e.g. "\\.\DISPLAY1"
    int32_t position[2] = {0, 0};
};

// A present device of the monitor setup class.
struct MonitorSetupDevice
{
    bool hardwareIdRead = false;
    String hardwareId;
    bool keyOpened = false;
    const uint8_t* edid = nullptr; // the "EDID" value, null when the device has none
    size_t edidSize = 0;
};

// What discovery asks of the machine. The base answers like a machine without the vendor's
// display driver and without headset monitors.
class DisplayPlatform
{
public:
    virtual ~DisplayPlatform() {}
    // Opens the driver device "\\.\cvr_video" (once; it stays open).
    virtual bool openDriver() { return false; }
    // A control request with a 4-byte answer; false when it fails.
    virtual bool driverControl(uint32_t code, uint32_t& answer)
    {
        (void)code;
        answer = 0;
        return false;
    }
    virtual int listAdapterMonitors(AdapterMonitor* out, int maximum)
    {
        (void)out;
        (void)maximum;
        return 0;
    }
    virtual int listDesktopMonitors(DesktopMonitor* out, int maximum)
    {
        (void)out;
        (void)maximum;
        return 0;
    }
    virtual int listMonitorSetupDevices(MonitorSetupDevice* out, int maximum)
    {
        (void)out;
        (void)maximum;
        return 0;
    }
};

class DisplayDiscovery
{
public:
    static constexpr uint32_t driverModeControl = 0x23E027;
    static constexpr uint32_t applicationDisplayControl = 0x23E000;

    static void start();
    static bool isCompatibilityMode(bool searchExtended);
    static int countDisplays(DisplaySearchHandle* handle, bool forceExtended, bool forceApplication, bool lookUpEdid);
    static DisplaySearchHandle* newSearchHandle();
    static bool anyExtendedHeadset();
    static int findExtendedHeadsets(FoundDisplay* records, int maximum, bool lookUpEdid);
    static bool readEdidTexts(const char* idPart, String& serial, String& model);

    // Pure helpers of the above.
    // Whether a monitor id names a headset, and its display type (0 when it does not).
    static int displayTypeOfId(const char* deviceId);
    // The part of a device id after its first "\" up to the next one (empty when there is none).
    static String secondIdPart(const char* deviceId);
    // Model (8 bytes at offset 77) and serial (13 bytes at offset 95) of an EDID block, each cut
    // at its first character that is not a letter, digit or space; false when the block is too
    // short to hold them.
    static bool parseEdidTexts(const uint8_t* edid, size_t size, String& model, String& serial);
    // Fills a record for an accepted monitor as the search without EDID does.
    static void describeHeadset(const char* deviceId, FoundDisplay& record);

    // The machine's side (the base answers "no driver, no monitors"); null restores it. Not owned.
    static void setPlatform(DisplayPlatform* platform);
    // Forgets the driver handle, the flag and the cached counts (tests).
    static void reset();
};

} // namespace CVR
