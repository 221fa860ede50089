#pragma once
// The shared record of a play session: which players and units are in play, the colours the
// menus, HUD and areas use, the flags the front end and the game modes set for each other, the
// telos level with its progression table, and the start area and level. Built once at start-up
// (it reads the levels file's colours and the warm and cool colour lists). Logic thread only.

#include "Game/Rules/ColourList.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class Player;
class Unit;
class Element;

class SessionManager
{
public:
    static constexpr int progressionCount = 100;

    // Reads the colours from the data folder ("..//XML//" in the game).
    explicit SessionManager(const std::string& dataFolder = "..//XML//");

    void loadPrimeColours(const std::string& levelsPath);
    void loadFinalColour(const std::string& levelsPath);
    // Fills the list (warm or cool) and appends its colours to colourNames. A ship file that is
    // no file of the data folder's units is replaced by defaultShipFile, with a line.
    void loadColours(const std::string& path, std::vector<Ogre::ColourValue>& list);
    static constexpr const char* defaultShipFile = "Ship.xml";
    void buildProgressionTable();
    // Every save slot's backups are read again.
    void refreshBackupSlots();
    // The ship file of the first colour-name entry equal to the colour, else of the first entry;
    // "" (logged) when there are no colour names.
    const std::string& findColourName(const Ogre::ColourValue& colour) const;
    // The warm or cool colour the start of the dream levels takes: entry 1 of the list, or with a
    // shorter list its first entry (white when empty), logged.
    Ogre::ColourValue getDreamColour(bool warm) const;
    // Trailing count 100 (suspend) or 0 (resume) for the player's flight and fire actions.
    void suspendPlayerActions();
    void resumePlayerActions();
    bool arePlayerActionsSuspended() const;
    // Whether leaving the controls screen exchanges the ship's paired slots: the game has
    // started, a play state runs, the dream levels are the current state and the player's ship
    // is set up and reads its slots from its controllers (slot 12, the boost, among them).
    bool canQuickRestart() const;
    // Exchanges the player's ship's paired slots (8 and 12, 18 and 19, 20 and 21, 22 and 23, 24
    // and 25) on its controllers: what the ship does with those actions changes places, the
    // bindings stay as the player set them. Its own inverse.
    void swapPlayerWeaponSlots();
    // The largest telos level among the save slots' latest backups, kept as bestProgress.
    void updateBestProgress();
    // Every listed element made inactive (taken out of the world).
    void hideListedElements();
    bool checkModeFlags() const { return storyFlag || arcadeFlag; }
    // The progression factor of the telos level (the last entry past the end).
    float getProgression() const;
    // The area's colour for the save-slot screens; the first entry for an index past the end.
    const Ogre::ColourValue& getAreaColour(size_t index);
    int getStartArea() const { return startArea; }
    bool getSecondModeFlag() const { return arcadeFlag; }
    bool getStoryFlag() const { return storyFlag; }
    Ogre::ColourValue getPlayerColour() const { return primeColour; }

    // The selection screen's colour.
    void setSelectionColour(const Ogre::ColourValue& colour) { selectionColour = colour; }
    // The colour used while the catalogue has no area; the overlay texts take it too, at full
    // brightness.
    void setFallbackColour(const Ogre::ColourValue& colour);
    bool getFirstModeFlag() const { return storyFlag; }
    // Ends the attract loop of the home menus (the return-home keys were pressed).
    void endAttractLoop();
    // The home menu's hidden switch: attract runs may start (and "ATTRACT: OK" shows).
    void enableAttractMode();
    // An attract run starts; unless the music is kept it is silenced.
    void startAttract();
    // Cleared at every top-level state change.
    void clearPlayTimeFields();

    std::vector<float> progressionTable;
    // Play-time references (not owned), cleared at every state change.
    Player* player = nullptr; // the first human player; owner of the items blocks, gates and totems drop
    Unit* playerUnit = nullptr;
    Player* secondHumanPlayer = nullptr;
    Unit* secondPlayerUnit = nullptr;
    Player* adversaryPlayer = nullptr;
    Player* lastDefeatedPlayer = nullptr;
    // Owner of the enemy nests (spawners, totems); null when the session holds none.
    Player* enemyNestOwner = nullptr;
    Ogre::Vector3 storedPosition = Ogre::Vector3::ZERO;
    // Reserved: nothing fills it yet; emptied at every state change.
    std::vector<Element*> listedElements;

    std::vector<Ogre::ColourValue> areaColours;
    std::vector<Ogre::ColourValue> warmColours;
    std::vector<Ogre::ColourValue> coolColours;
    std::vector<ColourName> colourNames;
    Ogre::ColourValue primeColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    Ogre::ColourValue finalColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    Ogre::ColourValue firstColour = Ogre::ColourValue::White;
    Ogre::ColourValue secondColour = Ogre::ColourValue::White;
    // The adversary's colour: ships of this colour wear "FrameAntagonist".
    Ogre::ColourValue antiColour = Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f);

    bool startupDone = false;
    bool bossNoHit = false;
    bool tickerMessagePending = false;
    bool travelFlag = true;
    bool attractLoop = false; // an attract run of the home menus is going on
    bool attractEnabled = false; // idle home menus start attract runs
    bool attractKeepsMusic = true; // the music plays on during attract runs
    Ogre::ColourValue selectionColour = Ogre::ColourValue::White;
    Ogre::ColourValue fallbackColour = Ogre::ColourValue::White;
    bool replaySound = true;
    bool replayRequested = false;
    bool musicMuted = false;
    bool storyFlag = false;
    bool arcadeFlag = false;
    // The third mode flag the home menus hand on: a new story run was chosen.
    bool thirdModeFlag = false;
    bool inPlay = false;
    uint32_t zizirLevel = 0;
    // The best telos level reached in any save slot (updateBestProgress).
    int bestProgress = 0;
    int startArea = 0;
    int startLevel = 0;
    int viewMode = 0;
    int goalMode = -1;

private:
    std::string dataFolder;
};
