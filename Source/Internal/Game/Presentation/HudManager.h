#pragma once
// The play state's head-up display: meshes and 3D texts that hang on the four anchor objects of
// the first camera rig (menu, upper, panel and axis anchor, nodes 1 to 4), so they follow the
// camera without being placed every frame, plus one marker in the world. It owns the pause menu
// and its hand-over to the controls screen, the text prompters, the message area with its glide,
// the hit axis (score, chain and point pop-ups, the multiplier rings), the fast-forward icon, six
// item rings, the solar map, the world message marker, the queues of score pop-ups and rank
// announcements, the cockpit and the compass ticker. A HUD without a scene (tests, tools) keeps
// its queues and builds nothing.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class SceneManager;
}

class Compass;
class HudArmourLine;
class HudCockpit;
class MenuSelector;
class ModelObject;
class Prompter;

class HudManager
{
public:
    // The anchor objects of the first camera rig the builders hang their parts on.
    static constexpr int menuNode = 1;
    static constexpr int upperNode = 2;
    static constexpr int panelNode = 3;
    static constexpr int axisNode = 4;
    static constexpr int itemRingCount = 6;
    static constexpr int hitSlotCount = 6;
    static constexpr size_t tickerCapacity = 10;
    // The pause menu's hand-over to the controls screen.
    enum PauseMenuState
    {
        PauseIdle = 0,
        PauseFadingOut = 1,
        PauseControlsRequested = 2,
        PauseControlsShown = 3,
        PauseRestoring = 4
    };

    HudManager();
    virtual ~HudManager();
    HudManager(const HudManager&) = delete;
    HudManager& operator=(const HudManager&) = delete;

    // ---- The builders of the play state's HUD set-up. Each does nothing when its part exists.
    // Node arguments are anchor numbers 1 to 4.
    void createMenuSelector(float characterHeight, const std::string& font, const std::string& material, int node,
                            const Ogre::Vector3& position, const Ogre::ColourValue& colour,
                            const std::vector<Ogre::UTFString>& labels, const std::vector<Ogre::UTFString>& secondTexts,
                            const std::vector<std::string>& meshes, const std::vector<bool>& entryFlags, float spacing);
    void createPrompter(const std::string& font, const std::string& material, int node, const Ogre::Vector3& position,
                        float characterHeight, const Ogre::ColourValue& colour);
    void createSecondPrompter(const std::string& font, const std::string& material, int node,
                              const Ogre::Vector3& position, float characterHeight, const Ogre::ColourValue& colour);
    // The score text, the six hit anchors with their prompters, the multiplier rings and the bar;
    // the echo prompter (rank announcements) only with the flag.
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
    // Recolours the HUD from the current area (end of the set-up, and every area entry).
    void applyAreaColours();
    // Tints the compass markers for the current mission and lays the solar map out for it.
    void rebuildCompass();
    // A text alignment on the text pairs of a piece: "prompter", "secondPrompter", "hitAxis"
    // (the score text), "hitAxis.labels" (the hit prompters), "hitAxis.second" (the echo text),
    // "messageArea".
    void setTextAlignment(const std::string& piece, int horizontal, int vertical);

    // ---- Play time.
    // Back to the state after the set-up (every restart of the play state).
    void reset();
    // Once per pass; works on render steps: the hand-over, prompters, item rings, solar map,
    // compass, world marker, hit axis, message glide and cockpit.
    void update();
    // The pause menu's input while the HUD is not handing over to the controls screen.
    virtual void handleInput();
    void updateMenu() { handleInput(); }
    // Opens the pause menu while game time stands still, closes it otherwise.
    void syncPauseMenu();
    bool isLeavingForControls() const { return pauseMenuState != PauseIdle; }
    bool hasPanel() const { return solarFilter != nullptr; }

    // Shows a text in the message area, which glides from one point to another (panel anchor's
    // frame) while it fades in.
    void showMessage(float glideSeconds, const Ogre::Vector3& from, const Ogre::Vector3& to, float characterHeight,
                     const Ogre::UTFString& text, float secondsPerCharacter, float displaySeconds, float fadeSeconds);
    // Fades the message out and drops its waiting texts.
    void hideMessage();
    // Queues a text on the compass ticker: refused when 10 wait; with idleOnly, refused unless
    // none waits and the ticker is idle. True when queued.
    bool addNotification(const Ogre::UTFString& text, bool idleOnly);
    // Queues a text on the ticker while fewer than 10 wait (the game's own ticker texts).
    void appendTicker(const Ogre::UTFString& text);
    // The texts waiting for the ticker, in the compass and in the HUD's own list.
    size_t countTickerTexts() const;
    // A warning on the upper prompter (the knocker puzzles), flashing or steady.
    void showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing);
    // The knocker puzzles' colour buttons: the upper prompter's colour and text.
    void showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text);
    void setUpperPrompterColour(const Ogre::ColourValue& colour);
    // Plays the burst of the first idle item ring (ring 0 when none is idle).
    void consumeItemRing();
    // Hides the hit axis until the next reset.
    void hidePanels();
    // The compass back at its place, idle and empty.
    void resetCompass();
    // Opens the solar map for some seconds of game time (the event presenter).
    void openSolarMapFor(float seconds);

    // A score pop-up: the running score, the chain's points, the hit's points, the multiplier
    // (1 to 3) and the chain count (0: no chain texts); values are seconds per character, display
    // seconds (-1 until replaced) and fade seconds.
    struct ScorePopup
    {
        int64_t score = 0;
        int64_t chainPoints = 0;
        int64_t points = 0;
        int64_t multiplier = 1;
        uint32_t chainCount = 0;
        float values[3] = {0.0f, 0.0f, 0.0f};
        int animate = 1;
    };
    void addScorePopup(const ScorePopup& popup);
    // A rank announcement: the ranking position reached, its typing speed, display time, whether
    // typed, and its fade.
    struct LevelRecord
    {
        uint32_t level = 1;
        float secondsPerCharacter = 0.0f;
        float displayTime = 0.0f;
        bool animated = true;
        float fadeTime = 0.0f;
    };
    // Queued rank announcements, shown one per render step on the echo prompter.
    std::vector<LevelRecord> levelRecords;
    // Queued score pop-ups, shown one per render step.
    std::vector<ScorePopup> scorePopups;
    // A product that stops at the largest (or smallest) 64-bit value instead of overflowing.
    static int64_t saturatedProduct(int64_t value, int64_t factor);
    // A pop-up's score, chain points and hit points times the difficulty's factor (2 for
    // difficulty 2, 4 for 3, else 1), each saturated.
    struct PopupValues
    {
        int64_t score = 0;
        int64_t chainPoints = 0;
        int64_t points = 0;
    };
    static PopupValues popupValues(const ScorePopup& popup, int difficulty);
    // The star prefix of a rank announcement for the count of won trials.
    static std::string rankStars(int wonTrials);
    // A rank announcement's text: the stars of the session's won trials, the rank label, "." and
    // the level reached.
    static Ogre::UTFString rankAnnouncementText(uint32_t wonTrials, uint32_t level);
    // The area whose colour the k-th pending goal marker (k from 1) takes: stepping k times
    // through the areas from the one before the current area, skipping area 0; -1 when the
    // catalogue has no area (the session's fallback colour then answers).
    static int pendingMarkerArea(int k, int currentArea, int areaCount);
    // The pop-up slot after slot j (slots 2, 3, 4, 5, 2, ...).
    static int nextPopupSlotAfter(int slot);
    // Repeats of the message text queued on the message prompter.
    void queueMessageText(const Ogre::UTFString& text, float secondsPerCharacter, float displayTime, bool animated);

    // The world message marker that message items place: pending flag (on), how long it pulses
    // in seconds (size), its start in game milliseconds, its position and orientation.
    struct MessageFocus
    {
        bool on = false;
        float size = 0.0f;
        uint32_t startTime = 0;
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    };

    // The prompters other code writes by number: the message prompter and the side prompter
    // (souls, charges).
    static constexpr int messagePrompter = 0;
    static constexpr int secondPrompter = 1;
    void setPrompterText(int prompter, const Ogre::UTFString& text, float secondsPerCharacter, float displayTime,
                         bool animated, float fadeTime);
    // The character height of a prompter's next texts.
    void setPrompterCharacterHeight(int prompter, float height);
    // The message area's emphasis values and their time stamp.
    void setMessageEmphasis(const float (&values)[8], uint32_t stamp);
    float messageEmphasis[8] = {};
    uint32_t messageEmphasisTime = 0;
    // The cockpit's spirit model shows the player ship's armour: 1 refilled, 2 a piece added,
    // 3 already full, 4 a piece used.
    void setSpiritState(int state);

    // ---- What the goal handlers, items and units change in the cockpit's pieces. Each does
    // nothing when the cockpit or the piece is missing.
    // The bonus rings' collection flash of an item kind; -1 flashes the rings' own kind.
    void flashBonusRings(int kind);
    // The boss arrow: 0 starts its blinking, 0.5 its last fade.
    void setBossArrowWeight(float weight);
    // The orbit display's boss warning (3.5 s of game time) starts again.
    void restartOrbitWarning();
    // A defeated boss lifts the orbits by one chain level, decaying.
    void boostOrbitWarning();
    // The geodome pulses for a second around the point the orbit display was last given.
    void startGeodomePulse();
    // The point the geodome stands at (a message item points it at itself).
    void placeGeodome(const Ogre::Vector3& point);
    // The spirit model's spark burst on the player's ship (a marker that leads to a limbus area).
    void startSpiritSparks();
    // The cockpit view's front panel: 0.5 in the cockpit view, else 0 (set only when it differs).
    void setFrontPanelAlpha(float alpha);
    // The spirit model's pads shown (or hidden), stamped now.
    void showSpiritPads(bool shown);
    // The spirit model's pads aim beside the two aim points.
    void alignSpiritPads(const Ogre::Vector3& target1, const Ogre::Vector3& target2, bool leftSide);
    // Goal event 16, the stage presentation: the panels hidden, the cockpit reset and only its
    // orbit display kept running until the next reset.
    void presentStage();
    // The floating-origin shift: the HUD's world points and its unparented world pieces.
    void shiftOrigin(const Ogre::Vector3& offset);

    // The parts, for the play state and tests; null until built.
    Prompter* getUpperPrompter() const { return upperPrompter; }
    Prompter* getSidePrompter() const { return sidePrompter; }
    Prompter* getScorePrompter() const { return scorePrompter; }
    Prompter* getEchoPrompter() const { return echoPrompter; }
    Prompter* getMessagePrompter() const { return messageTextPrompter; }
    Prompter* getHitPrompter(int slot) const;
    ModelObject* getHitAnchor(int slot) const;
    ModelObject* getItemRing(int index) const;
    ModelObject* getSolarFilter() const { return solarFilter; }
    ModelObject* getMessageAnchor() const { return messageAnchor; }
    ModelObject* getMessageMarker() const { return messageMarker; }
    HudCockpit* getCockpit() const { return cockpit; }
    const std::vector<ModelObject*>& getFastForwardIcons() const { return fastForwardIcons; }
    HudArmourLine* getArmourLine() const { return armourLine; }
    HudArmourLine* getSecondArmourLine() const { return secondArmourLine; }
    // Versus, where each half of the screen is a player's view: the armour line shows the first
    // ship's status (armour and boost), and a second line, hung on the second player's camera
    // anchor at the same place, shows the second ship's. Nothing without a first line.
    void showShipStatusLines(ModelObject* secondAnchor);
    const std::vector<ModelObject*>& getLocationMarkers() const { return locationMarkers; }
    const std::vector<ModelObject*>& getRouteMarkers() const { return routeMarkers; }
    const std::vector<ModelObject*>& getPlanetMarkers() const { return planetMarkers; }

    // The number of handlers on the game's state stack, which the hand-over watches while the
    // controls screen is pushed over the play state and removed again; the game's own stack
    // when empty (tests drive it themselves).
    std::function<size_t()> countStateHandlers;

    // Whether the HUD's texts are drawn now (they step back while the pause menu shows).
    bool areTextsShown() const { return !textsHidden; }

    // ---- Fields other subsystems read or write.
    int pauseMenuState = PauseIdle;
    MenuSelector* pauseMenu = nullptr; // owned
    Compass* compass = nullptr;        // owned; made by the game modes' HUD step
    bool solarMapShown = false;
    bool solarMapTimed = false;
    uint32_t solarMapOpened = 0;
    float solarMapSeconds = 0.0f;
    float solarMapFade = 0.0f;
    float solarMapPulse = 0.0f;
    bool hitAxisActive = true;
    bool cockpitActive = true;
    // The message glide: from and to (panel anchor's frame), its seconds and its start.
    Ogre::Vector3 messageFrom = Ogre::Vector3::ZERO;
    Ogre::Vector3 messageTo = Ogre::Vector3::ZERO;
    float messageProgress = 0.0f;
    float messageGlideSeconds = 0.0f;
    uint32_t messageGlideStart = 0;
    MessageFocus messageFocus;
    // Texts waiting for the ticker while there is no compass (handed over once there is one).
    std::vector<Ogre::UTFString> ticker;

    // Sub-steps of update (public for the tests that drive them).
    void updatePauseHandOver();
    void updateItemRings();
    void updateSolarMap();
    void updateMarker();
    void updateHitAxis();
    void showScorePopup(const ScorePopup& popup);
    void showRankAnnouncement(const LevelRecord& record);
    void updateMessageGlide();

private:
    ModelObject* anchor(int node) const;
    Prompter* makePrompter(const std::string& font, const std::string& material, ModelObject* parent,
                           const Ogre::Vector3& position, float characterHeight, const Ogre::ColourValue& colour,
                           bool single, bool cursor);
    Prompter* prompterOf(const std::string& piece) const;
    void layOutSolarMap();
    void tintCompassMarkers();
    void handTickerToCompass();
    void createPauseDim();
    void destroyPauseDim();
    void updatePauseDim();
    // The HUD's texts step back while the pause menu shows (from its opening until it has
    // closed): the score, the armour line, the markers' and the icons' words stood over its
    // caption and tiles.
    void updateTextsShown();
    void showTexts(bool shown);
    // The pause menu hangs before the first rig's camera: while it shows (from its opening until
    // it has closed) that rig's view fills the window, and the split views come back after. In
    // versus the second half showed an empty frame behind the menu.
    void updatePauseLayout();
    bool queueTickerText(const Ogre::UTFString& text);

    // The scene nodes the texts hang on, one per prompter, placed where the text stands: a text
    // that faces the camera takes its own offset in the camera's frame, so the HUD places the
    // node instead. Deleted after the prompters.
    std::vector<ModelObject*> textCarriers;
    Prompter* upperPrompter = nullptr;
    Prompter* sidePrompter = nullptr;
    Prompter* scorePrompter = nullptr;
    Prompter* echoPrompter = nullptr;
    Prompter* messageTextPrompter = nullptr;
    ModelObject* messageAnchor = nullptr;
    std::vector<ModelObject*> fastForwardIcons;
    std::vector<ModelObject*> itemRings;
    std::vector<float> itemRingWeights;
    ModelObject* solarFilter = nullptr;
    ModelObject* locationUnitMarker = nullptr;
    ModelObject* planetUnitMarker = nullptr;
    std::vector<ModelObject*> locationMarkers;
    std::vector<ModelObject*> routeMarkers;
    std::vector<ModelObject*> planetMarkers;
    std::vector<ModelObject*> orbitMarkers;
    std::vector<int> sunIndices;
    Ogre::ColourValue solarMapColour = Ogre::ColourValue::White;
    float locationMapRadius = 1.0f;
    float planetMapRadius = 0.0f;
    Ogre::Vector3 locationMapCentre = Ogre::Vector3::ZERO;
    Ogre::Vector3 planetMapCentre = Ogre::Vector3::ZERO;
    int locationCount = 0;
    float markerSeconds = 0.0f;
    uint32_t markerStart = 0;
    ModelObject* messageMarker = nullptr;
    ModelObject* hitAxisBar = nullptr;
    std::vector<ModelObject*> hitAnchors;
    std::vector<ModelObject*> hitRingsA;
    std::vector<ModelObject*> hitRingsB;
    std::vector<float> hitAnchorSpeeds;
    std::vector<Prompter*> hitPrompters;
    int nextPopupSlot = 2;
    float chainTextGrowth = 0.0f;
    HudCockpit* cockpit = nullptr;       // owned; the cockpit pieces
    HudArmourLine* armourLine = nullptr; // owned; the armour as a line of text
    HudArmourLine* secondArmourLine = nullptr; // owned; versus: the second ship's status
    // What the armour line was built with, for the second line.
    struct ArmourLineSetUp
    {
        std::string font;
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        float size = 0.0f;
        Ogre::ColourValue colour = Ogre::ColourValue::White;
    } armourLineSetUp;
    // The dimmed backdrop under the pause menu (an overlay of its own, below the menu's).
    Ogre::Overlay* pauseDim = nullptr;
    Ogre::OverlayContainer* pauseDimPanel = nullptr;
    float pauseDimAlpha = 0.0f;
    // The scene the HUD's texts are drawn in (the one current when the pause menu was built), and
    // whether its visibility mask leaves them out now.
    Ogre::SceneManager* textScene = nullptr;
    bool textsHidden = false;
    // Whether the first rig fills the window for the pause menu.
    bool pauseFillsWindow = false;
    // The cockpit view's front panel alpha last set (it is set only when it changes).
    float frontPanelAlpha = 0.0f;
};

using HudScorePopup = HudManager::ScorePopup;
using RankAnnouncement = HudManager::LevelRecord;
