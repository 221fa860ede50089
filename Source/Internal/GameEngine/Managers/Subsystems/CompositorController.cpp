/*
 * Keeps one flat list of compositor instances for all viewports and switches them by name, so a
 * change reaches each viewport at once. glowType, glowFamily, screenFilter and postEffects hold
 * the choice, and the names to switch are derived from them. A change therefore runs in a fixed
 * order: disable under the old values, alter the value, enable under the new. Enabling a glow also
 * settles the scene's fog. The scheme listener works beside this, answering OGRE when a material
 * lacks a glow technique.
 */
#include "GameEngine/Managers/Subsystems/CompositorController.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreCompositor.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreException.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

GlowSchemeListener::GlowSchemeListener()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The material outlives a listener in the material manager, so a later listener finds it
    // again. Creating a second one under the same name would throw.
    blackMaterial = materials.getByName("GlowBlackMaterial", Ogre::RGN_INTERNAL);
    if (!blackMaterial)
        blackMaterial = materials.create("GlowBlackMaterial", Ogre::RGN_INTERNAL);
    Ogre::Pass* pass = blackMaterial->getTechnique(0)->getPass(0);
    pass->setDiffuse(0.0f, 0.0f, 0.0f, 0.0f);
    pass->setSpecular(0.0f, 0.0f, 0.0f, 0.0f);
    pass->setAmbient(0.0f, 0.0f, 0.0f);
    pass->setSelfIllumination(0.0f, 0.0f, 0.0f);
    // Black whatever the lights: unlit, its colour set by a texture stage, so the glow passes
    // spend no per-vertex lighting on the objects they only need as dark occluders (the scene's
    // fog still applies to them, as to a lit black surface).
    pass->setLightingEnabled(false);
    // A reused material already has its stage; another one must not be stacked on it.
    if (pass->getNumTextureUnitStates() == 0)
    {
        Ogre::TextureUnitState* black = pass->createTextureUnitState();
        // SOURCE1 passes on the manual first argument alone, so the result is black whatever the
        // current colour is.
        black->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, Ogre::ColourValue::Black);
        black->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, 0.0f);
    }
    blackMaterial->load();
}

GlowSchemeListener::~GlowSchemeListener() = default;

Ogre::Technique* GlowSchemeListener::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                          Ogre::Material*, unsigned short, const Ogre::Renderable*)
{
    // Null means no answer from this listener: for other schemes OGRE goes on with its own
    // fallback.
    if (schemeName != "Glow" || !blackMaterial)
        return nullptr;
    return blackMaterial->getTechnique(0);
}

CompositorController::CompositorController()
{
    // addCompositors appends in this order, so it is also the order of the chain: the screen
    // filters at the end work on the picture that the glows and special effects have left.
    compositorNames = {"Glow0",       "Glow1",       "Glow2",      "Glow3",  "GlowSimple0", "GlowSimple1", "GlowSimple2",
                       "GlowSimple3", "MotionBlur", "RedEye",     "OldTV",  "ScanLines",   "Tiling"};
    instances.reserve(7);
    // The controller owns its listeners and deletes them in the destructor.
    schemeListeners.push_back(new GlowSchemeListener());
    for (Ogre::MaterialManager::Listener* listener : schemeListeners)
        Ogre::MaterialManager::getSingleton().addListener(listener);
}

CompositorController::~CompositorController()
{
    for (Ogre::MaterialManager::Listener* listener : schemeListeners)
    {
        // Unregistered before it is deleted, or the material manager would keep a dangling
        // pointer.
        Ogre::MaterialManager::getSingleton().removeListener(listener);
        delete listener;
    }
    schemeListeners.clear();
    // Asked for by pointer because the compositor manager may already be gone when the controller
    // is destroyed. The instances belong to OGRE, so the list is only cleared, not deleted.
    if (Ogre::CompositorManager* compositors = Ogre::CompositorManager::getSingletonPtr())
    {
        compositors->unloadAll(true);
        compositors->removeAll();
    }
    instances.clear();
    compositorNames.clear();
}

void CompositorController::addCompositors(Ogre::Viewport* viewport)
{
    if (!viewport)
        return;
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    for (const std::string& name : compositorNames)
    {
        Ogre::CompositorInstance* instance = nullptr;
        try
        {
            // Caught for each name by itself, so one compositor that cannot be added does not cost
            // the viewport the others.
            instance = compositors.addCompositor(viewport, name);
        }
        catch (const Ogre::Exception& error)
        {
            logLine("CompositorController: compositor \"" + name + "\" not added: " + error.getDescription());
        }
        if (!instance)
            continue;
        if (instance->getEnabled())
            instance->setEnabled(false);
        instances.push_back(instance);
    }
    // Last, and on whatever the others are: the scene's layers above the skies (the pause menu)
    // are drawn by it over the chain's picture, or by nothing once any compositor is on.
    try
    {
        if (Ogre::CompositorInstance* instance = compositors.addCompositor(viewport, overLayersName))
        {
            instance->setEnabled(true);
            instances.push_back(instance);
        }
    }
    catch (const Ogre::Exception& error)
    {
        logLine("CompositorController: compositor \"" + std::string(overLayersName) +
                "\" not added, menus over a run are not drawn: " + error.getDescription());
    }
    // The newcomers are all off until here. Switching by name brings them to the current choice,
    // and instances of viewports added earlier are simply set to it again.
    enableGlow();
    enableScreenFilter();
}

void CompositorController::setCompositorEnabled(const std::string& name, bool enabled)
{
    if (name.empty())
        return;
    // The search goes on after a match, since each viewport has its own instance of the same
    // compositor. A failure in one is logged and the rest are still switched.
    for (Ogre::CompositorInstance* instance : instances)
        if (instance->getCompositor()->getName() == name)
        {
            try
            {
                instance->setEnabled(enabled);
            }
            catch (const Ogre::Exception& error)
            {
                logLine("CompositorController: compositor \"" + name + "\" could not be switched: " +
                        error.getDescription());
            }
        }
}

std::string CompositorController::getGlowCompositorName(int type) const
{
    // Types count from 1 and do not follow the names' digits: type 3 is "Glow0" in family 0 and
    // "GlowSimple0" in the other. A type outside the known ones gives an empty name, which
    // setCompositorEnabled ignores.
    static const char* const full[] = {"Glow2", "Glow1", "Glow0", "Glow3"};
    static const char* const simple[] = {"GlowSimple2", "GlowSimple1", "GlowSimple0", "GlowSimple3"};
    if (type >= 1 && type <= 4)
        return glowFamily == 0 ? full[type - 1] : simple[type - 1];
    if (type == 5)
        return "Bloom";
    return "";
}

bool CompositorController::isFullGlowActive() const
{
    if (glowType == 0)
        return false;
    const std::string name = getGlowCompositorName(glowType);
    return name != "GlowSimple0" && name != "GlowSimple1" && name != "GlowSimple2" && name != "GlowSimple3" &&
           name != "Bloom";
}

std::string CompositorController::screenFilterName() const
{
    return screenFilter == 1 ? "ScanLines" : screenFilter == 2 ? "Tiling" : "";
}

void CompositorController::setGlowType(int type)
{
    // Has to come before the assignment, because disableGlow works out the name from the current
    // type; afterwards the old glow would stay on.
    disableGlow();
    // Only 1 to 4 are usable glows: 0 and 5 upwards select 1.
    glowType = (type >= 1 && type <= 4) ? type : 1;
    enableGlow();
}

void CompositorController::nextGlowType()
{
    disableGlow();
    // Steps 1, 2, 3, 4 and back to 1; from 0 it also goes to 1.
    glowType = glowType % 4 + 1;
    enableGlow();
}

void CompositorController::nextGlowFamily()
{
    disableGlow();
    // The type is kept, so "Glow1" changes to "GlowSimple1" and back. The fog follows through
    // enableGlow, as only family 0 counts as a full glow.
    glowFamily = glowFamily == 0 ? 1 : 0;
    enableGlow();
}

void CompositorController::nextScreenFilter()
{
    disableScreenFilter();
    // Cycles through none, "ScanLines" and "Tiling". For 0 the name is empty, so enabling it does
    // nothing.
    screenFilter = (screenFilter + 1) % 3;
    enableScreenFilter();
}

void CompositorController::enableGlow()
{
    if (glowType != 0 && postEffects)
        setCompositorEnabled(getGlowCompositorName(glowType), true);
    // Runs even when no glow was switched on, so the fog still follows the chosen type and family.
    applyFogRule();
}

void CompositorController::disableGlow()
{
    if (glowType != 0)
        setCompositorEnabled(getGlowCompositorName(glowType), false);
}

void CompositorController::enableScreenFilter()
{
    if (postEffects)
        setCompositorEnabled(screenFilterName(), true);
}

void CompositorController::disableScreenFilter() { setCompositorEnabled(screenFilterName(), false); }

void CompositorController::applyPostEffects(bool enabled)
{
    // Set first, because both enable calls read it.
    postEffects = enabled;
    if (enabled)
    {
        enableGlow();
        enableScreenFilter();
        return;
    }
    // Takes in the special effects too, while the over-layers compositor stays on as it is not in
    // this list. Switching back on restores just the glow and the screen filter; the special
    // effects need their own enable calls.
    for (const std::string& name : compositorNames)
        setCompositorEnabled(name, false);
}

void CompositorController::forgetGlowInstances()
{
    if (Ogre::CompositorManager* compositors = Ogre::CompositorManager::getSingletonPtr())
        compositors->unloadAll(true);
    // The pointers must not be used once the viewports are gone. The chosen glow and filter
    // survive, and addCompositors applies them to the next viewport.
    instances.clear();
}

void CompositorController::applyFogRule()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // Without a current scene there is nothing to set; the rule is applied again at the next
    // enableGlow.
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene)
        return;
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    if (!isFullGlowActive())
    {
        sceneManager->setFog(Ogre::FOG_NONE, Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), 0.001f, 0.0f, 1.0f);
        return;
    }
    // The fog the scene stores is the one to show, whichever glow it was set under; a scene
    // without fog leaves the scene manager's fog as it is.
    if (scene->fogMode != Ogre::FOG_NONE)
        sceneManager->setFog(static_cast<Ogre::FogMode>(scene->fogMode), scene->fogColour, scene->fogDensity,
                             scene->fogStart, scene->fogEnd);
}

bool CompositorController::hasInstance(const std::string& name) const
{
    return std::any_of(instances.begin(), instances.end(),
                       [&](Ogre::CompositorInstance* instance) { return instance->getCompositor()->getName() == name; });
}

size_t CompositorController::countEnabled(const std::string& name) const
{
    // Counts across viewports, so the result can exceed 1, and isEnabled is true as soon as one
    // viewport shows the compositor.
    return static_cast<size_t>(std::count_if(instances.begin(), instances.end(), [&](Ogre::CompositorInstance* instance) {
        return instance->getCompositor()->getName() == name && instance->getEnabled();
    }));
}

bool CompositorController::isEnabled(const std::string& name) const { return countEnabled(name) > 0; }
