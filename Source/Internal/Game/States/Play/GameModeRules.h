#pragma once
// What several game modes do alike, kept in one place: the run's score and backup settings at
// the start and end of a mode, the end-of-run rules that pick the next state, the ticker
// message, the players of the two-colour modes (boss trial and versus) and their scene in the
// session's first colour. Free functions over the singletons; each does nothing for a singleton
// that does not exist. Logic thread only.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class HumanPlayer;
class Player;
class UnitHuman;
class UnitManager;

namespace GameModeRules
{
// The states the modes request at the end of a run.
constexpr int rankingEntryState = 21;
constexpr int stageSelectState = 36;
constexpr int storyState = 29;
constexpr int testLevelsBackState = 20;

// A fresh scored run: score reset, difficulty 1, extended weaponry 2.
void startScoredRun();
// Backups off (arcade, score attack, test levels), with the indicators shown when they are up.
void turnBackupsOff();
// Backups on at the end of a mode that turned them off, with the indicators.
void turnBackupsOn();
// Backups on at the story start: only when they are off, and only then the indicators.
void turnBackupsOnWhenOff();
// Whether the starting mode keeps backups: the story does; every other mode clears it, so that
// its checkpoints, dungeons and gate travels never write over the story's save slot.
void setModeKeepsBackups(bool kept);
// Whether the run being started is the arcade (the session's arcade-mode flag). The screens after
// a run read it to lead on in its mode: an arcade started from the command line keeps the
// test-mode flag the start-up sets, and without its own flag its stage select read as the test
// levels' ("Exit" on the third row, the test levels on the second). The other scored modes and
// the story clear it, so that it never outlives the arcade.
void setArcadeRun(bool arcade);

// Reports a start step by name to the play state's trace hook (tests record the order).
void trace(const char* step);
// The graphics manager stops updating the camera rigs itself: the play state updates its scene.
void stopRigUpdates();
// The overlay text colour: the colour brought to brightness 1.
void applyOverlayTextColour(const Ogre::ColourValue& colour);
// Whether the goal manager's play sub-state is value.
bool isSubState(int value);
void requestState(int stateId);
int homeState();
int secondHomeState();
// Resets the screen effects and requests the state (the back action of every mode).
void leaveTo(int stateId);

// The session's start area from the catalogue: its saved ship area when one is saved (the flag
// is cleared and the saved area becomes 1), else the area whose ship the player flies.
void applyStartAreaRule();
// The current ranking table read, then the run's score tried against it: state 21 when it
// entered the ranking, else 36.
int rankingState();
// When a finished dream run asked for it: the compass ticker shows text 141.
void showTickerMessage();

// Players of the two-colour modes, owned by the player manager's pool, in the colour given; the
// adversary is listed for the population controller when it has unit groups. Null without a
// player manager.
HumanPlayer* addHumanPlayer(const std::string& name, int index, int team, int controllerIndex,
                            const Ogre::ColourValue& colour);
Player* addAdversary(const std::string& name, int index, int team, const Ogre::ColourValue& colour);
void setPlayerColour(Player* player, const Ogre::ColourValue& colour);
// The session's players of a two-colour mode: "Dravik" (index 0) in the session's first colour,
// with secondHuman "Corvel" (index 1) in its second, then the adversary "Enigma" on the next
// index in its second colour. Nothing without a session.
void addTwoColourPlayers(bool secondHuman);
// The session's first player in the session's first colour, and its ship, made by the unit
// manager's maker given, at the goal manager's start pose. False (nothing done) without a
// session, a unit manager or a goal manager.
using ShipMaker = UnitHuman* (UnitManager::*)(Player*, const Ogre::Vector3&, const Ogre::Quaternion&,
                                               const Ogre::Vector3&, const std::string&);
bool placeFirstPlayerShip(ShipMaker make);
// The route markers in (C, C at half brightness) and the overlay text at C brought to brightness
// 1, with C the session's first colour.
void applySessionMarkerColours();
// The exponential-squared density of the boss trial's and versus's fog (shown with the full glow).
constexpr float fogDensity = 0.0005f;
// The camera rigs of the human players, then lights, fog, ether, clouds and the altar backdrop
// in the human player's colour.
void attachPlayersInPlayerColour();
// Ether, clouds, 300 asteroids and the debris burst, all in the session's first colour.
void buildBackdropInFirstColour();
// Ether, clouds, the level's asteroid field and a debris burst of the kinds (the default burst
// without kinds), all in the colour.
void buildBackdrop(const Ogre::ColourValue& colour, const std::vector<int32_t>* debrisKinds);
// The three "HumanPlayerScreen" textures of the colour at the brightness on the flash, ad and
// extra-ad panels.
void applyPlayerScreens(const Ogre::ColourValue& colour, float brightness);
// The human player's rig's first camera handler takes the view.
void setPlayerCameraView(int view);
// The view the player last chose (the session's), 0 without a session.
int sessionCameraView();
// The versus HUD: the altar backdrop gets a round frame when it has none.
void giveBackdropRoundFrame();
} // namespace GameModeRules
