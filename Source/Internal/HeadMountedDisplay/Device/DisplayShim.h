#pragma once
// The display driver shim: when the vendor's display driver drives the headset, the shim hands
// the driver a table of callbacks through which it learns the display's number, resolution,
// rotation, the application's window and focus. The callbacks are plain functions of the shim's
// state and are built here. Redirecting another platform's graphics and loader libraries to the
// driver (hot patches, import rewriting) has no counterpart on this platform: initialize only
// reports that the driver cannot be loaded, and in compatibility mode nothing is attempted.

#include <cstdint>

namespace CVR
{
namespace Win32
{
class DisplayShim;

// The table handed to the driver's run-time library, fields in order.
struct ShimCallbackTable
{
    int32_t version = 1;
    DisplayShim* shim = nullptr;
    bool (*isInitializingDisplay)(DisplayShim*, int32_t* width, int32_t* height) = nullptr;
    int32_t (*displayNumber)(DisplayShim*) = nullptr;
    int32_t (*alwaysTrue)(DisplayShim*) = nullptr;
    int32_t (*windowClientArea)(DisplayShim*, int32_t* right, int32_t* bottom, int32_t* top, int32_t* left,
                                int32_t* valid) = nullptr;
    int32_t (*isCreatingBackBuffer)(DisplayShim*) = nullptr;
    int32_t (*reserved)(DisplayShim*) = nullptr;
    int32_t (*shouldVSync)(DisplayShim*) = nullptr;
    int32_t (*displayResolution)(DisplayShim*, int32_t* width, int32_t* height, int32_t* rotation) = nullptr;
    int32_t (*useMirroring)(DisplayShim*) = nullptr;
    int32_t (*interfaceQuery)(DisplayShim*) = nullptr; // the driver may fill it
    void* (*windowHandle)(DisplayShim*) = nullptr;
    int32_t (*windowHasFocus)(DisplayShim*) = nullptr;
    void* patchedFunctions[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

class DisplayShim
{
public:
    DisplayShim() = default;
    virtual ~DisplayShim() {}

    // The process-wide shim, constructed on first use.
    static DisplayShim* instance();

    // Called once at runtime start: false in compatibility mode, otherwise initialize().
    static bool update(bool compatibilityMode);
    static bool initialize();
    static void shutdown();

    // The service's display shim block: display number, native width and height, rotation, and
    // use-mirroring (fifth value not 0).
    void setFromServiceBlock(const int32_t block[5]);
    void setDisplayConnected(bool connected) { displayConnected = connected; }

    // The driver run-time library's version passes when its major byte is 1 and its minor byte
    // at least 2.
    static bool isDriverVersionSupported(uint32_t version);
    // The message shown when it does not ("... the 0.4.4 version ...").
    static void formatVersionMessage(char* buffer, int size);

    // The callbacks.
    static bool isInitializingDisplay(DisplayShim* shim, int32_t* width, int32_t* height);
    static int32_t getDisplayNumber(DisplayShim* shim);
    static int32_t returnTrue(DisplayShim* shim);
    static int32_t getWindowClientArea(DisplayShim* shim, int32_t* right, int32_t* bottom, int32_t* top,
                                       int32_t* left, int32_t* valid);
    static int32_t isCreatingBackBuffer(DisplayShim* shim);
    static int32_t reservedCallback(DisplayShim* shim);
    static int32_t shouldVSync(DisplayShim* shim);
    static int32_t getDisplayResolution(DisplayShim* shim, int32_t* width, int32_t* height, int32_t* rotation);
    static int32_t getUseMirroring(DisplayShim* shim);
    static void* getWindowHandle(DisplayShim* shim);
    static int32_t windowHasFocus(DisplayShim* shim);

    // The client-area arithmetic: a window of the given outer size around a client area of the
    // given size; the frame's width difference d is split with d / 2 on the left.
    static void clientAreaFromSizes(int32_t windowWidth, int32_t windowHeight, int32_t clientWidth,
                                    int32_t clientHeight, int32_t* right, int32_t* bottom, int32_t* top,
                                    int32_t* left);

    // Where the window's outer and client sizes come from (none on this platform: the runtime
    // never sets a window handle). True when both were read.
    using WindowSizeReader = bool (*)(void* window, int32_t windowSize[2], int32_t clientSize[2]);
    static void setWindowSizeReader(WindowSizeReader reader);

    // The graphics interface code: 10 at start, 9 once a Direct3D 9 factory ran.
    static void setGraphicsInterfaceCode(int32_t code);
    static int32_t getGraphicsInterfaceCode();

    ShimCallbackTable buildCallbackTable();

    int32_t displayNumber = 0;
    int32_t nativeWidth = 1280;
    int32_t nativeHeight = 800;
    int32_t rotation = 0;
    void* window = nullptr;
    uint8_t useMirroring = 1;
    uint8_t displayConnected = 0;

    // The driver's optional exports and the interface query it may fill.
    int32_t (*driverIsCreatingBackBuffer)() = nullptr;
    int32_t (*driverShouldVSync)() = nullptr;
    int32_t (*driverInterfaceQuery)(DisplayShim*) = nullptr;
};

} // namespace Win32
} // namespace CVR
