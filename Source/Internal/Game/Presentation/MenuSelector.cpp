/*
 * Runs a list of selectable entries, shown either as 3D models with texts hung on their nodes or
 * as lines of a 2D overlay. handleInput() reads the actions and leaves its results in shared flags
 * (confirmed, valueChanged, capturing, questionState), while update() moves the mode on in render
 * steps and turns the time spent in it into alphas. The two meet in questionState: an entry that
 * asks raises it, the mode steps show and close the question, and a yes comes back as an accept of
 * the same entry. Opening and closing asked for in an unsuitable mode wait in pendingRequest. The
 * scene texts and the gears are positioned relative to the entry they hang on, so entries are
 * built first and deleted last.
 */
#include "Game/Presentation/MenuSelector.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/ColourScaling.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"
#include "GameEngine/StateSceneHandler.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include <OgreTextAreaOverlayElement.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Each overlay-form menu's elements get names of their own: a play state's menu may still exist
// while the next one is made.
unsigned nextMenuNumber = 0;

// Ogre takes w first, so w = 0 and y = 1 is a turn of 180 degrees. setSelectedIndex() gives it to
// the selected entry and sets the entry it leaves back to identity.
const Ogre::Quaternion halfTurnAboutY(0.0f, 0.0f, 1.0f, 0.0f);
// The turn of a row's value models, a quarter turn about Y.
const Ogre::Quaternion quarterTurnAboutY(0.70710677f, 0.0f, -0.70710677f, 0.0f);
const std::vector<std::string> lightMaterials{"AltarLight"};
// Indexed like the gear meshes, gear0.mesh to gear3.mesh; the loop that makes the gears counts to
// four and relies on this length.
const float gearScales[4] = {0.56f, 0.91f, 1.26f, 1.54f};
// The selector box lies one layer under the entries, and raiseToOverlayLayers() keeps that
// distance of one when it moves both.
constexpr int entryLayer = 8;
constexpr int selectorBoxLayer = 7;
constexpr float blinkSeconds = 0.24f;
// An entry's label: at most this share of the menu's character height, within this share of its
// model's width.
constexpr float labelHeight = 0.7f;
constexpr float labelRoom = 0.8f;

// Real milliseconds, from which the mode and blink times are measured. Without a clock it is a
// constant 0: elapsed times stay 0, and a mode with a duration above 0 does not end.
uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

// Without a clock each call counts as a render step, so update() still runs.
bool isRenderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

// Without a clock the step is 0 s, which leaves the spins, the cursor growth and the message fade
// standing still.
float stepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds : 0.0f;
}

void playSound(int id)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, 1.0f);
}

// The fallback is taken in three cases: no language object, an empty text, or a text that is just
// "-".
Ogre::UTFString languageText(int id, const char* fallback)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    const Ogre::UTFString text = language ? language->getText(id) : Ogre::UTFString();
    return text.empty() || text == Ogre::UTFString("-") ? Ogre::UTFString(fallback) : text;
}

// An empty caption is never set on a text pair: a blank stands for it.
Ogre::UTFString shown(const Ogre::UTFString& text)
{
    return text.empty() ? Ogre::UTFString(" ") : text;
}

// Half the width a text takes: glyphs are about 0.55 of the character height wide, the wide ones
// of the Japanese and Chinese texts (from the Hangul block up) a little more than a height.
float halfTextWidth(const Ogre::UTFString& text, float height)
{
    float width = 0.0f;
    // Counted in UTF-32, so a character stored as two UTF-16 units counts once. "Yes" at height
    // 0.9 gives 3 * 0.55 = 1.65, and half of 0.9 * 1.65 is about 0.74.
    for (const Ogre::UTFString::unicode_char c : text.asUTF32())
        width += c >= 0x1100 ? 1.15f : 0.55f;
    return 0.5f * height * width;
}

// Hangs both texts of the pair on the model's node. A null pair, a null model or a model without a
// node is passed over silently, so a menu without entries can still run through buildTexts().
void attach(TextPair* pair, ModelObject* model)
{
    Ogre::SceneNode* node = model ? model->getNode() : nullptr;
    if (!pair || !node)
        return;
    node->attachObject(pair->main);
    if (pair->second)
        node->attachObject(pair->second);
}

// Takes the texts off whatever node holds them before the pair goes, so the node is not left
// pointing at them. The pointer is passed by reference and set to null, and a second call on it
// does nothing.
void detachAndDelete(TextPair*& pair)
{
    if (!pair)
        return;
    for (MovableText* text : {pair->main, pair->second})
        if (text && text->getParentSceneNode())
            text->getParentSceneNode()->detachObject(text);
    delete pair;
    pair = nullptr;
}

void setTextAlpha(TextPair* pair, float alpha)
{
    if (pair)
        pair->setAlpha(alpha);
}

// The fades call this for each model in each step; the comparison skips models that already have
// the wanted alpha.
void setModelAlpha(ModelObject* model, float alpha)
{
    if (model && model->getAlpha() != alpha)
        model->setAlpha(alpha);
}

// Scene objects are made and hung on nodes only while the render thread does not draw.
void settleRenderThread()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && clock && !clock->renderIdle)
        graphics->syncWithRenderThread();
}

// Asked once in construct() and kept in hasScene, because the destructor must act on the answer
// that held when the scene objects were made, not on the present one.
bool sceneAvailable()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics && graphics->getCurrentScene();
}
}

// What the two 3D constructors hand to the common construction.
struct MenuSelector::Construction
{
    // Made as a temporary in the constructor call. Its reference members point at the
    // constructor's own arguments, so nothing may keep this struct beyond construct(); what is
    // needed later is copied into the menu.
    float characterHeight;
    std::string fontName;
    std::string schemeName;
    ModelObject* parent;
    Ogre::Vector3 position;
    Ogre::ColourValue colour;
    Ogre::ColourValue secondColour;
    const std::vector<Ogre::UTFString>& captions;
    const std::vector<Ogre::UTFString>& sideTexts;
    const std::vector<std::string>& entryMeshes;
    const std::vector<bool>& questionEntries;
    float spacing;
    // Null for a menu without value rows. Row n belongs to entry n, and an empty inner list marks
    // an entry without values.
    const std::vector<std::vector<Ogre::UTFString>>* rowValues;
    const std::vector<std::string>* rowFonts;
    const Ogre::UTFString& title;
    bool captionsOn;
    bool selectorBox;
    bool meshValuedRows;
    // Null unless the first of the two 3D constructors was given one; the constructor with value
    // rows passes null.
    const MenuMaterialOverride* materialOverride;
    std::string titleFont;
};

// The overlay form makes no models, and its lists are sized by the labels, where construct() sizes
// them by the meshes. It does not go through finish() either, so no layout, no cursor placement
// and no reset happen here.
MenuSelector::MenuSelector(const std::vector<Ogre::UTFString>& entryLabels, const Ogre::ColourValue& menuColour,
                           float height, const std::string& fontName)
    : colour(menuColour), characterHeight(height), captions(entryLabels)
{
    lastInputTime = modeStartTime = blinkTime = realNow();
    lockedEntries.assign(captions.size(), false);
    captureEntries.assign(captions.size(), false);
    questionEntries.assign(captions.size(), false);
    captionHeights.assign(captions.size(), height);
    logName = "Pause menu";
    createOverlay(height, fontName);
}

MenuSelector::MenuSelector(float height, const std::string& fontName, const std::string& schemeName,
                           ModelObject* parent, const Ogre::Vector3& menuPosition, const Ogre::ColourValue& menuColour,
                           const Ogre::ColourValue& secondColour, const std::vector<Ogre::UTFString>& entryCaptions,
                           const std::vector<Ogre::UTFString>& entrySideTexts,
                           const std::vector<std::string>& entryMeshes, const std::vector<bool>& entryQuestions,
                           float entrySpacing, const Ogre::UTFString& titleText, bool withCaptions,
                           bool withSelectorBox, const MenuMaterialOverride* materialOverride,
                           const std::string& titleFont)
{
    construct({height, fontName, schemeName, parent, menuPosition, menuColour, secondColour, entryCaptions,
               entrySideTexts, entryMeshes, entryQuestions, entrySpacing, nullptr, nullptr, titleText, withCaptions,
               withSelectorBox, false, materialOverride, titleFont});
}

MenuSelector::MenuSelector(float height, const std::string& fontName, const std::string& schemeName,
                           ModelObject* parent, const Ogre::Vector3& menuPosition, const Ogre::ColourValue& menuColour,
                           const Ogre::ColourValue& secondColour, const std::vector<Ogre::UTFString>& entryCaptions,
                           const std::vector<Ogre::UTFString>& entrySideTexts,
                           const std::vector<std::string>& entryMeshes, const std::vector<bool>& entryQuestions,
                           float entrySpacing, const std::vector<std::vector<Ogre::UTFString>>& values,
                           const std::vector<std::string>& rowFonts, const Ogre::UTFString& titleText,
                           bool withCaptions, bool withSelectorBox, bool meshValuedRows, const std::string& titleFont)
{
    construct({height, fontName, schemeName, parent, menuPosition, menuColour, secondColour, entryCaptions,
               entrySideTexts, entryMeshes, entryQuestions, entrySpacing, &values, &rowFonts, titleText, withCaptions,
               withSelectorBox, meshValuedRows, nullptr, titleFont});
}

// Fills the plain state first and makes scene objects only if there is a scene, so that entry,
// lock and value queries also work without one. The three build steps depend on their order: texts
// hang on the entries, and buildRows() shifts side texts that buildTexts() made.
void MenuSelector::construct(const Construction& made)
{
    lastInputTime = modeStartTime = blinkTime = realNow();
    characterHeight = made.characterHeight;
    fontName = made.fontName;
    position = made.position;
    spacing = made.spacing;
    captionsOn = made.captionsOn;
    captions = made.captions;
    // The meshes decide how many entries there are. Captions and question marks are cut or filled
    // up to that number, so that one index fits all of the lists.
    const size_t count = made.entryMeshes.size();
    captions.resize(count);
    questionEntries = made.questionEntries;
    questionEntries.resize(count, false);
    questionTexts.assign(count, Ogre::UTFString());
    lockedEntries.assign(count, false);
    captureEntries.assign(count, false);
    captionHeights.assign(count, characterHeight);
    if (made.rowValues)
    {
        rowValues = *made.rowValues;
        rowValueIndices.assign(rowValues.size(), 0);
        rowHighlights.assign(rowValues.size(), 0.0f);
        rowShownTexts.resize(rowValues.size());
        rowValueModels.resize(rowValues.size());
        // rowShownTexts holds what a row displays at present, apart from the values it can choose
        // from: swapping or capturing replaces the shown text without touching rowValues. A row
        // without values keeps an empty text.
        for (size_t row = 0; row < rowValues.size(); ++row)
            if (!rowValues[row].empty())
                rowShownTexts[row] = rowValues[row].front();
    }
    hasScene = sceneAvailable();
    if (hasScene)
    {
        settleRenderThread();
        buildEntries(made);
        buildTexts(made);
        buildRows(made);
    }
    finish(made.colour);
}

void MenuSelector::buildEntries(const Construction& made)
{
    // A shared mesh whose one sub-mesh takes each entry's own material.
    Ogre::SubMesh* sharedSubMesh = nullptr;
    if (made.materialOverride)
    {
        // Made and dropped at once for its side effect: the mesh is then known to the mesh
        // manager, where getByName() looks for it next.
        delete new ModelObject(made.materialOverride->meshName, Ogre::Vector3::UNIT_SCALE, nullptr,
                               Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        try
        {
            Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(made.materialOverride->meshName, "General");
            // Takes the first sub-mesh whose material name begins with the shared name; find() ==
            // 0 is a test for a prefix, so a suffix on the material name does no harm.
            for (unsigned index = 0; mesh && index < mesh->getNumSubMeshes() && !sharedSubMesh; ++index)
                if (mesh->getSubMesh(index)->getMaterialName().find(made.materialOverride->sharedMaterial) == 0)
                    sharedSubMesh = mesh->getSubMesh(index);
        }
        catch (const Ogre::Exception& error)
        {
            logLine("Menu: mesh \"" + made.materialOverride->meshName + "\" has no shared material (" +
                        error.getDescription() + ")",
                    1);
        }
    }
    for (size_t index = 0; index < made.entryMeshes.size(); ++index)
    {
        const std::string& mesh = made.entryMeshes[index];
        // An entry of another mesh, or one past the end of the material list, keeps the material
        // its mesh comes with.
        const bool overridden = sharedSubMesh && mesh == made.materialOverride->meshName &&
                                index < made.materialOverride->entryMaterials.size();
        // An Ogre entity takes its materials from the mesh at the moment it is made. The shared
        // sub-mesh is therefore switched just before the model is built, which gives each entry
        // its own material without a mesh of its own.
        if (overridden)
            sharedSubMesh->setMaterialName(made.materialOverride->entryMaterials[index]);
        ModelObject* entry = new ModelObject(mesh, Ogre::Vector3::UNIT_SCALE, made.parent, Ogre::Vector3::ZERO,
                                             Ogre::Quaternion::IDENTITY);
        entry->setRenderLayer(entryLayer, false);
        entries.push_back(entry);
        // Put back at once, or models made later from the same mesh would start with this entry's
        // material.
        if (overridden)
            sharedSubMesh->setMaterialName(made.materialOverride->sharedMaterial);
    }
    // The cursors hang on the menu's parent beside the entries, not on an entry. Their node
    // positions are thus in the same space as entryPositions, and the selected entry's half turn
    // does not carry them along.
    leftCursor = new ModelObject("cursorleft.mesh", Ogre::Vector3::UNIT_SCALE, made.parent, Ogre::Vector3::ZERO,
                                 Ogre::Quaternion::IDENTITY);
    rightCursor = new ModelObject("cursorright.mesh", Ogre::Vector3::UNIT_SCALE, made.parent, Ogre::Vector3::ZERO,
                                  Ogre::Quaternion::IDENTITY);
    leftCursor->setRenderLayer(entryLayer, false);
    rightCursor->setRenderLayer(entryLayer, false);
    ModelObject* first = entries.empty() ? nullptr : entries.front();
    // The gears are children of the first entry: their positions count from it, and they must be
    // deleted before it.
    if (first)
        for (int index = 0; index < 4; ++index)
            gears.push_back(new ModelObject("gear" + std::to_string(index) + ".mesh",
                                            Ogre::Vector3(gearScales[index]), first, Ogre::Vector3::ZERO,
                                            Ogre::Quaternion::IDENTITY));
    if (made.selectorBox)
    {
        // Sized by the character height alone; the number of entries has no influence on the box.
        selectorBox = new ModelObject("selectorbox.mesh", Ogre::Vector3(750.0f * characterHeight), made.parent,
                                      Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        selectorBox->setRenderLayer(selectorBoxLayer, false);
    }
}

void MenuSelector::buildTexts(const Construction& made)
{
    // The caption, the answers, the message, the question's words and the capture prompt all hang
    // on the first entry, so the offsets given to them elsewhere count from that entry and not
    // from the menu's position.
    ModelObject* first = entries.empty() ? nullptr : entries.front();
    const float h = characterHeight;
    caption = new Prompter(made.fontName, made.schemeName, first, Ogre::Vector3(0.0f, 1.0f, 0.0f), h, made.colour,
                           made.secondColour, true, true);
    caption->typingSound = true;
    // The order is a rule: answer 0 is yes and answer 1 is no. handleInput() and placeCursors()
    // work with these indices.
    for (int k = 0; k < 2; ++k)
    {
        TextPair* answer = new TextPair(Ogre::UTFString(" "), made.fontName, "Glow", h * 0.9f, made.colour,
                                        made.secondColour);
        attach(answer, first);
        answer->setCaption(k == 0 ? languageText(yesText, "Yes") : languageText(noText, "No"));
        answers.push_back(answer);
    }
    messageText = new TextPair(Ogre::UTFString(" "), made.fontName, "Glow", h * 1.5f, made.colour, made.secondColour);
    attach(messageText, first);
    questionWords = new TextPair(Ogre::UTFString(" "), made.fontName, "Glow", h * 0.9f, made.colour, made.secondColour);
    attach(questionWords, first);
    // In the menu's own font, not the value font of its row: the prompt is in the player's
    // language, the input names the rows show are not.
    capturePromptText =
        new TextPair(Ogre::UTFString(" "), made.fontName, "Glow", h * 0.7f, made.colour, made.secondColour);
    attach(capturePromptText, first);
    // One slot for each entry, null where it has no side text, so the index of an entry fits here
    // too and each use has to test for null.
    sideTexts.assign(entries.size(), nullptr);
    // An entry whose side text is empty at this point gets no text object, and setSideText()
    // cannot add one later. Pass a blank to reserve the place.
    for (size_t index = 0; index < entries.size() && index < made.sideTexts.size(); ++index)
        if (!made.sideTexts[index].empty())
        {
            sideTexts[index] =
                new TextPair(made.sideTexts[index], made.fontName, "Glow", h * 0.7f, made.colour, made.secondColour);
            attach(sideTexts[index], entries[index]);
        }
    if (!made.title.empty() && !entries.empty())
    {
        // Hangs on the last entry, so that layout() can put it one spacing below the stack however
        // many entries there are.
        title = new TextPair(made.title, made.titleFont.empty() ? made.fontName : made.titleFont, "Glow", h * 0.3f,
                             made.colour, made.secondColour);
        attach(title, entries.back());
    }
}

// Gives each row its value text, makes room for a side text next to it, and at the end turns rows
// whose values are mesh names into rows of models.
void MenuSelector::buildRows(const Construction& made)
{
    if (!made.rowValues)
        return;
    const float h = characterHeight;
    rowValueTexts.assign(rowValues.size(), nullptr);
    for (size_t row = 0; row < rowValues.size() && row < entries.size(); ++row)
    {
        // A row without a font of its own, because the list is missing, too short or holds an
        // empty name, uses the menu's font.
        const std::string& font =
            made.rowFonts && row < made.rowFonts->size() && !(*made.rowFonts)[row].empty() ? (*made.rowFonts)[row]
                                                                                            : made.fontName;
        TextPair* text = new TextPair(Ogre::UTFString(" "), font, "Glow", h * 0.7f, made.colour, made.secondColour);
        attach(text, entries[row]);
        if (!rowValues[row].empty())
            text->setCaption(shown(rowValues[row].front()));
        rowValueTexts[row] = text;
        // A side text and the value text stand side by side: the side text ends left of the
        // entry, the value starts right of it (texts face the camera, their offsets run along
        // the camera's right). The selected row's left cursor stands just before the value: the
        // side text keeps clear of it by the cursor's width, or the arrow lies across its end.
        if (row < sideTexts.size() && sideTexts[row])
        {
            // Beside an entry's model (the exit's) the side text ends left of the model; elsewhere
            // it keeps the cursor's width clear.
            const Ogre::Entity* model = entries[row]->getEntity();
            const float modelHalfWidth = model ? model->getBoundingBox().getHalfSize().x : 0.0f;
            // At a character height of 1, an entry without a model gives -0.7 - 0.6 = -1.3, and a
            // model with a half width of 0.9 gives -0.7 - 0.9 = -1.6.
            sideTexts[row]->setOffset(Ogre::Vector3(-0.7f * h - std::max(modelHalfWidth, 0.6f), 0.0f, 0.0f));
            sideTexts[row]->setTextAlignment(1, 2);
            text->setOffset(Ogre::Vector3(0.7f * h, 0.0f, 0.0f));
            text->setTextAlignment(0, 2);
        }
    }
    if (!made.meshValuedRows)
        return;
    bool anyMeshRow = false;
    // The first value decides for the whole row: if it contains ".mesh", all values of the row are
    // taken as mesh names. One model is made for each value, all in the same place, and the alpha
    // picks the one that is seen.
    for (size_t row = 0; row < rowValues.size(); ++row)
    {
        if (rowValues[row].empty() || rowValues[row].front().asUTF8().find(".mesh") == std::string::npos)
            continue;
        anyMeshRow = true;
        for (size_t value = 0; value < rowValues[row].size(); ++value)
        {
            ModelObject* model = new ModelObject(rowValues[row][value].asUTF8(), Ogre::Vector3::UNIT_SCALE, made.parent,
                                                 Ogre::Vector3::ZERO, quarterTurnAboutY);
            model->setAlpha(value == 0 ? 1.0f : 0.0f);
            rowValueModels[row].push_back(model);
        }
    }
    if (!anyMeshRow)
        return;
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    const bool wide = language && language->getFontName() == "MultiLanguage";
    // The mesh names must not be shown, but the row still needs a text that is not empty, since
    // placeCursors() takes the width between the arrows from it. Six blanks at height 1 count as
    // 0.5 * 0.7 * 6 * 0.55 = 1.155 to each side, twelve as 2.31.
    const Ogre::UTFString blanks(std::string(wide ? 12 : 6, ' '));
    for (size_t row = 0; row < rowValues.size(); ++row)
        if (!rowValueModels[row].empty())
        {
            // From here on the values of such a row have the same text. To learn which one is
            // chosen use getEntryValue(), not the row's text.
            for (Ogre::UTFString& value : rowValues[row])
                value = blanks;
            rowShownTexts[row] = blanks;
            if (row < rowValueTexts.size() && rowValueTexts[row])
                rowValueTexts[row]->setCaption(blanks);
        }
}

// The layout comes first, because the cursors are placed by the entry positions it works out.
// reset() comes last and leaves the menu closed with its first entry selected; it shows nothing
// until open().
void MenuSelector::finish(const Ogre::ColourValue& startColour)
{
    layout();
    placeCursors();
    setColour(startColour);
    setSelectedIndex(0);
    reset();
}

MenuSelector::~MenuSelector()
{
    // Runs for both forms and finds nothing to destroy in a 3D menu. Without a scene no models or
    // texts were made, so the rest is skipped.
    destroyOverlay();
    if (!hasScene)
        return;
    settleRenderThread();
    // The extra captions were made on the first entry, as the caption was, so they go before the
    // entries do.
    delete thirdCaption;
    delete secondCaption;
    for (std::vector<ModelObject*>& models : rowValueModels)
        for (ModelObject* model : models)
            delete model;
    delete selectorBox;
    detachAndDelete(title);
    for (TextPair*& text : sideTexts)
        detachAndDelete(text);
    for (TextPair*& label : entryLabels)
        detachAndDelete(label);
    detachAndDelete(messageText);
    detachAndDelete(questionWords);
    detachAndDelete(capturePromptText);
    for (ModelObject* gear : gears)
        delete gear;
    for (TextPair*& answer : answers)
        detachAndDelete(answer);
    for (TextPair*& text : rowValueTexts)
        detachAndDelete(text);
    delete caption;
    delete rightCursor;
    delete leftCursor;
    // Children before their parents: later entries never hang on earlier ones, but the gears did.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        delete *entry;
}

// ---- Modes.

void MenuSelector::open()
{
    // Opening starts only from Closed. In any other mode the wish is noted and served when the
    // menu has closed; there is one slot, so a later close() replaces it.
    if (mode != Closed)
    {
        pendingRequest = 1;
        return;
    }
    if (captionsOn)
        for (Prompter* prompter : {caption, secondCaption, thirdCaption})
            if (prompter)
                prompter->clear();
    // Forgetting the shown caption makes setSelectedIndex() start the typing again even when the
    // first entry was also the last one shown.
    captionShown.clear();
    // Still in mode Closed at this point, so the cursors get their full height instead of being
    // squashed as on a move.
    setSelectedIndex(0);
    enterMode(Opening);
}

void MenuSelector::close()
{
    // Closing starts only from Active. While the menu fades in or a question is up, the wish waits
    // until Active is reached again.
    if (mode != Active)
    {
        pendingRequest = 2;
        return;
    }
    // Prompters that are idle or already fading out are left alone, so a running fade is not
    // started a second time.
    if (captionsOn)
        for (Prompter* prompter : {caption, secondCaption, thirdCaption})
            if (prompter && prompter->getState() != Prompter::Idle && prompter->getState() != Prompter::FadingOut)
                prompter->fadeOut();
    enterMode(Closing);
}

// Brings the menu back to its closed starting state. Locks, capture marks, caption heights and
// chosen values are lost and must be set again by the caller; question marks, skipped entries and
// the captions themselves are kept.
void MenuSelector::reset()
{
    setColour(colour);
    setAllAlpha(0.0f);
    enterMode(Closed);
    confirmed = valueChanged = capturing = forcedAccept = false;
    showCapturePrompt(false);
    pendingRequest = 0;
    questionState = 0;
    std::fill(rowValueIndices.begin(), rowValueIndices.end(), 0);
    for (size_t row = 0; row < rowValues.size(); ++row)
        if (!rowValues[row].empty())
            setRowValue(static_cast<int>(row), 0);
    std::fill(lockedEntries.begin(), lockedEntries.end(), false);
    std::fill(captureEntries.begin(), captureEntries.end(), false);
    const float height = caption ? caption->getCharacterHeight() : characterHeight;
    std::fill(captionHeights.begin(), captionHeights.end(), height);
    std::fill(rowHighlights.begin(), rowHighlights.end(), 0.0f);
    pendingMessage.clear();
    messageShowing = false;
    messagesEnabled = true;
    // A closed menu shows no caption: the prompters are emptied and the first entry selected
    // without starting its caption (open starts it).
    for (Prompter* prompter : {caption, secondCaption, thirdCaption})
        if (prompter)
            prompter->clear();
    captionShown.clear();
    const bool withCaptions = captionsOn;
    captionsOn = false;
    setSelectedIndex(0);
    captionsOn = withCaptions;
    refreshOverlay();
}

// The single place where the mode changes, since progress() measures from the time stamped here.
// Setting mode directly would leave the new mode with the old one's start.
void MenuSelector::enterMode(int value)
{
    mode = value;
    modeStartTime = blinkTime = realNow();
}

// The share of the current mode that has passed, from 0 to 1. With a duration of 0.5 s, 200 ms
// after entering give 0.2 / 0.5 = 0.4. A mode without a duration counts as complete at once, which
// also avoids dividing by zero.
float MenuSelector::progress() const
{
    const float duration = modeDurations[static_cast<size_t>(std::clamp(mode, 0, 6))];
    // Subtracted as unsigned numbers before the conversion, so the difference stays right when the
    // millisecond counter wraps round.
    const float elapsed = static_cast<float>(realNow() - modeStartTime) * 0.001f;
    return duration <= 0.0f ? 1.0f : std::min(1.0f, elapsed / duration);
}

void MenuSelector::servePendingRequest()
{
    // Copied and cleared before the call, because open() and close() put the request back when the
    // mode does not suit them. Clearing afterwards would lose a request that still has to wait.
    const int request = pendingRequest;
    pendingRequest = 0;
    if (request == 1)
        open();
    else if (request == 2)
        close();
}

// Steps the menu once per render step; other calls return at once. The order counts: the mode sets
// the alphas, then the blinking row and the message put theirs on top, and the cursors are placed
// once mode, selection and shown text are settled.
void MenuSelector::update()
{
    if (!isRenderStep())
        return;
    regrowCursors();
    stepMode();
    // The prompters stand still while the menu fades in, when stepMode() holds their alpha at 0; a
    // caption thus does not type unseen.
    if (captionsOn && mode != Opening)
        for (Prompter* prompter : {caption, secondCaption, thirdCaption})
            if (prompter)
                prompter->update();
    blinkCapturedRow();
    updateMessage();
    fadeRowHighlights();
    placeCursors();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Follows the game's time scale, so the value models stop turning at scale 0. Hidden models
    // turn along with the shown one, and a newly chosen value appears at the same angle.
    const float turn = 0.6f * stepSeconds() * (clock ? clock->timeScale : 1.0f);
    if (turn != 0.0f)
        for (std::vector<ModelObject*>& models : rowValueModels)
            for (ModelObject* model : models)
                model->yaw(turn);
    refreshOverlay();
}

void MenuSelector::stepMode()
{
    // The timed modes derive their alphas from progress() instead of adding up steps. The step
    // that reaches 1 still sets the end values before it changes the mode, so a long frame cannot
    // leave a fade half done.
    switch (mode)
    {
    case Closed:
        servePendingRequest();
        break;
    case Opening:
    {
        const float x = progress();
        setPartsAlpha(x);
        setModelAlpha(selectorBox, x);
        setQuestionAlpha(0.0f, 0.0f);
        setTextAlpha(messageText, 0.0f);
        setCaptionTextAlpha(0.0f);
        setTitleAlpha(x);
        if (x >= 1.0f)
        {
            enterMode(Active);
            // Choices are read from here on; presses while the menu fades in are not taken.
            if (!logName.empty())
                logLine(logName + ": open, entry " + std::to_string(selectedIndex) + " selected", 2);
        }
        break;
    }
    case Active:
        // questionState is 1 when handleInput() wants a question asked, 2 after a yes, and 0 when
        // there is no question or it was declined. The answer starts at the default each time,
        // whatever was highlighted before.
        if (questionState == 1)
        {
            answerIndex = defaultAnswer;
            if (questionWords && selectedIndex >= 0 && selectedIndex < static_cast<int>(questionTexts.size()))
            {
                questionWords->setCaption(shown(questionTexts[static_cast<size_t>(selectedIndex)]));
                placeQuestionWords();
            }
            enterMode(QuestionOpening);
            // Made invisible before they jump from the entry to the answer; the next mode fades
            // them in at their new place.
            setCursorAlpha(0.0f);
            placeCursors();
        }
        // If a question has just begun, a waiting close() is put back here and carried out after
        // the question.
        servePendingRequest();
        break;
    case QuestionOpening:
    {
        const float x = progress();
        // Runs from 1 down to the alpha that entries keep behind a question. With 0.1 as that
        // alpha, half way through gives 1 - 0.9 * 0.5 = 0.55.
        setPartsAlpha(1.0f - (1.0f - entryAlphaBehindQuestion()) * x);
        if (questionInPlaceOfEntries)
            setCaptionTextAlpha(1.0f - x);
        if (!keepTitle)
            setTitleAlpha(1.0f - 0.9f * x);
        // Has to follow setPartsAlpha(), which fades cursors that are not hidden together with the
        // entries. The answers need the arrows even in a menu that hides its cursors; when the
        // question closes, such a menu gets 0 again.
        setCursorAlpha(x);
        setQuestionAlpha(x, 0.1f * x);
        spinGears();
        if (x >= 1.0f)
        {
            enterMode(Question);
            placeCursors();
            logQuestion("question on entry " + std::to_string(selectedIndex) + " shown, answer " +
                        std::to_string(answerIndex) + " highlighted");
        }
        break;
    }
    case Question:
        // Either answer closes the question. A 2 is left standing while it fades, since
        // isAcceptPressed() reads it once the menu is Active again and turns it into the
        // confirmation.
        if (questionState == 0 || questionState == 2)
        {
            enterMode(QuestionClosing);
            setCursorAlpha(0.0f);
            placeCursors();
        }
        spinGears();
        servePendingRequest();
        break;
    case QuestionClosing:
    {
        const float x = progress();
        // The way back from the question: with 0.1 behind it, the entries start at 0.1 and half
        // way stand at 0.1 + 0.9 * 0.5 = 0.55.
        setPartsAlpha(entryAlphaBehindQuestion() + (1.0f - entryAlphaBehindQuestion()) * x);
        if (questionInPlaceOfEntries)
            setCaptionTextAlpha(x);
        if (!keepTitle)
            setTitleAlpha(0.1f + 0.9f * x);
        setCursorAlpha(cursorsHidden ? 0.0f : x);
        setQuestionAlpha(1.0f - x, 0.1f - 0.1f * x);
        spinGears();
        if (x >= 1.0f)
        {
            enterMode(Active);
            placeCursors();
        }
        break;
    }
    case Closing:
    {
        const float x = progress();
        setPartsAlpha(1.0f - x);
        setModelAlpha(selectorBox, 1.0f - x);
        setTitleAlpha(1.0f - x);
        if (x >= 1.0f)
            enterMode(Closed);
        break;
    }
    default:
        break;
    }
}

void MenuSelector::spinGears()
{
    const float s = 0.5f * stepSeconds();
    for (size_t index = 0; index < gears.size(); ++index)
    {
        // The gears turn at 0.65, 0.8, 0.95 and 1.1 per second, and neighbours turn in opposite
        // directions.
        const float angle = (1.0f + 0.3f * static_cast<float>(index + 1)) * s;
        gears[index]->roll(index % 2 == 0 ? -angle : angle);
    }
}

// ---- Input.

bool MenuSelector::pressed(int action)
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input || !input->action(action).wasPressedSinceFrame())
        return false;
    // Stamped only when a press was found, so lastInputTime tells when the menu last got input and
    // not when it last looked for it.
    lastInputTime = realNow();
    return true;
}

// Tells whether the menu's state is the uppermost one, so that a menu lying under another state
// does not move along with it.
bool MenuSelector::isTopOwner() const
{
    const Game* game = Singleton<Game>::instance;
    if (!game)
        return true;
    const std::vector<StateSceneHandler*>& handlers = game->getHandlers();
    if (owner)
        return handlers.empty() || handlers.back() == owner;
    // A menu without an owner cannot find itself in the list, so it takes these actions only while
    // there is at most one handler and nothing can lie over it.
    return handlers.size() < 2;
}

bool MenuSelector::isBackRequested()
{
    // While a row captures an input, back is not read, so the press does not also leave the menu.
    return mode == Active && !capturing && pressed(backAction);
}

// Accepts from three sources: a forced accept, which is used up here, a press, or a yes given to
// the entry's question. Each of them is refused with message and sound if the selected entry is
// locked.
bool MenuSelector::isAcceptPressed()
{
    bool accepted = false;
    if (forcedAccept)
    {
        forcedAccept = false;
        accepted = true;
    }
    else
        accepted = pressed(acceptAction) || (questionState == 2 && mode == Active);
    if (accepted && isEntryLocked(selectedIndex))
    {
        refuse(true, true);
        return false;
    }
    return accepted;
}

bool MenuSelector::isPreviousPressed()
{
    // The actions are read before the owner test, so a press stamps lastInputTime even when
    // another state lies above and the move is not made. The alternate binding of an action lies
    // alternateOffset further on.
    return (pressed(previousAction) || pressed(previousAction + alternateOffset)) && isTopOwner();
}

bool MenuSelector::isNextPressed()
{
    return (pressed(nextAction) || pressed(nextAction + alternateOffset)) && isTopOwner();
}

bool MenuSelector::isDecreasePressed()
{
    if (!pressed(decreaseAction) && !pressed(decreaseAction + alternateOffset))
        return false;
    if (isEntryLocked(selectedIndex))
    {
        // Unlike a refused accept, a refused value change can be made quiet: messagesEnabled
        // switches the message and the sound together.
        refuse(messagesEnabled, messagesEnabled);
        return false;
    }
    return true;
}

bool MenuSelector::isIncreasePressed()
{
    if (!pressed(increaseAction) && !pressed(increaseAction + alternateOffset))
        return false;
    if (isEntryLocked(selectedIndex))
    {
        refuse(messagesEnabled, messagesEnabled);
        return false;
    }
    return true;
}

void MenuSelector::refuse(bool withSound, bool withMessage)
{
    if (withMessage)
        showMessage(languageText(lockedText, "Locked"));
    if (withSound)
        playSound(refusedSound);
}

// Only notes the message. An alpha of 0 while messageShowing is set tells updateMessage() that the
// text is new and must be put on screen, and a message that arrives while another is fading starts
// over the same way.
void MenuSelector::showMessage(const Ogre::UTFString& text)
{
    pendingMessage = text;
    messageShowing = true;
    messageAlpha = 0.0f;
}

// Call once per input step and read the results before the next call, since confirmed and
// valueChanged last for one call. At most one thing happens per call: accepting goes before
// moving, and moving before changing a value.
void MenuSelector::handleInput()
{
    // A capturing row swallows the menu's actions, so the input being assigned cannot also move
    // the selection. Cancel ends it here without a change; otherwise setSelectedRowValueText() or
    // swapRowValueTexts() ends it with the new text.
    if (capturing)
    {
        if (pressed(cancelAction))
            capturing = false;
        return;
    }
    if (mode == Active && !messageShowing)
    {
        confirmed = valueChanged = false;
        const int s = selectedIndex;
        // Accept on a capture entry starts capturing (or is refused) instead of confirming; the
        // other actions move and change values as on any entry.
        if (s >= 0 && s < static_cast<int>(captureEntries.size()) && captureEntries[static_cast<size_t>(s)] &&
            pressed(acceptAction))
        {
            // The refusal of a locked capture entry shows the message without the sound.
            if (isEntryLocked(s))
                refuse(false, true);
            else
            {
                capturing = true;
                // Starting the blink time here keeps the value visible for one whole interval
                // before it first goes out.
                blinkTime = realNow();
            }
            return;
        }
        if (isAcceptPressed())
        {
            // After a yes the sound was already played when the answer was accepted; the
            // confirmation that follows from it stays silent.
            if (questionState == 0)
                playSound(acceptSound);
            // The first accept of an asking entry only raises the question. After a yes
            // questionState is 2, so this test fails and the code below confirms instead of asking
            // again.
            if (s < static_cast<int>(questionEntries.size()) && questionEntries[static_cast<size_t>(s)] &&
                questionState == 0)
            {
                questionState = 1;
                return;
            }
            questionState = 0;
            confirmed = true;
            // Accepting a row with two or more values also steps it to the next one. This is
            // reported as confirmed, while valueChanged stays false.
            if (hasRowWithValues(s, 2))
                changeRowValue(s, 1, true);
            return;
        }
        int target = s;
        if (isPreviousPressed())
            target = steppedIndex(s, -1);
        else if (isNextPressed())
            target = steppedIndex(s, 1);
        if (target != s)
        {
            setSelectedIndex(std::clamp(target, 0, std::max(0, getEntryCount() - 1)));
            playSound(moveSound);
            logSelection();
            return;
        }
        int step = 0;
        if (isDecreasePressed())
            step = -1;
        else if (isIncreasePressed())
            step = 1;
        // A row with fewer than two values has nothing to change to, so the press is read but
        // neither reported nor heard.
        if (step != 0 && hasRowWithValues(s, 2))
        {
            valueChanged = true;
            changeRowValue(s, step, true);
        }
        return;
    }
    // Only the answer is chosen here. stepMode() sees questionState leave 1 and closes the
    // question.
    if (mode == Question)
    {
        int a = answerIndex;
        bool accepted = false;
        if (forcedAccept)
        {
            forcedAccept = false;
            accepted = true;
        }
        else
            accepted = pressed(acceptAction);
        if (accepted)
        {
            playSound(acceptSound);
            questionState = a == 0 ? 2 : 0;
            logQuestion("answer " + std::to_string(a) + " accepted");
        }
        else if (pressed(cancelAction))
        {
            // Cancelling counts as a no, whichever answer is highlighted.
            playSound(moveSound);
            questionState = 0;
        }
        else if (isPreviousPressed())
            a = std::max(0, a - 1);
        else if (isNextPressed())
            a = 1;
        // The answers do not wrap round: previous stays on 0 and next stays on 1, and a press
        // without effect makes no sound.
        a = std::clamp(a, 0, 1);
        if (a != answerIndex)
        {
            answerIndex = a;
            squashCursors();
            placeCursors();
            playSound(moveSound);
            logQuestion("answer " + std::to_string(a) + " highlighted");
        }
        return;
    }
    // Reached in the other modes and while a message shows, so a result does not outlive the call
    // after the one that set it. If both flags are set, they go one per call.
    if (confirmed)
        confirmed = false;
    else if (valueChanged)
        valueChanged = false;
}

// Steps one row's value round its list, past both ends. Expects a step of 1 or -1, as the wrap
// sets the value to the first or the last one and does not count how far it overshot: in a row of
// three, index 2 stepped by 1 becomes 0.
void MenuSelector::changeRowValue(int row, int step, bool withSound)
{
    const int count = getRowValueCount(row);
    if (count < 2)
        return;
    int value = rowValueIndices[static_cast<size_t>(row)];
    // With duplicates forbidden the search skips values other rows show; after one full round
    // without a free value the row keeps the last one it tried.
    for (int attempt = 0; attempt < count; ++attempt)
    {
        value += step;
        if (value >= count)
            value = 0;
        else if (value < 0)
            value = count - 1;
        // Set inside the loop, because the test below counts shown texts and must find the value
        // being tried among them.
        setRowValue(row, value);
        // The row itself is part of the count, so 1 means that no other row shows this value.
        if (allowDuplicates || countEntriesWithCaption(rowShownTexts[static_cast<size_t>(row)]) <= 1)
            break;
    }
    squashCursors();
    if (withSound)
        playSound(moveSound);
}

// Moves the selection from code by any number of entries, and only while the menu is Active. An
// empty menu returns early, before the remainder below is taken.
void MenuSelector::moveSelection(int step)
{
    if (mode != Active || captions.empty() || step == 0)
        return;
    const int count = getEntryCount();
    // The remainder in C++ keeps the sign, hence the second one. From entry 1 of 4 with a step of
    // -3: -2 % 4 is -2, plus 4 is 2, and entry 2 is the target.
    int target = ((selectedIndex + step) % count + count) % count;
    // The whole jump is made first; only if it lands on a skipped entry does the search go on one
    // by one in the same direction.
    if (isEntrySkipped(target))
        target = steppedIndex(target, step > 0 ? 1 : -1);
    if (target == selectedIndex)
        return;
    setSelectedIndex(target);
    playSound(moveSound);
    logSelection();
}

void MenuSelector::logQuestion(const std::string& what) const
{
    // Menus without a log name of their own ask their questions as "Menu".
    logLine((logName.empty() ? std::string("Menu") : logName) + ": " + what, 2);
}

void MenuSelector::logSelection() const
{
    if (!logName.empty())
        logLine(logName + ": entry " + std::to_string(selectedIndex) + " selected", 2);
}

// Accepts the selected entry as if the action had been pressed. It takes the same way through
// handleInput(), so a lock still refuses and an asking entry still asks.
void MenuSelector::accept()
{
    if (mode != Active || captions.empty())
        return;
    forcedAccept = true;
    handleInput();
}

// ---- Selection and rows.

void MenuSelector::setSelectedIndex(int index)
{
    const int previous = selectedIndex;
    // With no entries the upper bound becomes 0 instead of -1, since std::clamp needs a range that
    // is not reversed. The index is then 0 without an entry behind it, so it is checked again
    // before the captions are read.
    selectedIndex = std::clamp(index, 0, std::max(0, getEntryCount() - 1));
    squashCursors();
    placeCursors();
    // Turned back first and turned round second: when the index does not change, both calls reach
    // the same entry, and it has to end up turned.
    if (ModelObject* entry = getEntry(previous))
        entry->setNodeOrientation(Ogre::Quaternion::IDENTITY);
    if (ModelObject* entry = getEntry(selectedIndex))
        entry->setNodeOrientation(halfTurnAboutY);
    if (captionsOn && caption && selectedIndex < getEntryCount())
    {
        const size_t s = static_cast<size_t>(selectedIndex);
        caption->setCharacterHeight(captionHeights[s]);
        // Selecting an entry with the same caption does not restart the typing. The second and
        // third captions have no such check and start anew on each selection.
        if (captionShown != captions[s])
        {
            captionShown = captions[s];
            caption->setText(0.02f, -1.0f, captions[s], true, 0.2f);
        }
        if (secondCaption && s < secondCaptions.size())
        {
            secondCaption->setCharacterHeight(captionHeights[s]);
            secondCaption->setText(0.02f, -1.0f, secondCaptions[s], true, 0.2f);
        }
        if (thirdCaption && s < thirdCaptions.size())
        {
            thirdCaption->setCharacterHeight(captionHeights[s]);
            thirdCaption->setText(0.02f, -1.0f, thirdCaptions[s], true, 0.2f);
        }
    }
    refreshOverlay();
}

// Chooses a value and shows it, replacing any text that a swap or a capture had put in the row. A
// bad row is ignored, while a value out of range is moved to the nearest end.
void MenuSelector::setRowValue(int row, int valueIndex)
{
    if (row < 0 || row >= getRowCount() || rowValues[static_cast<size_t>(row)].empty())
        return;
    const size_t r = static_cast<size_t>(row);
    const int value = std::clamp(valueIndex, 0, static_cast<int>(rowValues[r].size()) - 1);
    rowValueIndices[r] = value;
    rowShownTexts[r] = rowValues[r][static_cast<size_t>(value)];
    if (r < rowValueTexts.size() && rowValueTexts[r])
        rowValueTexts[r]->setCaption(shown(rowShownTexts[r]));
    for (size_t model = 0; model < rowValueModels[r].size(); ++model)
        rowValueModels[r][model]->setAlpha(static_cast<int>(model) == value ? 1.0f : 0.0f);
    // The arrows keep their distance from the ends of the value's text, so a new text moves them.
    placeCursors();
}

void MenuSelector::swapRowValueTexts(int rowA, int rowB)
{
    if (rowA < 0 || rowB < 0 || rowA >= getRowCount() || rowB >= getRowCount())
        return;
    // Only the shown texts change places. rowValues and rowValueIndices stay as they were, so
    // getEntryValue() does not reflect the swap and a later setRowValue() undoes it for its row.
    std::swap(rowShownTexts[static_cast<size_t>(rowA)], rowShownTexts[static_cast<size_t>(rowB)]);
    for (int row : {rowA, rowB})
    {
        const size_t r = static_cast<size_t>(row);
        if (r < rowValueTexts.size() && rowValueTexts[r])
            rowValueTexts[r]->setCaption(shown(rowShownTexts[r]));
        // Starts the fade from white that fadeRowHighlights() carries out, to point out both
        // changed rows.
        rowHighlights[r] = 1.0f;
    }
    capturing = false;
}

Ogre::ColourValue MenuSelector::getRowValueColour(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowValueTexts.size()) || !rowValueTexts[static_cast<size_t>(row)])
        return Ogre::ColourValue::White;
    return rowValueTexts[static_cast<size_t>(row)]->main->getColour();
}

std::string MenuSelector::getRowFont(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowValueTexts.size()) || !rowValueTexts[static_cast<size_t>(row)])
        return std::string();
    return rowValueTexts[static_cast<size_t>(row)]->main->getFontName();
}

void MenuSelector::setSelectedRowValueText(const Ogre::UTFString& text)
{
    if (selectedIndex >= getRowCount())
        return;
    const size_t r = static_cast<size_t>(selectedIndex);
    // The text need not be one of the row's values, and the chosen index is not changed. The
    // cursors follow the new width in the next update().
    rowShownTexts[r] = text;
    if (r < rowValueTexts.size() && rowValueTexts[r])
        rowValueTexts[r]->setCaption(shown(text));
    rowHighlights[r] = 1.0f;
    capturing = false;
}

bool MenuSelector::hasRowWithValues(int entry, int atLeast) const
{
    return getRowValueCount(entry) >= atLeast;
}

int MenuSelector::getRowValueCount(int row) const
{
    // A row out of range counts as having no values, which lets callers pass an entry index
    // without checking it first.
    if (row < 0 || row >= getRowCount())
        return 0;
    return static_cast<int>(rowValues[static_cast<size_t>(row)].size());
}

int MenuSelector::getEntryValue(int row) const
{
    // Gives 0 for a bad row as well, which cannot be told from the first value; check the row
    // beforehand where that matters.
    if (row < 0 || row >= getRowCount())
        return 0;
    return rowValueIndices[static_cast<size_t>(row)];
}

Ogre::UTFString MenuSelector::getSelectedRowValueText() const
{
    return getRowValueText(selectedIndex);
}

Ogre::UTFString MenuSelector::getRowValueText(int row) const
{
    if (row < 0 || row >= getRowCount())
        return Ogre::UTFString();
    return rowShownTexts[static_cast<size_t>(row)];
}

int MenuSelector::findRowByValueText(const Ogre::UTFString& text) const
{
    for (int row = 0; row < getRowCount(); ++row)
        if (rowShownTexts[static_cast<size_t>(row)] == text)
            return row;
    return -1;
}

int MenuSelector::countEntriesWithCaption(const Ogre::UTFString& text) const
{
    // Compares the texts shown by the rows, not the entries' captions, and includes the row that
    // is asking.
    return static_cast<int>(std::count(rowShownTexts.begin(), rowShownTexts.end(), text));
}

bool MenuSelector::isEntryLocked(int entry) const
{
    // An index outside the list counts as not locked.
    return entry >= 0 && entry < static_cast<int>(lockedEntries.size()) && lockedEntries[static_cast<size_t>(entry)];
}

ModelObject* MenuSelector::getEntry(int index) const
{
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)] : nullptr;
}

// ---- Appearance.

Ogre::ColourValue MenuSelector::tint() const
{
    // Gives colours of any strength a weighted length of 0.5, with green counting most and blue
    // least. Pure red (1, 0, 0) has length 1 and becomes (0.5, 0, 0); white has length 1.796 and
    // becomes about 0.278 in each channel. Black would divide by zero, so it stays black.
    const float length = std::sqrt(colour.r * colour.r + 1.3225f * colour.g * colour.g + 0.9025f * colour.b * colour.b);
    const float f = length < 1e-6f ? 0.0f : 0.5f / length;
    return Ogre::ColourValue(f * colour.r, f * colour.g, f * colour.b, colour.a);
}

// Recolours the models, cursors and texts. The colour is stored as given and the tint is worked
// out from it each time, so calling this again with the stored colour changes nothing, which
// reset() and makeEntryLabels() rely on.
void MenuSelector::setColour(const Ogre::ColourValue& value)
{
    colour = value;
    const Ogre::ColourValue a = tint();
    const Ogre::ColourValue b(0.5f * a.r, 0.5f * a.g, 0.5f * a.b, 0.5f * a.a);
    const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
    std::vector<ModelObject*> models(entries.begin(), entries.end());
    models.insert(models.end(), gears.begin(), gears.end());
    for (ModelObject* model : models)
        if (model)
            model->setPassColours(a, b, black, &lightMaterials, false);
    // The arrows point at the selection over the dark backdrop: at the tint itself they sank into
    // it (a pure blue at under 2:1). They glow in the colour the texts show, whatever light falls
    // on them.
    const Ogre::ColourValue mark = readableMarkColour(a);
    for (ModelObject* cursor : {leftCursor, rightCursor})
        if (cursor)
            cursor->setPassColours(mark, mark, black, &lightMaterials, false);
    // The texts take the tint lifted towards white: at the tint's own brightness they sink into
    // the dark menu scenes (no glow pass brightens them).
    const Ogre::ColourValue text = readableTextColour(a);
    // The second and third captions are left out: they keep the colours they were made with.
    if (captionsOn && caption)
        caption->setColour(text, true);
    // Collects the texts that share the menu's colour, null slots included. A new kind of text has
    // to be added both here and in raiseToOverlayLayers().
    std::vector<TextPair*> pairs(rowValueTexts.begin(), rowValueTexts.end());
    pairs.insert(pairs.end(), answers.begin(), answers.end());
    pairs.insert(pairs.end(), sideTexts.begin(), sideTexts.end());
    pairs.insert(pairs.end(), entryLabels.begin(), entryLabels.end());
    pairs.push_back(messageText);
    pairs.push_back(title);
    pairs.push_back(questionWords);
    pairs.push_back(capturePromptText);
    for (TextPair* pair : pairs)
        if (pair)
        {
            // The heading is the menu's small print.
            Ogre::ColourValue shown = pair == title ? finePrintColour(a) : text;
            // The present alpha is kept, so recolouring during a fade or while closed does not
            // bring a text into view.
            shown.a = pair->main->getColour().a;
            pair->main->setColour(shown, 0.6f);
        }
    refreshOverlay();
}

void MenuSelector::setCaptionColour(int entry, const Ogre::ColourValue& value)
{
    // Colours the entry's model, not its caption text. The next setColour() paints over it.
    if (ModelObject* model = getEntry(entry))
        model->setPassColours(value, value * 0.5f, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), &lightMaterials, false);
}

void MenuSelector::setSecondCaption(const std::string& fontName, const Ogre::ColourValue& value,
                                    const std::vector<Ogre::UTFString>& captionTexts)
{
    // Made once at most; later calls are ignored along with their texts. It needs the first
    // caption to copy from, so a menu built without a scene or in overlay form has no extra
    // captions.
    if (!caption || secondCaption)
        return;
    secondCaption = new Prompter(fontName, caption->getSchemeName(), getEntry(0), caption->getBaseOffset(),
                                 caption->getCharacterHeight(), value, Ogre::ColourValue(0, 0, 0, 0), true, true);
    secondCaptions.insert(secondCaptions.end(), captionTexts.begin(), captionTexts.end());
    secondCaption->clearText();
    // Gives the new prompter its text offset. Its text starts with the next selection, not here.
    layout();
}

void MenuSelector::setThirdCaption(const std::string& fontName, const Ogre::ColourValue& value,
                                   const std::vector<Ogre::UTFString>& captionTexts)
{
    if (!caption || thirdCaption)
        return;
    thirdCaption = new Prompter(fontName, caption->getSchemeName(), getEntry(0), caption->getBaseOffset(),
                                caption->getCharacterHeight(), value, Ogre::ColourValue(0, 0, 0, 0), true, true);
    thirdCaptions.insert(thirdCaptions.end(), captionTexts.begin(), captionTexts.end());
    thirdCaption->clearText();
    layout();
}

const Prompter* MenuSelector::getCaptionPrompter(int index) const
{
    switch (index)
    {
    case 0: return caption;
    case 1: return secondCaption;
    case 2: return thirdCaption;
    default: return nullptr;
    }
}

void MenuSelector::setCaptionHeight(int entry, float height)
{
    // Takes effect when the entry is next selected, and reset() puts all entries back to the
    // caption's own height.
    if (entry >= 0 && entry < static_cast<int>(captionHeights.size()))
        captionHeights[static_cast<size_t>(entry)] = height;
}

void MenuSelector::setEntrySkipped(int entry, bool skipped)
{
    if (entry < 0 || entry >= getEntryCount())
        return;
    // The list grows as far as it is needed; entries beyond its end count as not skipped.
    if (static_cast<int>(skippedEntries.size()) <= entry)
        skippedEntries.resize(static_cast<size_t>(entry) + 1, false);
    skippedEntries[static_cast<size_t>(entry)] = skipped;
}

bool MenuSelector::isEntrySkipped(int entry) const
{
    return entry >= 0 && entry < static_cast<int>(skippedEntries.size()) && skippedEntries[static_cast<size_t>(entry)];
}

int MenuSelector::steppedIndex(int from, int step) const
{
    // Round the list in the step's direction to the next entry not skipped; with every other
    // entry skipped the selection stays.
    const int count = getEntryCount();
    // From entry 0 of 5 with entry 1 skipped, a step of 1 tries 1 and returns 2, and a step of -1
    // returns 4. With steps of one the last of the tries is the starting entry itself.
    int index = from;
    for (int tried = 0; tried < count; ++tried)
    {
        index = ((index + step) % count + count) % count;
        if (!isEntrySkipped(index))
            return index;
    }
    return from;
}

void MenuSelector::setEntryLocked(int entry, bool locked)
{
    if (entry >= 0 && entry < static_cast<int>(lockedEntries.size()))
        lockedEntries[static_cast<size_t>(entry)] = locked;
}

void MenuSelector::setCaptureEntry(int entry)
{
    if (entry >= 0 && entry < static_cast<int>(captureEntries.size()))
        captureEntries[static_cast<size_t>(entry)] = true;
}

void MenuSelector::setQuestionEntry(int entry, bool asks)
{
    if (entry >= 0 && entry < static_cast<int>(questionEntries.size()))
        questionEntries[static_cast<size_t>(entry)] = asks;
}

void MenuSelector::setTitleScale(float share)
{
    // A share of 0 or less falls back to 0.3, the share the title is made with. The value is kept,
    // so layout() does not undo it.
    titleScale = share > 0.0f ? share : 0.3f;
    if (title)
        title->setCharacterHeight(titleScale * characterHeight);
}

// Changes the stored caption and a label made from it. A caption already typed on screen stays
// until the entry is selected again; the overlay form shows the new text with its next refresh.
void MenuSelector::setEntryCaption(int entry, const Ogre::UTFString& text)
{
    if (entry < 0 || entry >= static_cast<int>(captions.size()))
        return;
    const size_t index = static_cast<size_t>(entry);
    captions[index] = text;
    if (labelsFollowCaptions && index < entryLabels.size() && entryLabels[index])
    {
        entryLabels[index]->setCaption(shown(text));
        fitEntryLabel(index);
    }
}

void MenuSelector::labelEntries()
{
    makeEntryLabels(captions, true);
}

void MenuSelector::labelEntries(const std::vector<Ogre::UTFString>& words)
{
    makeEntryLabels(words, false);
}

void MenuSelector::makeEntryLabels(const std::vector<Ogre::UTFString>& words, bool followCaptions)
{
    // Labels can be made once; a second call returns without touching them.
    if (!hasScene || !entryLabels.empty())
        return;
    settleRenderThread();
    labelsFollowCaptions = followCaptions;
    entryLabels.assign(entries.size(), nullptr);
    for (size_t index = 0; index < entries.size(); ++index)
    {
        // An entry without a model has nothing to carry a label and keeps a null slot, as does one
        // without words.
        if (!entries[index]->hasEntity() || index >= words.size() || words[index].empty())
            continue;
        entryLabels[index] = new TextPair(words[index], fontName, "Glow", labelHeight * characterHeight,
                                          colour, Ogre::ColourValue(0.0f, 0.0f, 0.0f, outlinedLabels ? 1.0f : 0.0f));
        if (entryLabels[index]->second)
            entryLabels[index]->second->setOutlined(true);
        attach(entryLabels[index], entries[index]);
        fitEntryLabel(index);
    }
    // Gives the new labels the lifted text colour. The loop below brings them to the alpha of the
    // other parts, so labels added to a closed menu stay unseen.
    setColour(colour);
    for (TextPair* label : entryLabels)
        setTextAlpha(label, partsAlpha);
}

void MenuSelector::fitEntryLabel(size_t entry)
{
    TextPair* label = entry < entryLabels.size() ? entryLabels[entry] : nullptr;
    const Ogre::Entity* model = entry < entries.size() ? entries[entry]->getEntity() : nullptr;
    if (!label || !model)
        return;
    // Within the model's inner part: its frame and a margin each side stay clear.
    const float room = 2.0f * model->getBoundingBox().getHalfSize().x * labelRoom;
    const float height = labelHeight * characterHeight;
    const float width = 2.0f * halfTextWidth(label->main->getCaption(), height);
    // A model 2.5 wide leaves 2.5 * 0.8 = 2.0. Eight letters at height 0.7 take 8 * 0.55 * 0.7 =
    // 3.08, so the height shrinks to 0.7 * 2.0 / 3.08, about 0.45. An empty label has width 0 and
    // never reaches the division.
    label->setCharacterHeight(width > room ? height * room / width : height);
    // A text facing the camera is laid out half a unit (times its node's scale) behind its point;
    // drawn there, a label away from the middle of the view would slide towards it, off its
    // tile. Brought forward by as much, it lies in the plane of the tile's centre.
    const Ogre::SceneNode* node = entries[entry]->getNode();
    const float behind = 0.5f * (node ? node->_getDerivedScale().z : 1.0f);
    label->setOffset(Ogre::Vector3(0.0f, 0.0f, behind));
}

const TextPair* MenuSelector::getEntryLabel(int entry) const
{
    return entry >= 0 && entry < static_cast<int>(entryLabels.size()) ? entryLabels[static_cast<size_t>(entry)]
                                                                       : nullptr;
}

void MenuSelector::setCaptionCursorAfterTyping(bool kept)
{
    if (caption)
        caption->cursorAfterTyping = kept;
}

void MenuSelector::setSideText(int entry, const Ogre::UTFString& text)
{
    if (entry < 0 || entry >= static_cast<int>(sideTexts.size()) || !sideTexts[static_cast<size_t>(entry)])
        return;
    // The cursors of an entry described only by its side text stand around these words, so they
    // are placed again.
    sideTexts[static_cast<size_t>(entry)]->setCaption(shown(text));
    placeCursors();
}

void MenuSelector::setQuestionText(int entry, const Ogre::UTFString& text)
{
    // The words are put on the question's text when a question opens, so a change made during one
    // shows the next time.
    if (entry >= 0 && entry < static_cast<int>(questionTexts.size()))
        questionTexts[static_cast<size_t>(entry)] = text;
}

Ogre::UTFString MenuSelector::getQuestionWords() const
{
    if (isQuestionHidden() || selectedIndex < 0 || selectedIndex >= static_cast<int>(questionTexts.size()))
        return Ogre::UTFString();
    return questionTexts[static_cast<size_t>(selectedIndex)];
}

Ogre::UTFString MenuSelector::getShownRowText() const
{
    return capturing && !capturePrompt.empty() ? capturePrompt : getSelectedRowValueText();
}

const TextPair* MenuSelector::getSideText(int entry) const
{
    return entry >= 0 && entry < static_cast<int>(sideTexts.size()) ? sideTexts[static_cast<size_t>(entry)] : nullptr;
}

const TextPair* MenuSelector::getAnswerText(int answer) const
{
    return answer >= 0 && answer < static_cast<int>(answers.size()) ? answers[static_cast<size_t>(answer)] : nullptr;
}

void MenuSelector::setFirstAnswerText(const Ogre::UTFString& text)
{
    if (!answers.empty())
        answers.front()->setCaption(shown(text));
}

void MenuSelector::setFirstAnswerColour(const Ogre::ColourValue& value)
{
    // Lasts until the next setColour(), which gives both answers the common text colour.
    if (!answers.empty())
        answers.front()->main->setColour(value, 0.6f);
}

// Moves the whole menu to another render layer. Texts are attached to nodes directly, so they are
// given the matching render queue group themselves, where the models take the layer number.
void MenuSelector::raiseToOverlayLayers(int layer)
{
    const int textGroup = ModelObject::renderQueueGroupOfLayer(layer);
    std::vector<ModelObject*> models{leftCursor, rightCursor};
    models.insert(models.end(), entries.begin(), entries.end());
    models.insert(models.end(), gears.begin(), gears.end());
    for (ModelObject* model : models)
        if (model)
            model->setRenderLayer(layer, false);
    for (Prompter* prompter : {caption, secondCaption, thirdCaption})
        if (prompter)
            prompter->applyRenderLayer(layer, 100);
    std::vector<TextPair*> pairs(rowValueTexts.begin(), rowValueTexts.end());
    pairs.insert(pairs.end(), answers.begin(), answers.end());
    pairs.insert(pairs.end(), sideTexts.begin(), sideTexts.end());
    pairs.insert(pairs.end(), entryLabels.begin(), entryLabels.end());
    pairs.push_back(messageText);
    pairs.push_back(title);
    pairs.push_back(questionWords);
    pairs.push_back(capturePromptText);
    for (TextPair* pair : pairs)
        if (pair)
        {
            // Within a group Ogre draws higher priorities later, so the main text at 100 lies over
            // its second text at 99.
            pair->main->setRenderQueueGroupAndPriority(static_cast<Ogre::uint8>(textGroup), 100);
            if (pair->second)
                pair->second->setRenderQueueGroupAndPriority(static_cast<Ogre::uint8>(textGroup), 99);
        }
    // An outlined label's rim lies on its tile, not under it: both above the tile's priority.
    for (TextPair* label : entryLabels)
        if (label && label->second)
        {
            // Must come after the loop above, which has just given the labels the common
            // priorities.
            label->main->setRenderQueueGroupAndPriority(static_cast<Ogre::uint8>(textGroup), 102);
            label->second->setRenderQueueGroupAndPriority(static_cast<Ogre::uint8>(textGroup), 101);
        }
    if (selectorBox)
        selectorBox->setRenderLayer(layer - 1, false);
    // The value models go to the fixed layer 3, whatever layer is asked for.
    for (std::vector<ModelObject*>& models : rowValueModels)
        for (ModelObject* model : models)
            model->setRenderLayer(3, false);
}

// Works out all sizes and places from the character height, the spacing and the position, so it
// can be run again at any time, as adding a caption does. Entries are placed in the parent's
// space, texts and gears relative to the entry they hang on.
void MenuSelector::layout()
{
    const float h = characterHeight;
    const size_t count = entries.size();
    for (std::vector<ModelObject*>& models : rowValueModels)
        for (ModelObject* model : models)
            model->setLocalScale(Ogre::Vector3(0.4f));
    for (TextPair* text : rowValueTexts)
        if (text)
            text->setCharacterHeight(0.7f * h);
    for (TextPair* answer : answers)
        answer->setCharacterHeight(0.9f * h);
    if (questionWords)
        questionWords->setCharacterHeight(0.9f * h);
    if (capturePromptText)
        capturePromptText->setCharacterHeight(0.7f * h);
    if (messageText)
        messageText->setCharacterHeight(1.5f * h);
    if (title)
        title->setCharacterHeight(titleScale * h);
    // The entry stack, a wider gap above a row without values, centred with the caption line.
    entryPositions.assign(count, Ogre::Vector3::ZERO);
    const float captionRise = std::max(spacing, 0.8f);
    float y = 0.0f;
    // The caption line above the first entry is counted as one more line, which is why the sum
    // starts with it and is divided by count + 1.
    float sum = captionRise;
    for (size_t k = 0; k < count; ++k)
    {
        // A row with an empty value list is set apart from the rows above it. With a spacing of
        // 0.5 its gap is 0.8, and from a spacing of 0.8 upwards there is no difference. Menus
        // without rows use the plain spacing.
        if (k > 0)
            y -= k < rowValues.size() && rowValues[k].empty() ? captionRise : spacing;
        entryPositions[k] = Ogre::Vector3(0.0f, y, 0.0f);
        sum += y;
    }
    // Three entries at spacing 1 lie at 0, -1 and -2 with the caption at 1: the sum is -2, the
    // mean -0.5. Moved up by 0.5 they lie at 0.5, -0.5 and -1.5 with the caption at 1.5, evenly
    // about the position.
    const Ogre::Vector3 shift = position - Ogre::Vector3(0.0f, sum / static_cast<float>(count + 1), 0.0f);
    for (size_t k = 0; k < count; ++k)
    {
        entryPositions[k] += shift;
        entries[k]->setNodePosition(entryPositions[k]);
        if (k < rowValueModels.size())
            for (ModelObject* model : rowValueModels[k])
                model->setNodePosition(entryPositions[k]);
    }
    for (Prompter* prompter : {caption, secondCaption, thirdCaption})
        if (prompter)
            prompter->setTextOffset(Ogre::Vector3(0.0f, captionRise, 0.0f));
    if (title)
        title->setOffset(Ogre::Vector3(0.0f, -spacing, 0.0f));
    // Counted from the first entry. For three entries at spacing 1 over faded entries it is -1,
    // the middle entry, and the answers stand at -0.5 and -1.5.
    const float m = questionMiddle();
    if (answers.size() == 2)
    {
        answers[0]->setOffset(Ogre::Vector3(0.0f, m + 0.5f * spacing, 0.0f));
        answers[1]->setOffset(Ogre::Vector3(0.0f, m - 0.5f * spacing, 0.0f));
    }
    placeQuestionWords();
    for (ModelObject* gear : gears)
        gear->setNodePosition(Ogre::Vector3(0.0f, m, 0.0f));
    if (messageText)
        messageText->setOffset(Ogre::Vector3(0.0f, m, 0.0f));
    if (selectorBox)
        selectorBox->setNodePosition(position);
}

// ---- Per-frame pieces.

void MenuSelector::regrowCursors()
{
    // Waits while the cursors are invisible, so their growth is seen from its start once they
    // appear.
    if (cursorHeight >= 1.0f || !leftCursor || leftCursor->getAlpha() <= 0.0f)
        return;
    // From 0.2 to the full height at 2 per second takes 0.4 s.
    cursorHeight = std::min(1.0f, cursorHeight + 2.0f * stepSeconds());
    for (ModelObject* cursor : {leftCursor, rightCursor})
        cursor->setLocalScale(Ogre::Vector3(1.0f, cursorHeight, 1.0f));
}

void MenuSelector::squashCursors()
{
    // A change made while the menu takes input lets the arrows spring up from a fifth of their
    // height. In the other modes they get their full height at once.
    cursorHeight = mode == Active || mode == Question ? 0.2f : 1.0f;
    for (ModelObject* cursor : {leftCursor, rightCursor})
        if (cursor)
            cursor->setLocalScale(Ogre::Vector3(1.0f, cursorHeight, 1.0f));
}

// Puts the arrows on both sides of what is selected: an answer, a side text, a bare entry or a
// value. The left cursor gets the greater x, as the parent's x axis runs against the direction in
// which text is laid out.
void MenuSelector::placeCursors()
{
    if (!leftCursor || !rightCursor || entryPositions.empty())
        return;
    // The width reckoned for a cursor; 0.3 of it is the gap kept between a text and an arrow's
    // centre.
    const float cx = 1.0f;
    Ogre::Vector3 left;
    Ogre::Vector3 right;
    if (mode == QuestionOpening || mode == Question)
    {
        const Ogre::Vector3 p0 = entryPositions.front();
        const float m = questionMiddle();
        const float d = answerIndex == 0 ? 0.5f * spacing : -0.5f * spacing;
        const Ogre::UTFString answer = answerIndex == 0 ? languageText(yesText, "Yes") : languageText(noText, "No");
        const float o = 0.3f * cx + halfTextWidth(answer, 0.9f * characterHeight);
        // A text's line hangs from its offset: its middle stands below it, and the arrows stand
        // there, beside the answer rather than above it (between the two answers).
        const float middle = m + d - answerLineDrop();
        left = p0 + Ogre::Vector3(o, middle, 0.0f);
        right = p0 + Ogre::Vector3(-o, middle, 0.0f);
    }
    else
    {
        const size_t s = static_cast<size_t>(std::clamp(selectedIndex, 0, static_cast<int>(entryPositions.size()) - 1));
        const Ogre::Vector3 p = entryPositions[s];
        const Ogre::UTFString valueText =
            capturePromptShown ? capturePrompt : getRowValueText(static_cast<int>(s));
        const bool withSideText = s < sideTexts.size() && sideTexts[s];
        if ((valueText.empty() || getRowValueCount(static_cast<int>(s)) == 0) && withSideText)
        {
            // An entry that says what it is in its side text only (save, exit): the cursors
            // stand around the side text and the model beside it, not across the words.
            const Ogre::Entity* model = entries[s]->getEntity();
            const float modelHalfWidth = model ? model->getBoundingBox().getHalfSize().x : 0.0f;
            const float textWidth = 2.0f * halfTextWidth(sideTexts[s]->main->getCaption(), 0.7f * characterHeight);
            left = p + Ogre::Vector3(0.7f * characterHeight + modelHalfWidth + textWidth + 0.3f * cx, 0.0f, 0.0f);
            right = p - Ogre::Vector3(modelHalfWidth + 0.3f * cx, 0.0f, 0.0f);
        }
        else if (valueText.empty() || getRowValueCount(static_cast<int>(s)) == 0)
        {
            // An entry with a model gets its arrows 0.6 * (1 + 1) = 1.2 to each side, one without
            // a model 0.6.
            const float ex = entries[s]->hasEntity() ? 1.0f : 0.0f;
            left = p + Ogre::Vector3(0.6f * (ex + cx), 0.0f, 0.0f);
            right = p - Ogre::Vector3(0.6f * (ex + cx), 0.0f, 0.0f);
        }
        else
        {
            const float w = halfTextWidth(valueText, 0.7f * characterHeight);
            const float o = 0.3f * cx + w;
            left = p + Ogre::Vector3(o, 0.0f, 0.0f);
            right = p - Ogre::Vector3(o, 0.0f, 0.0f);
            if (withSideText)
            {
                // The value starts 0.7 character heights from the entry instead of being centred
                // on it. At height 1 a value of three letters covers -0.7 to -1.855 on x; the
                // arrows come to -0.4 and -2.155, 0.3 clear of each end.
                left.x += -0.7f * characterHeight - w;
                right = left - Ogre::Vector3(2.0f * w + 0.6f * cx, 0.0f, 0.0f);
            }
        }
        const float z = std::clamp(p.z, 0.0f, 8.0f);
        // Draws the arrows towards height 0, by 9 percent of the entry's height at depth 0 and by
        // 4 percent at depth 8 and beyond. An entry at y = 2 and z = 0 has its arrows 0.18 lower;
        // below height 0 they move up.
        const float lower = p.y * (0.09f - 0.00625f * z);
        left.y -= lower;
        right.y -= lower;
    }
    leftCursor->setNodePosition(left);
    rightCursor->setNodePosition(right);
}

void MenuSelector::blinkCapturedRow()
{
    const size_t s = static_cast<size_t>(std::max(0, selectedIndex));
    TextPair* text = s < rowValueTexts.size() ? rowValueTexts[s] : nullptr;
    // Called in each step, so the prompt appears and goes with capturing no matter which of the
    // methods ended it.
    showCapturePrompt(capturing && !capturePrompt.empty());
    if (capturePromptShown)
    {
        // The prompt stands steady in the value's place: it has to be read, not only noticed.
        setTextAlpha(text, 0.0f);
        setTextAlpha(capturePromptText, partsAlpha);
        // Marks the value text as out, so that the last branch brings it back when the capture is
        // over.
        valueTextAlpha = 0.0f;
        return;
    }
    if (capturing)
    {
        const uint32_t now = realNow();
        if (static_cast<float>(now - blinkTime) * 0.001f >= blinkSeconds)
        {
            blinkTime = now;
            // The blink has its own factor, which setPartsAlpha() also multiplies in for the
            // selected row; a fade running at the same time thus does not light up a value that is
            // out.
            valueTextAlpha = valueTextAlpha > 0.0f ? 0.0f : 1.0f;
            setTextAlpha(text, valueTextAlpha * partsAlpha);
        }
    }
    else if (valueTextAlpha != 1.0f)
    {
        valueTextAlpha = 1.0f;
        setTextAlpha(text, partsAlpha);
    }
}

void MenuSelector::showCapturePrompt(bool show)
{
    // Works only on a change, so the caption and the offset are not set again in each step of a
    // capture.
    if (show == capturePromptShown)
        return;
    capturePromptShown = show;
    if (!capturePromptText)
        return;
    if (!show)
    {
        capturePromptText->setCaption(Ogre::UTFString(" "));
        setTextAlpha(capturePromptText, 0.0f);
        return;
    }
    // In the row's value place: right of the entry beside a side text, on it without one.
    const size_t s = static_cast<size_t>(std::clamp(selectedIndex, 0, std::max(0, getEntryCount() - 1)));
    const bool beside = s < sideTexts.size() && sideTexts[s];
    // The prompt hangs on the first entry but belongs at the selected one, so it is moved by the
    // difference of their heights: -2 for the third of three entries at spacing 1.
    const float rise = s < entryPositions.size() && !entryPositions.empty() ? entryPositions[s].y - entryPositions[0].y
                                                                            : 0.0f;
    capturePromptText->setCaption(shown(capturePrompt));
    capturePromptText->setTextAlignment(beside ? 0 : 2, 2);
    capturePromptText->setOffset(Ogre::Vector3(beside ? 0.7f * characterHeight : 0.0f, rise, 0.0f));
    placeCursors();
}

// Shows a message at full strength and fades it out in half a second while the entries come back.
// handleInput() takes no moves or accepts in an Active menu until it is over.
void MenuSelector::updateMessage()
{
    if (!messageShowing)
        return;
    if (messageAlpha <= 0.0f)
    {
        if (messageText)
            messageText->setCaption(shown(pendingMessage));
        messageAlpha = 1.0f;
    }
    messageAlpha -= 2.0f * stepSeconds();
    if (messageAlpha <= 0.0f)
    {
        messageAlpha = 0.0f;
        messageShowing = false;
        if (messageText)
            messageText->setCaption(Ogre::UTFString(" "));
    }
    setTextAlpha(messageText, messageAlpha);
    // The entries are as visible as the message is not. The last step has an alpha of 0 and so
    // leaves them at exactly 1.
    setPartsAlpha(1.0f - messageAlpha);
}

void MenuSelector::fadeRowHighlights()
{
    // From white back to the colour every other row's text rests in; the step that ends the
    // fade leaves the row in exactly that colour.
    const Ogre::ColourValue resting = readableTextColour(tint());
    for (size_t row = 0; row < rowHighlights.size(); ++row)
    {
        const float w = rowHighlights[row];
        if (w <= 0.0f)
            continue;
        // A highlight lasts one second.
        rowHighlights[row] = std::max(0.0f, w - stepSeconds());
        if (row >= rowValueTexts.size() || !rowValueTexts[row])
            continue;
        MovableText* text = rowValueTexts[row]->main;
        // The weight from before this step is used, except in the last step, where 0 gives the
        // resting colour exactly. For a resting red of 0.4 and a weight of 0.5 the row shows 0.6 *
        // 0.5 + 0.4 = 0.7.
        const float shown = rowHighlights[row] > 0.0f ? w : 0.0f;
        const Ogre::ColourValue target((1.0f - resting.r) * shown + resting.r, (1.0f - resting.g) * shown + resting.g,
                                       (1.0f - resting.b) * shown + resting.b, text->getColour().a);
        text->setColour(target, 0.6f);
    }
}

float MenuSelector::entryAlphaBehindQuestion() const
{
    // Never 0 in place of the entries: a model at alpha 0 leaves the scene graph, and the
    // question's texts hang on the first entry.
    return questionInPlaceOfEntries ? 0.002f : 0.1f;
}

void MenuSelector::placeQuestionWords()
{
    if (!questionWords)
        return;
    // The question's words stand a line above the first answer. A question of several lines
    // keeps its last line there (the text is laid out round its middle): the lines above it
    // take the room above.
    int breaks = 0;
    for (Ogre::UTFString::unicode_char c : questionWords->main->getCaption().asUTF32())
        breaks += c == '\n' ? 1 : 0;
    const float rise = static_cast<float>(breaks) * questionWords->main->getEffectiveHeight();
    // At least 1.35 character heights above the first answer, even in a menu with a tighter
    // spacing, so the two lines do not touch.
    questionWords->setOffset(
        Ogre::Vector3(0.0f, questionMiddle() + 0.5f * spacing + std::max(spacing, 1.35f * characterHeight) + rise, 0.0f));
}

float MenuSelector::questionMiddle() const
{
    // In place of the entries the question stands at the top of the stack, its answers from
    // the first entry down, clear of what the middle of the screen shows (the ship's engine
    // ring behind a pause menu); else in the middle of the stack, over the faded entries.
    if (questionInPlaceOfEntries)
        return -0.25f * spacing;
    // Five entries at spacing 1 give -2, the third entry. The wider gaps above rows without values
    // are not counted. The other case puts the answers at 0.25 and -0.75 of a spacing from the
    // first entry.
    return -(static_cast<float>(entries.size()) - 1.0f) * 0.5f * spacing;
}

float MenuSelector::answerLineDrop() const
{
    const size_t shown = static_cast<size_t>(std::clamp(answerIndex, 0, 1));
    // The line's glyph cells span from half a text height above the offset to one and a half
    // below; the letters' ink stands in their upper half, its middle a quarter height below.
    return shown < answers.size() ? 0.25f * answers[shown]->main->getEffectiveHeight() : 0.0f;
}

void MenuSelector::setCursorAlpha(float alpha)
{
    setModelAlpha(leftCursor, alpha);
    setModelAlpha(rightCursor, alpha);
}

void MenuSelector::setTitleAlpha(float alpha)
{
    setTextAlpha(title, alpha);
}

void MenuSelector::setCaptionTextAlpha(float alpha)
{
    for (Prompter* prompter : {caption, secondCaption, thirdCaption})
        if (prompter)
            prompter->setAlpha(alpha);
}

// Sets the entries and what belongs to them, and remembers the alpha for the blinking row, new
// labels and the overlay. Title, captions, selector box and question have setters of their own, as
// they fade differently while a question opens.
void MenuSelector::setPartsAlpha(float alpha)
{
    partsAlpha = alpha;
    if (!cursorsHidden)
        setCursorAlpha(alpha);
    for (ModelObject* entry : entries)
        setModelAlpha(entry, alpha);
    for (size_t row = 0; row < rowValueTexts.size(); ++row)
        setTextAlpha(rowValueTexts[row], alpha * (static_cast<int>(row) == selectedIndex ? valueTextAlpha : 1.0f));
    for (TextPair* text : sideTexts)
        setTextAlpha(text, alpha);
    for (TextPair* label : entryLabels)
        setTextAlpha(label, alpha);
    setTextAlpha(capturePromptText, capturePromptShown ? alpha : 0.0f);
    // Only the model of the chosen value follows the alpha; the others in the same place stay at
    // 0.
    for (size_t row = 0; row < rowValueModels.size(); ++row)
        for (size_t model = 0; model < rowValueModels[row].size(); ++model)
            setModelAlpha(rowValueModels[row][model],
                          static_cast<int>(model) == rowValueIndices[row] ? alpha : 0.0f);
}

// The gears have an alpha of their own because they stay a faint backdrop: the question modes
// bring them to 0.1 at most while the answers reach 1.
void MenuSelector::setQuestionAlpha(float answerAlpha, float gearAlpha)
{
    questionAlpha = answerAlpha;
    for (TextPair* answer : answers)
        setTextAlpha(answer, answerAlpha);
    setTextAlpha(questionWords, answerAlpha);
    for (ModelObject* gear : gears)
        setModelAlpha(gear, gearAlpha);
}

void MenuSelector::setAllAlpha(float alpha)
{
    setPartsAlpha(alpha);
    setQuestionAlpha(alpha, alpha);
    setTextAlpha(messageText, alpha);
    setCaptionTextAlpha(alpha);
    setTitleAlpha(alpha);
    setModelAlpha(selectorBox, alpha);
}

void MenuSelector::setOverlayHidden(bool hidden)
{
    // The overlay form keeps its alphas and only carries a flag that refreshOverlay() obeys, so it
    // reappears as it was.
    if (overlay || !hasScene)
    {
        overlayHidden = hidden;
        refreshOverlay();
        return;
    }
    // A repeated call has no effect, so it cannot disturb a message fade that is running.
    if (hidden == overlayHidden)
        return;
    overlayHidden = hidden;
    if (hidden)
        setAllAlpha(0.0f);
    else if (mode == Active)
    {
        // Active sets no alphas of its own in stepMode(), so they are restored here. Opening and
        // Closing work out the alpha of the parts anew in each step.
        setPartsAlpha(1.0f);
        setModelAlpha(selectorBox, 1.0f);
        setTitleAlpha(1.0f);
        setCaptionTextAlpha(1.0f);
    }
}

// ---- Overlay form.

Ogre::UTFString MenuSelector::entryText(int index) const
{
    if (index < 0 || index >= getEntryCount())
        return Ogre::UTFString();
    if (index != selectedIndex)
        return captions[static_cast<size_t>(index)];
    // The overlay has no cursors, so the selection is marked in the text: "Options" becomes ">
    // Options <".
    Ogre::UTFString text("> ");
    text.append(captions[static_cast<size_t>(index)]);
    text.append(" <");
    return text;
}

void MenuSelector::createOverlay(float height, const std::string& fontName)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    // Ogre's overlay and element names must be unique, and the running number gives each menu a
    // prefix of its own.
    const std::string prefix = "PauseMenu" + std::to_string(nextMenuNumber++);
    try
    {
        overlay = overlays->create(prefix + "_Overlay");
        panel = static_cast<Ogre::OverlayContainer*>(overlays->createOverlayElement("Panel", prefix + "_Panel"));
        panel->setMetricsMode(Ogre::GMM_RELATIVE);
        const float lineHeight = height * 1.5f;
        const float panelHeight = lineHeight * static_cast<float>(captions.size());
        // Centres the block vertically in relative units from 0 to 1. Four entries at height 0.05
        // give lines of 0.075 and a panel of 0.3, which starts at 0.35 and ends at 0.65.
        panel->setPosition(0.0f, 0.5f - panelHeight * 0.5f);
        panel->setDimensions(1.0f, panelHeight);
        const std::string font = findUsableFont(fontName);
        for (size_t index = 0; index < captions.size(); ++index)
        {
            auto* text = static_cast<Ogre::TextAreaOverlayElement*>(
                overlays->createOverlayElement("TextArea", prefix + "_Entry" + std::to_string(index)));
            text->setMetricsMode(Ogre::GMM_RELATIVE);
            text->setPosition(0.5f, lineHeight * static_cast<float>(index));
            text->setDimensions(1.0f, height);
            text->setCharHeight(height);
            text->setSpaceWidth(height * 0.3f);
            text->setAlignment(Ogre::TextAreaOverlayElement::Center);
            if (!font.empty())
                text->setFontName(font, "General");
            panel->addChild(text);
            // Kept in the order of the entries; refreshOverlay() uses the position in this list as
            // the entry index.
            texts.push_back(text);
        }
        overlay->add2D(panel);
        // Above the HUD texts and below the screen fades.
        overlay->setZOrder(500);
        overlay->hide();
        refreshOverlay();
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Menu: overlay not made (" + error.getDescription() + "); the menu works unseen", 1);
        // Removes what was already made. overlay is null afterwards, so refreshOverlay() returns
        // early while selection and input go on working.
        destroyOverlay();
    }
}

// Takes the overlay apart from the inside out: the text lines, the panel that holds them, then the
// overlay. The pointers are cleared, so a second call, such as the destructor's after a failed
// creation, finds nothing left.
void MenuSelector::destroyOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    for (Ogre::TextAreaOverlayElement* text : texts)
        overlays->destroyOverlayElement(text);
    texts.clear();
    if (panel)
        overlays->destroyOverlayElement(panel);
    panel = nullptr;
    if (overlay)
        overlays->destroy(overlay);
    overlay = nullptr;
}

void MenuSelector::refreshOverlay()
{
    // The overlay belongs to the render thread while it draws a frame; the next render step's
    // update shows the change.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!overlay || (clock && !clock->renderIdle))
        return;
    // A closed menu has a parts alpha of 0, so it needs no hide call of its own.
    if (partsAlpha <= 0.0f || overlayHidden)
    {
        overlay->hide();
        return;
    }
    Ogre::ColourValue readableTint = colour;
    scaleColourToBrightness(readableTint, 1.0f);
    // The mean with white: a channel of 0.2 becomes 0.6. The sums are limited to 1 afterwards, and
    // the alpha is set separately for each line.
    readableTint = (readableTint + Ogre::ColourValue::White) * 0.5f;
    readableTint.r = std::min(readableTint.r, 1.0f);
    readableTint.g = std::min(readableTint.g, 1.0f);
    readableTint.b = std::min(readableTint.b, 1.0f);
    for (size_t index = 0; index < texts.size(); ++index)
    {
        const bool selected = static_cast<int>(index) == selectedIndex;
        // The other entries take the menu's colour, lifted half way to white: the menu's own
        // colour is a dim HUD tint that dark and bright scenes alike would swallow.
        Ogre::ColourValue tint = selected ? Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f) : readableTint;
        // All lines follow the menu's fade, with the entries that are not selected held a little
        // fainter.
        tint.a = partsAlpha * (selected ? 1.0f : 0.9f);
        texts[index]->setCaption(entryText(static_cast<int>(index)));
        texts[index]->setColour(tint);
    }
    overlay->show();
}
