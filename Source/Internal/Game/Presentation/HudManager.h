#pragma once
// The in-game HUD. Shell until the in-game presentation: its rising message, its notification
// list, the message focus, the cockpit's spirit animation value and orbit display, each change
// logged so that a run shows what the game asked of it.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class HudManager
{
public:
    HudManager() = default;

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
