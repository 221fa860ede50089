/*
 * Builds the fonts, panels and text areas drawn over the 3D picture, and changes their texts,
 * colours and visibility by group number and area name. The constructor sets the categories,
 * defers or builds the fonts and creates the groups; createDebugOverlay then fills them with the
 * text areas that later calls look up by name. Fonts not built yet sit in a file-wide list, and
 * text areas laid out before their font is ready wait in a second one, both under one mutex.
 * Asking for a deferred font builds it and serves the areas waiting for it. destroyAll takes the
 * OGRE elements down, while the destructor only drops the deferred-font state.
 */
#include "GameEngine/Managers/OverlayManager.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MipmapChain.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreUTFString.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace
{
const char* const fontGroup = "General";
const char* const fallbackFontSource = "DejaVuSans.ttf";
const Ogre::ColourValue greyText(0.75f, 0.75f, 0.75f, 1.0f);

// A float as the game writes numbers into texts: general notation, six significant digits.
std::string floatToString(float value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// The result is null when the group has no font of that name, so callers test it before use.
Ogre::FontPtr findFont(const std::string& name)
{
    return Ogre::FontManager::getSingleton().getByName(name, fontGroup);
}

// OGRE renders a TrueType font into a glyph texture without mipmaps, sampled bilinearly. The
// debug lines draw glyphs at under half their size in that texture, and thin strokes then fall
// between the samples: letters vanish ("Hand er"). The texture is made again with a full mipmap
// chain from its own glyphs, read back from it (rendering the glyphs again through the font, the
// texture's loader, took as long as the font's first build), and the font's material samples it
// trilinearly. A later reload through the font keeps the chain: the texture asks for it.
void smoothFontTexture(const Ogre::FontPtr& font)
{
    if (!font || !font->isLoaded() || font->getType() != Ogre::FT_TRUETYPE)
        return;
    Ogre::TexturePtr texture =
        Ogre::TextureManager::getSingleton().getByName(font->getName() + "Texture", font->getGroup());
    if (!texture)
        return;
    // A texture that has mipmaps already is not read back again, so calling this twice for one
    // font costs little; the material settings below are simply set again.
    if (texture->getNumMipmaps() == 0)
    {
        // The first level alone (OGRE 1.12's convertToImage makes room for one level more, left
        // empty, which the new chain would then take as its second level), then the full chain
        // below it made here.
        Ogre::Image glyphs(texture->getFormat(), texture->getWidth(), texture->getHeight());
        texture->getBuffer()->blitToMemory(glyphs.getPixelBox());
        const Ogre::Image chain = withMipmapChain(glyphs, UINT32_MAX);
        // The mipmap count and usage take effect when the texture's hardware storage is created,
        // so the old storage has to go first. The glyphs were copied out above because unloading
        // discards them.
        texture->unload();
        texture->setNumMipmaps(chain.getNumMipmaps());
        texture->setUsage(Ogre::TU_STATIC_WRITE_ONLY);
        texture->loadImage(chain);
    }
    const Ogre::MaterialPtr& material = font->getMaterial();
    if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0)
    {
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        if (pass->getNumTextureUnitStates() > 0)
        {
            // Half a level finer than the screen size asks: strokes and dots stay crisp.
            pass->getTextureUnitState(0)->setTextureFiltering(Ogre::TFO_TRILINEAR);
            pass->getTextureUnitState(0)->setTextureMipmapBias(-0.5f);
        }
    }
}

// A truetype font's glyph texture stays registered as font name + "Texture" after the font
// unloads, and loading again would clash with it: drop it first.
void loadFontAfresh(const Ogre::FontPtr& font)
{
    font->unload();
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(font->getName() + "Texture", font->getGroup()))
        textures.remove(font->getName() + "Texture", font->getGroup());
    font->load();
    smoothFontTexture(font);
}

// The game fonts whose glyph textures are not built yet. Building them is the costliest part
// of the start before the first picture, and the first screen needs few of them or none: a font
// is built when it is first asked for (findUsableFont, a 3D text), and the rest one a frame
// after the first frame (buildNextDeferredFont). Fonts are built by whoever holds the GL context:
// the render thread during set-up and after drawing a frame, the logic thread between the frame
// hand-offs.
std::recursive_mutex deferredFontMutex; // guards deferredFonts, deferredFontBuilder, waitingTextAreas
// The arguments of the postponed buildFont call.
struct DeferredFont
{
    std::string name;
    float size = 0.0f;
    int resolution = 0;
};
std::vector<DeferredFont> deferredFonts;
// The manager that builds them (its createFont with the fallback); null when none stands.
OverlayManager* deferredFontBuilder = nullptr;
// Debug text areas laid out while their font was deferred: area name and group, by font name.
struct WaitingTextArea
{
    std::string fontName;
    int group = 0;
    std::string areaName;
};
std::vector<WaitingTextArea> waitingTextAreas;

// False both for a font that has been built and for a name that was never deferred. It also turns
// false when a build fails, since the entry leaves the list before the build starts.
bool isDeferred(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    for (const DeferredFont& font : deferredFonts)
        if (font.name == name)
            return true;
    return false;
}

// A deferred font that OGRE loads by another way (a text area given the font name directly)
// still gets its mipmapped glyph texture, so every way to a font draws the same glyphs.
class DeferredFontLoadListener : public Ogre::Resource::Listener
{
public:
    // OGRE calls this when a font's load ends. It acts only on fonts still in the list, so a later
    // reload of the same font passes through without effect. The loop is left right after the
    // erase, which invalidates the iterator. Builds started by takeAndBuildDeferredFont do not
    // come here, because that method takes the listener off first.
    void loadingComplete(Ogre::Resource* resource) override
    {
        std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
        for (auto entry = deferredFonts.begin(); entry != deferredFonts.end(); ++entry)
            if (entry->name == resource->getName())
            {
                deferredFonts.erase(entry);
                smoothFontTexture(findFont(resource->getName()));
                return;
            }
    }
};
DeferredFontLoadListener deferredFontLoadListener;

// Pads with spaces on the left up to the width: 59.94 at width 5 becomes one space and 59.9. A
// longer number is not cut.
std::string rateText(float rate, int width)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%*.1f", width, static_cast<double>(rate));
    return text;
}

// 12.39 becomes 12.3 and -12.39 becomes -12.3, while -0.04 shows as 0. A whole value such as 5 is
// written without a decimal.
std::string cutToOneDecimal(float value)
{
    // Cut toward zero to one decimal; adding 0 turns a negative zero into "0".
    const float cut = std::trunc(value * 10.0f) / 10.0f + 0.0f;
    return floatToString(cut);
}

// An exact comparison, alpha included: two colours that differ only in alpha are different here.
bool sameColour(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}

const char* OverlayManager::latinFontFile() { return "DejaVuSans.ttf"; }
const char* OverlayManager::koineFontFile() { return "DejaVuSerif.ttf"; }
const char* OverlayManager::multiLanguageFontFile() { return "wqy-microhei.ttc"; }

OverlayManager::OverlayManager()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        versionText = graphics->getWindowTitle();
    categories.reserve(groupCount);
    categoryFonts.reserve(groupCount);
    createdFonts.reserve(groupCount);
    groups.reserve(groupCount);
    // Comes before the fonts and groups, since createFonts reads the category fonts and
    // createGroup the category names.
    setCategoryFonts();
    // Set before createFonts, which may leave fonts in the list that can only be built through
    // this pointer.
    deferredFontBuilder = this;
    createFonts();
    // The groups exist whatever happened to the fonts: every later layout call expects 0 to 3.
    createGroups();
}

OverlayManager::~OverlayManager()
{
    // The lists are shared by the whole file, so only the manager registered as their builder
    // clears them; an older one going away must not empty those of its successor.
    if (deferredFontBuilder == this)
        forgetDeferredFonts();
}

bool OverlayManager::setCategoryFonts()
{
    categories = {"Information", "Canvas", "Command", "Log"};
    categoryFonts = {"Latin", "MultiLanguage", "MultiLanguage", "MultiLanguage"};
    return true;
}

bool OverlayManager::createFonts()
{
    struct FontCall
    {
        std::string name;
        float size;
        int resolution;
    };
    // The loop below keeps the last call for each name. With Latin and MultiLanguage as the
    // category fonts, what remains is Koine at 16, Latin at 16, MultiLanguage at 24 and UserName
    // at 24, in that order, which is also the order of the deferred list. The MultiLanguage call
    // at 16 is passed over.
    const FontCall calls[] = {
        {categoryFonts[0], 16.0f, 96}, {categoryFonts[2], 16.0f, 96}, {"Koine", 16.0f, 96},
        {"Latin", 16.0f, 96},          {"MultiLanguage", 24.0f, 192}, {"UserName", 24.0f, 192},
    };
    const size_t callCount = sizeof(calls) / sizeof(calls[0]);
    for (size_t index = 0; index < callCount; ++index)
    {
        const FontCall& call = calls[index];
        // A font named again further down is built once, at the size it ends with.
        bool namedAgain = false;
        for (size_t later = index + 1; later < callCount; ++later)
            namedAgain = namedAgain || calls[later].name == call.name;
        if (namedAgain)
            continue;
        deferFont(call.name, call.size, call.resolution);
    }
    return true;
}

void OverlayManager::deferFont(const std::string& name, float size, int resolution)
{
    Ogre::FontPtr font = findFont(name);
    // A font the font script does not declare, or one loaded already, is built at once as before.
    if (!font || font->isLoaded() || font->getType() != Ogre::FT_TRUETYPE)
    {
        buildFont(name, size, resolution);
        return;
    }
    // The size is given now: a load by any other way builds the same glyphs.
    font->setParameter("size", floatToString(size));
    font->setParameter("resolution", toString(resolution));
    // Reports a load that was started elsewhere, so that the font leaves the list and gets its
    // mipmaps then as well.
    font->addListener(&deferredFontLoadListener);
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    deferredFonts.push_back({name, size, resolution});
}

// The first try passes an empty source, which makes createFont keep the one the font script
// declares. The result is true only when that try worked: false is returned even if the fallback
// then loaded, so it does not mean that the font is unusable.
bool OverlayManager::buildFont(const std::string& name, float size, int resolution)
{
    if (createFont(name, "", size, resolution))
        return true;
    // The declared source is missing (or the font was never declared): build it from the
    // TrueType file every machine of the game has, so that no text is left without glyphs.
    logLine("OverlayManager: font \"" + name + "\" could not be loaded; falling back to " + fallbackFontSource);
    if (!createFont(name, fallbackFontSource, size, resolution))
        logLine("OverlayManager: fallback for font \"" + name + "\" failed too");
    return false;
}

// The result says whether the font was in the list, not whether its build succeeded.
bool OverlayManager::takeAndBuildDeferredFont(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    for (auto entry = deferredFonts.begin(); entry != deferredFonts.end(); ++entry)
    {
        if (entry->name != name)
            continue;
        // Copied because the erase destroys the entry. The entry goes before the build, so a font
        // that fails is not tried again and the loop in buildAllDeferredFonts comes to an end.
        const DeferredFont font = *entry;
        deferredFonts.erase(entry);
        if (Ogre::FontPtr declared = findFont(name))
            declared->removeListener(&deferredFontLoadListener);
        buildFont(font.name, font.size, font.resolution);
        return true;
    }
    return false;
}

void OverlayManager::buildDeferredFont(const std::string& name)
{
    // Held across both steps, so that no other thread finds the font off the list while its areas
    // are still without it. Both steps lock the same mutex again, which only a recursive one
    // allows.
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    if (takeAndBuildDeferredFont(name))
        giveBuiltFontsToWaitingAreas();
}

// Returns true when a font was taken from the list, even if its build failed, and false once the
// list is empty. It does not hand the font to waiting text areas; giveBuiltFontsToWaitingAreas
// does that, as buildAllDeferredFonts shows.
bool OverlayManager::buildNextDeferredFont()
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    if (deferredFonts.empty())
        return false;
    // A font that a shown group's text areas wait for goes first (a notification at the start).
    std::string next = deferredFonts.front().name;
    // The isDeferred test matters: an area can still be waiting for a font that has been built
    // already. Choosing that name would build nothing and still return true, and
    // buildAllDeferredFonts would never leave its loop.
    for (const WaitingTextArea& waiting : waitingTextAreas)
        if (isOverlayVisible(waiting.group) && isDeferred(waiting.fontName))
        {
            next = waiting.fontName;
            break;
        }
    takeAndBuildDeferredFont(next);
    return true;
}

void OverlayManager::giveBuiltFontsToWaitingAreas()
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    // The ready areas are moved out before any font is set. findUsableFont below may build a
    // fallback font, which calls this method again and erases from waitingTextAreas; a loop still
    // running over that list would be left with an invalid iterator.
    std::vector<WaitingTextArea> ready;
    for (auto waiting = waitingTextAreas.begin(); waiting != waitingTextAreas.end();)
    {
        if (isDeferred(waiting->fontName))
        {
            ++waiting;
            continue;
        }
        ready.push_back(*waiting);
        waiting = waitingTextAreas.erase(waiting);
    }
    for (const WaitingTextArea& waiting : ready)
    {
        Ogre::TextAreaOverlayElement* area = findTextArea(waiting.group, waiting.areaName);
        // A font whose build failed is no longer deferred, so its areas arrive here too and get
        // the first fallback font that is loaded. An area that no longer exists, or a lack of any
        // loaded font, leaves nothing to set.
        const std::string usable = findUsableFont(waiting.fontName);
        if (area && !usable.empty())
            area->setFontName(usable, fontGroup);
    }
}

void OverlayManager::buildAllDeferredFonts()
{
    // Each pass takes one entry off the list whether or not the build works, so the loop ends. The
    // waiting areas are served once, after the last font.
    while (buildNextDeferredFont())
    {
    }
    giveBuiltFontsToWaitingAreas();
}

void OverlayManager::forgetDeferredFonts()
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    // findFont needs a living font manager, and the destructor may run when OGRE has already
    // dropped it. Fonts that do still exist lose the listener, so a later load no longer reports
    // here.
    if (Ogre::FontManager::getSingletonPtr())
        for (const DeferredFont& deferred : deferredFonts)
            if (Ogre::FontPtr font = findFont(deferred.name))
                font->removeListener(&deferredFontLoadListener);
    deferredFonts.clear();
    waitingTextAreas.clear();
    deferredFontBuilder = nullptr;
}

// An unknown font is created as TrueType and noted in createdFonts. A known one keeps its source
// unless a new one is given. A loaded font is rebuilt only when its size, resolution or source
// changes; one that is not loaded is loaded now. The result tells whether the font ended up
// loaded, and an OGRE exception becomes a log line and false.
bool OverlayManager::createFont(const std::string& name, const std::string& source, float size, int resolution)
{
    try
    {
        Ogre::FontManager& fonts = Ogre::FontManager::getSingleton();
        Ogre::FontPtr font = fonts.getByName(name, fontGroup);
        if (!font)
        {
            font = fonts.create(name, fontGroup);
            font->setType(Ogre::FT_TRUETYPE);
            font->setSource(source);
            // Printable ASCII and the upper part of Latin-1; the codes 127 to 159 between them are
            // control codes without glyphs. Further characters come in through addFontCodePoints.
            font->addCodePointRange(Ogre::Font::CodePointRange(32, 126));
            font->addCodePointRange(Ogre::Font::CodePointRange(160, 255));
            createdFonts.push_back(name);
        }
        else if (!source.empty())
        {
            font->setSource(source);
        }
        // Has to be worked out before the two setParameter calls overwrite the old values. A font
        // loaded at 16 and asked for at 24 is rebuilt; asked for at 16 again with the same
        // resolution, it keeps its texture.
        const bool resized = font->getTrueTypeSize() != size || font->getTrueTypeResolution() != static_cast<unsigned>(resolution);
        font->setParameter("size", floatToString(size));
        font->setParameter("resolution", toString(resolution));
        if (font->isLoaded() && (resized || !source.empty()))
            loadFontAfresh(font);
        else if (!font->isLoaded())
        {
            // A font that is not loaded can still have a glyph texture registered from an earlier
            // load, so the same clash as in loadFontAfresh has to be avoided here.
            Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
            if (textures.resourceExists(name + "Texture", fontGroup))
                textures.remove(name + "Texture", fontGroup);
            font->load();
        }
        // Needed for the plain load above. After loadFontAfresh the mipmaps are normally there
        // already, and only the material settings are repeated.
        smoothFontTexture(font);
        return font->isLoaded();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("OverlayManager: font \"" + name + "\" (source \"" + source + "\"): " + error.getDescription());
        // Puts the font back into the unloaded state, so the fallback try in buildFont goes
        // through the plain load branch.
        if (Ogre::FontPtr font = findFont(name))
            font->unload();
        return false;
    }
}

void OverlayManager::createGroups()
{
    for (int index = 0; index < groupCount; ++index)
        createGroup(index, "TranslucentWhite", 0.25f);
}

// The category gives the OGRE names, so index 0 makes Information_Overlay and Information_Panel.
// The panel starts with no height and grows as addTextArea stacks lines in it. Positions and sizes
// are fractions of the screen: 0.02 is two hundredths of its width or height.
void OverlayManager::createGroup(int index, const std::string& materialName, float width)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    const std::string& category = categories[static_cast<size_t>(index)];
    OverlayGroup group;
    group.overlay = overlays.create(category + "_Overlay");
    group.panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", category + "_Panel"));
    group.panel->setMetricsMode(Ogre::GMM_RELATIVE);
    group.panel->setPosition(0.02f, 0.02f);
    group.panel->setDimensions(width, 0.0f);
    // An unknown material makes OGRE throw. The panel is kept without one, because the text areas
    // still need it as their parent.
    try
    {
        group.panel->setMaterialName(materialName, fontGroup);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("OverlayManager: panel material \"" + materialName + "\" is missing; the panel has none");
    }
    group.overlay->add2D(group.panel);
    group.overlay->show();
    group.panel->show();
    groups.push_back(group);
}

// A bad group number throws here, while setOverlayVisible ignores it. After destroyAll has emptied
// the list, every number is a bad one.
OverlayGroup& OverlayManager::groupAt(int group)
{
    if (group < 0 || static_cast<size_t>(group) >= groups.size())
        throw std::out_of_range("overlay group " + std::to_string(group));
    return groups[static_cast<size_t>(group)];
}

// Two kinds of miss are told apart: a group that does not exist throws, while a name the group
// does not hold gives null.
Ogre::TextAreaOverlayElement* OverlayManager::findTextArea(int group, const std::string& name) const
{
    if (group < 0 || static_cast<size_t>(group) >= groups.size())
        throw std::out_of_range("overlay group " + std::to_string(group));
    for (Ogre::TextAreaOverlayElement* area : groups[static_cast<size_t>(group)].textAreas)
        if (area->getName() == name)
            return area;
    return nullptr;
}

// A name the group holds selects that one area; any other name selects all areas of the group. A
// misspelt name therefore changes every text of the group instead of none.
std::vector<Ogre::TextAreaOverlayElement*> OverlayManager::selectTextAreas(int group, const std::string& name)
{
    if (Ogre::TextAreaOverlayElement* area = findTextArea(group, name))
        return {area};
    return groupAt(group).textAreas;
}

void OverlayManager::setText(int group, const std::string& name, const std::string& utf8Text)
{
    Ogre::UTFString text;
    text.assign(utf8Text); // std::string input is read as UTF-8
    setTextWide(group, name, text);
}

void OverlayManager::setTextWide(int group, const std::string& name, const Ogre::UTFString& text)
{
    for (Ogre::TextAreaOverlayElement* area : selectTextAreas(group, name))
        area->setCaption(text);
}

void OverlayManager::setTextColour(int group, const std::string& name, const Ogre::ColourValue& colour)
{
    for (Ogre::TextAreaOverlayElement* area : selectTextAreas(group, name))
        area->setColour(colour);
}

void OverlayManager::setTextAlpha(int group, const std::string& name, float alpha)
{
    for (Ogre::TextAreaOverlayElement* area : selectTextAreas(group, name))
    {
        // Each area keeps its own red, green and blue, so a whole group can be faded without
        // becoming one colour.
        Ogre::ColourValue colour = area->getColour();
        colour.a = alpha;
        area->setColour(colour);
    }
}

void OverlayManager::setOverlayVisible(int group, bool visible)
{
    if (group < 0 || static_cast<size_t>(group) >= groups.size())
        return;
    // One bit per group: group 0 uses 1 and group 3 uses 8. The mask is changed together with
    // OGRE's overlay, so isOverlayVisible can answer from the mask alone.
    const uint32_t bit = 1u << group;
    if (visible)
        visibleGroups |= bit;
    else
        visibleGroups &= ~bit;
    if (visible)
        groups[static_cast<size_t>(group)].overlay->show();
    else
        groups[static_cast<size_t>(group)].overlay->hide();
}

bool OverlayManager::isOverlayVisible(int group) const
{
    // The limit is the number of bits, not of groups: shifting a 32-bit mask by 32 or more is
    // undefined.
    if (group < 0 || group >= 32)
        return false;
    return (visibleGroups >> group) & 1u;
}

// Only stored here. updateDebugOverlay applies it on its next full pass and reads four zeros as
// nothing pending, so that one colour cannot be requested this way.
void OverlayManager::setPendingTextColour(const Ogre::ColourValue& colour) { pendingTextColour = colour; }

void OverlayManager::applyPendingTextColour()
{
    // Only areas that still have exactly the current colour follow the change; the grey debug
    // lines keep theirs. The comparison needs the old currentTextColour, so that is replaced after
    // the loop, and the zeros then mark the request as done.
    for (OverlayGroup& group : groups)
        for (Ogre::TextAreaOverlayElement* area : group.textAreas)
            if (sameColour(area->getColour(), currentTextColour))
                area->setColour(pendingTextColour);
    currentTextColour = pendingTextColour;
    pendingTextColour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
}

// Throws for a group that does not exist. The name must be new among OGRE's overlay elements, and
// it is the key by which later calls find the area.
void OverlayManager::addTextArea(int group, const std::string& name, TextAlignment alignment, bool stacked,
                                 float characterHeight)
{
    OverlayGroup& target = groupAt(group);
    const std::string& fontName = categoryFonts.at(static_cast<size_t>(group));
    Ogre::TextAreaOverlayElement* area = static_cast<Ogre::TextAreaOverlayElement*>(
        Ogre::OverlayManager::getSingleton().createOverlayElement("TextArea", name));
    area->setMetricsMode(Ogre::GMM_RELATIVE);
    area->setCharHeight(characterHeight);
    area->setSpaceWidth(characterHeight * 0.3f);
    // The position is the point the text is aligned to: in a panel 0.38 wide it is 0 for left,
    // 0.19 for centre and 0.38 for right. The width is read only now, so setPanelWidth has to come
    // before the areas are added.
    const float width = target.panel->getWidth();
    float left = 0.0f;
    if (alignment == TextAlignmentRight)
        left += width;
    else if (alignment == TextAlignmentCentre)
        left += width * 0.5f;
    // A stacked area starts at the panel's present height, which grows by the character height
    // further down. After lines of 0.03 and 0.015 the third starts at 0.045. An area that is not
    // stacked sits at the top and leaves the height alone.
    area->setPosition(left, stacked ? target.panel->getHeight() : 0.0f);
    area->setDimensions(width, characterHeight);
    area->setAlignment(alignment == TextAlignmentRight    ? Ogre::TextAreaOverlayElement::Right
                       : alignment == TextAlignmentCentre ? Ogre::TextAreaOverlayElement::Center
                                                          : Ogre::TextAreaOverlayElement::Left);
    area->setColour(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
    // A category whose font could not be built draws with another loaded font; with no font at
    // all the text area stays empty instead of failing. A font not built yet is given to the
    // area when it is built (the debug lines are hidden at the start).
    {
        // Test and entry share one lock. If the font were built between them, the area would be
        // queued after the hand-over meant for it.
        std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
        if (isDeferred(fontName))
            waitingTextAreas.push_back({fontName, group, name});
        else
        {
            const std::string usable = findUsableFont(fontName);
            if (!usable.empty())
                area->setFontName(usable, fontGroup);
        }
    }
    area->setCaption("Default_Text");
    target.textAreas.push_back(area);
    if (stacked)
        target.panel->setHeight(target.panel->getHeight() + characterHeight);
    target.panel->addChild(area);
    area->show();
}

void OverlayManager::setPanelPosition(int group, float left, float top) { groupAt(group).panel->setPosition(left, top); }

void OverlayManager::setPanelWidth(int group, float width) { groupAt(group).panel->setWidth(width); }

void OverlayManager::setPanelMaterial(int group, const std::string& materialName)
{
    OverlayGroup& target = groupAt(group);
    try
    {
        target.panel->setMaterialName(materialName, fontGroup);
    }
    catch (const Ogre::Exception&)
    {
        logLine("OverlayManager: panel material \"" + materialName + "\" is missing; the panel keeps its own");
    }
}

// Works on group 0 only. The letters shrink inside an unchanged box and move down by half the
// height set free, which keeps them centred: a line of 0.03 with fraction 0.6 gets letters of
// 0.018 and moves down by 0.006. The space width follows the letter height. As the box keeps its
// height, a second call would move the text down again.
void OverlayManager::fitTextHeight(const std::string& name, float fraction)
{
    Ogre::TextAreaOverlayElement* area = findTextArea(0, name);
    if (!area)
        return;
    const float height = area->getHeight();
    const float characterHeight = height * fraction;
    area->setCharHeight(characterHeight);
    area->setSpaceWidth(characterHeight * 0.3f);
    area->setTop(area->getTop() + (height - characterHeight) * 0.5f);
}

// The fraction is of the area's width, not the screen's: 0.02 in an area 0.38 wide moves it by
// 0.0076. The shift is added to the present position, so repeated calls add up.
void OverlayManager::indentText(int group, const std::string& name, float fraction)
{
    Ogre::TextAreaOverlayElement* area = findTextArea(group, name);
    if (area)
        area->setLeft(area->getLeft() + area->getWidth() * fraction);
}

// Works on group 2 only, with the fraction taken of the letter height: 0.12 of 0.018 lowers the
// text by 0.00216.
void OverlayManager::lowerText(const std::string& name, float fraction)
{
    Ogre::TextAreaOverlayElement* area = findTextArea(2, name);
    if (area)
        area->setTop(area->getTop() + area->getCharHeight() * fraction);
}

// Works on group 2 only, and a name that group does not hold sets the font of all its areas. When
// neither the font nor a fallback can be had, the areas keep what they have.
void OverlayManager::setTextFont(const std::string& name, const std::string& fontName)
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    const bool deferred = isDeferred(fontName);
    // findUsableFont would build a deferred font on the spot, so for such a font only the name is
    // kept and the areas are queued below.
    const std::string usable = deferred ? fontName : findUsableFont(fontName);
    if (usable.empty())
        return;
    for (Ogre::TextAreaOverlayElement* area : selectTextAreas(2, name))
    {
        // Earlier waits of this area are dropped first. addTextArea may have queued the command
        // prompt for MultiLanguage, and that font, once built, would otherwise replace the one
        // chosen here.
        for (auto waiting = waitingTextAreas.begin(); waiting != waitingTextAreas.end();)
            waiting = waiting->group == 2 && waiting->areaName == area->getName() ? waitingTextAreas.erase(waiting)
                                                                                  : waiting + 1;
        if (deferred)
            waitingTextAreas.push_back({fontName, 2, area->getName()});
        else
            area->setFontName(usable, fontGroup);
    }
}

void OverlayManager::createDebugOverlay()
{
    struct DebugLine
    {
        const char* name;
        TextAlignment alignment;
        float characterHeight;
        Ogre::ColourValue colour;
        std::string text;
    };
    // The order is the order on the screen, from top to bottom. The heights add up to 0.195: 0.03,
    // nine lines of 0.015 and 0.03 again. updateDebugOverlay finds the lines by these names, so a
    // rename has to be made in both places.
    const DebugLine lines[] = {
        {"Version_TextArea", TextAlignmentCentre, 0.03f, currentTextColour, versionText},
        {"FramesPerSecond_TextArea", TextAlignmentLeft, 0.015f, greyText, "FPS: "},
        {"BatchCount_TextArea", TextAlignmentLeft, 0.015f, greyText, "BATCH COUNT: "},
        {"CameraHandler_TextArea", TextAlignmentLeft, 0.015f, greyText, "CAMERA: "},
        {"ViewerPosition_TextArea", TextAlignmentLeft, 0.015f, greyText, "VIEWER: "},
        {"Mouse_TextArea", TextAlignmentLeft, 0.015f, greyText, "MOUSE: "},
        {"Backup_TextArea", TextAlignmentLeft, 0.015f, greyText, "BACKUP: "},
        {"Saving_TextArea", TextAlignmentLeft, 0.015f, greyText, "SAVING: "},
        {"Attract_TextArea", TextAlignmentLeft, 0.015f, greyText, "ATTRACT: "},
        {"Misc_TextArea", TextAlignmentLeft, 0.015f, greyText, "MISC: "},
        {"Messages_TextArea", TextAlignmentLeft, 0.03f, Ogre::ColourValue(1.0f, 0.0f, 0.0f, currentTextColour.a),
         "MESSAGES: "},
    };
    setPanelPosition(0, 0.02f, 0.02f);
    // Set before the text areas are added, because each takes its width and its alignment point
    // from the panel.
    setPanelWidth(0, 0.38f);
    setPanelMaterial(0, "TranslucentWhite");
    for (const DebugLine& line : lines)
    {
        addTextArea(0, line.name, line.alignment, true, line.characterHeight);
        setTextColour(0, line.name, line.colour);
        setText(0, line.name, line.text.empty() ? " " : line.text);
        if (std::string(line.name) == "Version_TextArea")
            fitTextHeight(line.name, 0.6f);
        else
            indentText(0, line.name, 0.02f);
    }

    setPanelPosition(1, 0.02f, 0.9f);
    setPanelWidth(1, 0.96f);
    setPanelMaterial(1, "OverlayInvisible");
    addTextArea(1, "Canvas_Main_TextArea", TextAlignmentLeft, true, 0.025f);
    setTextColour(1, "Canvas_Main_TextArea", greyText);
    setText(1, "Canvas_Main_TextArea", " ");
    indentText(1, "Canvas_Main_TextArea", 0.0075f);
    // createGroup leaves each overlay shown, so groups 1 to 3 are hidden explicitly once laid out.
    // Group 0 is not switched in this method.
    setOverlayVisible(1, false);

    setPanelPosition(2, 0.02f, 0.95f);
    setPanelWidth(2, 0.96f);
    setPanelMaterial(2, "OverlayInvisible");
    addTextArea(2, "Command_Prompt_TextArea", TextAlignmentLeft, true, 0.018f);
    setTextFont("Command_Prompt_TextArea", "Latin");
    setTextColour(2, "Command_Prompt_TextArea", greyText);
    setText(2, "Command_Prompt_TextArea", "M>");
    lowerText("Command_Prompt_TextArea", 0.12f);
    indentText(2, "Command_Prompt_TextArea", 0.0075f);
    // Not stacked, so the input shares the prompt's line. Its larger indent, 0.0288 against the
    // prompt's 0.0072, places it to the right of the prompt.
    addTextArea(2, "Command_Input_TextArea", TextAlignmentLeft, false, 0.025f);
    setTextColour(2, "Command_Input_TextArea", greyText);
    setText(2, "Command_Input_TextArea", " ");
    indentText(2, "Command_Input_TextArea", 0.03f);
    setOverlayVisible(2, false);

    // The notification log: an icon, a title and a line of text in a box at the top right,
    // shown by the notification log one notification at a time.
    setPanelPosition(3, 0.62f, 0.04f);
    setPanelWidth(3, 0.36f);
    setPanelMaterial(3, "TranslucentWhite");
    // NotificationLog::update writes to these three areas by name. If a name here differed, its
    // text would go to all three, since an unknown name selects the whole group.
    addTextArea(3, "Log_Icon_TextArea", TextAlignmentLeft, true, 0.04f);
    setText(3, "Log_Icon_TextArea", " ");
    indentText(3, "Log_Icon_TextArea", 0.01f);
    addTextArea(3, "Log_Title_TextArea", TextAlignmentLeft, true, 0.03f);
    setText(3, "Log_Title_TextArea", " ");
    indentText(3, "Log_Title_TextArea", 0.01f);
    addTextArea(3, "Log_Data_TextArea", TextAlignmentLeft, true, 0.022f);
    setText(3, "Log_Data_TextArea", " ");
    indentText(3, "Log_Data_TextArea", 0.01f);
    setOverlayVisible(3, false);
}

void OverlayManager::updateDebugOverlay()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // Nothing is updated while the group is hidden, so a pending text colour waits as well until
    // the group is shown again.
    if (!isOverlayVisible(0) || !graphics || !graphics->getCurrentScene() || groups.empty())
        return;
    // The viewer is the first camera rig's current camera handler: its mode name and position.
    CameraRig* rig = graphics->getCurrentScene()->getFirstCameraRig();
    // Without a rig or a current handler the whole update is left out, not only the camera lines:
    // the lines keep their last texts.
    CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    if (!handler)
        return;
    const Ogre::Vector3 position = handler->position;
    Ogre::RenderWindow* window = graphics->renderWindow;

    if (!sameColour(pendingTextColour, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f)))
        applyPendingTextColour();

    setText(0, "Version_TextArea", versionText.empty() ? " " : versionText);
    if (GameClock* clock = Singleton<GameClock>::instance)
        setText(0, "FramesPerSecond_TextArea", "FPS:  C:" + rateText(clock->passesPerSecond, 9) + "  G:" +
                                                   rateText(clock->renderStepsPerSecond, 5) + "  P:" +
                                                   rateText(clock->logicStepsPerSecond, 5));
    if (window)
        setText(0, "BatchCount_TextArea",
                "BATCH COUNT: " + toString(static_cast<unsigned int>(window->getStatistics().batchCount)));
    setText(0, "CameraHandler_TextArea", "CAMERA: " + handler->getModeName());
    setText(0, "ViewerPosition_TextArea", "VIEWER: " + cutToOneDecimal(position.x) + ", " +
                                              cutToOneDecimal(position.y) + ", " + cutToOneDecimal(position.z));
    if (InputManager* input = Singleton<InputManager>::instance)
        setText(0, "Mouse_TextArea",
                "MOUSE: " + toString(input->mouseState.x.abs) + " / " + toString(input->mouseState.y.abs));
    const uint32_t now = Singleton<GameClock>::instance ? Singleton<GameClock>::instance->realMs : 0;
    // A time of 0 means that there is no screenshot to report. With one at 2500 the message shows
    // at 5000 (2500 ms later) and is gone at 5500, when the difference reaches 3000. The blank in
    // the other case removes it again.
    const bool recentScreenshot = graphics->lastScreenshotTime != 0 && now - graphics->lastScreenshotTime < 3000;
    setText(0, "Messages_TextArea", recentScreenshot ? "SCREENSHOT" : " ");
}

void OverlayManager::destroyAll()
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    for (OverlayGroup& group : groups)
    {
        // Taken down from the inside out: the text areas, then their panel, then the overlay that
        // holds it. The pointers kept in the group are dead afterwards, so the lists are cleared.
        for (Ogre::TextAreaOverlayElement* area : group.textAreas)
            overlays.destroyOverlayElement(area->getName());
        group.textAreas.clear();
        overlays.destroyOverlayElement(group.panel->getName());
        overlays.destroy(group.overlay);
    }
    groups.clear();
    // Also drops the waiting entries, which name text areas that were destroyed just above.
    if (deferredFontBuilder == this)
        forgetDeferredFonts();
    // Only fonts that createFont had to create itself are unloaded; those declared in a font
    // script stay as they are.
    for (const std::string& name : createdFonts)
        if (Ogre::FontPtr font = findFont(name))
            font->unload();
    createdFonts.clear();
    categories.clear();
    categoryFonts.clear();
    visibleGroups = 0;
}

// Gives the font a range of one character for each character of the texts that it does not cover
// yet. The glyph texture holds only the ranges known when the font was loaded, so a loaded font is
// built again, once, after all texts have been read.
void addFontCodePoints(const std::string& fontName, const std::vector<Ogre::UTFString>& texts)
{
    Ogre::FontPtr font = findFont(fontName);
    if (!font)
        return;
    bool added = false;
    for (const Ogre::UTFString& text : texts)
    {
        // Stepped by whole characters: the string stores UTF-16, where a character above U+FFFF
        // takes two units, and a plain increment would stop between them.
        for (Ogre::UTFString::const_iterator character = text.begin(); character != text.end(); character.moveNext())
        {
            const Ogre::UTFString::unicode_char codePoint = character.getCharacter();
            // Codes up to 126, line breaks included, are never added here; the font's own ranges
            // have to supply the ASCII letters.
            if (codePoint == 10 || codePoint <= 126)
                continue;
            bool covered = false;
            // The list is read afresh for each character, so one that was just added counts as
            // covered and a repeated character gets a single range.
            for (const Ogre::Font::CodePointRange& range : font->getCodePointRangeList())
                if (range.first <= codePoint && codePoint <= range.second)
                {
                    covered = true;
                    break;
                }
            if (!covered)
            {
                font->addCodePointRange(Ogre::Font::CodePointRange(codePoint, codePoint));
                added = true;
            }
        }
    }
    // A font that is not loaded keeps the new ranges and uses them at its first load. Calling this
    // while the font is still deferred therefore saves building it twice.
    if (!added || !font->isLoaded())
        return;
    try
    {
        loadFontAfresh(font);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("OverlayManager: font \"" + fontName + "\" could not be rebuilt with new glyphs: " +
                error.getDescription());
    }
}

// The texture is filled again by its loader, the font. Before the font has been built there is no
// such texture, and nothing happens.
void reloadFontTexture(const std::string& fontName)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(fontName + "Texture", fontGroup);
    if (texture)
        texture->reload();
}

// Tries the requested font first, then the four fixed names in order, and returns the first that
// is loaded, or an empty name when none is. It may build fonts on the way, so it has to run where
// the GL context is held.
std::string findUsableFont(const std::string& fontName)
{
    if (!Ogre::FontManager::getSingletonPtr())
        return "";
    buildDeferredFont(fontName);
    if (Ogre::FontPtr font = findFont(fontName))
        if (font->isLoaded())
            return fontName;
    for (const char* name : {"Latin", "MultiLanguage", "Koine", "UserName"})
    {
        // Each fallback is built only when its turn comes, so the search stops at the first loaded
        // font without the cost of the rest.
        buildDeferredFont(name);
        if (Ogre::FontPtr font = findFont(name))
            if (font->isLoaded())
                return name;
    }
    return "";
}

void buildDeferredFont(const std::string& fontName)
{
    std::lock_guard<std::recursive_mutex> lock(deferredFontMutex);
    // Without a registered manager there is nobody to build the font, and the call does nothing.
    // The same holds for a font that is not deferred, so callers need not check first.
    if (deferredFontBuilder && isDeferred(fontName))
        deferredFontBuilder->buildDeferredFont(fontName);
}
