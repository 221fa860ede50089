/*
 * Turns the option tables into text lists for a caller and sets the alpha of one camera-mount
 * anchor across all scenes. Except for the resolutions, a filler rebuilds its table first, then
 * copies the texts in table order, so index i in the list is entry i of the table.
 */
#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

namespace
{
void fillTexts(const std::vector<OptionEntry>& options, std::vector<Ogre::UTFString>& list)
{
    list.clear();
    for (const OptionEntry& option : options)
        list.push_back(Ogre::UTFString(option.text));
}
}

void GraphicsManager::fillFullScreenTexts(std::vector<Ogre::UTFString>& list)
{
    buildFullScreenOptions();
    fillTexts(fullScreenOptions, list);
}

void GraphicsManager::fillGlowTexts(std::vector<Ogre::UTFString>& list)
{
    buildGlowOptions();
    fillTexts(glowOptions, list);
}

void GraphicsManager::fillVisualStyleTexts(std::vector<Ogre::UTFString>& list)
{
    buildVisualStyleOptions();
    fillTexts(visualStyleOptions, list);
}

void GraphicsManager::fillQualityTexts(std::vector<Ogre::UTFString>& list)
{
    buildQualityOptions();
    fillTexts(qualityOptions, list);
}

// Rebuilds nothing, unlike the other fillers: it copies what videoModes holds at the call, so no
// modes give an empty list.
void GraphicsManager::fillResolutionTexts(std::vector<Ogre::UTFString>& list) const
{
    list.clear();
    for (const VideoModeEntry& mode : videoModes)
        list.push_back(Ogre::UTFString(mode.text));
}

namespace
{
// A null scene, rig, mount or anchor is skipped; only slot 3 changes.
void setAxisAnchorAlpha(const std::vector<Scene*>& scenes, float alpha)
{
    for (Scene* scene : scenes)
        if (scene)
            for (CameraRig* rig : scene->cameraRigs)
                if (rig && rig->mount && rig->mount->anchors[3])
                    rig->mount->anchors[3]->setAlpha(alpha);
}
}

void GraphicsManager::hideAxisAnchors()
{
    std::vector<Scene*> list;
    // The keys of the map are the scenes, the values their listener lists.
    for (const auto& entry : scenes)
        list.push_back(entry.first);
    setAxisAnchorAlpha(list, 0.0f);
}

void GraphicsManager::showAxisAnchors()
{
    std::vector<Scene*> list;
    for (const auto& entry : scenes)
        list.push_back(entry.first);
    setAxisAnchorAlpha(list, 1.0f);
}
