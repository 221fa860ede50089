/*
 * Loads the graphics settings from an XML file, corrects them against what the machine offers, and
 * writes them back. The usual path is readSettings, then buildVideoModes with the colour depth
 * that was read, then validateSettings, which ends in clampWindowSettings. Some values are stored
 * unchecked on reading because their limits depend on the mode list or the monitor count, so a
 * settings value is not ready for a window until it has been validated. The option builders and
 * the mode lookups serve the lists the player chooses from. Nothing is remembered between calls:
 * the caller owns the settings and the lists.
 */
#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <type_traits>

namespace
{
// The reader and the writer share this root name and the attribute name below, so a change here
// makes files written earlier unreadable to readSettings.
const char* const rootName = "GRAPHICS";
const char* const valueName = "Value";

// Smallest window the game lays its screens out for.
constexpr int32_t minimumWidth = 640;
constexpr int32_t minimumHeight = 480;
// Used twice: readChecked logs a value above it, and clampWindowSettings lowers such a value to
// it.
constexpr int32_t maximumMipmaps = 16;
// Engine text appended to a compositor option that takes effect only at the next start.
constexpr int nextStartText = 240;
// This bound and the next only decide whether readChecked logs a line; the value is stored either
// way.
constexpr int32_t largestWindowSide = 16384;
constexpr int32_t largestFsaa = 32;

// A value outside the range keeps the field's default, with a line naming the file and the value.
void readRanged(const XmlElement* root, const char* key, int32_t low, int32_t high, int32_t& field)
{
    if (const XmlElement* element = root->firstChildElement(key))
        element->queryIntAttributeWithin(valueName, &field, low, high);
}

// Only "yes" is true; any other text, or no "Value" at all, is false. A text that is neither
// "yes" nor "no" is named in the log.
void readBoolean(const XmlElement* root, const char* key, bool& field)
{
    const XmlElement* element = root->firstChildElement(key);
    // A missing element keeps the field's present value, while an element without a "Value" sets
    // it to false below.
    if (!element)
        return;
    const std::string* text = element->attribute(valueName);
    field = text && *text == "yes";
    // The text is cut to 40 characters so that a damaged file cannot flood the log.
    if (text && *text != "yes" && *text != "no")
        logFileLine(element, std::string("attribute \"") + valueName + "\" of <" + key + "> is \"" +
                                 text->substr(0, 40) + "\", neither yes nor no; no is taken");
}

// Reads the value as readInteger does; one outside [low, high] is named with what becomes of it.
template <typename T>
void readChecked(const XmlElement* root, const char* key, T low, T high, const char* instead, T& field)
{
    const XmlElement* element = root->firstChildElement(key);
    T value{};
    // Starting from "missing" lets an absent element leave by the same return as an attribute that
    // gives no number.
    int found = XmlElement::queryMissing;
    if (element)
    {
        // The branch not taken is never instantiated, so each T meets only the query that accepts
        // a pointer to its own type.
        if constexpr (std::is_same_v<T, float>)
            found = element->queryFloatAttribute(valueName, &value);
        else
            found = element->queryIntAttribute(valueName, &value);
    }
    if (found != XmlElement::queryFound)
        return;
    // The value is stored even when it lies outside the range: a width of 100 reaches the settings
    // as 100 and is logged, and the later correction needs that number to choose a replacement.
    field = value;
    if (value < low || value > high)
    {
        std::ostringstream line;
        line << "attribute \"" << valueName << "\" of <" << key << "> is " << value << ", outside " << low << " to "
             << high << "; " << instead;
        logFileLine(element, line.str());
    }
}

// Stores whatever integer is found, without a range. The query fills a local first, so a failed
// one cannot disturb the field.
void readInteger(const XmlElement* root, const char* key, int32_t& field)
{
    const XmlElement* element = root->firstChildElement(key);
    int value = 0;
    if (element && element->queryIntAttribute(valueName, &value) == XmlElement::queryFound)
        field = value;
}

void writeInteger(XmlElement* root, const char* key, int32_t value)
{
    XmlFile::addElement(root, key)->setIntAttribute(valueName, value);
    XmlFile::addSeparator(root);
}

void writeBoolean(XmlElement* root, const char* key, bool value)
{
    XmlFile::addElement(root, key)->setAttribute(valueName, value ? "yes" : "no");
    XmlFile::addSeparator(root);
}

// The first decimal number of the text, after leading blanks; false when there is none.
bool parseLeadingNumber(const char* text, int32_t& value)
{
    int parsed = 0;
    // The conversion skips leading blanks and stops at the first character that is no digit, so "
    // 800 x  600" gives 800.
    if (std::sscanf(text, "%d", &parsed) != 1)
        return false;
    value = parsed;
    return true;
}
}

namespace GraphicsOptions
{
XmlFile::LoadResult readSettings(GraphicsSettings& settings, const std::string& path)
{
    XmlDocument document;
    XmlFile::LoadResult result = XmlFile::Missing;
    const XmlElement* root = XmlFile::loadOrKeep(&document, path, rootName, &result);
    // No field has been touched at this point, so the caller still holds its defaults, and the
    // result says why.
    if (!root)
        return result;
    // The enumerated types are refused when out of range rather than stored, because
    // validateSettings does not check them against their limits: a render system of 7 leaves the
    // field as it was.
    readRanged(root, "RENDERSYSTEMTYPE", 0, 2, settings.renderSystemType);
    readRanged(root, "VRSYSTEMTYPE", -1, 0, settings.vrSystemType);
    readRanged(root, "GLOWTYPE", 0, 5, settings.glowType);
    readRanged(root, "QUALITYTYPE", 0, 1, settings.qualityType);
    readRanged(root, "VISUALSTYLETYPE", 0, 2, settings.visualStyleType);
    readBoolean(root, "ISFULLSCREEN", settings.isFullScreen);
    readBoolean(root, "ISMOUSECURSORVISIBLE", settings.isMouseCursorVisible);
    readBoolean(root, "HASDEPTHBUFFER", settings.hasDepthBuffer);
    readBoolean(root, "HASVSYNC", settings.hasVsync);
    readBoolean(root, "HASCOMPOSITORS", settings.hasCompositors);
    readBoolean(root, "HASAUTORESOLUTION", settings.hasAutoResolution);
    // Read without a range because the upper limit is the number of monitors, which only
    // validateSettings is given.
    readInteger(root, "FORCEDMONITORINDEX", settings.forcedMonitorIndex);
    // Sizes and counts outside what a window or the render system takes are read as they are and
    // mended by validateSettings and clampWindowSettings; the file and the value are named here.
    readChecked(root, "RESOLUTIONX", minimumWidth, largestWindowSide, "a listed video mode is used",
                settings.resolutionX);
    readChecked(root, "RESOLUTIONY", minimumHeight, largestWindowSide, "a listed video mode is used",
                settings.resolutionY);
    readChecked(root, "COLOURDEPTH", 16, 32, "32 is used", settings.colourDepth);
    readChecked(root, "FSAA", 0, largestFsaa, "the nearer end is used", settings.fsaa);
    readChecked(root, "NUMBEROFMIPMAPS", 0, maximumMipmaps, "the nearer end is used", settings.numberOfMipmaps);
    readInteger(root, "PWNCOUNT", settings.pwnCount);
    // T is deduced from the bounds and the field together, so the bounds must be float literals
    // here; plain 0 and 1 would not compile.
    readChecked(root, "BACKUPSCREENSHOTSCALE", 0.0f, 1.0f, "the nearer end is used", settings.backupScreenshotScale);
    return XmlFile::Loaded;
}

// Each key must match the one readSettings looks up. A key that differs raises no error: the
// reader finds no element and silently keeps the default. The desktop size and the HUD scales are
// left out, so they start from their defaults after a load.
bool writeSettings(const GraphicsSettings& settings, const std::string& path)
{
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, rootName, true);
    writeInteger(root, "RENDERSYSTEMTYPE", settings.renderSystemType);
    writeInteger(root, "VRSYSTEMTYPE", settings.vrSystemType);
    writeInteger(root, "GLOWTYPE", settings.glowType);
    writeInteger(root, "QUALITYTYPE", settings.qualityType);
    writeInteger(root, "VISUALSTYLETYPE", settings.visualStyleType);
    writeBoolean(root, "ISFULLSCREEN", settings.isFullScreen);
    writeBoolean(root, "ISMOUSECURSORVISIBLE", settings.isMouseCursorVisible);
    writeBoolean(root, "HASDEPTHBUFFER", settings.hasDepthBuffer);
    writeBoolean(root, "HASVSYNC", settings.hasVsync);
    writeBoolean(root, "HASCOMPOSITORS", settings.hasCompositors);
    writeBoolean(root, "HASAUTORESOLUTION", settings.hasAutoResolution);
    writeInteger(root, "FORCEDMONITORINDEX", settings.forcedMonitorIndex);
    writeInteger(root, "RESOLUTIONX", settings.resolutionX);
    writeInteger(root, "RESOLUTIONY", settings.resolutionY);
    writeInteger(root, "COLOURDEPTH", settings.colourDepth);
    writeInteger(root, "FSAA", settings.fsaa);
    writeInteger(root, "NUMBEROFMIPMAPS", settings.numberOfMipmaps);
    writeInteger(root, "PWNCOUNT", settings.pwnCount);
    XmlFile::addElement(root, "BACKUPSCREENSHOTSCALE")->setFloatAttribute(valueName, settings.backupScreenshotScale);
    XmlFile::addSeparator(root);
    return XmlFile::save(document, path);
}

std::string videoModeText(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::vector<VideoModeEntry> buildVideoModes(const std::vector<std::string>& possibleValues, int32_t colourDepth,
                                            const std::function<void(const std::string&)>& logSupported)
{
    // A depth of 32 gives "32-", which occurs in "1280 x 720 @ 32-bit" but not in a text that
    // carries no depth.
    const std::string depthFilter = std::to_string(colourDepth) + "-";
    // The filter applies only if at least one text would pass it. Otherwise a render system that
    // lists bare sizes would end up with an empty list.
    const bool filterByDepth = std::any_of(possibleValues.begin(), possibleValues.end(), [&](const std::string& value) {
        return value.find(depthFilter) != std::string::npos;
    });

    std::vector<VideoModeEntry> modes;
    for (const std::string& value : possibleValues)
    {
        if (filterByDepth && value.find(depthFilter) == std::string::npos)
            continue;
        int32_t width = 0;
        if (!parseLeadingNumber(value.c_str(), width) || width < 800)
            continue;
        // The height follows the first " x "; OGRE pads both numbers with blanks.
        const size_t separator = value.find(" x ");
        int32_t height = 0;
        // Adding 3 steps over " x ", so the second number of " 800 x  600" is parsed from " 600".
        // A text without the separator or with no positive height is skipped.
        if (separator == std::string::npos || !parseLeadingNumber(value.c_str() + separator + 3, height) || height <= 0)
            continue;
        // This comes before the duplicate test, so a second text of the same size, for instance at
        // another depth, is logged although it adds no entry.
        if (logSupported)
            logSupported("Resolution Supported: " + value);
        const bool known = std::any_of(modes.begin(), modes.end(), [&](const VideoModeEntry& mode) {
            return mode.width == width && mode.height == height;
        });
        // Entries keep the order of the incoming texts. The search for the first wide mode in
        // validateSettings depends on that order.
        if (!known)
            modes.push_back({width, height, videoModeText(width, height)});
    }
    return modes;
}

void validateSettings(GraphicsSettings& settings, const std::vector<VideoModeEntry>& videoModes, int32_t monitorCount,
                      const std::function<bool(int32_t)>& isFsaaSupported)
{
    // With two monitors, indices 0 and 1 stay and 2 becomes -1, the field's default. Negative
    // values pass through unchanged.
    if (settings.forcedMonitorIndex >= monitorCount)
        settings.forcedMonitorIndex = -1;

    if (!videoModes.empty())
    {
        const VideoModeEntry* widest = nullptr;
        bool desktopFound = false;
        bool resolutionFound = false;
        const VideoModeEntry* firstWide = nullptr;
        for (const VideoModeEntry& mode : videoModes)
        {
            // The widest mode is tracked only until the desktop size turns up in the list, since
            // it is needed only as a substitute for that size. Among equal widths the first one
            // stays.
            if (!desktopFound)
            {
                if (mode.width == settings.desktopWidth && mode.height == settings.desktopHeight)
                    desktopFound = true;
                else if (!widest || mode.width > widest->width)
                    widest = &mode;
            }
            if (mode.width == settings.resolutionX && mode.height == settings.resolutionY)
                resolutionFound = true;
            // This is the first mode in list order that is at least 1024 wide, not the one closest
            // to the request.
            if (!firstWide && mode.width >= 1024)
                firstWide = &mode;
        }
        // Runs before clampWindowSettings and so takes precedence over its choice. With 800x600
        // and 1280x720 listed and 1100x700 requested, 1280x720 is taken here, whereas the clamp
        // alone would pick 800x600. If no mode is 1024 wide, the request is left for the clamp.
        if (!resolutionFound && firstWide)
        {
            settings.resolutionX = firstWide->width;
            settings.resolutionY = firstWide->height;
        }
        if (!desktopFound && widest)
        {
            settings.desktopWidth = widest->width;
            settings.desktopHeight = widest->height;
        }
    }

    // With more than one monitor, full screen is kept only when pwnCount is not 0.
    if (monitorCount > 1 && settings.pwnCount == 0)
        settings.isFullScreen = false;

    // These are the same values that the option builders below offer without the next-start text
    // when there are no compositors.
    if (!settings.hasCompositors)
    {
        settings.glowType = 0;
        settings.qualityType = 1;
        settings.visualStyleType = 0;
    }

    // An empty function object counts as "nothing supported"; calling it would throw
    // std::bad_function_call.
    if (!isFsaaSupported || !isFsaaSupported(settings.fsaa))
        settings.fsaa = 0;

    settings.backupScreenshotScale = std::clamp(settings.backupScreenshotScale, 0.0f, 1.0f);

    // Must stay last, as it works on the resolution chosen above and leaves a listed one to the
    // minimum-size check alone.
    clampWindowSettings(settings, videoModes);
}

void clampWindowSettings(GraphicsSettings& settings, const std::vector<VideoModeEntry>& videoModes)
{
    const bool listed = std::any_of(videoModes.begin(), videoModes.end(), [&](const VideoModeEntry& mode) {
        return mode.width == settings.resolutionX && mode.height == settings.resolutionY;
    });
    if (!listed && !videoModes.empty())
    {
        // The largest listed mode that fits within the requested size, else the smallest mode.
        const VideoModeEntry* best = nullptr;
        for (const VideoModeEntry& mode : videoModes)
        {
            const bool fits = mode.width <= settings.resolutionX && mode.height <= settings.resolutionY;
            // Modes are compared by area. For a request of 1300x800, both 1024x768 (786432) and
            // 1280x720 (921600) fit, and the latter wins. Equal areas keep the earlier mode.
            if (fits && (!best || mode.width * mode.height > best->width * best->height))
                best = &mode;
        }
        // Reached when every mode exceeds the request in width or height: 700x500 against 800x600
        // and 1024x768 gives 800x600.
        if (!best)
        {
            best = &videoModes.front();
            for (const VideoModeEntry& mode : videoModes)
                if (mode.width * mode.height < best->width * best->height)
                    best = &mode;
        }
        settings.resolutionX = best->width;
        settings.resolutionY = best->height;
    }
    // With an empty mode list this floor is the only correction of the size, made for each side
    // separately: 320x900 becomes 640x900.
    settings.resolutionX = std::max(settings.resolutionX, minimumWidth);
    settings.resolutionY = std::max(settings.resolutionY, minimumHeight);

    // The three depths are tested one by one because a range would let values such as 20 through;
    // 20 becomes 32.
    if (settings.colourDepth != 16 && settings.colourDepth != 24 && settings.colourDepth != 32)
        settings.colourDepth = 32;
    settings.numberOfMipmaps = std::clamp(settings.numberOfMipmaps, 0, maximumMipmaps);
    settings.fsaa = std::max(settings.fsaa, 0);
}

std::vector<OptionEntry> buildFullScreenOptions(const std::function<std::string(int)>& textOf)
{
    // The first entry carries 1 and the second 0, so a position in this list is not the value it
    // stands for.
    return {{1, textOf(233)}, {0, textOf(234)}};
}

// Without compositors (they are made at start-up only) the glow, quality and visual-style lists
// offer what a start with them would, each value other than the compositor-less one (glow 0,
// quality 1, style 0) marked as taking effect at the next start; the glow list begins with its
// off value.
std::vector<OptionEntry> buildGlowOptions(bool hasCompositors, const std::function<std::string(int)>& textOf)
{
    std::vector<OptionEntry> options;
    // With compositors there is no off entry, and the list starts at level 1.
    if (!hasCompositors)
        options.push_back({0, textOf(257) + " - " + textOf(255)});
    const std::string later = hasCompositors ? std::string() : textOf(nextStartText);
    // Level 3 gives text 257 followed by " - x3", and then the next-start text when there are no
    // compositors.
    for (int32_t level = 1; level <= 4; ++level)
        options.push_back({level, textOf(257) + " - x" + std::to_string(level) + later});
    return options;
}

std::vector<OptionEntry> buildQualityOptions(bool hasCompositors, const std::function<std::string(int)>& textOf)
{
    const std::string later = hasCompositors ? std::string() : textOf(nextStartText);
    // Only value 0 gets the suffix, since value 1 is what a run without compositors already uses.
    return {{0, textOf(258) + " - " + textOf(254) + later}, {1, textOf(258) + " - " + textOf(255)}};
}

std::vector<OptionEntry> buildVisualStyleOptions(bool hasCompositors, const std::function<std::string(int)>& textOf)
{
    const std::string later = hasCompositors ? std::string() : textOf(nextStartText);
    return {{0, textOf(262)}, {1, textOf(260) + later}, {2, textOf(259) + later}};
}


// A result of 0 can mean the first mode, no match or an empty list, so it must not index the list
// directly; modeAt covers the empty case.
size_t indexOfMode(const std::vector<VideoModeEntry>& modes, int32_t width, int32_t height)
{
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].width == width && modes[i].height == height)
            return i;
    return 0;
}

// The pointer refers into the caller's vector and is valid only until that vector is changed or
// destroyed.
const VideoModeEntry* modeAt(const std::vector<VideoModeEntry>& modes, size_t index)
{
    if (modes.empty())
        return nullptr;
    // With three modes, index 7 gives the entry at 2. The empty test has to come first because
    // size() - 1 would wrap around for an empty list.
    return &modes[std::min(index, modes.size() - 1)];
}

// Works on one axis at a time: a 1280 wide window on a 1920 wide desktop starts at 320. An odd
// remainder rounds down.
int32_t centredWindowOffset(bool fullScreen, int32_t desktopSize, int32_t windowSize)
{
    if (fullScreen || desktopSize <= windowSize)
        return 0;
    return (desktopSize - windowSize) / 2;
}
}
