#pragma once
// The record of the game in progress. Start-up shell: the flags and play-time fields that the
// game object reads and clears; players, colours and the progression table come with the game
// rules.

#include <OgreColourValue.h>
#include <OgreVector3.h>

#include <vector>

class Player;

class SessionManager
{
public:
    SessionManager() = default;

    // Ends the attract loop of the home menus (the return-home keys were pressed).
    void endAttractLoop();
    // Cleared at every state reset.
    void clearPlayTimeFields();

    bool testLevels = false;
    bool gameStarted = false;
    bool attractLoop = false;
    bool musicMuted = false;
    Ogre::ColourValue sessionColour = Ogre::ColourValue::White;
    // The levels file's prime colour; the colour buttons change it.
    Ogre::ColourValue primeColour = Ogre::ColourValue::White;
    Ogre::ColourValue getPlayerColour() const { return primeColour; }
    // The owner that totems, spawners and shrines take (null until the play state sets one).
    Player* enemyNestOwner = nullptr;

    // Play-time fields: object references of the running play state.
    void* player = nullptr;
    void* playerUnit = nullptr;
    void* playTimeReferences[4] = {nullptr, nullptr, nullptr, nullptr};
    Ogre::Vector3 storedPosition = Ogre::Vector3::ZERO;
    bool playTimeFlag = false;
    std::vector<void*> playTimeList;
};
