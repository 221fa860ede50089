// Display discovery: monitor ids and EDID texts, and the decision between the display driver and
// compatibility mode, over a machine described by the test.

#include "HeadMountedDisplay/Device/DisplayDiscovery.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace CVR;

namespace
{
// A machine as a test describes it; counts what discovery asked of it.
class FakePlatform : public DisplayPlatform
{
public:
    bool openDriver() override
    {
        // Counted on refused openings too, so a test can check how often discovery tried the
        // device.
        ++opens;
        return driverPresent;
    }
    bool driverControl(uint32_t code, uint32_t& answer) override
    {
        controls.push_back(code);
        // Any code other than the mode request is answered with the application count. The answer
        // is filled in even when controlsSucceed is false, so discovery has to go by the return
        // value.
        if(code == DisplayDiscovery::driverModeControl)
            answer = mode;
        else
            answer = applicationCount;
        return controlsSucceed;
    }
    int listAdapterMonitors(AdapterMonitor* out, int maximum) override
    {
        // Copies no more than the caller has room for and returns the number written, so a list
        // cut short looks the same as one that just fits. The two listings below work the same
        // way.
        int n = 0;
        for(; n < int(monitors.size()) && n < maximum; ++n)
            out[n] = monitors[size_t(n)];
        return n;
    }
    int listDesktopMonitors(DesktopMonitor* out, int maximum) override
    {
        int n = 0;
        for(; n < int(desktop.size()) && n < maximum; ++n)
            out[n] = desktop[size_t(n)];
        return n;
    }
    int listMonitorSetupDevices(MonitorSetupDevice* out, int maximum) override
    {
        int n = 0;
        for(; n < int(setupDevices.size()) && n < maximum; ++n)
            out[n] = setupDevices[size_t(n)];
        return n;
    }

    void addMonitor(const char* name, const char* id)
    {
        AdapterMonitor monitor;
        monitor.deviceName = name;
        monitor.deviceId = id;
        monitors.push_back(monitor);
    }
    void addDesktop(const char* name, int x, int y)
    {
        DesktopMonitor monitor;
        monitor.deviceName = name;
        monitor.position[0] = x;
        monitor.position[1] = y;
        desktop.push_back(monitor);
    }

    // The defaults describe a machine with no driver and no monitors; a test sets only what
    // differs. Once driverPresent is set, control requests succeed and report mode 0 with no
    // application displays.
    bool driverPresent = false;
    bool controlsSucceed = true;
    uint32_t mode = 0;
    uint32_t applicationCount = 0;
    int opens = 0;
    std::vector<uint32_t> controls;
    std::vector<AdapterMonitor> monitors;
    std::vector<DesktopMonitor> desktop;
    std::vector<MonitorSetupDevice> setupDevices;
};

// Discovery keeps its state in statics that outlive a test, so the fixture resets it on both sides
// and puts the fake platform in between.
class DisplayDiscoveryTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        DisplayDiscovery::reset();
        DisplayDiscovery::setPlatform(&platform);
    }
    void TearDown() override
    {
        // The platform is a member of the fixture, so discovery must let go of the pointer before
        // the fixture is destroyed.
        DisplayDiscovery::setPlatform(nullptr);
        DisplayDiscovery::reset();
        RuntimeTest::TearDown();
    }

    FakePlatform platform;
};

// An EDID block with the model text at 77 and the serial text at 95.
std::vector<uint8_t> edidWith(const char* model, const char* serial, size_t size = 128)
{
    // The filler is a line feed, which is neither letter, digit nor space, so it ends any text
    // shorter than its field: "SN 0042" fills 95 to 101 and the parser stops at 102.
    std::vector<uint8_t> edid(size, 0x0A);
    // The copies are capped at the field lengths, 8 and 13 bytes, so an overlong model ends at 84
    // and cannot run into the serial. The caller's size must leave room for the serial text from
    // 95 on.
    std::memcpy(edid.data() + 77, model, std::min<size_t>(std::strlen(model), 8));
    std::memcpy(edid.data() + 95, serial, std::min<size_t>(std::strlen(serial), 13));
    return edid;
}
} // namespace

TEST(DisplayIds, MonitorIdsGiveTypeModelAndResolution)
{
    // The 1920 x 1080 rows expect the native size turned to 1080 x 1920, while the 1280 x 800 rows
    // expect it unchanged. The last id has no second separator, so its part must run to the end of
    // the string.
    const struct
    {
        const char* id;
        int type;
        const char* model;
        int width, height, nativeWidth, nativeHeight;
        const char* idPart;
    } cases[] = {
        {"MONITOR\\CVR0003\\{4d36e96e}\\0001", 7, "Iris HS2", 1920, 1080, 1080, 1920, "CVR0003"},
        {"MONITOR\\CVR0002\\{4d36e96e}\\0002", 3, "Iris HS1", 1920, 1080, 1080, 1920, "CVR0002"},
        {"MONITOR\\CVR0001\\{4d36e96e}\\0003", 2, "Iris HS1", 1280, 800, 1280, 800, "CVR0001"},
        {"MONITOR\\CVR0009\\x", 8, "Iris HS1", 1280, 800, 1280, 800, "CVR0009"},
        {"MONITOR\\RTD2205\\x", 1, "Iris HS1", 1280, 800, 1280, 800, "RTD2205"},
        {"MONITOR\\CVT0003\\x", 1, "Iris HS1", 1280, 800, 1280, 800, "CVT0003"},
        {"MONITOR\\MST0030", 1, "Iris HS1", 1280, 800, 1280, 800, "MST0030"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DisplayDiscovery::displayTypeOfId(c.id), c.type);
        FoundDisplay record;
        DisplayDiscovery::describeHeadset(c.id, record);
        EXPECT_EQ(record.displayType, c.type);
        EXPECT_STREQ(record.modelName.toCStr(), c.model);
        EXPECT_EQ(record.resolution[0], c.width);
        EXPECT_EQ(record.resolution[1], c.height);
        EXPECT_EQ(record.nativeResolution[0], c.nativeWidth);
        EXPECT_EQ(record.nativeResolution[1], c.nativeHeight);
        EXPECT_STREQ(DisplayDiscovery::secondIdPart(c.id).toCStr(), c.idPart);
    }
    // Another maker's id, an empty string, one cut short and one in lower case are no headsets and
    // give type 0, as null does.
    for(const char* other : {"MONITOR\\DEL4071\\x", "", "CVR0", "cvr0003"})
        EXPECT_EQ(DisplayDiscovery::displayTypeOfId(other), 0) << other;
    EXPECT_EQ(DisplayDiscovery::displayTypeOfId(nullptr), 0);
    EXPECT_STREQ(DisplayDiscovery::secondIdPart("NOSEPARATOR").toCStr(), "");
    EXPECT_STREQ(DisplayDiscovery::secondIdPart(nullptr).toCStr(), "");
}

TEST(DisplayIds, EdidTextsAreCutAtTheFirstCharacterThatIsNotALetterDigitOrSpace)
{
    // In the second row the line feed cuts the model to "Iris" and the hyphen cuts the serial to
    // "AB". The empty row meets the filler at once.
    const struct
    {
        const char* model;
        const char* serial;
        const char* expectedModel;
        const char* expectedSerial;
    } cases[] = {
        {"Iris HS2", "SN 0042", "Iris HS2", "SN 0042"},
        {"Iris\nxx", "AB-12", "Iris", "AB"},
        {"", "", "", ""},
        {"ABCDEFGHIJ", "0123456789ABCDEF", "ABCDEFGH", "0123456789ABC"}, // the fields' lengths
    };
    for(const auto& c : cases)
    {
        const std::vector<uint8_t> edid = edidWith(c.model, c.serial);
        String model, serial;
        ASSERT_TRUE(DisplayDiscovery::parseEdidTexts(edid.data(), edid.size(), model, serial));
        EXPECT_STREQ(model.toCStr(), c.expectedModel);
        EXPECT_STREQ(serial.toCStr(), c.expectedSerial);
    }
    // A value too short to hold the serial is not read past its end.
    const std::vector<uint8_t> shortEdid = edidWith("Iris", "SN", 107);
    // The serial field ends at 95 + 13 = 108, so 107 bytes are one too few. Parsing must refuse
    // the block by its size, although the text "SN" itself would fit.
    String model, serial;
    EXPECT_FALSE(DisplayDiscovery::parseEdidTexts(shortEdid.data(), shortEdid.size(), model, serial));
    // A null block is refused even when the size given with it would be enough.
    EXPECT_FALSE(DisplayDiscovery::parseEdidTexts(nullptr, 128, model, serial));
}

TEST_F(DisplayDiscoveryTest, ThisMachineHasNoDriverSoTheRuntimeRunsInCompatibilityMode)
{
    // Takes the fake away, so these answers depend on the machine that runs the test and not on a
    // described one.
    DisplayDiscovery::setPlatform(nullptr);
    DisplayDiscovery::start();
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(false));
    EXPECT_FALSE(DisplayDiscovery::anyExtendedHeadset());
}

TEST_F(DisplayDiscoveryTest, NoDriverDeviceMeansCompatibilityModeWithoutControlRequests)
{
    DisplayDiscovery::start();
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(false));
    // Since openDriver() returned false, there is no device to send a request to.
    EXPECT_TRUE(platform.controls.empty());
}

TEST_F(DisplayDiscoveryTest, ADriverAnsweringCompatibilityCountsNoDisplays)
{
    platform.driverPresent = true;
    platform.mode = 1;
    DisplayDiscovery::start();
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(false));
    // Mode 1 settles the matter, so the application count must not be asked for: one request, not
    // two.
    ASSERT_EQ(platform.controls.size(), 1u);
    EXPECT_EQ(platform.controls[0], DisplayDiscovery::driverModeControl);
}

TEST_F(DisplayDiscoveryTest, ADriverWithoutDisplaysFallsBackToCompatibility)
{
    platform.driverPresent = true;
    platform.mode = 0;
    platform.applicationCount = 0;
    DisplayDiscovery::start();
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(false));
    // Mode 0 leads to the second request, and its count of zero is what ends in compatibility
    // mode.
    EXPECT_EQ(platform.controls.size(), 2u);

    // A refused control request ends in compatibility mode as well.
    DisplayDiscovery::reset();
    // The reset above is needed for start() to ask the driver again, as a repeated start() does
    // not reopen the device.
    platform.controlsSucceed = false;
    DisplayDiscovery::start();
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(false));
}

TEST_F(DisplayDiscoveryTest, ADriverWithAnApplicationDisplayIsUsedDirectly)
{
    platform.driverPresent = true;
    // The mode keeps its default of 0, so the count of one decides for the driver.
    platform.applicationCount = 1;
    DisplayDiscovery::start();
    EXPECT_FALSE(DisplayDiscovery::isCompatibilityMode(false));
    DisplayDiscovery::start(); // the device is opened once
    EXPECT_EQ(platform.opens, 1);

    // An extended-mode headset on the desktop turns the extended search's answer to true.
    platform.addMonitor("\\\\.\\DISPLAY2\\Monitor0", "MONITOR\\CVR0003\\x");
    // The monitor was added after start(), so it has to be found at the time of the call. With
    // false the desktop headset plays no part in the answer; with true it does.
    EXPECT_FALSE(DisplayDiscovery::isCompatibilityMode(false));
    EXPECT_TRUE(DisplayDiscovery::isCompatibilityMode(true));
    EXPECT_TRUE(DisplayDiscovery::anyExtendedHeadset());
}

TEST_F(DisplayDiscoveryTest, HeadsetsTakeTheirDesktopPositionFromTheFirstEightDesktopMonitors)
{
    // Counting from 1 keeps every position away from the origin, so a zero further down can only
    // mean that no position was found. Nine monitors are one more than discovery keeps.
    for(int i = 1; i <= 9; ++i)
    {
        const std::string desktop = "\\\\.\\DISPLAY" + std::to_string(i);
        platform.addDesktop(desktop.c_str(), 1000 * i, 10 * i);
        // The adapter monitor's name is the desktop monitor's name with a suffix, so the two
        // cannot be matched as whole strings.
        platform.addMonitor((desktop + "\\Monitor0").c_str(), "MONITOR\\CVR0001\\x");
    }
    platform.addMonitor("\\\\.\\DISPLAY1\\Monitor1", "MONITOR\\DEL4071\\x"); // not a headset

    FoundDisplay found[16];
    // Ten monitors are listed, but the last is no headset. The false argument leaves out the EDID
    // lookup, which is why the serial text below stays empty.
    ASSERT_EQ(DisplayDiscovery::findExtendedHeadsets(found, 16, false), 9);
    EXPECT_EQ(found[0].desktopPosition[0], 1000);
    EXPECT_EQ(found[0].desktopPosition[1], 10);
    EXPECT_EQ(found[7].desktopPosition[0], 8000);
    EXPECT_EQ(found[8].desktopPosition[0], 0); // the ninth desktop monitor is not kept
    EXPECT_EQ(found[8].desktopPosition[1], 0);
    EXPECT_STREQ(found[8].monitorDeviceName.toCStr(), "\\\\.\\DISPLAY9\\Monitor0");
    EXPECT_STREQ(found[0].serialText.toCStr(), "");

    EXPECT_EQ(DisplayDiscovery::findExtendedHeadsets(found, 3, false), 3); // the maximum

    DisplaySearchHandle* handle = DisplayDiscovery::newSearchHandle();
    EXPECT_EQ(DisplayDiscovery::countDisplays(handle, true, true, false), 9); // no driver: no application count
    // The caller has to release the handle it got from newSearchHandle().
    handle->release();
}

TEST_F(DisplayDiscoveryTest, TheEdidLookupNamesModelAndSerialOrDropsTheMonitor)
{
    platform.addMonitor("\\\\.\\DISPLAY1\\Monitor0", "MONITOR\\CVR0003\\x");
    platform.addMonitor("\\\\.\\DISPLAY2\\Monitor0", "MONITOR\\CVR0002\\x");
    const std::vector<uint8_t> edid = edidWith("Iris HS2", "SN0042");
    // Left at its defaults and listed first, so the lookup has to pass over an entry it cannot use
    // and go on to the next.
    MonitorSetupDevice unreadable;
    MonitorSetupDevice headset;
    headset.hardwareIdRead = true;
    // This id lacks the last part of the adapter monitor's "MONITOR\CVR0003\x", so the match has
    // to rest on the part they share.
    headset.hardwareId = "MONITOR\\CVR0003";
    headset.keyOpened = true;
    // The device only points at the bytes, so the vector must outlive the search.
    headset.edid = edid.data();
    headset.edidSize = edid.size();
    platform.setupDevices = {unreadable, headset};

    FoundDisplay found[4];
    ASSERT_EQ(DisplayDiscovery::findExtendedHeadsets(found, 4, true), 1); // CVR0002 has no EDID
    EXPECT_STREQ(found[0].modelName.toCStr(), "Iris HS2");
    // The model would read the same if taken from the id alone; the serial is what shows that the
    // EDID was used.
    EXPECT_STREQ(found[0].serialText.toCStr(), "SN0042");
    EXPECT_EQ(found[0].displayType, 7);
}
