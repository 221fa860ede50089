// The graphics settings of the graphics manager: defaults, "Graphics.xml", the option lists,
// validation, selection and applying a change to the running window.

#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreConfigOptionMap.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <algorithm>
#include <cstdio>

namespace
{
std::string engineText(int index)
{
    if (EngineLanguage* language = Singleton<EngineLanguage>::instance)
        return language->getText(index).asUTF8();
    return "#" + std::to_string(index);
}

const Ogre::ConfigOption* renderSystemOption(Ogre::Root* root, const char* name)
{
    Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr;
    if (!renderSystem)
        return nullptr;
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    auto option = options.find(name);
    return option == options.end() ? nullptr : &option->second;
}

// X11 has one display: several monitors form one screen.
constexpr int32_t monitorCount = 1;
}

GraphicsSettings GraphicsManager::getSettings() const
{
    GraphicsSettings settings;
    settings.renderSystemType = renderSystemType;
    settings.vrSystemType = vrSystemType;
    settings.glowType = glowType;
    settings.qualityType = qualityType;
    settings.visualStyleType = visualStyleType;
    settings.isFullScreen = isFullScreen;
    settings.isMouseCursorVisible = isMouseCursorVisible;
    settings.hasDepthBuffer = hasDepthBuffer;
    settings.hasVsync = hasVsync;
    settings.hasCompositors = hasCompositors;
    settings.hasAutoResolution = hasAutoResolution;
    settings.forcedMonitorIndex = forcedMonitorIndex;
    settings.resolutionX = resolutionX;
    settings.resolutionY = resolutionY;
    settings.desktopWidth = desktopWidth;
    settings.desktopHeight = desktopHeight;
    settings.colourDepth = colourDepth;
    settings.fsaa = fsaa;
    settings.numberOfMipmaps = numberOfMipmaps;
    settings.pwnCount = pwnCount;
    settings.backupScreenshotScale = backupScreenshotScale;
    settings.hudSpiritScale = hudSpiritScale;
    settings.hudOrbitScale = hudOrbitScale;
    return settings;
}

void GraphicsManager::setSettings(const GraphicsSettings& settings)
{
    renderSystemType = settings.renderSystemType;
    vrSystemType = settings.vrSystemType;
    glowType = settings.glowType;
    qualityType = settings.qualityType;
    visualStyleType = settings.visualStyleType;
    isFullScreen = settings.isFullScreen;
    isMouseCursorVisible = settings.isMouseCursorVisible;
    hasDepthBuffer = settings.hasDepthBuffer;
    hasVsync = settings.hasVsync;
    hasCompositors = settings.hasCompositors;
    hasAutoResolution = settings.hasAutoResolution;
    forcedMonitorIndex = settings.forcedMonitorIndex;
    resolutionX = settings.resolutionX;
    resolutionY = settings.resolutionY;
    desktopWidth = settings.desktopWidth;
    desktopHeight = settings.desktopHeight;
    colourDepth = settings.colourDepth;
    fsaa = settings.fsaa;
    numberOfMipmaps = settings.numberOfMipmaps;
    pwnCount = settings.pwnCount;
    backupScreenshotScale = settings.backupScreenshotScale;
    hudSpiritScale = settings.hudSpiritScale;
    hudOrbitScale = settings.hudOrbitScale;
}

void GraphicsManager::setDefaultSettings()
{
    setSettings(GraphicsSettings());
}

void GraphicsManager::loadSettings()
{
    GraphicsSettings settings = getSettings();
    const bool read = GraphicsOptions::readSettings(settings, settingsPath);
    setSettings(settings);
    if (!read)
        saveSettings(); // a missing or unreadable file is replaced by the defaults
    // The desktop size is known once the render system is (see validateSettings); auto
    // resolution takes it there.
}

void GraphicsManager::saveSettings() const
{
    if (!GraphicsOptions::writeSettings(getSettings(), settingsPath))
        logLine("Graphics options could not be written to \"" + settingsPath + "\"; the old file stays");
}

void GraphicsManager::buildVideoModes()
{
    std::vector<std::string> possibleValues;
    if (const Ogre::ConfigOption* option = renderSystemOption(root, "Video Mode"))
        possibleValues.assign(option->possibleValues.begin(), option->possibleValues.end());
    videoModes = GraphicsOptions::buildVideoModes(possibleValues, colourDepth,
                                                  [](const std::string& line) { logLine(line); });
}

void GraphicsManager::buildFullScreenOptions()
{
    fullScreenOptions = GraphicsOptions::buildFullScreenOptions(engineText);
}

void GraphicsManager::buildGlowOptions()
{
    glowOptions = GraphicsOptions::buildGlowOptions(hasCompositors, engineText);
}

void GraphicsManager::buildQualityOptions()
{
    qualityOptions = GraphicsOptions::buildQualityOptions(hasCompositors, engineText);
}

void GraphicsManager::buildVisualStyleOptions()
{
    visualStyleOptions = GraphicsOptions::buildVisualStyleOptions(hasCompositors, engineText);
}

void GraphicsManager::validateSettings()
{
    // The desktop's size: the render system's current video mode is the X screen's mode.
    if (const Ogre::ConfigOption* option = renderSystemOption(root, "Video Mode"))
    {
        int width = 0;
        int height = 0;
        if (std::sscanf(option->currentValue.c_str(), "%d x %d", &width, &height) == 2 && width > 0 && height > 0)
        {
            desktopWidth = width;
            desktopHeight = height;
        }
    }
    if (hasAutoResolution)
    {
        resolutionX = desktopWidth;
        resolutionY = desktopHeight;
    }
    GraphicsSettings settings = getSettings();
    GraphicsOptions::validateSettings(settings, videoModes, monitorCount,
                                      [this](int32_t value) { return isFsaaSupported(value); });
    setSettings(settings);
}

bool GraphicsManager::isFsaaSupported(int32_t value) const
{
    const Ogre::ConfigOption* option = renderSystemOption(root, "FSAA");
    if (!option)
        return false;
    const std::string text = std::to_string(value);
    return std::find(option->possibleValues.begin(), option->possibleValues.end(), text) != option->possibleValues.end();
}

void GraphicsManager::selectResolution(size_t index)
{
    if (const VideoModeEntry* mode = GraphicsOptions::modeAt(videoModes, index))
    {
        resolutionX = mode->width;
        resolutionY = mode->height;
    }
}

void GraphicsManager::selectFullScreen(size_t index)
{
    if (const OptionEntry* entry = GraphicsOptions::optionAt(fullScreenOptions, index))
        isFullScreen = (entry->value & 0xff) != 0;
}

void GraphicsManager::selectGlowType(size_t index)
{
    if (const OptionEntry* entry = GraphicsOptions::optionAt(glowOptions, index))
        glowType = entry->value;
}

void GraphicsManager::selectQualityType(size_t index)
{
    if (const OptionEntry* entry = GraphicsOptions::optionAt(qualityOptions, index))
        qualityType = entry->value;
}

void GraphicsManager::selectVisualStyleType(size_t index)
{
    if (const OptionEntry* entry = GraphicsOptions::optionAt(visualStyleOptions, index))
        visualStyleType = entry->value;
}

size_t GraphicsManager::getResolutionIndex() const
{
    return GraphicsOptions::indexOfMode(videoModes, resolutionX, resolutionY);
}

size_t GraphicsManager::getFullScreenIndex() const
{
    return GraphicsOptions::indexOfValue(fullScreenOptions, isFullScreen ? 1 : 0);
}

size_t GraphicsManager::getGlowTypeIndex() const
{
    return GraphicsOptions::indexOfValue(glowOptions, glowType);
}

size_t GraphicsManager::getQualityTypeIndex() const
{
    return GraphicsOptions::indexOfValue(qualityOptions, qualityType);
}

size_t GraphicsManager::getVisualStyleTypeIndex() const
{
    return GraphicsOptions::indexOfValue(visualStyleOptions, visualStyleType);
}

void GraphicsManager::applySettings()
{
    if (renderWindow)
    {
        const bool sizeChanged = static_cast<int32_t>(renderWindow->getWidth()) != resolutionX ||
                                 static_cast<int32_t>(renderWindow->getHeight()) != resolutionY;
        const bool fullScreenChanged = renderWindow->isFullScreen() != isFullScreen;
        if (fullScreenChanged)
            pwnCount = 1;
        if (sizeChanged)
            hasAutoResolution = false;
        if (sizeChanged || fullScreenChanged)
        {
            GraphicsSettings settings = getSettings();
            GraphicsOptions::clampWindowSettings(settings, videoModes);
            setSettings(settings);
            renderWindow->setFullscreen(isFullScreen, resolutionX, resolutionY);
            reshapeWindow();
        }
    }
    if (compositorController)
    {
        if (compositorController->glowType != glowType)
            compositorController->setGlowType(glowType);
        if (compositorController->glowFamily != qualityType)
        {
            compositorController->disableGlow();
            compositorController->glowFamily = qualityType;
            compositorController->enableGlow();
        }
        if (compositorController->screenFilter != visualStyleType)
        {
            compositorController->disableScreenFilter();
            compositorController->screenFilter = visualStyleType;
            compositorController->enableScreenFilter();
        }
    }
}

void GraphicsManager::reshapeWindow()
{
    for (auto& entry : scenes)
        entry.first->layoutViewports();
    // The input device layer's mouse area follows once the input manager is wired here.
    if (screenEffects)
        screenEffects->rebuildSprites(resolutionX, resolutionY);
}
