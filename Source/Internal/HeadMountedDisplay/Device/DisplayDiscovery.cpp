/*
 * Settles whether the headset runs through the display driver or as a desktop monitor, and lists
 * the headset monitors it recognises. start asks the driver for its mode and, if that allows
 * driver use, counts displays; each failure on the way ends in compatibility mode. The searches
 * filter the platform's monitor list by id and can add texts from the monitor's EDID. The platform
 * pointer, the driver flag, the mode and two cached counts are shared by all calls and last until
 * reset, which leaves the platform in place.
 */
#include "HeadMountedDisplay/Device/DisplayDiscovery.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <atomic>
#include <cstring>

namespace CVR
{
namespace
{
DisplayPlatform noDriverPlatform;
// Never null, because setPlatform puts the default back in place of null; callers use it
// unchecked.
DisplayPlatform* platform = &noDriverPlatform;

bool driverOpen = false;
std::atomic<bool> compatibilityMode{false};
// A negative count means that no search has been made yet; 0 is a valid cached result.
int32_t cachedExtendedCount = -1;
int32_t cachedApplicationCount = -1;

// Monitor ids that mark a headset, tested in this order.
const char* const headsetIds[] = {"RTD2205", "CVT0003", "MST0030", "CVR00"};

constexpr int keptDesktopMonitors = 8;
constexpr int listedMonitors = 64;

bool contains(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

bool isTextCharacter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// Keeps the leading run of letters, digits and spaces: the bytes "AB12" followed by a newline give
// "AB12". A field that starts with another character gives an empty text.
String edidText(const uint8_t* field, size_t length)
{
    size_t used = 0;
    while(used < length && isTextCharacter(field[used]))
        ++used;
    return String(reinterpret_cast<const char*>(field), used);
}
} // namespace

// The replacement must outlive its use here. Counts and the open-driver flag from the former
// platform stay in force until reset is called.
void DisplayDiscovery::setPlatform(DisplayPlatform* replacement)
{
    platform = replacement != nullptr ? replacement : &noDriverPlatform;
}

void DisplayDiscovery::reset()
{
    driverOpen = false;
    compatibilityMode = false;
    cachedExtendedCount = -1;
    cachedApplicationCount = -1;
}

void DisplayDiscovery::start()
{
    // A second start reuses the open driver; only a failed open is tried again.
    if(!driverOpen)
        driverOpen = platform->openDriver();
    if(!driverOpen)
    {
        compatibilityMode = true;
        return;
    }
    uint32_t mode = 0;
    if(!platform->driverControl(driverModeControl, mode))
    {
        compatibilityMode = true;
        return;
    }
    // Only the lowest bit decides: a mode of 2 keeps driver use possible, a mode of 3 does not.
    compatibilityMode = (mode & 1) != 0;
    if(compatibilityMode)
        return;
    // The driver alone is not enough: with no display found, either as a monitor or by the driver,
    // the mode falls back to compatibility. Both counts are forced so that old cached values
    // cannot decide this.
    DisplaySearchHandle* handle = newSearchHandle();
    if(handle == nullptr || countDisplays(handle, true, true, false) < 1)
        compatibilityMode = true;
    if(handle != nullptr)
        handle->release();
}

bool DisplayDiscovery::isCompatibilityMode(bool searchExtended)
{
    // A headset found as a desktop monitor overrides what start decided, for this answer only: the
    // stored mode and the cached counts stay as they were.
    if(searchExtended)
    {
        FoundDisplay found[8];
        if(findExtendedHeadsets(found, 8, false) > 0)
            return true;
    }
    return compatibilityMode;
}

int DisplayDiscovery::countDisplays(DisplaySearchHandle* handle, bool forceExtended, bool forceApplication,
                                    bool lookUpEdid)
{
    auto* search = static_cast<Win32::Win32DisplaySearchHandle*>(handle);
    if(search == nullptr)
        return 0;
    // The display records and the searched flag are written only when a search really runs. With a
    // cached count the handle receives the number but no records, so a caller that needs the
    // records must force the search.
    if(cachedExtendedCount < 0 || forceExtended)
    {
        cachedExtendedCount = findExtendedHeadsets(search->displays, Win32::Win32DisplaySearchHandle::capacity, lookUpEdid);
        search->extendedDisplaysSearched = true;
    }
    if(cachedApplicationCount < 0 || forceApplication)
    {
        uint32_t count = 0;
        // A closed driver or a failed request is cached as 0, so later calls do not ask again
        // unless forced.
        if(!driverOpen || !platform->driverControl(applicationDisplayControl, count))
            count = 0;
        cachedApplicationCount = int32_t(count);
        search->applicationDisplaysSearched = true;
    }
    search->extendedCount = cachedExtendedCount;
    search->applicationCount = cachedApplicationCount;
    search->totalCount = cachedExtendedCount + cachedApplicationCount;
    return search->totalCount;
}

DisplaySearchHandle* DisplayDiscovery::newSearchHandle() { return new Win32::Win32DisplaySearchHandle(); }

bool DisplayDiscovery::anyExtendedHeadset()
{
    AdapterMonitor monitors[listedMonitors];
    const int count = platform->listAdapterMonitors(monitors, listedMonitors);
    for(int i = 0; i < count; ++i)
        if(displayTypeOfId(monitors[i].deviceId.toCStr()) != 0)
            return true;
    return false;
}

int DisplayDiscovery::displayTypeOfId(const char* deviceId)
{
    bool accepted = false;
    for(const char* id : headsetIds)
        accepted = accepted || contains(deviceId, id);
    // Acceptance is settled before the type, so an unknown or null id gives 0, while an accepted
    // id without a "CVR00" part, such as one with "RTD2205", falls through to 1.
    if(!accepted)
        return 0;
    if(contains(deviceId, "CVR0003"))
        return 7;
    if(contains(deviceId, "CVR0002"))
        return 3;
    if(contains(deviceId, "CVR0001"))
        return 2;
    // This must come after the three longer ids, which all contain "CVR00" and would otherwise be
    // reported as 8.
    if(contains(deviceId, "CVR00"))
        return 8;
    return 1;
}

String DisplayDiscovery::secondIdPart(const char* deviceId)
{
    if(deviceId == nullptr)
        return String();
    const char* first = std::strchr(deviceId, '\\');
    if(first == nullptr)
        return String();
    const char* start = first + 1;
    // From "MONITOR\CVR0003\{...}\0001" this yields "CVR0003"; without a second backslash the rest
    // of the text is taken.
    const char* end = std::strchr(start, '\\');
    const size_t length = end != nullptr ? size_t(end - start) : std::strlen(start);
    return String(start, length);
}

bool DisplayDiscovery::parseEdidTexts(const uint8_t* edid, size_t size, String& model, String& serial)
{
    // The two texts lie at fixed offsets; a value too short to hold them is not read past its end.
    if(edid == nullptr || size < 95 + 13)
        return false;
    // The size check asks for 108 bytes, the end of the serial field. On failure both outputs keep
    // their former values.
    model = edidText(edid + 77, 8);
    serial = edidText(edid + 95, 13);
    return true;
}

void DisplayDiscovery::describeHeadset(const char* deviceId, FoundDisplay& record)
{
    record.displayType = displayTypeOfId(deviceId);
    record.modelName = contains(deviceId, "CVR0003") ? "Iris HS2" : "Iris HS1";
    record.serialText = String();
    if(contains(deviceId, "CVR0003") || contains(deviceId, "CVR0002"))
    {
        record.resolution[0] = 1920;
        record.resolution[1] = 1080;
        // The native size of these two panels is upright, with width and height swapped against
        // the reported resolution; the other headsets use 1280 by 800 for both.
        record.nativeResolution[0] = 1080;
        record.nativeResolution[1] = 1920;
    }
    else
    {
        record.resolution[0] = 1280;
        record.resolution[1] = 800;
        record.nativeResolution[0] = 1280;
        record.nativeResolution[1] = 800;
    }
}

int DisplayDiscovery::findExtendedHeadsets(FoundDisplay* records, int maximum, bool lookUpEdid)
{
    DesktopMonitor desktop[keptDesktopMonitors];
    int desktopCount = platform->listDesktopMonitors(desktop, keptDesktopMonitors);
    // The platform may report more monitors than it was given room for, so the count is cut to the
    // array size before the loops use it.
    if(desktopCount > keptDesktopMonitors)
        desktopCount = keptDesktopMonitors;
    AdapterMonitor monitors[listedMonitors];
    int monitorCount = platform->listAdapterMonitors(monitors, listedMonitors);
    if(monitorCount > listedMonitors)
        monitorCount = listedMonitors;

    int count = 0;
    for(int i = 0; i < monitorCount && count < maximum; ++i)
    {
        const char* id = monitors[i].deviceId.toCStr();
        if(displayTypeOfId(id) == 0)
            continue;
        const char* name = monitors[i].deviceName.toCStr();
        int32_t position[2] = {0, 0};
        for(int d = 0; d < desktopCount; ++d)
        {
            const char* desktopName = desktop[d].deviceName.toCStr();
            // The adapter's name extends the desktop's, as "\\.\DISPLAY1\Monitor0" extends
            // "\\.\DISPLAY1", so only the length of the desktop name is compared.
            if(std::strncmp(name, desktopName, std::strlen(desktopName)) == 0)
            {
                position[0] = desktop[d].position[0];
                position[1] = desktop[d].position[1];
                break;
            }
        }
        const String idPart = secondIdPart(id);
        if(idPart.isEmpty())
            continue;
        String serial, model;
        // With the EDID asked for, a monitor whose texts cannot be read is left out altogether. It
        // takes up no record, since the count rises only at the end of the loop.
        if(lookUpEdid && !readEdidTexts(idPart.toCStr(), serial, model))
            continue;
        FoundDisplay& record = records[count];
        // This has to run before the EDID texts are stored, because it sets a default model name
        // and empties the serial text.
        describeHeadset(id, record);
        record.monitorDeviceName = monitors[i].deviceName;
        if(lookUpEdid)
        {
            record.modelName = model;
            record.serialText = serial;
        }
        record.desktopPosition[0] = position[0];
        record.desktopPosition[1] = position[1];
        ++count;
    }
    return count;
}

// Searches the setup devices for one whose hardware id contains the given part. A device that
// cannot be read is passed over and the search goes on, so the first matching device with a usable
// EDID wins. Serial comes before model here, the reverse of parseEdidTexts.
bool DisplayDiscovery::readEdidTexts(const char* idPart, String& serial, String& model)
{
    MonitorSetupDevice devices[listedMonitors];
    int count = platform->listMonitorSetupDevices(devices, listedMonitors);
    if(count > listedMonitors)
        count = listedMonitors;
    for(int i = 0; i < count; ++i)
    {
        const MonitorSetupDevice& device = devices[i];
        if(!device.hardwareIdRead)
        {
            logError("{ERR-096} [Display] WARNING: SetupDiGetDeviceRegistryProperty for SPDRP_HARDWAREID failed. LastErr=%d", 0);
            continue;
        }
        if(!contains(device.hardwareId.toCStr(), idPart))
            continue;
        if(!device.keyOpened)
        {
            logError("{ERR-097} [Display] WARNING: SetupDiOpenDevRegKey failed. LastErr=%d", 0);
            continue;
        }
        if(device.edid != nullptr && parseEdidTexts(device.edid, device.edidSize, model, serial))
            return true;
    }
    logError("{ERR-100} [Display] WARNING: SetupDiEnumDeviceInfo did not return the iris display. LastErr=%d", 0);
    return false;
}

} // namespace CVR
