#pragma once
// The game's own two-dimensional text over the 3D view: four overlay groups, one per text
// category ("Information", "Canvas", "Command", "Log"), each an OGRE overlay with one panel and
// that panel's text areas. It also knows the font of each category, builds the game's TrueType
// fonts at run time, adds glyphs when a language needs characters beyond ASCII and fills the
// debug-information group (group 0) once per render step.
//
// Threads: construction and createDebugOverlay run on the render thread during the graphics
// manager's set-up, buildNextDeferredFont on the render thread after it drew a frame; everything
// else on the logic thread while it holds the GL context.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <OgreColourValue.h>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
class UTFString;
}

// Where a text area's text starts: at its left edge, ending at its right edge, or centred.
enum TextAlignment : int32_t
{
    TextAlignmentLeft = 0,
    TextAlignmentRight = 1,
    TextAlignmentCentre = 2
};

// One overlay group: the overlay category + "_Overlay", its only root element, the panel
// category + "_Panel", and the panel's text areas in creation order. OGRE owns the objects.
struct OverlayGroup
{
    Ogre::Overlay* overlay = nullptr;
    Ogre::OverlayContainer* panel = nullptr;
    std::vector<Ogre::TextAreaOverlayElement*> textAreas;
};

class OverlayManager
{
public:
    static constexpr int groupCount = 4;

    // The TrueType files the game fonts are built from (fonts-dejavu-core; fonts-wqy-microhei for
    // the wide "MultiLanguage" font, Latin and Chinese and Japanese in one face).
    static const char* latinFontFile();
    static const char* koineFontFile();
    static const char* multiLanguageFontFile();

    // Puts the fonts' building off (createFonts) and builds the four groups. A font that cannot be
    // built falls back to another one; the groups are created whatever happens to the fonts, so
    // later layout calls always find them.
    OverlayManager();
    virtual ~OverlayManager();
    OverlayManager(const OverlayManager&) = delete;
    OverlayManager& operator=(const OverlayManager&) = delete;

    // Kept for the graphics manager's set-up order; construction does the work.
    void initialise() {}
    // Lays out groups 0 to 2 (debug lines, canvas line, command line).
    void createDebugOverlay();
    // Destroys every group and the fonts this manager created.
    void destroyAll();
    // Once per render step, before the frame is handed over: the live figures of group 0.
    void updateDebugOverlay();

    // Text operations: group 0..3 (anything else throws std::out_of_range before changing
    // anything); the text area of that name, or every text area of the group when none has it.
    void setText(int group, const std::string& name, const std::string& utf8Text);
    void setTextWide(int group, const std::string& name, const Ogre::UTFString& text);
    void setTextColour(int group, const std::string& name, const Ogre::ColourValue& colour);
    void setTextAlpha(int group, const std::string& name, float alpha);
    void setOverlayVisible(int group, bool visible);
    bool isOverlayVisible(int group) const;
    // The colour the next debug update gives every text that still has the current text colour.
    void setPendingTextColour(const Ogre::ColourValue& colour);
    void applyPendingTextColour();

    // Layout operations (relative metrics).
    void addTextArea(int group, const std::string& name, TextAlignment alignment, bool stacked, float characterHeight);
    void setPanelPosition(int group, float left, float top);
    void setPanelWidth(int group, float width);
    void setPanelMaterial(int group, const std::string& materialName);
    void fitTextHeight(const std::string& name, float fraction); // group 0
    void indentText(int group, const std::string& name, float fraction);
    void lowerText(const std::string& name, float fraction);                       // group 2
    void setTextFont(const std::string& name, const std::string& fontName);       // group 2

    // Fonts. createFonts defers the game fonts the font script declares: each is built on first
    // use (findUsableFont, a 3D text) or by buildNextDeferredFont, which the graphics manager calls
    // once a frame after the first one.
    bool setCategoryFonts();
    bool createFonts();
    void deferFont(const std::string& name, float size, int resolution);
    // createFont, then the fallback source when the font's own fails; true when the own loaded.
    bool buildFont(const std::string& name, float size, int resolution);
    // Builds the font now when it is deferred, and gives it to the text areas waiting for it.
    void buildDeferredFont(const std::string& name);
    // Builds one deferred font (the one a shown group waits for first); false when none was left.
    // It touches no text area: the render thread calls it after drawing a frame, while the
    // logic thread may be changing texts.
    bool buildNextDeferredFont();
    // The debug text areas laid out while their font was deferred take it once it is built
    // (the logic thread, between the frame hand-offs).
    void giveBuiltFontsToWaitingAreas();
    void buildAllDeferredFonts();
    // Creates (or re-sizes) a TrueType font in group "General" and loads it; true when it loaded.
    bool createFont(const std::string& name, const std::string& source, float size, int resolution);

    // Read access for the debug update, other services and tests.
    const OverlayGroup& getGroup(int group) const { return groups.at(static_cast<size_t>(group)); }
    size_t getGroupCount() const { return groups.size(); }
    Ogre::TextAreaOverlayElement* findTextArea(int group, const std::string& name) const;
    const std::string& getCategoryFont(int group) const { return categoryFonts.at(static_cast<size_t>(group)); }
    const std::string& getVersionText() const { return versionText; }
    const Ogre::ColourValue& getCurrentTextColour() const { return currentTextColour; }
    const Ogre::ColourValue& getPendingTextColour() const { return pendingTextColour; }

    // The notification log reads it, skips a notification while it is not 0 and sets it to 1
    // when it shows one.
    int32_t notificationShown = 0;

private:
    bool takeAndBuildDeferredFont(const std::string& name);
    void forgetDeferredFonts();
    void createGroups();
    void createGroup(int index, const std::string& materialName, float width);
    OverlayGroup& groupAt(int group);
    // The text areas an operation acts on: the one of that name, or all of the group.
    std::vector<Ogre::TextAreaOverlayElement*> selectTextAreas(int group, const std::string& name);

    // Read by the render thread too, when it picks the next deferred font to build.
    std::atomic<uint32_t> visibleGroups{0xF};
    std::string versionText;
    std::vector<std::string> categories;
    std::vector<std::string> categoryFonts;
    std::vector<std::string> createdFonts;
    std::vector<OverlayGroup> groups;
    Ogre::ColourValue currentTextColour = Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
    Ogre::ColourValue pendingTextColour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
};

// Adds every character above 126 of the texts (line feeds skipped) that the font has no range
// for as a one-character range, and reloads the font when any was added. Unknown font: nothing.
void addFontCodePoints(const std::string& fontName, const std::vector<Ogre::UTFString>& texts);
// Reloads the glyph texture font name + "Texture" after the font's code points changed.
void reloadFontTexture(const std::string& fontName);
// The name of a loaded font to draw with: the font itself when it is loaded, otherwise the
// first loaded game font ("Latin", "MultiLanguage", "Koine", "UserName"); empty when none is.
std::string findUsableFont(const std::string& fontName);
// Builds the game font of that name now when it is still deferred (see createFonts).
void buildDeferredFont(const std::string& fontName);
