#pragma once
// The in-game HUD. Shell until the in-game presentation: its rising message, its notification
// list, the message focus, the cockpit's spirit animation value and orbit display, each change
// logged so that a run shows what the game asked of it.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Compass;
class HudCockpit;
class MenuSelector;
class ModelObject;

class HudManager
{
public:
    HudManager() = default;
    ~HudManager();
    HudManager(const HudManager&) = delete;
    HudManager& operator=(const HudManager&) = delete;

    // ---- The pieces the play state's HUD build creates, each once (a second call for a piece
    // that exists does nothing). Until the HUD stands they are records of what they were given,
    // logged; only the pause menu works (MenuSelector).
    struct PieceRecord
    {
        std::string name;
        std::vector<int> nodes;              // the HUD nodes (1 to 4) the piece hangs on
        std::vector<Ogre::Vector3> points;   // in the first node's frame
        std::vector<float> values;           // character heights, sizes, spacings
        std::vector<std::string> fonts;
        std::string material;
        Ogre::ColourValue colour = Ogre::ColourValue::White;
        bool flag = false;
        // The (horizontal, vertical) text alignments set on the piece's text pairs, in order.
        std::vector<std::pair<int, int>> alignments;
    };
    void createMenuSelector(float characterHeight, const std::string& font, const std::string& material, int node,
                            const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                            const std::vector<Ogre::UTFString>& labels, const std::vector<Ogre::UTFString>& secondTexts,
                            const std::vector<std::string>& meshes, const std::vector<bool>& entryFlags, float spacing);
    void createPrompter(const std::string& font, const std::string& material, int node, const Ogre::Vector3& position,
                        float characterHeight, const Ogre::ColourValue& colour);
    void createSecondPrompter(const std::string& font, const std::string& material, int node,
                              const Ogre::Vector3& position, float characterHeight, const Ogre::ColourValue& colour);
    // The hit axis adds its second prompter (mirrored below) only with the flag.
    void createHitAxis(const std::string& font, const std::string& material, int node, int secondNode,
                       const Ogre::Vector3& point, float characterHeight, const Ogre::Vector3& secondPoint, float value,
                       const Ogre::ColourValue& colour, bool flag, const std::string& secondFont);
    void createMessageArea(const std::string& font, const std::string& material, int node, float characterHeight,
                           const Ogre::ColourValue& colour);
    void createCockpit(const std::string& font, const std::string& material, int node, int secondNode,
                       const Ogre::Vector3& first, const Ogre::Vector3& second, const Ogre::Vector3& third, float value,
                       const Ogre::ColourValue& colour, bool flag);
    void createFastForwardIcon(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour);
    void createItemRings(int node, const Ogre::Vector3& position, const Ogre::ColourValue& colour);
    void buildSolarMap(int node, const Ogre::ColourValue& colour);
    void applyAreaColours();
    // A text alignment on a text pair of a piece (the piece's own name, or "hitAxis.second",
    // "hitAxis.labels").
    void setTextAlignment(const std::string& piece, int horizontal, int vertical);
    // The piece's record; null when it was not created.
    const PieceRecord* findPiece(const std::string& name) const;
    bool hasPiece(const std::string& name) const { return findPiece(name) != nullptr; }
    std::vector<PieceRecord> pieces;

    // ---- Play-time operations.
    // The pause menu closed, the hand-over state cleared, the texts emptied (level reset).
    void reset();
    // Once per pass, work on render steps: the hand-over to the controls screen, the pause menu.
    void update();
    // The pause menu's input while the HUD is not handing over to the controls screen.
    void updateMenu();
    // Recolours the HUD pieces from the current area (logged).
    void rebuildCompass();

    // The pause menu, owned; null until createMenuSelector.
    MenuSelector* pauseMenu = nullptr;
    // The hand-over to the controls screen: 0 none, 1 fading to black (set by the play state),
    // 2 controls requested, 3 controls shown, 4 back (fade in, menu at its first entry).
    int pauseMenuState = 0;
    bool isLeavingForControls() const { return pauseMenuState != 0; }
    // The solar map panel that input action 28 shows and hides, and the companion flag the event
    // presenter sets with it.
    bool solarMapShown = false;
    bool solarMapCompanion = false;
    bool hasPanel() const { return hasPiece("solarMap"); }
    // The compass, owned; null until a game mode makes it.
    Compass* compass = nullptr;
    // The cockpit panel, owned; null until createCockpit. While cockpitActive is cleared (a stage
    // being presented) only its orbit display is updated.
    HudCockpit* cockpit = nullptr;
    bool cockpitActive = true;
    // The HUD anchor a piece hangs on: node 1 to 4 of the first camera rig's camera (menu, upper,
    // panel, axis); null without a rig.
    static ModelObject* anchorOf(int node);
    // The message area's glide: from and to (in its node's frame), its scale and its start.
    Ogre::Vector3 messageAreaFrom = Ogre::Vector3::ZERO;
    Ogre::Vector3 messageAreaTo = Ogre::Vector3::ZERO;
    float messageAreaScale = 1.0f;
    uint32_t messageAreaStart = 0;
    int compassRebuilds = 0;
    int areaColourChanges = 0;
    int resetCount = 0;

    // Shows a rising text in the message area (logged; the last text is kept).
    void showMessage(float duration, const Ogre::Vector3& start, const Ogre::Vector3& end, float characterHeight,
                     const Ogre::UTFString& text, float secondsPerCharacter, float displayTime, float fadeTime);
    void hideMessage();
    // Adds a text to the notification list; with onlyWhenEmpty, only when the list is empty.
    void addNotification(const Ogre::UTFString& text, bool onlyWhenEmpty);
    // A warning text shown for seconds with a fade; flashing makes the HUD's pieces flash.
    void showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing);
    // The colour buttons' text display and colour display.
    void showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text);

    // A score pop-up: the score, the chain's points, the hit's points, multiplier and chain count,
    // and three display values of the HUD's own.
    struct ScorePopup
    {
        int64_t score = 0;
        int64_t chainPoints = 0;
        int64_t points = 0;
        int64_t multiplier = 1;
        uint32_t chainCount = 0;
        float values[3] = {0.0f, 0.0f, 0.0f};
    };
    void addScorePopup(const ScorePopup& popup);
    // A level reached: the level, its display speed and time, whether animated, and its fade.
    struct LevelRecord
    {
        uint32_t level = 1;
        float secondsPerCharacter = 0.0f;
        float displayTime = 0.0f;
        bool animated = true;
        float fadeTime = 0.0f;
    };
    std::vector<LevelRecord> levelRecords;
    // Repeats of the message text queued on the message prompter.
    void queueMessageText(const Ogre::UTFString& text, float secondsPerCharacter, float displayTime, bool animated);

    // The message focus that message items set.
    struct MessageFocus
    {
        bool on = false;
        float size = 0.0f;
        uint32_t startTime = 0;
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    };
    // The cockpit's orbit display that message items point at themselves.
    struct OrbitDisplay
    {
        bool on = false;
        uint32_t startTime = 0;
        Ogre::Vector3 modelPosition = Ogre::Vector3::ZERO;
    };

    // The HUD's prompters: the message prompter and the second prompter (souls, charges). Each
    // keeps the last text it was given and how (logged).
    static constexpr int messagePrompter = 0;
    static constexpr int secondPrompter = 1;
    struct PrompterText
    {
        Ogre::UTFString text;
        float secondsPerCharacter = 0.0f;
        float displayTime = 0.0f;
        bool animated = false;
        float fadeTime = 0.0f;
        float characterHeight = 0.0f;
        float spacedCharacterHeight = 0.0f;
        int count = 0;
    };
    void setPrompterText(int prompter, const Ogre::UTFString& text, float secondsPerCharacter, float displayTime,
                         bool animated, float fadeTime);
    // The character height of a prompter's texts, and of its texts flagged for line spacing.
    void setPrompterCharacterHeight(int prompter, float height, float spacedHeight);
    // The message area's emphasis values and their time stamp.
    void setMessageEmphasis(const float (&values)[8], uint32_t stamp);
    PrompterText prompterTexts[2];
    float messageEmphasis[8] = {};
    uint32_t messageEmphasisTime = 0;

    // Appends a text to the compass's ticker while it holds fewer than tickerCapacity texts
    // (logged).
    void appendTicker(const Ogre::UTFString& text);
    static constexpr size_t tickerCapacity = 10;
    std::vector<Ogre::UTFString> ticker;
    ScorePopup lastScorePopup;
    int scorePopupCount = 0;
    int queuedMessageCount = 0;

    MessageFocus messageFocus;
    OrbitDisplay orbitDisplay;
    float spiritAnimation = 0.0f; // -1 restarts the spirit model's animation
    // The cockpit's spirit model shows the player ship's armour: 1 refilled, 2 a piece added,
    // 3 already full, 4 a piece used (logged; the last state is kept).
    void setSpiritState(int state);
    int spiritState = 0;
    int spiritStateChanges = 0;
    Ogre::UTFString message;
    bool messageShown = false;
    std::vector<Ogre::UTFString> notifications;
    Ogre::UTFString lastWarning;
    int warningCount = 0;
    Ogre::UTFString lastColourText;
    Ogre::ColourValue lastColour = Ogre::ColourValue::White;
};
