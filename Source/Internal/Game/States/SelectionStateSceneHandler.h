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
// An empty catalogue offers no ship: nothing is shown and only back leads away.
// Logic thread only.

#include "Game/States/MenuScreen.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <string>
#include <vector>

class MenuSelector;
class ModelObject;
class Prompter;
class TextPair;

class SelectionStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr float demoAdvanceSeconds = 22.0f;
    static constexpr int rayCount = 10;
    static constexpr int flakeCount = 30;
    static constexpr int suborbitCount = 25;
    // The ship displays' shared anchor and heading (-20 degrees about Y, then -6 about X).
    static const Ogre::Vector3 flightAnchor;
    static const Ogre::Quaternion flightOrientation;

    SelectionStateSceneHandler();
    ~SelectionStateSceneHandler() override;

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
    // The state the confirmed screen leads to.
    int nextState() const;
    // Writes the chosen start area and level (the confirm step's session writes).
    void writeStartArea();

    int getSelectedShip() const { return selectedShip; }
    int getShipCount() const { return static_cast<int>(unitFiles.size()); }
    const std::vector<std::string>& getUnitFiles() const { return unitFiles; }
    float getLeftPulse() const { return leftMarkerPulse; }
    float getRightPulse() const { return rightMarkerPulse; }
    bool isForward() const { return forward; }

private:
    void loadShips();
    void selectShip(int previous);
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
    bool createdSharedColour = false;
    bool createdCatalogue = false;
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
