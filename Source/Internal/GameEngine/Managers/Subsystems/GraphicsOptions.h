#pragma once
// The graphics settings of "Graphics.xml" and the rules that read, correct and write them.
// The graphics manager holds one GraphicsSettings value; these functions work on it alone so
// that the rules can be used (and tested) without OGRE or a window.

#include "GameEngine/Managers/Subsystems/OptionEntry.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One entry of the resolution list: "1280x720".
struct VideoModeEntry
{
    int32_t width = 0;
    int32_t height = 0;
    std::string text;

    bool operator==(const VideoModeEntry& other) const
    {
        return width == other.width && height == other.height && text == other.text;
    }
};

struct GraphicsSettings
{
    int32_t renderSystemType = 0;  // 0 OpenGL, 1 Direct3D 9, 2 Direct3D 11 (both fall back to GL here)
    int32_t vrSystemType = -1;     // -1 none, 0 head-mounted display
    int32_t glowType = 0;          // 0..5
    int32_t qualityType = 0;       // 0..1
    int32_t visualStyleType = 0;   // 0..2
    bool isFullScreen = false;
    bool isMouseCursorVisible = false;
    bool hasDepthBuffer = true;
    bool hasVsync = false;
    bool hasCompositors = false;
    bool hasAutoResolution = false;
    int32_t forcedMonitorIndex = -1;
    int32_t resolutionX = 1024;
    int32_t resolutionY = 768;
    int32_t desktopWidth = 1024;   // not stored
    int32_t desktopHeight = 768;   // not stored
    int32_t colourDepth = 32;
    int32_t fsaa = 0;
    int32_t numberOfMipmaps = 5;
    int32_t pwnCount = 0;
    float backupScreenshotScale = 1.0f;
    float hudSpiritScale = 100.0f; // not stored
    float hudOrbitScale = 1.0f;    // not stored
};

namespace GraphicsOptions
{
// Reads the file over the settings. A missing or malformed file, a missing key or a value that
// does not parse or lies outside its accepted range leaves the field as it was. The result tells
// a file that was read from a missing one and from one that is there but cannot be read (which
// nobody may overwrite with the defaults; it has been logged).
XmlFile::LoadResult readSettings(GraphicsSettings& settings, const std::string& path);

// Writes the settings file; returns false when it could not be written (the old file stays).
bool writeSettings(const GraphicsSettings& settings, const std::string& path);

// Builds the resolution list from the render system's "Video Mode" texts. OGRE 1.12's GL
// render system writes "%4d x %4d" (" 800 x  600"); Direct3D texts go on with "@ 32-bit".
// When some text contains colourDepth followed by "-", the others are skipped; modes narrower
// than 800 are skipped; equal sizes are kept once. Each kept text goes to the logger.
std::vector<VideoModeEntry> buildVideoModes(const std::vector<std::string>& possibleValues, int32_t colourDepth,
                                            const std::function<void(const std::string&)>& logSupported = {});

// Corrections made once the option lists exist (set-up): monitor index, resolution and desktop
// size against the mode list, full screen on several monitors, compositor-less defaults, FSAA,
// screenshot scale; then the values that go into window creation are made safe.
void validateSettings(GraphicsSettings& settings, const std::vector<VideoModeEntry>& videoModes, int32_t monitorCount,
                      const std::function<bool(int32_t)>& isFsaaSupported);

// Keeps the values that go straight into window creation within what the window accepts:
// the resolution one of the listed modes (or at least 640x480 when there is no list), colour
// depth 16, 24 or 32, mipmaps 0..16 and FSAA not negative.
void clampWindowSettings(GraphicsSettings& settings, const std::vector<VideoModeEntry>& videoModes);

// "1024x768", the entry text of a mode.
std::string videoModeText(int32_t width, int32_t height);

// The option lists; the texts come from the engine language's table through textOf.
std::vector<OptionEntry> buildFullScreenOptions(const std::function<std::string(int)>& textOf);
std::vector<OptionEntry> buildGlowOptions(bool hasCompositors, const std::function<std::string(int)>& textOf);
std::vector<OptionEntry> buildQualityOptions(bool hasCompositors, const std::function<std::string(int)>& textOf);
std::vector<OptionEntry> buildVisualStyleOptions(bool hasCompositors, const std::function<std::string(int)>& textOf);

// The index of the first mode of that size; 0 when none matches. (Option lists: OptionEntry.h.)
size_t indexOfMode(const std::vector<VideoModeEntry>& modes, int32_t width, int32_t height);
// The mode at the index, or the last one past the end; null for an empty list.
const VideoModeEntry* modeAt(const std::vector<VideoModeEntry>& modes, size_t index);

// The window's position: centred on the desktop when windowed and smaller, else 0.
int32_t centredWindowOffset(bool fullScreen, int32_t desktopSize, int32_t windowSize);
}
