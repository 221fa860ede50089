#pragma once
// The record of the game in progress. Start-up shell: the flags and play-time fields that the
// game object reads and clears; players, colours and the progression table come with the game
// rules.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <utility>
#include <vector>

class Player;
class Unit;

class SessionManager
{
public:
    SessionManager() = default;

    // Ends the attract loop of the home menus (the return-home keys were pressed).
    void endAttractLoop();
    // Cleared at every state reset.
    void clearPlayTimeFields();
    // A copy of the prime colour (the levels file's "PRIMECOLOUR").
    Ogre::ColourValue getPlayerColour() const { return sessionColour; }
    // True when either of the two run-mode flags is set (bonus timers start at once then).
    bool checkModeFlags() const { return modeFlags[0] || modeFlags[1]; }

    bool testLevels = false;
    bool gameStarted = false;
    bool attractLoop = false;
    bool musicMuted = false;
    Ogre::ColourValue sessionColour = Ogre::ColourValue::White; // the prime colour
    Ogre::ColourValue finalColour = Ogre::ColourValue::White;   // "FINALCOLOUR"
    Ogre::ColourValue fallbackColour = Ogre::ColourValue::White;
    int bestProgress = 0;
    bool modeFlags[2] = {false, false};
    bool inPlay = false; // set while a play state runs: units report their deaths only then
    Ogre::ColourValue antiColour = Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f); // the adversary's colour
    // The unit file of each player colour (the session's colour list), searched by colour.
    std::vector<std::pair<Ogre::ColourValue, std::string>> colourList;
    // The unit file of the colour; empty when the list has none.
    std::string findColourName(const Ogre::ColourValue& colour) const;
    // Owner of the enemy nests (spawners, totems); null when the session holds none.
    Player* enemyNestOwner = nullptr;

    // Play-time fields: object references of the running play state.
    Player* player = nullptr;     // owner of the items that blocks, gates and totems drop
    Player* adversary = nullptr;  // owner of the level's enemies
    Unit* playerUnit = nullptr;   // the unit the player flies; only it collects items
    Unit* secondPlayerUnit = nullptr;
    void* playTimeReferences[4] = {nullptr, nullptr, nullptr, nullptr};
    Ogre::Vector3 storedPosition = Ogre::Vector3::ZERO;
    bool playTimeFlag = false;
    std::vector<void*> playTimeList;
};
