/*
 * Answers a display driver's questions about the headset's screen and window through a table of
 * callbacks. The display values arrive by setFromServiceBlock, and buildCallbackTable pairs the
 * static callbacks with the shim whose fields they read. Where the driver has supplied its own
 * query functions, their answers take precedence over the stored values. Loading the driver itself
 * fails on this platform, so update returns false in either mode. The graphics interface code and
 * the window size reader are shared by all shims.
 */
#include "HeadMountedDisplay/Device/DisplayShim.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/MessageDialog.h"
#include "HeadMountedDisplay/Service/SharedMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace CVR
{
namespace Win32
{
namespace
{
std::atomic<int32_t> graphicsInterfaceCode{10};
DisplayShim::WindowSizeReader windowSizeReader = nullptr;
const char* const configurationCaption = "Configuration Error";
} // namespace

DisplayShim* DisplayShim::instance()
{
    // Created on the first call and kept until the program ends, so the pointer can be held.
    static DisplayShim shim;
    return &shim;
}

bool DisplayShim::update(bool compatibilityMode)
{
    // Leaving here in compatibility mode also keeps the error dialog of initialize from appearing.
    if(compatibilityMode)
        return false;
    return initialize();
}

bool DisplayShim::initialize()
{
    // The driver's run-time library and the graphics libraries it takes over exist only on the
    // vendor's platform; here no "PreloadLibraryRT" can be found.
    instance();
    showMessageDialog(configurationCaption,
                      "Unable to load the Corvid Display Driver. Please reinstall the Corvid Runtime.");
    logError("[DisplayShim] The display driver's run-time library is not available on this platform");
    return false;
}

void DisplayShim::shutdown()
{
    // Nothing was patched, so nothing is restored.
}

// The block order is fixed: number, width, height, rotation, mirroring. Any nonzero last value is
// stored as 1.
void DisplayShim::setFromServiceBlock(const int32_t block[5])
{
    displayNumber = block[0];
    nativeWidth = block[1];
    nativeHeight = block[2];
    rotation = block[3];
    useMirroring = block[4] != 0 ? 1 : 0;
}

bool DisplayShim::isDriverVersionSupported(uint32_t version)
{
    // The top byte must be exactly 1 and the next at least 2: 0x01020000 passes, while 0x01010000
    // and 0x02000000 do not.
    return (version & 0xFF000000u) == 0x01000000u && (version & 0x00FF0000u) >= 0x00020000u;
}

void DisplayShim::formatVersionMessage(char* buffer, int size)
{
    if(buffer == nullptr || size <= 0)
        return;
    // A short buffer receives a cut-off but still terminated text.
    std::snprintf(buffer, size_t(size), "This app requires the %d.%d.%d version of the Corvid Runtime.", 0, 4, 4);
}

void DisplayShim::setGraphicsInterfaceCode(int32_t code) { graphicsInterfaceCode = code; }
int32_t DisplayShim::getGraphicsInterfaceCode() { return graphicsInterfaceCode.load(); }
void DisplayShim::setWindowSizeReader(WindowSizeReader reader) { windowSizeReader = reader; }

bool DisplayShim::isInitializingDisplay(DisplayShim* shim, int32_t* width, int32_t* height)
{
    // The driver's answer replaces the shared code, so it also holds for later calls and for
    // getGraphicsInterfaceCode.
    if(shim->driverInterfaceQuery != nullptr)
        graphicsInterfaceCode = shim->driverInterfaceQuery(shim);
    const int32_t code = graphicsInterfaceCode.load();
    // Only code 9 swaps the sides of a turned panel: a native 1080 by 1920 at rotation 90 is
    // reported as 1920 by 1080. Codes 1 and 10 report the native size whatever the rotation.
    if(code == 9 && (shim->rotation == 90 || shim->rotation == 270))
    {
        *width = shim->nativeHeight;
        *height = shim->nativeWidth;
        return true;
    }
    if(code == 9 || code == 1 || code == 10)
    {
        *width = shim->nativeWidth;
        *height = shim->nativeHeight;
        return true;
    }
    // For any other code the outputs are left untouched, so the caller must check the result
    // before using them.
    return false;
}

int32_t DisplayShim::getDisplayNumber(DisplayShim* shim) { return shim->displayNumber; }
int32_t DisplayShim::returnTrue(DisplayShim*) { return 1; }

// Takes the side borders as equal and the bottom border as wide as a side one; what remains of the
// height lies on top. A window of 816 by 639 with a client area of 800 by 600 gives left 8, top
// 31, right 808 and bottom 631. Note the output order: right, bottom, top, left.
void DisplayShim::clientAreaFromSizes(int32_t windowWidth, int32_t windowHeight, int32_t clientWidth,
                                      int32_t clientHeight, int32_t* right, int32_t* bottom, int32_t* top,
                                      int32_t* left)
{
    const int32_t d = windowWidth - clientWidth;
    *left = d / 2;
    *top = windowHeight - clientHeight - (d - *left);
    *right = *left + clientWidth;
    *bottom = *top + clientHeight;
}

int32_t DisplayShim::getWindowClientArea(DisplayShim* shim, int32_t* right, int32_t* bottom, int32_t* top,
                                         int32_t* left, int32_t* valid)
{
    int32_t windowSize[2] = {0, 0};
    int32_t clientSize[2] = {0, 0};
    // Without a window, without a reader or when the reader fails, neither the rectangle nor the
    // valid flag is written.
    if(shim->window == nullptr || windowSizeReader == nullptr || !windowSizeReader(shim->window, windowSize, clientSize))
        return 0;
    clientAreaFromSizes(windowSize[0], windowSize[1], clientSize[0], clientSize[1], right, bottom, top, left);
    *valid = 1;
    return 1;
}

int32_t DisplayShim::isCreatingBackBuffer(DisplayShim* shim)
{
    if(shim->driverIsCreatingBackBuffer != nullptr)
        return shim->driverIsCreatingBackBuffer();
    // With no driver function to ask, the answer is 1 unless either native size is -1.
    return shim->nativeWidth != -1 && shim->nativeHeight != -1 ? 1 : 0;
}

int32_t DisplayShim::reservedCallback(DisplayShim*) { return 0; }

int32_t DisplayShim::shouldVSync(DisplayShim* shim)
{
    // Without a driver function the answer is 0.
    return shim->driverShouldVSync != nullptr ? shim->driverShouldVSync() : 0;
}

int32_t DisplayShim::getDisplayResolution(DisplayShim* shim, int32_t* width, int32_t* height, int32_t* rotation)
{
    *width = shim->nativeWidth;
    *height = shim->nativeHeight;
    *rotation = shim->rotation;
    return 1;
}

int32_t DisplayShim::getUseMirroring(DisplayShim* shim) { return shim->useMirroring; }

void* DisplayShim::getWindowHandle(DisplayShim* shim) { return shim->displayConnected ? shim->window : nullptr; }

int32_t DisplayShim::windowHasFocus(DisplayShim* shim)
{
    if(!shim->displayConnected)
        return 0;
    // The focus window arrives as a 32-bit number, so both sides are widened to uintptr_t for the
    // comparison.
    const uint32_t focus = RenderFocusReader::instance()->getFocusWindow();
    return uintptr_t(shim->window) == uintptr_t(focus) ? 1 : 0;
}

// The callbacks are static and find their data only through the shim pointer passed to them, so
// the table must not be used after this object is gone. Two entries give fixed answers: alwaysTrue
// returns 1 and reserved returns 0.
ShimCallbackTable DisplayShim::buildCallbackTable()
{
    ShimCallbackTable table;
    table.shim = this;
    table.isInitializingDisplay = &isInitializingDisplay;
    table.displayNumber = &getDisplayNumber;
    table.alwaysTrue = &returnTrue;
    table.windowClientArea = &getWindowClientArea;
    table.isCreatingBackBuffer = &isCreatingBackBuffer;
    table.reserved = &reservedCallback;
    table.shouldVSync = &shouldVSync;
    table.displayResolution = &getDisplayResolution;
    table.useMirroring = &getUseMirroring;
    table.windowHandle = &getWindowHandle;
    table.windowHasFocus = &windowHasFocus;
    return table;
}

} // namespace Win32
} // namespace CVR
