#pragma once
// The one 3D menu widget of the front end and of the pause menu. The choices stand as a vertical
// stack of mesh entries with a left and a right cursor beside the selected one and a typed
// caption above the stack that tells what the selected entry does. The options form adds a row
// of values to each entry (each row cycles through its value texts); either form can ask a
// yes/no question before an entry is confirmed (four gears spin around the answers), refuse a
// locked entry with a short message, capture a new value for an entry (the owner reads the
// device and writes the text), show a title under the stack and a selector box behind it.
//
// The widget runs a small machine of seven modes (closed, opening, active, question opening,
// question, question closing, closing). Its owner calls update() every pass and handleInput()
// while it accepts input, then reads the one-step flags: isConfirmed() (an entry was accepted),
// isValueChanged() (a row's value was changed), and isBackRequested() (the back action).
//
// Without a scene (a headless run) no models or texts are made; the machine works the same.
// The overlay form (the first constructor) draws its entries as overlay text instead of 3D
// models: the pause menu used it before the HUD's 3D menu stood, and it stays for callers
// without a 3D anchor. Logic thread only.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
}

class ModelObject;
class Prompter;
class StateSceneHandler;
class TextPair;

// Gives each entry built from one shared mesh its own material on one sub-mesh: the sub-mesh
// whose material name begins with sharedMaterial gets entryMaterials[i] for entry i.
struct MenuMaterialOverride
{
    std::string meshName;
    std::string sharedMaterial;
    std::vector<std::string> entryMaterials;
};

class MenuSelector
{
public:
    enum Mode
    {
        Closed = 0,
        Opening = 1,
        Active = 2,
        QuestionOpening = 3,
        Question = 4,
        QuestionClosing = 5,
        Closing = 6
    };
    static constexpr float openSeconds = 0.5f;
    static constexpr float closeSeconds = 0.5f;
    // General input actions the menu reads.
    static constexpr int backAction = 0;
    static constexpr int previousAction = 2;
    static constexpr int nextAction = 3;
    static constexpr int decreaseAction = 4;
    static constexpr int increaseAction = 5;
    // The profile's second set of menu moves (W, S, A, D): actions 6 to 9 stand beside 2 to 5.
    static constexpr int alternateOffset = 4;
    static constexpr int acceptAction = 10;
    static constexpr int cancelAction = 11;
    static constexpr int acceptSound = 70;
    static constexpr int moveSound = 71;
    static constexpr int refusedSound = 82;
    // Game-language texts: the two answers and the refusal message.
    static constexpr int yesText = 78;
    static constexpr int noText = 79;
    static constexpr int lockedText = 80;

    // Overlay form: the entries as overlay text in the middle of the screen (no 3D parts, no
    // question, no rows). The texts use the font of that name, or another loaded game font.
    MenuSelector(const std::vector<Ogre::UTFString>& labels, const Ogre::ColourValue& colour, float characterHeight,
                 const std::string& fontName = "Latin");

    // List form. sideTexts[i] not empty gives entry i a side text; questionEntries[i] asks the
    // yes/no question before entry i is confirmed; an empty title makes none; materialOverride
    // may be null; an empty titleFont uses fontName.
    MenuSelector(float characterHeight, const std::string& fontName, const std::string& schemeName,
                 ModelObject* parent, const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                 const Ogre::ColourValue& secondColour, const std::vector<Ogre::UTFString>& captions,
                 const std::vector<Ogre::UTFString>& sideTexts, const std::vector<std::string>& entryMeshes,
                 const std::vector<bool>& questionEntries, float spacing, const Ogre::UTFString& title,
                 bool captionsOn, bool selectorBox, const MenuMaterialOverride* materialOverride,
                 const std::string& titleFont);

    // Options form: as the list form, and row i of entry i cycles through rowValues[i], shown
    // in rowFonts[i] (fontName past the list's end). With meshValuedRows, a row whose first value
    // names a ".mesh" shows one turning model per value instead of its texts.
    MenuSelector(float characterHeight, const std::string& fontName, const std::string& schemeName,
                 ModelObject* parent, const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                 const Ogre::ColourValue& secondColour, const std::vector<Ogre::UTFString>& captions,
                 const std::vector<Ogre::UTFString>& sideTexts, const std::vector<std::string>& entryMeshes,
                 const std::vector<bool>& questionEntries, float spacing,
                 const std::vector<std::vector<Ogre::UTFString>>& rowValues, const std::vector<std::string>& rowFonts,
                 const Ogre::UTFString& title, bool captionsOn, bool selectorBox, bool meshValuedRows,
                 const std::string& titleFont);

    ~MenuSelector();
    MenuSelector(const MenuSelector&) = delete;
    MenuSelector& operator=(const MenuSelector&) = delete;

    // ---- Modes.
    // Opens from the closed mode (entry 0 selected); in another mode the request waits until
    // the menu is closed again.
    void open();
    // Closes from the active mode; in another mode the request waits until it is active.
    void close();
    // Back to the state after construction at once: closed, every part invisible, rows at their
    // first value, nothing locked, captured, pending or confirmed.
    void reset();
    // Once per pass; acts on render steps only: the modes' fades on the real clock (the game
    // clock stands still while paused), pending requests, captions, blink, message, cursors.
    void update();
    // Reads the menu actions once. Active: capture, accept, previous/next, decrease/increase;
    // question: accept, cancel, previous/next between the answers.
    void handleInput();

    // The menu whose owner is set reads previous and next only while its owner is the top
    // handler of the game's state stack (the controls screen pushed over a running state still
    // moves its own menu, the paused menu beneath it stands). Without an owner the menu stands
    // whenever the stack holds two handlers or more.
    void setOwner(const StateSceneHandler* handler) { owner = handler; }
    // A menu with a log name writes "<name>: open, entry N selected" once it is open and
    // "<name>: entry N selected" on every move (players' runs and process tests read them). Every
    // menu logs its question's steps, under "Menu" when it has no name.
    void setLogName(const std::string& name) { logName = name; }

    // ---- What the owner reads after handleInput.
    // True for the input step in which the selected entry was confirmed.
    bool isConfirmed() const { return confirmed; }
    // True for the input step in which a row's value was changed with decrease or increase.
    bool isValueChanged() const { return valueChanged; }
    // The back action, pressed while the menu is active and not capturing; stamps the input time.
    bool isBackRequested();
    bool isCapturing() const { return capturing; }
    void stopCapturing() { capturing = false; }
    // False in the question modes (3 to 5).
    bool isQuestionHidden() const { return mode < QuestionOpening || mode > QuestionClosing; }

    // ---- Moves for callers without input devices (the same paths as the input).
    void moveSelection(int step);
    void accept();

    // ---- Selection and rows.
    void setSelectedIndex(int index);
    void setRowValue(int row, int valueIndex);
    void swapRowValueTexts(int rowA, int rowB);
    void setSelectedRowValueText(const Ogre::UTFString& text);

    // ---- Appearance and set-up.
    void setColour(const Ogre::ColourValue& value);
    void setCaptionColour(int entry, const Ogre::ColourValue& value);
    void setSecondCaption(const std::string& fontName, const Ogre::ColourValue& colour,
                          const std::vector<Ogre::UTFString>& texts);
    void setThirdCaption(const std::string& fontName, const Ogre::ColourValue& colour,
                         const std::vector<Ogre::UTFString>& texts);
    void setCaptionHeight(int entry, float height);
    void setEntryLocked(int entry, bool locked);
    // An entry the selection passes over when it moves (a spacer row that holds nothing to
    // choose): the cursors never stand beside an empty place.
    void setEntrySkipped(int entry, bool skipped);
    void setCaptureEntry(int entry);
    // Whether accepting the entry first asks the yes/no question.
    void setQuestionEntry(int entry, bool asks);
    // Replaces the caption of an entry (shown the next time the entry is selected, and at once on
    // its model when the entries are labelled).
    void setEntryCaption(int entry, const Ogre::UTFString& text);
    // Shows each entry's caption on its model, so that every tile says where it leads and not
    // only the selected one: in the menu's font and colour, centred on the model and no wider
    // than its inner part. Entries without a model or caption get none. Once, after construction.
    void labelEntries();
    // As labelEntries, with words of the owner's own in place of the captions, for a menu whose
    // captions say more than a tile holds (a heading before the entry's name, a save's score):
    // words[i] on entry i, no label where it is empty or past the list's end. These labels keep
    // their words when a caption is replaced.
    void labelEntries(const std::vector<Ogre::UTFString>& words);
    // Gives the entries' labels (made after the call) a black rim all round their glyphs: on
    // tiles lit by a running scene (the pause menu's) the words sank into the bright checks.
    void outlineEntryLabels() { outlinedLabels = true; }
    // Whether the caption's typing cursor stays, blinking, after the caption stands typed (it
    // does after construction); without, the cursor shows only while the caption is typed.
    void setCaptionCursorAfterTyping(bool kept);
    // Replaces the side text of an entry made with one.
    void setSideText(int entry, const Ogre::UTFString& text);
    // The words an entry's yes/no question shows above its answers. A menu without captions
    // needs them: its answers would otherwise stand alone, with nothing saying what they answer.
    void setQuestionText(int entry, const Ogre::UTFString& text);
    // The words a capture entry shows in place of its value while it waits for a new input.
    void setCapturePrompt(const Ogre::UTFString& text) { capturePrompt = text; }
    void forbidDuplicateValues() { allowDuplicates = false; }
    void setDefaultAnswerFirst() { defaultAnswer = 0; }
    void setFirstAnswerText(const Ogre::UTFString& text);
    void setFirstAnswerColour(const Ogre::ColourValue& value);
    void setKeepTitle(bool keep) { keepTitle = keep; }
    // An open question stands in the place of the entries and the caption: they fade out
    // rather than to a tenth (a menu whose answers stand over its tiles, the pause menu, where
    // the answers read across the faded tile words).
    void setQuestionInPlaceOfEntries()
    {
        questionInPlaceOfEntries = true;
        layout();
    }
    // The title's character height as a share of the menu's: 0.3 (small print, the edition lines)
    // unless set. A title that tells the player what to do stands at the size of the menu's other
    // texts.
    void setTitleScale(float share);
    void setCursorsHidden(bool hidden) { cursorsHidden = hidden; }
    void setMessagesEnabled(bool enabled) { messagesEnabled = enabled; }
    // Forces the next accept test to succeed once without a key press.
    void forceAccept() { forcedAccept = true; }
    // Shows a message in place of the menu for half a second, as a refusal does.
    void showMessage(const Ogre::UTFString& text);
    // Moves every part onto the overlay render layers (menus drawn over a running scene): the
    // entries and texts onto the given layer, the selector box onto the one below it.
    static constexpr int topLayer = 12;
    void raiseToOverlayLayers(int layer = 10);
    // Keeps the menu hidden whatever the mode (a screen stands over the menu); shown again, an
    // active menu shows its list as before.
    void setOverlayHidden(bool hidden);
    bool isOverlayHidden() const { return overlayHidden; }
    void layout();

    // ---- Queries.
    int getMode() const { return mode; }
    int getSelectedIndex() const { return selectedIndex; }
    int getPendingRequest() const { return pendingRequest; }
    // Real time of the last input the menu took (its opening counts as one).
    uint32_t getLastInputTime() const { return lastInputTime; }
    int getEntryCount() const { return static_cast<int>(captions.size()); }
    int getRowCount() const { return static_cast<int>(rowValues.size()); }
    int getRowValueCount(int row) const;
    int getEntryValue(int row) const;
    // The shown value text of the selected row; empty when the selected entry has no row.
    Ogre::UTFString getSelectedRowValueText() const;
    Ogre::UTFString getRowValueText(int row) const;
    // The colour the row's value text is drawn in now (white without a scene).
    Ogre::ColourValue getRowValueColour(int row) const;
    // The font of the row's value text (empty without a scene).
    std::string getRowFont(int row) const;
    int findRowByValueText(const Ogre::UTFString& text) const;
    int countEntriesWithCaption(const Ogre::UTFString& text) const;
    bool isEntryLocked(int entry) const;
    bool isEntrySkipped(int entry) const;
    bool isMessageShowing() const { return messageShowing; }
    const Ogre::UTFString& getPendingMessage() const { return pendingMessage; }
    int getQuestionState() const { return questionState; }
    int getAnswerIndex() const { return answerIndex; }
    // The words of the question up now (empty while none is, or when its entry has none).
    Ogre::UTFString getQuestionWords() const;
    // The text standing in the selected row's place now: the capture prompt while the row
    // waits for an input, else its value text.
    Ogre::UTFString getShownRowText() const;
    // The texts on screen (null without a scene or where an entry has none).
    const TextPair* getQuestionWordsText() const { return questionWords; }
    const TextPair* getCapturePromptText() const { return capturePromptText; }
    const TextPair* getSideText(int entry) const;
    // The caption prompters: 0 the caption, 1 and 2 the second and third (null where none).
    const Prompter* getCaptionPrompter(int index) const;
    const TextPair* getEntryLabel(int entry) const;
    const TextPair* getTitleText() const { return title; }
    // An answer of the yes/no question, 0 the first.
    const TextPair* getAnswerText(int answer) const;
    const std::vector<Ogre::UTFString>& getLabels() const { return captions; }
    const Ogre::ColourValue& getColour() const { return colour; }
    // How visible the entries are now, 0 to 1.
    float getAlpha() const { return partsAlpha; }
    // How visible the menu is as a whole, 0 to 1: its entries or its question, whichever shows
    // more (a backdrop behind the menu stays while the question stands in the entries' place).
    float getShownAlpha() const { return std::max(partsAlpha, questionAlpha); }
    Ogre::Overlay* getOverlay() const { return overlay; }
    // The overlay form's text of an entry ("> LABEL <" when selected).
    Ogre::UTFString entryText(int index) const;
    ModelObject* getEntry(int index) const;
    ModelObject* getLeftCursor() const { return leftCursor; }
    // The models a mesh-valued row shows, one per value (none for a text row).
    const std::vector<std::vector<ModelObject*>>& getRowValueModels() const { return rowValueModels; }
    ModelObject* getRightCursor() const { return rightCursor; }

private:
    struct Construction;
    void construct(const Construction& made);
    void buildEntries(const Construction& made);
    void buildRows(const Construction& made);
    void buildTexts(const Construction& made);
    void finish(const Ogre::ColourValue& startColour);

    void enterMode(int value);
    float progress() const;
    void servePendingRequest();
    void stepMode();
    void spinGears();
    void regrowCursors();
    void squashCursors();
    void placeCursors();
    void blinkCapturedRow();
    // Shows the capture prompt in the selected row's place, or takes it away.
    void showCapturePrompt(bool shown);
    void updateMessage();
    void fadeRowHighlights();
    // The menu colour normalised to brightness 0.5 (the models' tint).
    Ogre::ColourValue tint() const;
    void setPartsAlpha(float alpha);
    void setAllAlpha(float alpha);
    void setQuestionAlpha(float answers, float gears);
    // How far the middle of the highlighted answer's line stands below the answer's offset.
    float answerLineDrop() const;
    // Where the middle between the two answers stands, from the first entry.
    float questionMiddle() const;
    void placeQuestionWords();
    void setCursorAlpha(float alpha);
    void setTitleAlpha(float alpha);
    void setCaptionTextAlpha(float alpha);
    // Fits an entry's label within its model's width.
    void fitEntryLabel(size_t entry);
    void makeEntryLabels(const std::vector<Ogre::UTFString>& words, bool followCaptions);
    void refuse(bool withSound, bool withMessage);
    // The entry one step (+1 or -1) from the given one, round the list, past skipped entries.
    int steppedIndex(int from, int step) const;
    void changeRowValue(int row, int step, bool withSound);
    bool hasRowWithValues(int entry, int atLeast) const;
    bool isTopOwner() const;
    void logSelection() const;
    // The yes/no question's steps (shown, answer moved, answer accepted) for players' runs and
    // process tests.
    void logQuestion(const std::string& what) const;

    // The action tests; each stamps the last input time when it finds its action pressed.
    bool pressed(int action);
    bool isAcceptPressed();
    bool isPreviousPressed();
    bool isNextPressed();
    bool isDecreasePressed();
    bool isIncreasePressed();

    // Overlay form.
    void createOverlay(float characterHeight, const std::string& fontName);
    void destroyOverlay();
    void refreshOverlay();

    Ogre::ColourValue colour = Ogre::ColourValue::White;
    int pendingRequest = 0;
    int mode = Closed;
    std::vector<float> modeDurations{1.0f, 0.5f, 1.0f, 0.3f, 1.0f, 0.3f, 0.5f};
    uint32_t lastInputTime = 0;
    uint32_t modeStartTime = 0;
    uint32_t blinkTime = 0;
    int selectedIndex = 0;
    bool confirmed = false;
    bool valueChanged = false;
    bool keepTitle = false;
    bool captionsOn = true;
    bool allowDuplicates = true;
    bool capturing = false;
    bool forcedAccept = false;
    bool cursorsHidden = false;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    float spacing = 0.8f;
    float characterHeight = 0.4f;
    std::vector<bool> lockedEntries;
    std::vector<bool> skippedEntries; // by entry; shorter than the entries where none is skipped
    std::vector<bool> captureEntries;
    std::vector<float> captionHeights;
    std::vector<Ogre::UTFString> captions;
    std::vector<Ogre::UTFString> secondCaptions;
    std::vector<Ogre::UTFString> thirdCaptions;
    // The caption text last started on the main caption.
    Ogre::UTFString captionShown;
    // Where layout put each entry (in its parent's frame); the cursors are placed from these.
    std::vector<Ogre::Vector3> entryPositions;
    // The cursors' height scale: squashed on a move, grown back over half a second.
    float cursorHeight = 1.0f;
    std::vector<ModelObject*> entries; // owned
    ModelObject* leftCursor = nullptr;  // owned
    ModelObject* rightCursor = nullptr; // owned
    Prompter* caption = nullptr;        // owned
    Prompter* secondCaption = nullptr;  // owned
    Prompter* thirdCaption = nullptr;   // owned
    std::vector<int> rowValueIndices;
    std::vector<std::vector<Ogre::UTFString>> rowValues;
    std::vector<std::vector<ModelObject*>> rowValueModels; // owned
    std::vector<TextPair*> rowValueTexts;                  // owned
    // The text each row shows now (the value text, or one the owner set).
    std::vector<Ogre::UTFString> rowShownTexts;
    std::vector<float> rowHighlights;
    int defaultAnswer = 1;
    int questionState = 0; // 0 none, 1 asked, 2 first answer accepted
    int answerIndex = 1;
    std::vector<TextPair*> answers; // owned
    std::vector<ModelObject*> gears; // owned
    std::vector<bool> questionEntries;
    std::vector<Ogre::UTFString> questionTexts;
    TextPair* questionWords = nullptr; // owned
    Ogre::UTFString capturePrompt;
    TextPair* capturePromptText = nullptr; // owned
    bool capturePromptShown = false;
    TextPair* messageText = nullptr; // owned
    float messageAlpha = 0.0f;
    Ogre::UTFString pendingMessage;
    bool messageShowing = false;
    bool messagesEnabled = true;
    TextPair* title = nullptr;         // owned
    std::vector<TextPair*> sideTexts;  // owned; null where an entry has none
    std::vector<TextPair*> entryLabels; // owned; empty until labelEntries, null where an entry has none
    bool outlinedLabels = false;         // the labels drawn with a black rim all round
    std::string fontName;
    bool labelsFollowCaptions = true; // false for labels given their own words
    float titleScale = 0.3f;
    ModelObject* selectorBox = nullptr; // owned
    float partsAlpha = 0.0f;
    float questionAlpha = 0.0f;
    bool questionInPlaceOfEntries = false;
    // How visible the entries stay behind an open question.
    float entryAlphaBehindQuestion() const;
    float valueTextAlpha = 1.0f; // the captured row's blink
    const StateSceneHandler* owner = nullptr;
    std::string logName;
    bool hasScene = false;

    // Overlay form.
    Ogre::Overlay* overlay = nullptr; // owned through OGRE's overlay manager
    bool overlayHidden = false;
    Ogre::OverlayContainer* panel = nullptr;
    std::vector<Ogre::TextAreaOverlayElement*> texts;
};
