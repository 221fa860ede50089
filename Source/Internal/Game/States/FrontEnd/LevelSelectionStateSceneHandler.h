#pragma once
// The level selection (state 37): every new game passes it after a home menu. It builds a small
// live world of its own (the player's ship for the first area of the levels catalogue the
// session's mode flags choose, fifteen computer ships, a flight of light rays, a tunnel and a
// paged panel) and, page by page, demonstrates the controls on the ship while it shows the keys
// and joystick inputs bound to each demonstrated action. Accept leaves for the test levels (33),
// or for the selection screen (38) during an attract run; back leads to the staff roll (20).
// Two roads lead into a mode of their own instead of the test levels: a new story (the difficulty
// screen after the story load) into the story (29), and the survival menu's score attack into the
// score attack (34); without that a new story never wrote its slot.
// The seven pages loop until the player leaves. Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class HumanPlayer;
class ModelObject;
class Player;
class Prompter;
class Unit;

class LevelSelectionStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr int pageCount = 7;
    static constexpr int cueCount = 15;
    static constexpr int playState = 33;
    static constexpr int attractState = 38;
    static constexpr int backState = 20;
    static constexpr int storyState = 29;
    static constexpr int scoreAttackState = 34;

    LevelSelectionStateSceneHandler();
    ~LevelSelectionStateSceneHandler() override;

    void fixedUpdate() override;
    void update() override;
    void handleInput() override;
    void beginExit() override { beginExitSlow(); }
    void onBack() override;

    // The levels file the session's mode flags choose and whether its first area is dropped.
    static std::string levelsFileFor(bool firstModeFlag, bool secondModeFlag, bool& dropFirst);
    // The play state accept leads to, by the state the screen was entered from and the game's
    // pending play state: the story after a new story's difficulty screen (14 with 29 pending),
    // the score attack after the survival menu (9), the test levels on every other road.
    static int playStateAfter(int previousState, int pendingPlayState);
    // The entry shown of count entries: the counter advances to (c + 1) mod count and the entry
    // is min(c, count - 1) during an attract run, else 0. -1 (the counter kept) without entries.
    static int pickShowcaseEntry(int count, unsigned& counter, bool attractRunning);
    // The text of the bindings of a controller action: controller 0's block on the mouse and
    // keyboard (device -2), controller 1's block on joystick 0 (device 0); empty for any other.
    static Ogre::UTFString describeActionBinding(int device, int action);

    // The page sequence (also run by the per-frame update on render steps).
    void startPage(int page);
    void updatePageTransition();
    void stepPage();

    int getPage() const { return page; }
    float getPageTransition() const { return pageTransition; }
    Unit* getShowcaseShip() const { return showcaseShips.empty() ? nullptr : showcaseShips.front(); }
    float getTunnelSpeed() const { return tunnelSpeed; }
    const std::array<bool, cueCount>& getCues() const { return cues; }
    // The controller action each cue shows, in cue order.
    static const std::array<int, cueCount>& cueActions();
    // The cues that have fired in this run of the pages, oldest first.
    const std::vector<int>& getFiredCues() const { return firedCues; }
    const Ogre::UTFString& getPageTitle() const { return pageTitle; }

private:
    void buildScene();
    void createManagers();
    void destroyManagers();
    void setUpPlayers();
    void loadShowcase();
    void presentShowcase(const Ogre::ColourValue& colour);
    void warmUpPools();
    void createCockpit();
    void deleteSceneObjects();
    void enterStep();
    void leaveStep();
    void waitStep();
    void requestStep();
    void updateRays(float seconds);
    void updateTunnel(float seconds);
    // Shows the bindings of the action once per page run.
    void cue(int index);
    void placeShip(const Ogre::Vector3& offset);
    void turnShip(const Ogre::Vector3& axis, float angle);
    void loopPages();
    void resetPageFields();

    int page = -1;
    int playStateChosen = playState; // by the road the screen was entered on
    std::array<float, pageCount> pageDurations{};
    float pageTransition = 1.0f;
    uint32_t transitionTime = 0;
    Ogre::UTFString pageTitle;
    Ogre::UTFString pageBody;
    Ogre::UTFString keyText;
    uint32_t pageStartTime = 0;
    std::array<bool, cueCount> cues{};
    std::vector<int> firedCues;
    int showcaseIndex = 0;
    HumanPlayer* selectionPlayer = nullptr; // owned by the player manager's pool
    Player* computerPlayer = nullptr;       // owned by the player manager's pool
    std::vector<Ogre::ColourValue> showcaseColours;
    std::vector<Ogre::Vector3> showcasePositions;
    std::vector<Unit*> showcaseShips; // owned by the unit manager
    std::vector<ModelObject*> rays;   // owned
    std::vector<float> rayProgress;
    Ogre::Vector3 rayStart = Ogre::Vector3::ZERO;
    Ogre::Vector3 rayEnd = Ogre::Vector3::ZERO;
    float rayWidth = 2.0f;
    std::vector<Ogre::Vector3> rayBasePositions;
    ModelObject* pageFrame = nullptr; // owned
    float tunnelSpeed = 0.0f;
    std::vector<ModelObject*> tunnelTiles; // owned
    std::vector<ModelObject*> pageTabs;    // owned
    ModelObject* textAnchor = nullptr;     // owned
    Prompter* heading = nullptr;           // the prompters: owned
    Prompter* titlePrompter = nullptr;
    Prompter* bodyPrompter = nullptr;
    Prompter* counterPrompter = nullptr;
    Prompter* firstKeyName = nullptr;
    Prompter* secondKeyName = nullptr;
    Prompter* keyboardBinding = nullptr;
    Prompter* joystickBinding = nullptr;
    ModelObject* secondAnchor = nullptr; // owned
    uint32_t stamp = 0;
    std::vector<int> silencedSounds; // sound ids muted while the screen stands
};
