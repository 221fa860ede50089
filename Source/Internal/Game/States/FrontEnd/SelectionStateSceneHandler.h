#pragma once
// The ship selection (state 38): every area of the mode's level catalogue brings a player ship
// and a main colour. The chosen ship turns on a pedestal in the middle of the view, framed by the
// selection display: a horizon, arrow markers, three rating bars, a frame with three gears, a
// bundle of spiral rays, grid cylinders, rising flakes, the ship's name in two sizes and two
// typed description lines, all recoloured in the ship's area colour and animated in again on
// every change. The player steps through the ships with general actions 4 and 5 and confirms;
// the screen then writes the start area into the session and requests the mode's play state.
// In the attract loop it steps by itself every 22 s and leaves after the last ship.
//
// The screen stands up the game's managers for its own show: every offered ship is built twice for
// the selection player, a display copy turning on the pedestal and a flight copy held in place
// behind it, which a scripted controller makes fire at the small enemy waves the screen sends
// towards it every 3 s (the adversary's stock of type-10 and type-17 units). The managers are
// taken down again, in the reverse order, when the screen goes.
//
// An empty catalogue offers no ship: nothing is shown and only back leads away.
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <string>
#include <vector>

class HumanPlayer;
class MenuSelector;
class ModelObject;
class Player;
class Unit;
class Prompter;
class TextPair;

class SelectionStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr float demoAdvanceSeconds = 22.0f;
    static constexpr float wavePeriodSeconds = 3.0f;
    static constexpr int waveStockType10 = 10;
    static constexpr int waveStockType17 = 15;
    static constexpr int rayCount = 10;
    static constexpr int flakeCount = 30;
    static constexpr int suborbitCount = 25;
    // The ship displays' shared anchor and heading (-20 degrees about Y, then -6 about X).
    static const Ogre::Vector3 flightAnchor;
    static const Ogre::Quaternion flightOrientation;

    SelectionStateSceneHandler();
    ~SelectionStateSceneHandler() override;

    void fixedUpdate() override;
    void update() override;
    void handleInput() override;
    void beginExit() override { beginExitSlow(); }
    void onBack() override { onBackToModeHome(); }

    // One step through the ships: -1 back, +1 forward (wrapping); sound, marker pulse, display.
    void step(int direction);
    // The attract loop's step at the game time now: the next ship after 22 s, or the leave after
    // the last one (true when it leaves).
    bool attractStep(uint32_t nowMs);
    // The start area of list entry index: the arcade and test catalogues never offer their first
    // area.
    static int startAreaOf(int index, bool arcadeOrTest) { return arcadeOrTest ? index + 1 : index; }
    // Takes the confirm (the fade-out follows); false without a ship to start.
    bool confirm();
    // The state the confirmed screen leads to.
    int nextState() const;
    // Writes the chosen start area and level (the confirm step's session writes).
    void writeStartArea();

    // The catalogue a mode offers its ships from (test, arcade, else score attack).
    static const char* catalogueFile(bool testMode, bool arcadeMode);
    // The offered entries of a catalogue's lists (cut to a common length): the test catalogue
    // without its first area, the arcade one without its first and last two; nothing when that
    // leaves none.
    static void trimOffer(std::vector<std::string>& units, std::vector<Ogre::ColourValue>& colours, bool testMode,
                          bool arcadeMode);
    // The demonstration fire of one logic step from the flight ship's two gauges: the scripted
    // input it presses (1 with a full second gauge, else 0 with a full first one), or -1; each
    // waits half a second after the other's last pulse. Stamps the pulse times.
    static int demonstrationInput(float firstGauge, float secondGauge, uint32_t nowMs, uint32_t& lastPulse0,
                                  uint32_t& lastPulse1);
    // How far ahead of the flight ship the type-10 wave appears.
    static float waveDistance(int selected) { return selected > 3 ? 2500.0f : 1000.0f; }

    Unit* getDisplayShip(int index) const;
    Unit* getFlightShip(int index) const;
    Player* getAdversary() const { return aiPlayer; }
    HumanPlayer* getSelectionPlayer() const { return selectionPlayer; }
    uint32_t getLastWaveTime() const { return lastWaveTime; }

    int getSelectedShip() const { return selectedShip; }
    int getShipCount() const { return static_cast<int>(unitFiles.size()); }
    const std::vector<std::string>& getUnitFiles() const { return unitFiles; }
    float getLeftPulse() const { return leftMarkerPulse; }
    float getRightPulse() const { return rightMarkerPulse; }
    const ModelObject* getLeftMarker() const { return leftMarker; }
    const ModelObject* getRightMarker() const { return rightMarker; }
    const ModelObject* getTitleAnchor() const { return titleAnchor; }
    bool isForward() const { return forward; }

private:
    void createManagers();
    void destroyManagers();
    void createPlayers();
    void loadShips();
    void buildShips();
    void stockWaves();
    void warmUpPools();
    void selectShip(int previous);
    void demonstrationFire();
    void placeShips(float p0);
    void silenceSounds(bool silent);
    void confirmSelection();
    void requestNext();

    // The display.
    void buildScene();
    void refreshDisplay();
    void animateDisplay();
    void destroyScene();
    void placeFlake(ModelObject* flake);
    Ogre::ColourValue shipColour() const;

    bool testMode = false;
    bool arcadeMode = false;
    HumanPlayer* selectionPlayer = nullptr; // the player manager's
    Player* aiPlayer = nullptr;             // the player manager's
    std::vector<Unit*> displayShips;        // the unit manager's
    std::vector<Ogre::Vector3> displayPositions;
    std::vector<Unit*> flightShips; // the unit manager's
    std::vector<Ogre::Vector3> flightPositions;
    uint32_t lastPulse0Time = 0;
    uint32_t lastPulse1Time = 0;
    uint32_t lastWaveTime = 0;
    std::vector<std::string> unitFiles;
    std::vector<Ogre::ColourValue> areaColours;
    int selectedShip = 0;
    bool forward = true;
    float leftMarkerPulse = -1.0f;
    float rightMarkerPulse = -1.0f;
    uint32_t selectionTime = 0;
    Ogre::Quaternion spin = Ogre::Quaternion::IDENTITY;
    MenuSelector* menu = nullptr; // owned

    // Display models and texts (owned).
    ModelObject* horizon = nullptr;
    ModelObject* leftMarker = nullptr;
    ModelObject* rightMarker = nullptr;
    std::array<ModelObject*, 3> bars{};
    std::array<ModelObject*, rayCount> rays{};
    ModelObject* frame = nullptr;
    std::array<ModelObject*, 3> gears{};
    std::array<ModelObject*, flakeCount> flakes{};
    std::array<ModelObject*, suborbitCount> suborbits{};
    std::array<ModelObject*, 2> gridCylinders{};
    ModelObject* textAnchor = nullptr;
    ModelObject* titleAnchor = nullptr;
    ModelObject* labelAnchor = nullptr;
    Prompter* hintPrompter = nullptr;
    Prompter* descriptionPrompter = nullptr;
    Prompter* taglinePrompter = nullptr;
    TextPair* titleText = nullptr;
    TextPair* subtitleText = nullptr;
    TextPair* labelTextA = nullptr;
    TextPair* labelTextB = nullptr;
    std::array<TextPair*, 3> barLabels{};
    std::array<float, 3> barValues{};
    std::array<float, rayCount> rayProgress{};
    std::array<Ogre::Vector3, rayCount> rayBase{};
    Ogre::Vector3 rayStart = Ogre::Vector3::ZERO;
    Ogre::Vector3 rayEnd = Ogre::Vector3::ZERO;
    float rayWidth = 2.0f;
    std::array<float, 3> gearProgress{};
};
