// The goal-event handlers: what each goal event does after the mission runner has seen it. They
// tie progress to presentation (HUD texts and notifications, presenter events, music and sounds)
// and to the backups.

#include "Game/Rules/GoalManager.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/Level.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Rules/StartVolume.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
// The least room the boss trial's start leaves between the ship and its object's bodies: the
// chase camera frames the ship from some 6 units behind and above it.
constexpr float bossTrialViewRoom = 20.0f;

Ogre::UTFString gameText(int index)
{
    // A missing language manager gives an empty string, so callers can pass the result on without
    // a check.
    GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getText(index) : Ogre::UTFString();
}

Unit* playerUnit()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Null both without a session and while the session has no player unit; the callers test the
    // result before they use it.
    return session ? session->playerUnit : nullptr;
}

UnitHuman* playerHuman()
{
    Unit* unit = playerUnit();
    // Null as well when the player unit exists but is not a human one, so a caller that needs
    // armour, bottles or add-ons checks one pointer.
    return unit ? unit->asUnitHuman() : nullptr;
}

// A carried item just made lights up in the player's colour.
void flashInPlayerColour(Item& item)
{
    HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (highlights && session)
        highlights->addElementFlash(&item, session->getPlayerColour());
}

bool presenterIdle()
{
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    // A missing presenter counts as idle, so the messages that wait for a quiet presenter are
    // still cleared without one.
    return !presenter || presenter->isIdle();
}

CameraRig* firstSceneRig()
{
    if (const GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (const Scene* scene = graphics->getCurrentScene())
            return scene->getFirstCameraRig();
    // No graphics manager or no current scene ends here; present() then queues its event with a
    // null rig.
    return nullptr;
}

// One presenter event, on the first camera rig of the current scene unless a rig is given.
void present(int kind, float seconds, ModelObject* subject = nullptr, CameraRig* rig = nullptr)
{
    EventPresenter* presenter = Singleton<EventPresenter>::instance;
    if (!presenter)
        return;
    EventPresenter::Event event;
    event.kind = kind;
    event.duration = seconds;
    event.object = subject;
    event.rig = rig ? rig : firstSceneRig();
    // The event is only queued here, so a handler that calls present() twice sets the order of the
    // two events by the order of its calls.
    presenter->queue.push_back(event);
}

// A HUD message of text t (character height h, shown d s, faded f s) with n repeats queued.
void message(int t, float h, float d, float f, int repeats, float repeatSeconds, bool hideFirst = true)
{
    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    // The standing message is hidden first only while no presentation runs; during one, it is left
    // in place.
    if (hideFirst && presenterIdle())
        hud->hideMessage();
    hud->showMessage(1.0f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 0.0f, 2.5f), h, gameText(t), 0.0f, d,
                     f);
    // The repeats come on top of the first showing: with d 0.2, three repeats and repeatSeconds
    // 0.2 the text is shown once for 0.2 s and then queued three more times for 0.2 s each.
    for (int i = 0; i < repeats; ++i)
        hud->queueMessageText(gameText(t), 0.0f, repeatSeconds, true);
}

void sound(int id, float volume, float pitchSpread = 0.0f)
{
    if (SoundManager* sounds = Singleton<SoundManager>::instance)
        sounds->playEffect(id, Ogre::Vector3::ZERO, volume, pitchSpread);
}

// Entry k of the notification log is marked shown with its title and data texts (nothing when the
// log holds no entry k).
void notify(int entry, int title, int data)
{
    if (NotificationLog* log = Singleton<NotificationLog>::instance)
        log->showEntry(entry, title, data);
}

// The souls counter in glyph numerals on every active shrine that has a prompter.
void showSoulsOnShrines(int souls)
{
    const ShrineManager* shrines = Singleton<ShrineManager>::instance;
    if (!shrines)
        return;
    const Ogre::UTFString text = toGlyphNumeral(souls);
    // Pool entries may hold no object and a shrine may have no prompter; both are skipped.
    for (const auto& entry : shrines->getPool().getActive())
        if (Prompter* prompter = entry.object ? entry.object->getPrompter() : nullptr)
            prompter->setText(0.0f, -1.0f, text, true, 0.0f);
}

// The souls counter in glyph numerals on the HUD's second prompter.
void showSoulsOnHud(int souls, float displayTime)
{
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->setPrompterText(HudManager::secondPrompter, toGlyphNumeral(souls), 0.0f, displayTime, true, 0.2f);
}

HudManager* hudManager()
{
    return Singleton<HudManager>::instance;
}

// The cockpit's bonus rings flash a collection: of their own item kind (-1), or of the given one.
void bonusRings(int kind)
{
    if (HudManager* hud = hudManager())
        hud->flashBonusRings(kind);
}

// The cockpit's boss arrow: 0 blinks while a boss fight runs, 0.5 fades it out.
void bossArrow(float weight)
{
    if (HudManager* hud = hudManager())
        hud->setBossArrowWeight(weight);
}

// A boss fight begins: the orbit display's warning runs again and the boss arrow blinks.
void bossWarning()
{
    if (HudManager* hud = hudManager())
        hud->restartOrbitWarning();
    bossArrow(0.0f);
}

// A shrine whose final show is under way and has already set off the trial boss's fight.
bool finalFightUnderWay()
{
    const ShrineManager* shrines = Singleton<ShrineManager>::instance;
    if (!shrines)
        return false;
    // The first match settles it. The final show being enabled is not enough: the wheel's pending
    // value must also be 2, otherwise resumeAfterPresentation would start the fight before the
    // show has done so.
    for (const auto& entry : shrines->getPool().getActive())
        if (const Shrine* shrine = dynamic_cast<const Shrine*>(entry.object))
            if (const Milestone* wheel = shrine->getProgressWheel())
                if (wheel->isFinalShowEnabled() && wheel->pendingValue == 2)
                    return true;
    return false;
}

ModelObject* mainHullOf(Element* element)
{
    // Passes a null element through as a null hull, so callers can hand over the last item or the
    // player unit unchecked.
    return element ? element->getMainHull() : nullptr;
}

void notifyTexts(std::initializer_list<int> texts)
{
    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    // The line of dots sets this group of texts apart from whatever the notification list already
    // holds.
    hud->addNotification("...", false);
    for (int text : texts)
        hud->addNotification(gameText(text), false);
}

// Back to the current level's first track, unless the second track plays and both are the same.
void musicBack()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Level* level = catalogue ? catalogue->getCurrentLevel() : nullptr;
    SoundManager* sounds = Singleton<SoundManager>::instance;
    // A negative first track means the level has none to go back to, and the music now playing is
    // left alone.
    if (!level || !sounds || level->firstMusicTrack < 0)
        return;
    // Where a level uses one track for both roles and it is already playing, a crossfade would
    // only start the same piece again.
    if (sounds->isPlaying(level->secondMusicTrack) && level->firstMusicTrack == level->secondMusicTrack)
        return;
    sounds->crossfadeMusic(level->firstMusicTrack, true, level->musicCrossfadeDuration);
}
}

// Maps one code to its effect. Handlers that cause further progress send a new code through
// onEvent rather than calling handle, so the follow-up passes through the whole dispatcher as
// well. A code without a case has no effect here.
void GoalManager::handle(int code)
{
    switch (code)
    {
    case 0: startStory(); break;
    case 1: startLevel(); break;
    case 2: startBossTrial(); break;
    case 3: startVersus(); break;
    case 5: onBossTrialStep(); break;
    case 6: onVersusStep(); break;
    // Weapon-ups land here too, because onCountedEvent ends by sending 8; this counter therefore
    // includes those counted by AllTimeWeaponUpsSummonedCounter.
    case 8: ++AllTimeItemsSummonedCounter; break;
    case 10: onCountedEvent(); break;
    // The shared count for collected items. The pick-up handlers send 11 themselves instead of
    // raising the counters, so a new kind of pick-up should do the same and must not count a
    // second time.
    case 11:
        ++CurrentItemsCollectedCounter;
        ++AllTimeItemsCollectedCounter;
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->listedElements.clear();
        break;
    case 14: ++AllTimeAIPwnagesCounter; break;
    case 15: onSecondaryLevelExit(); break;
    case 16: onPresentStage(); break;
    case 17: onVersusRoundWon(); break;
    case 18: resumeAfterPresentation(); break;
    case 19: returnControl(); break;
    case 20: spawnTrialBoss(); break;
    case 21: onFinalBossDefeated(); break;
    // Codes 22 to 26 stand in the same order as the goal notices 1000 to 1004, and each pair names
    // the same unit type: 23 starts type 5 and 1001 reports its defeat. resumeAfterPresentation
    // computes the code from the notice, so the two lists must stay in step.
    case 22: startBossFight(25); break;
    case 23: startBossFight(5); break;
    case 24: startBossFight(6); break;
    case 25: startBossFight(18); break;
    case 26: startBossFight(19); break;
    case 27: startBossFight(16); break;
    case 28: onVersusOver(); break;
    case 29:
    case 31:
        // The run is about to be left, so protection still running on the ship ends before the
        // sub-state changes. Code 29 sets sub-state 1 and code 31 sets 3.
        if (Unit* unit = playerUnit())
            unit->stopInvulnerability();
        subState = code == 29 ? 1 : 3;
        break;
    case 30: showWinnerScreen(); break;
    case 32: subState = 5; break;
    case 33:
        if (TotemManager* totems = Singleton<TotemManager>::instance)
            totems->buildDungeon(missionManager.dungeonLevel);
        break;
    case 34: onMissionStarted(); break;
    case 35:
        if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
            shrines->syncWithItems();
        bossArrow(0.5f);
        break;
    case 36: onMissionAdvanced(); break;
    case 37: onBossVanquished(); break;
    case 38: onTrialBossDefeated(); break;
    case 39: onTrialWon(); break;
    case 40: presentPlayerUnit(); break;
    case 41: subState = 4; break;
    case 43: ++hintCounter; break;
    case 1000: onBossDefeated(25); break;
    case 1001: onBossDefeated(5); break;
    case 1002: onBossDefeated(6); break;
    case 1003: onBossDefeated(18); break;
    case 1004: onBossDefeated(19); break;
    case 2000: onMarkerCollected(); break;
    case 2001: onWeaponUpCollected(); break;
    case 2003: onThisaurosCollected(); break;
    case 2004: onSoulCollected(); break;
    case 2005: onSoulSpent(); break;
    case 2006: onSoulGained(); break;
    case 2007:
        // Counted as a collected item before the armour is added; without a human player unit the
        // count still rises.
        onEvent(11);
        if (UnitHuman* human = playerHuman())
            human->addArmour();
        break;
    case 2008: onBonusCollected(); break;
    // The counterpart of 2008, whose handler switches the columns on with 1.
    case 2009: columnsSetActive(0); break;
    case 2010: onGasCollected(); break;
    case 2011: setBonusRingState(10); break;
    // The ring states do not follow the codes in sequence: 2012 gives 12 and 2013 gives 11. They
    // cannot be replaced by a calculation from the code.
    case 2012: setBonusRingState(12); break;
    case 2013: setBonusRingState(11); break;
    case 2014: setBonusRingState(13); break;
    case 2015: onKeyCollected(); break;
    case 2016: onAddOnsCollected(); break;
    default: break;
    }
}

// Places the ship near the first goal's object. The pose comes from the object's position and
// orientation, so it is read afresh each time the event arrives; the guide then leads from the
// ship's start to the record's world position.
void GoalManager::onBossTrialStep()
{
    const MissionRecord* record = missionManager.getCurrentRecord();
    // The boss trial's goals file binds its first record to an object; without one (a broken
    // file) the start pose stays as it was.
    if (!record || !record->object)
    {
        logLine("Boss trial: the current goal has no object; the start pose is kept");
        return;
    }
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    record->object->getPosition(position);
    record->object->getOrientation(orientation);
    // Rotating the unit axes by the orientation gives the object's own up and forward directions
    // in the world, which keeps the start above and ahead of an object that stands turned or
    // tilted.
    const Ogre::Vector3 y = (orientation * Ogre::Vector3::UNIT_Y).normalisedCopy();
    const Ogre::Vector3 z = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    // Above and ahead of the object, facing away from it, with the chase camera behind the ship
    // clear of it. At 1.1 times its scale along (y + z) the ship started 4.7 units from a totem
    // whose bodies reach 6: the camera stood inside its stone and its ball, which filled the view
    // until the ship flew off.
    const float partDistance = record->object->getLargestScale() * 1.1f * (y + z).length();
    const float clearDistance = StartVolume::reachOf(*record->object) + bossTrialViewRoom;
    // The larger distance wins. An object of scale 3 with a reach of 6 gives about 3 * 1.1 * 1.41
    // = 4.7 against 6 + 20 = 26, so the ship starts 26 units away. The direction is normalised
    // because the distance already holds the length of y + z.
    playerStartPosition = position + (y + z).normalisedCopy() * std::max(partDistance, clearDistance);
    startDirection = Ogre::Vector3::UNIT_Z;
    startOrientation = orientation;
    guideOrigin = playerStartPosition;
    targetPosition = record->worldPosition;
}

// Takes the first two entries of the active totem pool, so the pool's order decides which stone
// belongs to which player.
void GoalManager::onVersusStep()
{
    const TotemManager* totems = Singleton<TotemManager>::instance;
    const auto* active = totems ? &totems->getPool().getActive() : nullptr;
    // Checked before the pool is indexed with 0 and 1 below; with fewer totems those entries would
    // not exist.
    if (!active || active->size() < 2)
    {
        logLine("Versus: fewer than two totems stand; the start positions are kept");
        return;
    }
    // Each player starts at the sacred position of its totem (the stone's offset at the stone's
    // scale), beside the stone rather than inside it.
    const auto sacredPosition = [](Element* stone) {
        Ogre::Vector3 position;
        stone->getPosition(position);
        const Totem* totem = stone->asTotem();
        // The offset is given for an unscaled stone. On one axis, position 10, scale 4 and offset
        // 2 give 18. An element that is not a totem answers with its plain position.
        return totem ? position + totem->getScale() * totem->getSacredPositionOffset() : position;
    };
    playerStartPosition = sacredPosition((*active)[0].object);
    secondPlayerStartPosition = sacredPosition((*active)[1].object);
    startDirection = Ogre::Vector3::UNIT_Z;
    startOrientation = Ogre::Quaternion::IDENTITY;
}

void GoalManager::onCountedEvent()
{
    // Read before the increment, since afterwards the counter can no longer be zero.
    const bool first = AllTimeWeaponUpsSummonedCounter == 0;
    ++AllTimeWeaponUpsSummonedCounter;
    // Shows the first weapon-up, and only if other items were summoned before it. When it is the
    // very first item, nothing is presented, and the next weapon-up is no longer the first.
    if (first && AllTimeItemsSummonedCounter != 0)
    {
        const ItemManager* items = Singleton<ItemManager>::instance;
        present(3, 0.0f);
        present(5, 4.0f, mainHullOf(items ? items->getLastItem() : nullptr));
    }
    // Must stay behind the test above: code 8 raises AllTimeItemsSummonedCounter, which would then
    // be nonzero even for the very first item.
    onEvent(8);
}

void GoalManager::onSecondaryLevelExit()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // The event has an effect only in a secondary level; anywhere else the stones, the gates and
    // the HUD stay untouched.
    if (!catalogue || !catalogue->isCurrentLevelSecondary())
        return;
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->setStoneType(TotemManager::Single, -1);
    // The gate that leads back is found by the index of the area the player came from.
    if (GateManager* gates = Singleton<GateManager>::instance)
        gates->unsealGate(catalogue->getPreviousAreaIndex());
    // Passing false for hideFirst skips the clearing of the standing message, unlike the other
    // messages sent from these handlers.
    message(309, 0.2f, 4.0f, 1.0f, 0, 0.0f, false);
}

void GoalManager::onPresentStage()
{
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->presentStage();
    const Game* game = Singleton<Game>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    const HumanPlayer* human = session && session->player ? session->player->asHumanPlayer() : nullptr;
    // The stage is shown for 6 s while the game is in state 34 and for 4 s otherwise. A player
    // without a rig of its own passes null, and present() falls back to the scene's first rig.
    present(7, game && game->currentStateId == 34 ? 6.0f : 4.0f, mainHullOf(playerUnit()),
            human ? human->getCameraRig() : nullptr);
}

void GoalManager::onStageClosed()
{
    // Modes 0 and 1 leave here without an event. For the other two, code 29 ends in sub-state 1.
    if (mode != 2 && mode != 3)
        return;
    onEvent(29);
}

void GoalManager::onVersusRoundWon()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // The unit that died belongs to the session's last defeated player: the round goes to the
    // other side.
    if (session && session->lastDefeatedPlayer && session->lastDefeatedPlayer == session->player)
        ++versusRoundsB;
    else
        ++versusRoundsA;
    // Four rounds win the match, so it lasts seven at most: at 3 to 3 the next round decides.
    // Until then a two-second presentation follows each round.
    if (versusRoundsA >= 4 || versusRoundsB >= 4)
        onEvent(28);
    else
        present(19, 2.0f);
}

void GoalManager::returnControl()
{
    // Play resumes before the cameras and the screen effect are given back.
    if (Game* game = Singleton<Game>::instance)
        game->resumePlay();
    // Each human player takes its own camera rig back from the presentation.
    if (PlayerManager* players = Singleton<PlayerManager>::instance)
        for (const auto& entry : players->getPool().getActive())
            if (HumanPlayer* human = entry.object ? entry.object->asHumanPlayer() : nullptr)
                human->setCameraRig(human->getCameraRig(), true);
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (ScreenEffects* effects = graphics ? graphics->screenEffects : nullptr)
    {
        // Effect 2 is stopped before it is queued again, so that the stop falls on the old run and
        // not on the new one.
        effects->stopEffect(2);
        effects->queueEffect(2, 1.0f);
    }
}

// Brings the player back into play after a presentation, then restarts whatever boss fight the run
// was in. The restart goes through goal events, so it takes the same path as a first start, with
// its warning, music and spawn rules.
void GoalManager::resumeAfterPresentation()
{
    returnControl();
    if (Unit* unit = playerUnit())
        if (UnitHuman* human = unit->asUnitHuman())
        {
            // Armour is refilled to its maximum. A ship whose maximum is 0 gets neither the seven
            // seconds of protection nor the HUD's spirit state that goes with them.
            human->armourCount = human->armourMaximum;
            if (human->armourMaximum != 0)
            {
                human->startInvulnerability(7.0f);
                if (HudManager* hud = hudManager())
                    hud->setSpiritState(1);
            }
        }
    // A death during the final show's fight starts that fight again.
    if (finalFightUnderWay())
        onEvent(27);
    // Notices 1000 to 1004 mean that the current goal is a boss. The notice's offset selects the
    // start code: 1003 gives 22 + 3 = 25, which starts the fight with unit type 18.
    if (const MissionRecord* record = missionManager.getCurrentRecord())
        if (record->goalNotice >= 1000 && record->goalNotice <= 1004)
            onEvent(22 + (record->goalNotice - 1000));
    // Both times are set to now, after the events above, so the mission runner does not measure
    // from a moment before play resumed.
    missionManager.lastCheckTime = missionManager.lastCompletionTime = GameClock::currentGameMs();
}

// Clears the field down to the trial boss's own unit type and then asks for one such unit. The
// clearing comes first, so the new boss is not caught by it.
void GoalManager::spawnTrialBoss()
{
    UnitManager* units = Singleton<UnitManager>::instance;
    // The type is looked up by its file name because it is needed twice, as the kind to spare and
    // as the kind to spawn; without a unit manager it is -1.
    const int type = units ? units->findUnitType("DaimonTrial.xml") : -1;
    if (units)
    {
        const std::vector<int> kept{type};
        units->destroyUnitsExcept(&kept);
    }
    // Without light columns the boss appears at the guidance's target, so the compass and the boss
    // still agree.
    const Ogre::Vector3 p = lightColumns ? lightColumns->getBossSpawnPoint() : targetPosition;
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawn(1, type, 10.0f, p, 0);
    bossWarning();
}

void GoalManager::onFinalBossDefeated()
{
    // The columns go dark and the boss arrow fades together, since the fight they led to is over.
    columnsSetActive(0);
    bossArrow(0.5f);
    sound(85, 1.5f);
    message(308, 0.3f, 0.2f, 0.4f, 3, 0.2f);
}

// Common start of the fights for goal events 22 to 27. The current record's notice decides how the
// boss is brought in: a notice from 1000 to 1004 means the goal itself concerns a boss, which is
// looked up among the units, while type 16 outside that range is spawned here.
void GoalManager::startBossFight(int unitType)
{
    // Dropping half at once keeps the erasing rare: at 1000 entries the oldest 500 go, and the new
    // one makes 501.
    if (bossFights.size() >= traceLimit)
        bossFights.erase(bossFights.begin(), bossFights.begin() + traceLimit / 2);
    bossFights.push_back(unitType);
    const MissionRecord* record = missionManager.getCurrentRecord();
    // Without a current record the notice is -1, which lies outside the boss range and so allows
    // the spawn of type 16.
    const int a = record ? record->goalNotice : -1;
    UnitManager* units = Singleton<UnitManager>::instance;
    // Only notice 1000 clears the field; types 7, 15 and 25 stay, and 25 is the boss of that very
    // goal.
    if (a == 1000 && units)
    {
        const std::vector<int> kept{7, 15, 25};
        units->destroyUnitsExcept(&kept);
    }
    Unit* boss = nullptr;
    if ((a < 1000 || a > 1004) && unitType == 16)
    {
        // A free backup is selected before the spawn is requested, so the selection is made before
        // the final fight begins.
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->selectFreeBackup();
        const ShrineManager* shrines = Singleton<ShrineManager>::instance;
        // Type 16 appears at the centre of the shrines, or at the world's origin when there is no
        // shrine manager.
        if (PopulationController* population = Singleton<PopulationController>::instance)
            population->requestSpawn(1, 16, 1.0f, shrines ? shrines->getCentre() : Ogre::Vector3::ZERO, 0);
        if (ItemManager* items = Singleton<ItemManager>::instance)
            items->expireMessageItems(1.0f);
    }
    else if (a >= 1000 && a <= 1004 && units)
        boss = units->findUnitOfType(unitType);
    bossWarning();
    // Every start assumes a fight without a hit. The defeat handlers read the flag and clear it,
    // so one fight can earn notification 22 once at most.
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->bossNoHit = true;
    // The boss pointer is set only for a goal with a boss notice and a unit found, so the ship's
    // foe pointer stays on in the boss trial when no such unit exists yet.
    if (boss && mode == 2)
        if (UnitHuman* human = playerHuman())
            human->setFoePointerEnabled(false);
    // Track 11 belongs to type 16; the other bosses share track 10. musicBack() undoes this once
    // the boss is defeated.
    if (SoundManager* sounds = Singleton<SoundManager>::instance)
        sounds->crossfadeMusic(unitType == 16 ? 11 : 10, true, 2.0f);
    // The texts belong to the story; there, types 25 and 5 have none and begin without them.
    if (mode == 0)
        switch (unitType)
        {
        case 6: notifyTexts({180, 181}); break;
        case 18: notifyTexts({182, 183}); break;
        case 19: notifyTexts({184, 185}); break;
        case 16: notifyTexts({189, 190, 191, 192, 193, 194, 195}); break;
        default: break;
        }
}

void GoalManager::onVersusOver()
{
    // Every camera rests where it is: the bare handler takes the pose over and follows nothing.
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (Scene* scene = graphics ? graphics->getCurrentScene() : nullptr)
        for (CameraRig* rig : scene->cameraRigs)
            rig->setCameraHandler(CameraRig::bare);
    // Whatever the ship still holds is let go before the closing presentation is queued.
    if (Unit* unit = playerUnit())
        if (Element* held = unit->getHeldObject())
            unit->releaseObject(held);
    present(20, 6.0f);
}

void GoalManager::showWinnerScreen()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (session)
    {
        // The winner's screen never shows in the colour of the player it is shown to.
        const Player* current = session->player;
        if (current && session->firstColour == Ogre::ColourValue(current->colour[0], current->colour[1],
                                                                   current->colour[2], current->colour[3]))
        {
            // A swap rather than an overwrite keeps both colours in the session. It precedes the
            // textures below, which are made from firstColour as it stands after the swap.
            std::swap(session->firstColour, session->secondColour);
            if (OverlayManager* overlays = graphics ? graphics->overlayManager : nullptr)
            {
                // Works on a copy, because scaling changes its argument and the textures still
                // need the session's unscaled colour.
                Ogre::ColourValue overlayColour = session->firstColour;
                scaleColourToBrightness(overlayColour, 1.0f);
                overlays->setPendingTextColour(overlayColour);
            }
        }
        if (MaterialColourManager* materials = graphics ? graphics->materialColourManager : nullptr)
            for (const char* name : {"WinnerScreen0", "WinnerScreen1", "WinnerScreen2"})
                materials->createColourTexture(name, session->firstColour, 0.6f);
    }
    if (ScreenEffects* effects = graphics ? graphics->screenEffects : nullptr)
    {
        // The panels take the textures by name, so these are created first.
        effects->setPanelMaterial(2, "WinnerScreen0");
        effects->setPanelMaterial(4, "WinnerScreen1");
        effects->setPanelMaterial(5, "WinnerScreen2");
    }
    // Set even when managers are absent, so the run can still leave the level.
    subState = 2;
}

void GoalManager::onMissionStarted()
{
    const MissionRecord* record = missionManager.getCurrentRecord();
    const int notice = record ? record->goalNotice : -1;
    // The pointer pulses in the story when the new goal waits for one of these collecting notices
    // or for 3000; boss goals from 1000 to 1004 do not set it off.
    if (mode == 0 && (notice == 2000 || notice == 2001 || notice == 2002 || notice == 3000))
        if (UnitHuman* human = playerHuman())
            human->startPointerPulse();
}

void GoalManager::onMissionAdvanced()
{
    // Done before the catalogue is checked, so the shrines are refreshed even without one.
    if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
        shrines->refreshCentrepieces();
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (!catalogue)
        return;
    catalogue->announceUnsealing();
    const MissionRecord* record = missionManager.getCurrentRecord();
    if (mode == 0 && record && record->mainFlag)
    {
        // Recorded before isAllComplete() is asked, so that the goal just completed counts towards
        // the answer. Only records with the main flag, and only in story mode, reach this point.
        catalogue->recordUnitCompletion();
        const SessionManager* session = Singleton<SessionManager>::instance;
        if (catalogue->isAllComplete() && session && session->storyFlag)
            notify(10, 368, 394);
    }
}

void GoalManager::onBossVanquished()
{
    Unit* unit = playerUnit();
    // A ship lost at the same moment as the boss gets no victory text, protection or presentation.
    if (!unit || !unit->isMainHullAlive())
        return;
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        // One showing and 34 queued repeats of one second each make 35 s, more than the 16 s of
        // the presentation queued below.
        hud->setPrompterText(HudManager::messagePrompter, gameText(129), 0.0f, 1.0f, true, 0.5f);
        for (int i = 0; i < 34; ++i)
            hud->queueMessageText(gameText(129), 0.0f, 1.0f, true);
    }
    unit->startInvulnerability(-1.0f);
    present(21, 16.0f);
}

// Closes the trial: it clears the field, protects the ship, queues the presentation and hands over
// to onTrialWon through event 39.
void GoalManager::onTrialBossDefeated()
{
    if (HudManager* hud = Singleton<HudManager>::instance)
    {
        hud->resetCompass();
        hud->appendTicker("...");
        for (int text : {199, 200, 201, 202, 203})
            hud->appendTicker(gameText(text));
    }
    if (UnitManager* units = Singleton<UnitManager>::instance)
    {
        // The same three types are spared as at the start of the fight for notice 1000; all other
        // units go before the closing presentation.
        const std::vector<int> kept{7, 15, 25};
        units->destroyUnitsExcept(&kept);
    }
    if (Unit* unit = playerUnit())
        unit->startInvulnerability(23.5f);
    musicBack();
    present(3, 24.0f);
    present(22, 24.0f);
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->bossNoHit)
    {
        // Cleared on use, so a later defeat cannot report the same unscathed fight again.
        session->bossNoHit = false;
        notify(22, 375, 401);
    }
    if (session && session->storyFlag)
        notify(11, 369, 395);
    // Sent last, so the backup that onTrialWon writes comes after the notifications above.
    onEvent(39);
}

void GoalManager::onTrialWon()
{
    if (const ItemManager* items = Singleton<ItemManager>::instance)
        if (items->getCollectedRatio() == 1.0f)
            notify(8, 363, 389);
    if (SessionManager* session = Singleton<SessionManager>::instance)
    {
        // The level is raised first, and the new value picks the entry: 1 gives entry 17 with
        // texts 377 and 403, 3 gives entry 19 with 379 and 405. The fourth win uses entry 20
        // without texts, and later wins raise the level without a notification.
        const uint32_t w = ++session->zizirLevel;
        if (w >= 1 && w <= 3)
            notify(16 + static_cast<int>(w), 376 + static_cast<int>(w), 402 + static_cast<int>(w));
        else if (w == 4)
            if (NotificationLog* log = Singleton<NotificationLog>::instance)
                log->show(20);
    }
    // Saved at the end, when the level has been raised and the notifications are marked.
    if (BackupManager* backups = Singleton<BackupManager>::instance)
        backups->save(true);
}

void GoalManager::presentPlayerUnit()
{
    if (Unit* unit = playerUnit())
        unit->playOwnSound();
    present(23, 0.0f);
}

// Common end of the fights reported by events 1000 to 1004: notifications, music, arrow and sounds
// first, then event 37 for the victory presentation.
void GoalManager::onBossDefeated(int unitType)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session && session->bossNoHit)
    {
        session->bossNoHit = false;
        notify(22, 375, 401);
    }
    switch (unitType)
    {
    // Each boss has an odd entry, with the title at entry + 355 and the data text at entry + 381:
    // entry 5 uses 360 and 386. Type 25 has no entry of its own.
    case 5: notify(1, 356, 382); break;
    case 6: notify(3, 358, 384); break;
    case 18: notify(5, 360, 386); break;
    case 19: notify(7, 362, 388); break;
    default: break;
    }
    musicBack();
    bossArrow(0.5f);
    sound(85, 1.0f);
    sound(67, 2.5f, 0.09f);
    if (HudManager* hud = hudManager())
        hud->boostOrbitWarning();
    // The old message is removed before event 37, whose handler writes the victory text; hiding it
    // afterwards would take that text away.
    if (presenterIdle())
        if (HudManager* hud = Singleton<HudManager>::instance)
            hud->hideMessage();
    onEvent(37);
}

void GoalManager::onMarkerCollected()
{
    // Event 11 raises the item counters; the marker count that follows is kept separately in the
    // mission manager.
    onEvent(11);
    ++missionManager.markersCollected;
    sound(81, 1.0f);
    bonusRings(-1);
}

void GoalManager::onWeaponUpCollected()
{
    onEvent(11);
    // This is the level's own count, which resetLevelCounters() returns to zero; the run's item
    // totals were raised by event 11.
    ++CurrentWeaponUpsCollectedCounter;
    sound(81, 1.0f);
}

void GoalManager::onThisaurosCollected()
{
    onEvent(11);
    sound(81, 1.0f);
    // The save follows event 11, so this item is already counted when the backup is written.
    if (BackupManager* backups = Singleton<BackupManager>::instance)
        backups->save(false);
    if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
        shrines->syncWithItems();
    present(3, 2.0f);
    present(13, 0.0f);
    bonusRings(-1);
}

void GoalManager::onSoulCollected()
{
    // Souls have counters of their own and do not send event 11, so they are not counted among the
    // collected items.
    ++CurrentSoulsCounter;
    ++AllTimeSoulsCounter;
    // Logged so that a run driven from outside sees souls reach the ship: in the dream levels
    // they are the only units the adversary brings.
    logLine("Goal: a soul collected, " + std::to_string(CurrentSoulsCounter) + " held");
    sound(92, 1.0f);
    showSoulsOnHud(CurrentSoulsCounter, 3.0f);
    if (HudManager* hud = hudManager())
        hud->consumeItemRing();
    showSoulsOnShrines(CurrentSoulsCounter);
}

void GoalManager::onSoulSpent()
{
    // Each counter stops at zero by itself, so a soul spent with none held cannot make either
    // negative.
    if (CurrentSoulsCounter > 0)
        --CurrentSoulsCounter;
    if (AllTimeSoulsCounter > 0)
        --AllTimeSoulsCounter;
    // Only the shrines are rewritten here; the HUD's number is set when a soul is collected or
    // gained.
    showSoulsOnShrines(CurrentSoulsCounter);
}

// Raises the same two counters as onSoulCollected, but without the sound, the log line or the item
// ring, and with -1 instead of 3 s as the HUD's display time.
void GoalManager::onSoulGained()
{
    ++CurrentSoulsCounter;
    ++AllTimeSoulsCounter;
    showSoulsOnHud(CurrentSoulsCounter, -1.0f);
    showSoulsOnShrines(CurrentSoulsCounter);
}

void GoalManager::onBonusCollected()
{
    onEvent(11);
    bonusRings(-1);
    // Switches the columns on as a pick-up; event 2009 switches them off again.
    columnsSetActive(1);
}

void GoalManager::onGasCollected()
{
    UnitHuman* human = playerHuman();
    // A ship that already carries bottles only has them flash. Otherwise two are hung on it, and
    // if that fails the handler leaves before event 11, so a pick-up without effect is not
    // counted.
    if (human && human->hasGasBottles())
        human->flashGasBottles();
    else if (human && !attachGasBottles(*human))
        return;
    onEvent(11);
    message(228, 0.2f, 0.2f, 0.4f, 3, 0.2f);
}

void GoalManager::setBonusRingState(int state)
{
    onEvent(11);
    // The state is handed on as the item kind, so the rings flash for that kind and not for their
    // own, as -1 would make them.
    bonusRings(state);
}

void GoalManager::onKeyCollected()
{
    onEvent(11);
    message(309, 0.2f, 1.0f, 0.4f, 3, 1.0f);
}

// Gives the ship the packs of kinds 16 and 17 that it lacks. The pick-up counts if at least one
// was made; a ship that has both gets neither the count nor the message.
void GoalManager::onAddOnsCollected()
{
    UnitHuman* human = playerHuman();
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!human || !items)
        return;
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    human->getPosition(position);
    human->getOrientation(orientation);
    const Ogre::Vector3 scale = human->getScale();
    std::vector<Item*> made;
    // An item does not give its kind here, so it is looked up in the active pool. A mark that is
    // no longer active answers -1, matches neither kind, and lets its pack be made again.
    const auto kindOf = [items](const Item* item) {
        for (const auto& entry : items->getPool().getActive())
            if (entry.object == item)
                return entry.typeId;
        return -1;
    };
    for (int kind : {16, 17})
    {
        const std::vector<Item*>& marks = human->getAddOnMarks();
        // The ship's marks change only in attachAddOns() after the loop, so both kinds are tested
        // against what it carried at the pick-up.
        if (std::any_of(marks.begin(), marks.end(), [&](const Item* mark) { return kindOf(mark) == kind; }))
            continue;
        // A kind that cannot be made is skipped, and the other one is still tried.
        if (!items->createItem(human->getOwner(), kind, &position, &orientation, 0, true) || !items->getLastItem())
            continue;
        Item* addOn = items->getLastItem();
        // The attach point is scaled first, then turned with the ship, then added to its position.
        // An attach point of 1 along an axis with scale 2 lies 2 units from the ship's centre
        // along its own axis.
        addOn->setPosition(position + orientation * (addOn->getAttachPosition() * scale));
        addOn->setOrientation(orientation);
        flashInPlayerColour(*addOn);
        made.push_back(addOn);
    }
    // Each pack is its own mark: a later pick-up makes only the packs the ship lacks.
    human->attachAddOns(made, made);
    if (made.empty())
        return;
    onEvent(11);
    message(229, 0.2f, 0.2f, 0.4f, 3, 0.2f);
}

bool GoalManager::attachGasBottles(UnitHuman& human)
{
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items)
        return false;
    // The pose is read once, so both bottles are placed from the same position and orientation.
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    human.getPosition(position);
    human.getOrientation(orientation);
    const Ogre::Vector3 scale = human.getScale();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // The bottles sit closer to the hull of the saved area's ship.
    const float across = (catalogue && catalogue->unitAreaSaved ? 0.7f : 0.85f) * scale.x;
    const float behind = 1.5f * scale.z;
    // The ship's own side and forward axes in the world, so the bottles keep their places
    // whichever way it is turned.
    const Ogre::Vector3 x = (orientation * Ogre::Vector3::UNIT_X).normalisedCopy();
    const Ogre::Vector3 z = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    std::vector<Item*> bottles;
    // Kind 9 is the right-hand bottle, kind 8 the left-hand one.
    for (const auto& [kind, side] : {std::pair<int, float>{9, -1.0f}, std::pair<int, float>{8, 1.0f}})
    {
        // With a scale of 2 and the factor 0.85, the bottles sit 1.7 to either side and 3 behind
        // the ship's centre; side only flips the sign across.
        const Ogre::Vector3 at = position + side * across * x - behind * z;
        if (!items->createItem(human.getOwner(), kind, &at, &Ogre::Quaternion::IDENTITY, 0, true) ||
            !items->getLastItem())
            return false;
        // createItem does not return the item here, so it is fetched as the last one made, before
        // the next pass makes another.
        bottles.push_back(items->getLastItem());
    }
    // The bottles are created with the identity orientation and turned to the ship's here, once
    // both exist; the flash therefore does not start for a single bottle.
    for (Item* bottle : bottles)
    {
        bottle->setOrientation(orientation);
        flashInPlayerColour(*bottle);
    }
    human.attachGasBottles(bottles);
    return true;
}
