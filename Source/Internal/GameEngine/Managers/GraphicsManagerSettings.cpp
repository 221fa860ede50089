// The graphics settings of the graphics manager: defaults, "Graphics.xml", the option lists,
// validation, selection and applying a change to the running window.

#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"
#include "Platform/Platform.h"

#include <OgreConfigOptionMap.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <algorithm>
#include <cstdio>

namespace
{
// Looks the text up in the language singleton and, while there is none, answers the number itself:
// index 12 gives "#12". The option lists can therefore be built before a language is loaded.
std::string engineText(int index)
{
    if (EngineLanguage* language = Singleton<EngineLanguage>::instance)
        return language->getText(index).asUTF8();
    return "#" + std::to_string(index);
}

// Answers null when there is no root, no chosen render system or no option of that name, so each
// caller handles one failure case. The pointer leads into the render system's own option map: read
// it at once and do not keep it.
const Ogre::ConfigOption* renderSystemOption(Ogre::Root* root, const char* name)
{
    Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
    if (!renderSystem)
        return nullptr;
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    auto option = options.find(name);
    return option == options.end() ? nullptr : &option->second;
}
}

void GraphicsManager::setDefaultSettings()
{
    settings = GraphicsSettings();
}

void GraphicsManager::loadSettings()
{
    // The defaults are written only where there is no file yet. A file that is there but cannot
    // be read (a typo, a torn write) stays as it is for the player to mend; it has been logged
    // and the defaults serve in memory.
    if (GraphicsOptions::readSettings(settings, settingsPath) == XmlFile::Missing)
        saveSettings();
    // The desktop size is known once the render system is (see validateSettings); auto
    // resolution takes it there.
}

void GraphicsManager::saveSettings() const
{
    if (!GraphicsOptions::writeSettings(settings, settingsPath))
        logLine("Graphics options could not be written to \"" + settingsPath + "\"; the old file stays");
}

void GraphicsManager::buildVideoModes()
{
    // Stays empty when the option cannot be reached; the list is then built from no modes at all.
    std::vector<std::string> possibleValues;
    if (const Ogre::ConfigOption* option = renderSystemOption(root, "Video Mode"))
        possibleValues.assign(option->possibleValues.begin(), option->possibleValues.end());
    videoModes = GraphicsOptions::buildVideoModes(possibleValues, settings.colourDepth,
                                                  [](const std::string& line) { logLine(line); });
}

void GraphicsManager::buildFullScreenOptions()
{
    fullScreenOptions = GraphicsOptions::buildFullScreenOptions(engineText);
}

void GraphicsManager::buildGlowOptions()
{
    // hasCompositors is read at this call, so a later change of the flag reaches the glow, quality
    // and visual style lists only when they are built again.
    glowOptions = GraphicsOptions::buildGlowOptions(settings.hasCompositors, engineText);
}

void GraphicsManager::buildQualityOptions()
{
    qualityOptions = GraphicsOptions::buildQualityOptions(settings.hasCompositors, engineText);
}

void GraphicsManager::buildVisualStyleOptions()
{
    visualStyleOptions = GraphicsOptions::buildVisualStyleOptions(settings.hasCompositors, engineText);
}

// The order matters: the desktop size is read first, auto resolution copies it, and only then is
// the result checked against videoModes. buildVideoModes has to run before this, or the check
// works on an old or empty list.
void GraphicsManager::validateSettings()
{
    // The desktop's size: the render system's current video mode is the X screen's mode.
    if (const Ogre::ConfigOption* option = renderSystemOption(root, "Video Mode"))
    {
        int width = 0;
        int height = 0;
        // Both numbers must parse and be positive, otherwise the desktop size already in the
        // settings stays. Text after the second number is ignored: "1920 x 1080 @ 32-bit" gives
        // 1920 and 1080.
        if (std::sscanf(option->currentValue.c_str(), "%d x %d", &width, &height) == 2 && width > 0 && height > 0)
        {
            settings.desktopWidth = width;
            settings.desktopHeight = height;
        }
    }
    if (settings.hasAutoResolution)
    {
        settings.resolutionX = settings.desktopWidth;
        settings.resolutionY = settings.desktopHeight;
    }
    GraphicsOptions::validateSettings(settings, videoModes, Platform::countMonitors(),
                                      [this](int32_t value) { return isFsaaSupported(value); });
}

// Compares as whole text, so 4 matches the entry "4" but not "4 [Quality]". Without a render
// system no value counts as supported.
bool GraphicsManager::isFsaaSupported(int32_t value) const
{
    const Ogre::ConfigOption* option = renderSystemOption(root, "FSAA");
    if (!option)
        return false;
    const std::string text = std::to_string(value);
    return std::find(option->possibleValues.begin(), option->possibleValues.end(), text) != option->possibleValues.end();
}

// The select methods change only the settings in memory; window and compositors follow in
// applySettings. An index for which the list gives no entry leaves the setting as it was.
void GraphicsManager::selectResolution(size_t index)
{
    if (const VideoModeEntry* mode = GraphicsOptions::modeAt(videoModes, index))
    {
        settings.resolutionX = mode->width;
        settings.resolutionY = mode->height;
    }
}

void GraphicsManager::selectFullScreen(size_t index)
{
    // Only the low byte decides: a value of 1 means full screen, while 0 or 256 means windowed.
    if (const OptionEntry* entry = OptionList::optionAt(fullScreenOptions, index))
        settings.isFullScreen = (entry->value & 0xff) != 0;
}

void GraphicsManager::selectGlowType(size_t index)
{
    if (const OptionEntry* entry = OptionList::optionAt(glowOptions, index))
        settings.glowType = entry->value;
}

void GraphicsManager::selectQualityType(size_t index)
{
    if (const OptionEntry* entry = OptionList::optionAt(qualityOptions, index))
        settings.qualityType = entry->value;
}

void GraphicsManager::selectVisualStyleType(size_t index)
{
    if (const OptionEntry* entry = OptionList::optionAt(visualStyleOptions, index))
        settings.visualStyleType = entry->value;
}

size_t GraphicsManager::getResolutionIndex() const
{
    return GraphicsOptions::indexOfMode(videoModes, settings.resolutionX, settings.resolutionY);
}

// The flag is looked up as exactly 1 or 0, so the entries of fullScreenOptions have to carry these
// two values, although selectFullScreen accepts any non-zero low byte.
size_t GraphicsManager::getFullScreenIndex() const
{
    return OptionList::indexOfValue(fullScreenOptions, settings.isFullScreen ? 1 : 0);
}

size_t GraphicsManager::getGlowTypeIndex() const
{
    return OptionList::indexOfValue(glowOptions, settings.glowType);
}

size_t GraphicsManager::getQualityTypeIndex() const
{
    return OptionList::indexOfValue(qualityOptions, settings.qualityType);
}

size_t GraphicsManager::getVisualStyleTypeIndex() const
{
    return OptionList::indexOfValue(visualStyleOptions, settings.visualStyleType);
}

// Compares the settings with the live window and the compositor controller and touches only what
// differs, so a call without changes does not switch the window mode or restart an effect. Either
// part is skipped while its object does not exist.
void GraphicsManager::applySettings()
{
    if (renderWindow)
    {
        const bool sizeChanged = static_cast<int32_t>(renderWindow->getWidth()) != settings.resolutionX ||
                                 static_cast<int32_t>(renderWindow->getHeight()) != settings.resolutionY;
        const bool fullScreenChanged = renderWindow->isFullScreen() != settings.isFullScreen;
        if (fullScreenChanged)
            settings.pwnCount = 1;
        // With auto resolution left on, the next validateSettings would replace the chosen size by
        // the desktop's.
        if (sizeChanged)
            settings.hasAutoResolution = false;
        if (sizeChanged || fullScreenChanged)
        {
            // The clamp works on the settings themselves, so it must come before setFullscreen;
            // reshapeWindow then reads the same values for the viewports' surroundings, mouse area
            // and sprites.
            GraphicsOptions::clampWindowSettings(settings, videoModes);
            renderWindow->setFullscreen(settings.isFullScreen, settings.resolutionX, settings.resolutionY);
            reshapeWindow();
        }
    }
    if (compositorController)
    {
        if (compositorController->glowType != settings.glowType)
            compositorController->setGlowType(settings.glowType);
        if (compositorController->glowFamily != settings.qualityType)
        {
            // Glow is switched off while glowFamily still holds the old value and on again once it
            // holds the new one. Assigning first would make disableGlow run with the wrong family.
            compositorController->disableGlow();
            compositorController->glowFamily = settings.qualityType;
            compositorController->enableGlow();
        }
        if (compositorController->screenFilter != settings.visualStyleType)
        {
            // Same order as for the glow: the old filter is disabled before the field names the
            // new one.
            compositorController->disableScreenFilter();
            compositorController->screenFilter = settings.visualStyleType;
            compositorController->enableScreenFilter();
        }
    }
}

// Passes the size from the settings, not from the window, so the settings should already be
// validated. False means that there is no window yet or that the devices did not open.
bool GraphicsManager::attachInput(InputManager& input) const
{
    if (!renderWindow)
        return false;
    return input.attachWindow(windowHandle, settings.resolutionX, settings.resolutionY, settings.isMouseCursorVisible);
}

// Brings everything that depends on the window size in line with it. The size comes from the
// settings, so they must hold the final resolution before the call.
void GraphicsManager::reshapeWindow()
{
    for (auto& entry : scenes)
        entry.first->layoutViewports();
    // The absolute mouse position is built from deltas inside the window's area.
    if (InputManager* input = Singleton<InputManager>::instance)
        input->setMouseArea(settings.resolutionX, settings.resolutionY);
    if (screenEffects)
        screenEffects->rebuildSprites(settings.resolutionX, settings.resolutionY);
}
