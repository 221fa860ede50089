/*
 * Drives the home menus as one shared screen fed by a table of entries; thin subclasses supply the
 * table, the idle limit and the mode flags. The constructor builds the backdrop, then the menu,
 * then starts the music. From there handleInput settles on an entry or an attract run and moves
 * the phase to Leaving, leaveMenu fades out, and requestNextState carries out the entry's side
 * effects and asks for its state. The index in choice links these steps, so the order of each
 * table matters. SessionManager holds the attract settings, which is how a switch on one home menu
 * affects another.
 */
#include "Game/States/FrontEnd/HomeStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"

#include <string>
#include <utility>

namespace
{
constexpr int homeMusicTrack = 13;
constexpr int attractStartState = 2;
constexpr int endOfProgramState = 20;
constexpr int openingState = 5;
constexpr int scoreAttackHomeState = 7;
// General actions of the hidden switches.
constexpr int musicSwitchActionA = 6;
constexpr int attractSwitchActionA = 7;
constexpr int attractSwitchActionB = 8;
constexpr int musicSwitchActionB = 9;

// Without a clock this reads 0 both when the switches are seeded and when they are served, so no
// time seems to pass and they cannot fire.
uint32_t gameNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

// Without a clock the result is -1, which matches neither season tested below, so no decoration is
// built and no seasonal effect plays.
int seasonMark()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->season : -1;
}

// Row order carries meaning: exitEntry() takes the last row, here index 4, as exit, and
// writeModeFlags() takes index 0 as Story. The constructor also preselects index 1 for this table.
const std::vector<HomeMenuScreen::Entry> mainEntries = {
    {"modestory.mesh", 89, "Story", 37, true, false},
    {"modescoreattack.mesh", 86, "Score attack", 37, true, false},
    {"moderanking.mesh", 95, "Rankings", 22, false, false},
    {"modeconfig.mesh", 91, "Options", 10, false, false},
    {"modeexit.mesh", 93, "Exit", endOfProgramState, false, true},
};
// Score attack leaves the current backup alone here, while the Score attack rows of the other two
// tables clear it.
const std::vector<HomeMenuScreen::Entry> scoreAttackEntries = {
    {"modescoreattack.mesh", 89, "Score attack", 37, false, false},
    {"moderanking.mesh", 95, "Rankings", 22, false, false},
    {"modeconfig.mesh", 91, "Options", 10, false, false},
    {"modeexit.mesh", 93, "Exit", endOfProgramState, false, true},
};
const std::vector<HomeMenuScreen::Entry> storyEntries = {
    {"modestory.mesh", 84, "Story", 15, true, false},
    {"modeboss.mesh", 328, "Score attack", 9, true, false},
    {"modeconfig.mesh", 91, "Options", 10, false, false},
    {"modeload.mesh", 92, "Load", 16, false, false},
    {"modeexit.mesh", 93, "Exit", endOfProgramState, false, true},
};
}

// Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps. Both
// limits are exclusive: after firing at 10000, a call at 12000 sees 2000 and is refused, while
// 12001 fires if both hold times are above 4.0. Because the screen seeds lastFired with the
// current time, actions already held on arrival cannot fire during the first two seconds.
bool AttractSwitch::update(bool held, float holdA, float holdB, uint32_t nowMs)
{
    if (!held || nowMs - lastFired <= repeatMs || holdA <= holdSeconds || holdB <= holdSeconds)
        return false;
    lastFired = nowMs;
    return true;
}

// A limit of 0 disables the time-out. With a limit of 10000 and the last input at 5000, 14999 is
// still too early and 15000 times out.
bool attractIdleTimedOut(uint32_t nowRealMs, uint32_t lastInputRealMs, uint32_t limitMs, bool questionShown)
{
    return limitMs > 0 && !questionShown && nowRealMs - lastInputRealMs >= limitMs;
}

// The entry table is moved into the member, so the body must read entries and not entryTable. The
// idle limit turns from seconds into milliseconds: 10 becomes 10000, and 0 stays 0, meaning no
// time-out. writeModeFlags() must not be called from here, as it is pure in this class and the
// subclass part does not exist yet.
HomeMenuScreen::HomeMenuScreen(int stateId, std::vector<Entry> entryTable, const char* rigName, int idleSeconds,
                               bool switches)
    : stateId(stateId), entries(std::move(entryTable)), idleLimitMs(static_cast<uint32_t>(idleSeconds) * 1000u),
      attractSwitches(switches), attractSwitch(gameNow()), musicSwitch(gameNow())
{
    SessionManager* session = Singleton<SessionManager>::instance;
    const Game* game = Singleton<Game>::instance;
    // Only a story home entered straight from state 5, with start-up done, shows the progress
    // notifications; coming back from another state does not repeat them.
    if (stateId == GameState::home && session && session->startupDone && game &&
        game->previousStateId == openingState)
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->showProgressNotifications();

    // The main and the story home refresh the best progress the test mode's stars show.
    if (session && stateId != scoreAttackHomeState)
        session->updateBestProgress();
    buildBackdrop(rigName);
    if (stateId == GameState::home)
    {
        // The seasonal decoration under the story home's menu: a pumpkin around Halloween, a
        // Christmas tree at the year's end. Turned half about Y, then tilted 20 degrees.
        const int season = seasonMark();
        const char* mesh = season == 0 ? "pumpkin_III_0.mesh" : season == 2 ? "xmastree_I_0.mesh" : nullptr;
        if (mesh)
        {
            // Ogre takes w, x, y, z. With w = 0 this is a half turn about an axis leaning 10
            // degrees from Y towards Z (cos 10 = 0.98481, sin 10 = 0.17365), and such a lean tilts
            // the model by twice that angle.
            decoration = new ModelObject(mesh, Ogre::Vector3(0.2f), nullptr, Ogre::Vector3(0.0f, -2.7f, 0.0f),
                                         Ogre::Quaternion(0.0f, 0.0f, 0.98481f, 0.17365f));
            decoration->setAlpha(1.0f);
        }
    }

    // These lists run parallel to entries: position i in each describes entry i, so the menu's
    // selected index can be used directly on the table. The stopsMusic flag doubles as the mark
    // for the entry that asks a question.
    std::vector<Ogre::UTFString> captions;
    std::vector<std::string> meshes;
    std::vector<bool> questions;
    for (const Entry& entry : entries)
    {
        captions.push_back(ScreenSteps::gameText(entry.captionId, entry.fallback));
        meshes.push_back(entry.mesh);
        questions.push_back(entry.stopsMusic);
    }
    Ogre::UTFString title;
    buildEditionLabels(title, seasonMark());
    const Ogre::ColourValue colour =
        session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.4f, 0.0f), colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(entries.size()), meshes, questions, 0.8f, title, true, false,
                             nullptr, std::string()));
    // Every tile says where it leads, not only the selected one in the caption above.
    menu->labelEntries();
    menu->open();
    // The main home opens on its score-attack entry.
    if (stateId == 8)
        menu->setSelectedIndex(1);

    // The colour members must be set before prepareMenuScene() receives their addresses. Without a
    // session, or with an empty colour list, they keep their white default.
    if (session && !session->coolColours.empty())
        coolColour = session->coolColours.front();
    if (session && !session->warmColours.empty())
        warmColour = session->warmColours.front();
    // Until a selection is reported choice is -1, for which nextStateOf() gives GameState::none.
    // Entering is set last, once the scene and the selection are ready.
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;

    ScreenSteps::prepareMenuScene(&coolColour, &warmColour);
    onSelectionChanged();
    phase = MenuPhase::Entering;

    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        // Coming back to a home menu does not restart the home music.
        if (!sound->isPlaying(homeMusicTrack))
            sound->playMusic(homeMusicTrack, true);
        if (stateId == GameState::home)
        {
            // The effect goes with the decoration: 16 with the pumpkin, 17 with the tree, and none
            // in any other season.
            const int season = seasonMark();
            if (season == 0 || season == 2)
                sound->playEffect(season == 0 ? 16 : 17, Ogre::Vector3::ZERO, 3.0f);
        }
    }
}

HomeMenuScreen::~HomeMenuScreen()
{
    // The menu first, as the base would; then the decoration; the base deletes the rings.
    setMenu(nullptr);
    // Null outside the two decorated seasons and on the other home menus, where the delete does
    // nothing.
    delete decoration;
}

// An index outside the table, such as the initial -1, gives GameState::none instead of reading
// past the entries.
int HomeMenuScreen::nextStateOf(int entry) const
{
    return entry >= 0 && entry < getEntryCount() ? entries[static_cast<size_t>(entry)].nextState : GameState::none;
}

// Goes straight to Leaving without the menu's own confirmation, so even the exit entry is taken
// without its question. The selection is reported first, because the later steps work from choice.
void HomeMenuScreen::choose(int entry)
{
    if (!menu)
        return;
    menu->setSelectedIndex(entry);
    onSelectionChanged();
    phase = MenuPhase::Leaving;
}

void HomeMenuScreen::serveSwitches()
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input)
        return;
    const uint32_t now = gameNow();
    bool fired = false;
    // The switches share an else-if, so at most one fires per call. When the attract switch fires,
    // the music switch is not even updated; its repeat time stays as it was and it can still fire
    // on the next call.
    if (attractSwitch.update(input->action(attractSwitchActionB).isHeld(), input->getHoldTime(attractSwitchActionB),
                             input->getHoldTime(attractSwitchActionA), now))
    {
        fired = true;
        if (SessionManager* session = Singleton<SessionManager>::instance)
        {
            if (session->attractEnabled)
                session->attractEnabled = false;
            else
                session->enableAttractMode();
            // The flag is read back after the change, so the log shows the state that resulted.
            logLine(std::string("Home menu: attract mode ") + (session->attractEnabled ? "on" : "off"), 2);
        }
    }
    else if (musicSwitch.update(input->action(musicSwitchActionB).isHeld(), input->getHoldTime(musicSwitchActionB),
                                input->getHoldTime(musicSwitchActionA), now))
    {
        fired = true;
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->attractKeepsMusic = !session->attractKeepsMusic;
    }
    // The flash is the player's only sign on screen that a switch was taken. One still running is
    // stopped first, so the new one starts afresh.
    if (fired)
    {
        ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
        ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.3f, true);
    }
}

void HomeMenuScreen::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    // Taken before the menu handles its input, so that the comparison at the end can tell whether
    // this call moved the selection.
    const int selected = menu->getSelectedIndex();
    menu->handleInput();

    if (attractSwitches)
        serveSwitches();

    const SessionManager* session = Singleton<SessionManager>::instance;
    // Checked before the confirmation, so when both happen in one call the attract run wins. With
    // attract mode switched on, a menu whose limit is 0 still stays put.
    if (session && session->attractEnabled &&
        attractIdleTimedOut(realNow(), menu->getLastInputTime(), idleLimitMs, !menu->isQuestionHidden()))
    {
        attractRequest = true;
        phase = MenuPhase::Leaving;
        return;
    }
    if (menu->isConfirmed())
    {
        phase = MenuPhase::Leaving;
        return;
    }
    if (menu->isQuestionHidden() && menu->isBackRequested())
    {
        // Back never leaves at once: exit is highlighted and its question asked.
        menu->setSelectedIndex(exitEntry());
        onSelectionChanged();
        logLine("Home menu " + std::to_string(stateId) + ": back, entry " + std::to_string(choice) + " selected", 2);
        // The second handleInput() lets the menu act on the forced accept within this same call,
        // which brings up the question for the exit entry just selected. The return skips the
        // comparison below, as this change is already reported and logged.
        menu->forceAccept();
        menu->handleInput();
        return;
    }
    if (menu->getSelectedIndex() != selected)
    {
        onSelectionChanged();
        logLine("Home menu " + std::to_string(stateId) + ": entry " + std::to_string(choice) + " selected", 2);
    }
}

// Exit fades for a full second, other entries for half of one. After an idle time-out choice is
// still the highlighted entry, so that entry sets the length.
void HomeMenuScreen::leaveMenu()
{
    fadeOutAndWait(choice == exitEntry() ? 1.0f : 0.5f);
}

// Nothing happens until frameHandedOver() agrees. An attract run replaces the entry's target with
// state 2 and skips its side effects, so the backup and the music are left alone. Otherwise the
// table decides: Story on the main home clears the backup and leads to 37, Exit stops the music
// and leads to 20.
void HomeMenuScreen::requestNextState()
{
    if (!frameHandedOver())
        return;
    int next = nextStateOf(choice);
    if (attractRequest)
    {
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->startAttract();
        next = attractStartState;
    }
    else if (choice >= 0 && choice < getEntryCount())
    {
        const Entry& entry = entries[static_cast<size_t>(choice)];
        if (entry.clearsBackup)
            if (BackupManager* backups = Singleton<BackupManager>::instance)
                backups->clearCurrentBackup();
        if (entry.stopsMusic)
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playMusic(-1, false);
    }
    // Runs on both paths and before the state request, so the flags are written by the time the
    // next state is asked for.
    writeModeFlags();
    logLine("Home menu " + std::to_string(stateId) + ": entry " + std::to_string(choice) + " chosen, state " +
                std::to_string(next) + " follows",
            2);
    ScreenSteps::requestState(next);
}

// ---- The three menus.

HomeStateSceneHandler::HomeStateSceneHandler() : HomeMenuScreen(8, mainEntries, "HomeStateSceneHandler", 10, true)
{
}

// Both flags receive the result of the comparison: true for Story at index 0, false for every
// other row.
void HomeStateSceneHandler::writeModeFlags()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->storyFlag = session->thirdModeFlag = choice == 0;
}

HomeScoreAttackStateSceneHandler::HomeScoreAttackStateSceneHandler()
    : HomeMenuScreen(7, scoreAttackEntries, "HomeScoreAttackStateSceneHandler", 0, false)
{
}

void HomeScoreAttackStateSceneHandler::writeModeFlags()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->storyFlag = session->thirdModeFlag = false;
}

// This menu has no hidden switches of its own, yet its 20 s limit still applies once attract mode
// has been enabled on the main home.
HomeStoryStateSceneHandler::HomeStoryStateSceneHandler()
    : HomeMenuScreen(GameState::home, storyEntries, "HomeStateSceneHandler", 20, false)
{
}

void HomeStoryStateSceneHandler::update()
{
    HomeMenuScreen::update();
    const GameClock* clock = Singleton<GameClock>::instance;
    // The decoration fades in and out with the menu.
    if (decoration && menu && (!clock || clock->renderStep))
    {
        // The first tile stands for the whole menu. Its alpha is read after the base update, so
        // the decoration follows the value of this frame; a menu without entries shows it fully
        // opaque.
        ModelObject* first = menu->getEntryCount() > 0 ? menu->getEntry(0) : nullptr;
        decoration->setAlpha(first ? first->getAlpha() : 1.0f);
    }
}

void HomeStoryStateSceneHandler::writeModeFlags()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
    {
        // Unlike the other two menus, this one also clears arcadeFlag, whichever entry was chosen.
        session->arcadeFlag = false;
        session->storyFlag = session->thirdModeFlag = choice == 0;
    }
}
