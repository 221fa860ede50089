#pragma once
// Keeps the knockers of a level and their puzzles. A puzzle ties knockers to an element with
// moving links (a door, a stone): knocked in the right order, the element's link movements
// switch, and the first solve drops items and raises enemies. Knockers on the options altar are
// buttons instead, whose knocks change settings and the player's colour (pressButton).

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Element;
class Knocker;
class XmlElement;

// One puzzle: the element it moves, what it rewards, the link movements of its two sides, and
// its knockers in the required order.
struct KnockerPuzzle
{
    Element* element = nullptr;
    int itemType = -1;
    int itemNumber = 0;
    int enemyType = -1;
    int enemyNumber = 0;
    int referenceLink = -1; // -1: every link of the element
    int firstMovement = 0;
    int secondMovement = 0;
    int firstIterations = 0;
    int secondIterations = 0;
    uint8_t state = 0;
    int32_t solveCount = 0;
    std::vector<Knocker*> knockers;
    std::vector<Knocker*> knocked;
};

// The values of a puzzle that addPuzzle takes besides its element and knocker.
struct KnockerPuzzleSettings
{
    int referenceLink = -1;
    int firstMovement = 0;
    int secondMovement = 0;
    int firstIterations = 0;
    int secondIterations = 0;
    int state = 0;
    int itemType = -1;
    int itemNumber = 0;
    int enemyType = -1;
    int enemyNumber = 0;
};

class KnockerManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 100;
    // The most items or enemies a solved puzzle may give.
    static constexpr int maximumPuzzleReward = 100;
    static constexpr int buttonCount = 10;
    static constexpr int wrongKnockText = 312;
    static constexpr float colourStep = 0.05f;
    static constexpr float rewardSpeed = 4.0f;

    KnockerManager();
    ~KnockerManager() override;
    KnockerManager(const KnockerManager&) = delete;
    KnockerManager& operator=(const KnockerManager&) = delete;

    // A knocker of the template number at the pose: a pooled one reset there, else a new one
    // built from "..//XML//Knockers//Knocker<n>.xml". Null (logged) when the template builds none.
    Knocker* createKnocker(int templateNumber, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // Reads a mission's "BUTTONS" block: one puzzle of the mission's element, its settings on the
    // block, and up to "Number" "ButtonData" children, each a knocker at the reference position
    // plus its "GlobalPosition" with the orientation. Without an element nothing is built.
    void readPuzzles(XmlElement* buttons, Element* element, const Ogre::Vector3& referencePosition,
                     const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY);
    // Joins the knocker to the element's puzzle, or starts that puzzle with these settings.
    void addPuzzle(Element* element, Knocker* knocker, const KnockerPuzzleSettings& settings);
    // Forgets every puzzle of the element; their knockers leave with them (they vanish over 1 s).
    void removePuzzles(const Element* element);
    // A knock of a puzzle knocker: checks the order and switches a completed puzzle.
    void knock(Knocker* knocker, Element* element);
    // A button's action; false for types above 9.
    bool pressButton(int buttonType);
    void toggleButtonState(int buttonType);
    bool getButtonState(int buttonType) const;

    // Deletes every knocker, forgets the puzzles, and puts the button states back as at
    // construction, re-applying buttons 0 to 3.
    void clear() override;
    // Gate travel: every knocker hidden and freed, the puzzles forgotten.
    void recycleAll();

    const std::vector<std::unique_ptr<KnockerPuzzle>>& getPuzzles() const { return puzzles; }
    // The puzzle of the element; null when it has none.
    KnockerPuzzle* findPuzzle(const Element* element) const;

private:
    void resetButtonStates();
    void restoreSoundSwitch();
    void switchPuzzle(KnockerPuzzle& puzzle);
    void failPuzzle(KnockerPuzzle& puzzle);
    void reward(const KnockerPuzzle& puzzle);
    void changeColour(int channel, float change);

    std::vector<std::unique_ptr<KnockerPuzzle>> puzzles;
    std::bitset<buttonCount> buttonStates;
};
