#pragma once
// The game's full-screen post-processing on every registered viewport: a glow (two families,
// four variants), a screen filter ("ScanLines" or "Tiling") and three special effects
// ("MotionBlur", "RedEye", "OldTV"). It installs the "Glow" material-scheme listener that draws
// every object without a "Glow" technique black in the glow passes, and shows the scene's fog
// only together with a full glow. Exists only while compositors are on in the graphics options.

#include <OgreMaterialManager.h>

#include <string>
#include <vector>

namespace Ogre
{
class CompositorInstance;
class Viewport;
}

// Objects without a "Glow" technique render with the black "GlowBlackMaterial" in scheme "Glow".
class GlowSchemeListener : public Ogre::MaterialManager::Listener
{
public:
    GlowSchemeListener();
    ~GlowSchemeListener() override;
    Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                          Ogre::Material* originalMaterial, unsigned short lodIndex,
                                          const Ogre::Renderable* renderable) override;

private:
    Ogre::MaterialPtr blackMaterial;
};

class CompositorController
{
public:
    CompositorController();
    virtual ~CompositorController();
    CompositorController(const CompositorController&) = delete;
    CompositorController& operator=(const CompositorController&) = delete;

    // Adds all compositors to the viewport's chain (disabled), then enables the current glow and
    // screen filter. Each camera rig's viewport is registered through it. Last comes the
    // always enabled "OverLayers", which draws the render queues above the skies (menus raised
    // over a run) over the chain's picture; it is not among compositorNames, whose compositors
    // the post effects switch.
    void addCompositors(Ogre::Viewport* viewport);
    static constexpr const char* overLayersName = "OverLayers";

    void setGlowType(int type);
    void nextGlowType();
    void nextGlowFamily();
    void nextScreenFilter();
    void enableGlow();
    void disableGlow();
    void enableScreenFilter();
    void disableScreenFilter();
    void applyPostEffects(bool enabled);
    void enableMotionBlur() { setCompositorEnabled("MotionBlur", postEffects); }
    void enableRedEye() { setCompositorEnabled("RedEye", postEffects); }
    void enableOldTV() { setCompositorEnabled("OldTV", postEffects); }
    void disableMotionBlur() { setCompositorEnabled("MotionBlur", false); }
    void disableRedEye() { setCompositorEnabled("RedEye", false); }
    void disableOldTV() { setCompositorEnabled("OldTV", false); }

    // The glow compositor of a glow type in the current family (empty for none).
    std::string getGlowCompositorName(int type) const;
    bool isFullGlowActive() const;
    // At a state reset the viewports go away: OGRE's reloadable compositors are unloaded and
    // the instances forgotten; the next rigs add theirs again.
    void forgetGlowInstances();

    // Whether any instance created from the named compositor exists / is enabled.
    bool hasInstance(const std::string& name) const;
    bool isEnabled(const std::string& name) const;
    size_t countEnabled(const std::string& name) const;

    bool postEffects = true;
    int glowType = 3;
    int screenFilter = 0;
    int glowFamily = 0;
    std::vector<std::string> compositorNames;
    std::vector<Ogre::CompositorInstance*> instances;
    std::vector<Ogre::MaterialManager::Listener*> schemeListeners;

private:
    void setCompositorEnabled(const std::string& name, bool enabled);
    std::string screenFilterName() const;
    // Shows the current scene's stored fog while a full glow is active, and no fog otherwise.
    void applyFogRule();
};
