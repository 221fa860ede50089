// The start sequence of the play states and the default bodies of their set-up steps.
#include "Game/States/Play/PlayStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/Compass.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/Level.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Rules/StartVolume.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/EtherField.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreOverlayElement.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Hands back the raw singleton pointer, which can be null. The code below tests it after each
// lookup, so a step whose manager does not exist is passed over or falls back to a default instead
// of crashing.
template <typename T>
T* the()
{
    return Singleton<T>::instance;
}

constexpr const char* planetsFile = "..//XML//Planets//SolarSystemPlanets.xml";
constexpr int humanArmour = 4;
constexpr float startInvulnerableSeconds = 7.0f;
constexpr float warmUpProjectileSpeed = 100.0f;
constexpr float warmUpAffectorStrength = 1.0f;
constexpr float warmUpAffectorRange = 100.0f;
constexpr int startText = 426;
constexpr int startTextRepeats = 6;
constexpr int startClosingText = 427;

// Without a language manager the text is empty. Callers still pass it on, so the prompter queue
// keeps its number of entries.
Ogre::UTFString gameText(int index)
{
    GameLanguage* language = the<GameLanguage>();
    return language ? language->getText(index) : Ogre::UTFString();
}

// Cut to four decimals, as the panel sizes are.
float truncateToFour(float value)
{
    // Scales by ten thousand, drops the fraction and scales back: 1.06666 becomes 10666.6, then
    // 10666, then 1.0666. The cut goes towards zero and does not round up.
    const float scale = std::pow(10.0f, 4.0f);
    return std::trunc(value * scale) / scale;
}

// The name a start step is traced by.
const char* startStepName(PlayStateSceneHandler::StartStep step)
{
    using Step = PlayStateSceneHandler::StartStep;
    // There is no default label, so a step added to the enum without a case here is traced with
    // the empty name returned at the end. runStartSteps has its own switch, which needs the same
    // new case.
    switch (step)
    {
    case Step::LoadPlanets: return "loadPlanets";
    case Step::CreatePlayers: return "createPlayers";
    case Step::LoadLevels: return "load"; // traced with the file name
    case Step::AttachPlayersToScene: return "attachPlayersToScene";
    case Step::StartGoals: return "startGoals";
    case Step::SendSecondGoalEvent: return "sendSecondGoalEvent";
    case Step::PlacePlayerUnits: return "placePlayerUnits";
    case Step::WarmUpPools: return "warmUpPools";
    case Step::BuildHud: return "buildHud";
    case Step::PlaceGlyphSprite: return "placeGlyphSprite";
    case Step::StartHud: return "startHud";
    case Step::BuildSpaceBackdrop: return "buildSpaceBackdrop";
    case Step::RecentreWorld: return "recentreWorld";
    case Step::ResetClock: return "resetClock";
    }
    return "";
}

// The warm-up tables: item kinds in creation order, the projectile types (two of each) and the
// affector types in creation order.
struct WarmUpLists
{
    std::vector<int> items;
    std::vector<int> projectiles;
    std::vector<int> affectors;
};

// Appends to what the list already holds, so the order of the calls is the order in which the
// objects are later created.
void repeat(std::vector<int>& list, int value, int count)
{
    list.insert(list.end(), static_cast<size_t>(count), value);
}

// Builds the creation lists for one table. The first affector entries are shared, then Base adds
// its own and returns early, while the other tables go on to the longer item list. Base ends with
// 1 item, 17 projectile types and 62 affectors; the others have 14 projectile types and 58
// affectors, with 38 items for ScoreAttack and 37 otherwise.
WarmUpLists warmUpLists(PlayStateSceneHandler::WarmUpTable table)
{
    WarmUpLists lists;
    std::vector<int>& items = lists.items;
    std::vector<int>& affectors = lists.affectors;
    for (int type = 0; type <= 3; ++type)
        repeat(affectors, type, 10);
    repeat(affectors, 4, 1);
    repeat(affectors, 5, 1);
    repeat(affectors, 6, 2);
    repeat(affectors, 12, 2);
    repeat(affectors, 13, 2);
    if (table == PlayStateSceneHandler::WarmUpTable::Base)
    {
        items = {4};
        lists.projectiles = {1, 2, 3, 5, 6, 7, 8, 27, 10, 11, 12, 13, 14, 15, 100, 101, 102};
        repeat(affectors, 7, 2);
        repeat(affectors, 8, 2);
        repeat(affectors, 9, 10);
        return lists;
    }
    // This assignment starts the list afresh, so it has to stay ahead of the push_back and repeat
    // calls that extend it.
    items = {5};
    if (table == PlayStateSceneHandler::WarmUpTable::ScoreAttack)
        items.push_back(6);
    repeat(items, 10, 2);
    // Kinds 11 and 12 alternate, giving 11, 12, 11, 12 and so on for twenty entries. Two repeat
    // calls would give the same counts but group the kinds.
    for (int round = 0; round < 10; ++round)
    {
        items.push_back(11);
        items.push_back(12);
    }
    repeat(items, 7, 1);
    repeat(items, 8, 2);
    repeat(items, 9, 2);
    repeat(items, 15, 1);
    repeat(items, 16, 2);
    repeat(items, 17, 2);
    repeat(items, 13, 4);
    lists.projectiles = {1, 6, 7, 8, 27, 10, 11, 16, 13, 14, 15, 100, 101, 102};
    repeat(affectors, 9, 10);
    return lists;
}
}

// Completes a waiting mission record whose notice is 0, refreshes the targets and then calls
// startStory on the goal manager.
void PlayStateSceneHandler::startGoals()
{
    sendStartGoalEvent(0, &GoalManager::startStory);
}

// Code 4 has no handler, so this only completes a waiting record with that notice and refreshes
// the targets.
void PlayStateSceneHandler::sendSecondGoalEvent()
{
    sendStartGoalEvent(4, nullptr);
}

// Gives each active human player a camera rig named after it, such as "DravikRig". The players
// must already be in the pool, and startHudWith later reads the rig, so this step belongs between
// createPlayers and startHud. The backdrop is built even if there is no scene or no player
// manager.
void PlayStateSceneHandler::attachPlayersToScene()
{
    GraphicsManager* graphics = the<GraphicsManager>();
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (PlayerManager* players = the<PlayerManager>(); players && scene)
        for (const auto& entry : players->getPool().getActive())
            if (HumanPlayer* human = entry.object->asHumanPlayer())
                if (CameraRig* rig = scene->addCameraRig(human->getName() + "Rig", 0))
                    human->setCameraRig(rig, true);
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
    {
        backdrop->build();
        backdrop->attachToScene();
    }
}

PlayStateSceneHandler::GlyphPanel PlayStateSceneHandler::glyphPanel(int windowWidth, int windowHeight,
                                                                    float textureWidth, float textureHeight)
{
    // Works in fractions of the window. For a 1920 by 1080 window and a 1024 by 256 texture the
    // ratio is 0.5625 * 4 = 2.25, so the panel is 0.6 wide and 0.2666 high. On screen that is
    // about 1152 by 288 pixels, which keeps the texture's 4 to 1 shape.
    GlyphPanel panel;
    if (windowWidth <= 0 || windowHeight <= 0 || textureWidth <= 0.0f || textureHeight <= 0.0f)
        return panel;
    // Window width and texture height are divisors here, and a zero in either of the other two
    // sizes would make the ratio zero and break the division for the height. That is why the test
    // above turns down all four.
    const float ratio = (static_cast<float>(windowHeight) / static_cast<float>(windowWidth)) *
                        (textureWidth / textureHeight);
    panel.width = truncateToFour(0.6f);
    panel.height = truncateToFour(0.6f / ratio);
    // Centres the panel across the window and puts its middle a quarter of the way down. With a
    // height of 0.2666 the top is 0.25 - 0.1333 = 0.1167; a panel higher than 0.5 gets a negative
    // top and starts above the window.
    panel.left = 0.5f - panel.width * 0.5f;
    panel.top = 0.25f - panel.height * 0.5f;
    panel.valid = true;
    return panel;
}

void PlayStateSceneHandler::placeGlyphSprite()
{
    GraphicsManager* graphics = the<GraphicsManager>();
    ScreenEffects* effects = graphics ? graphics->screenEffects : nullptr;
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!effects || !textures)
        return;
    // Both sizes stay zero if the texture is not found or Ogre throws while loading it. glyphPanel
    // then returns an invalid panel, so the two kinds of failure end in the same early return.
    float width = 0.0f;
    float height = 0.0f;
    try
    {
        // The glyph is made at build time as "Glyph1.png"; a texture already named "Glyph1"
        // (made in code) is taken first.
        Ogre::TexturePtr texture = textures->getByName("Glyph1", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (!texture)
            texture = textures->load("Glyph1.png", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (texture)
        {
            // A texture found by name may be declared but not loaded yet, and its real size is
            // known only after loading. The call does nothing for one that is already loaded.
            texture->load();
            width = static_cast<float>(texture->getWidth());
            height = static_cast<float>(texture->getHeight());
        }
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Glyph sprite: texture \"Glyph1\" not loaded (" + error.getDescription() + ")", 1);
    }
    const GlyphPanel panel = glyphPanel(effects->getScreenWidth(), effects->getScreenHeight(), width, height);
    if (!panel.valid)
    {
        // A missing or empty texture would divide by zero: the panel stays as it was.
        logLine("Glyph sprite: no usable texture \"Glyph1\"; the \"Ad\" panel keeps its size", 1);
        return;
    }
    if (Ogre::OverlayElement* ad = effects->getPanel(ScreenEffects::AdScreen))
    {
        // The mode has to be set first, because Ogre reads the dimensions and position in the mode
        // that is current. In pixel mode 0.6 would mean less than one pixel.
        ad->setMetricsMode(Ogre::GMM_RELATIVE);
        ad->setDimensions(panel.width, panel.height);
        ad->setPosition(panel.left, panel.top);
    }
    effects->placeSprite(3, ScreenEffects::AdScreen, 0.0f, 0.0f, 1.0f, 1.0f);
}

void PlayStateSceneHandler::createPlayers()
{
    // Later steps depend on what is stored here: attachPlayersToScene walks the pool,
    // placePlayerUnits colours session->adversaryPlayer, and the pool warm-up falls back on
    // session->player as owner. Without a player manager neither player is made and the session
    // pointers are left as they were.
    PlayerManager* players = the<PlayerManager>();
    if (!players)
        return;
    PopulationController* population = the<PopulationController>();
    SessionManager* session = the<SessionManager>();

    // The human player is pooled but not listed with the population controller: the controller
    // spawns from the pool of the first player listed, and the human player (it has unit groups
    // too) listed first would leave the goals' enemies unspawned.
    auto* human = new HumanPlayer("Dravik", 0, 0, 0, 0);
    players->getPool().add(human, 0);
    if (session)
        session->player = human;

    auto* adversary = new ComputerPlayer("Enigma", 1, 1, 1);
    adversary->createControllers();
    players->getPool().add(adversary, 0);
    // Since the human player was not pushed, the adversary becomes the first entry of a list that
    // starts empty, and that is the one the controller spawns from.
    if (population && adversary->getUnitGroupManager())
        population->getPlayers().push_back(adversary);
    if (session)
        session->adversaryPlayer = adversary;
}

// Reads the start position kept by the goal manager and the colour of the current area, so the
// levels and goals have to be set up before it. Both start sequences below send a goal event
// first.
void PlayStateSceneHandler::placePlayerUnits()
{
    if (UnitManager* units = the<UnitManager>())
    {
        units->setSpawnEntry(9, 30);
        units->setSpawnEntry(16, 1);
    }
    placePlayerUnitAtStart();
    prepareHumanUnits();
    SessionManager* session = the<SessionManager>();
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    if (session && session->adversaryPlayer && catalogue)
    {
        // The colour is copied once, component by component. If the catalogue's current colour
        // changes later, the adversary keeps this one until the step runs again.
        const Ogre::ColourValue colour = catalogue->getCurrentColour();
        session->adversaryPlayer->colour[0] = colour.r;
        session->adversaryPlayer->colour[1] = colour.g;
        session->adversaryPlayer->colour[2] = colour.b;
        session->adversaryPlayer->colour[3] = colour.a;
    }
}

void PlayStateSceneHandler::startHud()
{
    startHudWith(true);
}

void PlayStateSceneHandler::loadPlanets()
{
    if (PlanetManager* planets = the<PlanetManager>())
        planets->readPlanets(planetsFile);
}

// Gives ether, clouds and asteroids one shared colour, white if there is no catalogue. The
// asteroids may land on a ship or in its way, so runStartSteps calls clearStartVolumes straight
// after this.
void PlayStateSceneHandler::buildSpaceBackdrop()
{
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
    if (EtherField* ether = the<EtherField>())
    {
        ether->build();
        ether->setColour(colour);
    }
    if (CloudLayer* clouds = the<CloudLayer>())
    {
        clouds->build();
        clouds->setColour(colour);
    }
    // A negative maxAsteroids is raised to 0 before the cast, because -1 cast to uint32_t would
    // become 4294967295 asteroids.
    if (AsteroidManager* asteroids = the<AsteroidManager>())
    {
        // The asteroids read the level's drift themselves.
        if (const Level* level = catalogue ? catalogue->getCurrentLevel() : nullptr)
            asteroids->populate(static_cast<uint32_t>(std::max(0, level->maxAsteroids)), level->asteroidDistance,
                                level->asteroidFixedA, level->asteroidScaleBase);
        else
            logLine("Play state: no current level, the asteroid field is left as it is", 2);
        // Runs with or without a current level, so a field left as it is still takes the new
        // colour.
        asteroids->tintAsteroids(colour);
    }
    if (DebrisManager* debris = the<DebrisManager>())
        debris->spawnBurst(nullptr);
}

void PlayStateSceneHandler::warmUpPools()
{
    warmUpPoolsFrom(WarmUpTable::Base);
}

// Fills the pools by creating the listed objects and giving them back at once, so that play can
// reuse them. It should run before anything that must stay active is placed, because items and
// projectiles are taken back pool by pool and not one by one.
void PlayStateSceneHandler::warmUpPoolsFrom(WarmUpTable table)
{
    const WarmUpLists lists = warmUpLists(table);
    const SessionManager* session = the<SessionManager>();
    Unit* unit = session ? session->playerUnit : nullptr;
    // Without a player unit the session's player owns the items; without a session the owner is
    // null.
    Player* owner = unit ? unit->getOwner() : (session ? session->player : nullptr);
    // These are named locals because the item calls and the affector requests take their
    // addresses. They have to outlive the loops below.
    const Ogre::Vector3 position = Ogre::Vector3::ZERO;
    const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;

    if (ItemManager* items = the<ItemManager>())
    {
        for (int kind : lists.items)
            items->createItem(owner, kind, &position, &orientation, 0, true);
        // The default tables keep what the goals placed as messages and alternative markers.
        if (table == WarmUpTable::Base)
            items->getPool().recycleAll();
        else
            items->getPool().recycleAllExcept({14, 1});
    }
    if (ProjectileManager* projectiles = the<ProjectileManager>())
    {
        // Two of each type makes 34 projectiles for the Base table and 28 for the others.
        for (int type : lists.projectiles)
            for (int copy = 0; copy < 2; ++copy)
                projectiles->createProjectile(unit, type, position, orientation, warmUpProjectileSpeed,
                                              Ogre::ColourValue::White);
        projectiles->getPool().recycleAll();
    }
    if (AffectorManager* affectors = the<AffectorManager>())
    {
        // Quiet while the warm-up makes them: no explosion sounds at the start.
        affectors->soundOnCreate = false;
        // The affectors are collected first and released in a second loop. Released straight away,
        // one could be handed out again for the next request of its type, and ten requests would
        // leave one pooled object instead of ten.
        std::vector<std::pair<Affector*, int>> made;
        for (int type : lists.affectors)
        {
            AffectorRequest request;
            request.requester = unit;
            request.type = type;
            request.position = &position;
            request.orientation = &orientation;
            request.startScale = warmUpAffectorStrength;
            request.power = warmUpAffectorRange;
            if (Affector* affector = affectors->createAffector(request))
                made.emplace_back(affector, type);
        }
        // The type is kept beside the pointer because the pool needs it to take the affector back.
        // Requests that returned null were never added to the list.
        for (const auto& [affector, type] : made)
        {
            affector->vanish(0.0f);
            affectors->getPool().release(affector, type);
        }
        // Must be reached on each way out of this block, or affectors created later in play would
        // stay silent.
        affectors->soundOnCreate = true;
    }
}

void PlayStateSceneHandler::appendFadeIn(float seconds)
{
    GraphicsManager* graphics = the<GraphicsManager>();
    if (graphics && graphics->screenEffects)
        graphics->screenEffects->queueEffect(ScreenEffects::FadeIn, seconds);
}

// Runs the steps strictly in the order listed and does not check that one step's needs were met by
// an earlier one. levelsFile matters only if the list contains LoadLevels.
void PlayStateSceneHandler::runStartSteps(std::initializer_list<StartStep> steps, const std::string& levelsFile)
{
    for (const StartStep step : steps)
    {
        // The name is traced before the step runs, so the last name traced is the step in
        // progress. The joined string is a temporary that lives until the end of this statement,
        // which is long enough for the trace call.
        GameModeRules::trace(step == StartStep::LoadLevels ? ("load " + levelsFile).c_str() : startStepName(step));
        switch (step)
        {
        case StartStep::LoadPlanets: loadPlanets(); break;
        case StartStep::CreatePlayers: createPlayers(); break;
        case StartStep::LoadLevels:
            if (AreaCatalogue* catalogue = the<AreaCatalogue>())
                catalogue->load(levelsFile);
            break;
        case StartStep::AttachPlayersToScene: attachPlayersToScene(); break;
        case StartStep::StartGoals: startGoals(); break;
        case StartStep::SendSecondGoalEvent: sendSecondGoalEvent(); break;
        case StartStep::PlacePlayerUnits: placePlayerUnits(); break;
        case StartStep::WarmUpPools: warmUpPools(); break;
        case StartStep::BuildHud: buildHud(); break;
        case StartStep::PlaceGlyphSprite: placeGlyphSprite(); break;
        case StartStep::StartHud: startHud(); break;
        case StartStep::BuildSpaceBackdrop:
            // Every mode builds its field after placing the ships: their start volumes are
            // cleared of what the field and the level put there.
            buildSpaceBackdrop();
            clearStartVolumes();
            break;
        case StartStep::RecentreWorld: recentreWorld(); break;
        case StartStep::ResetClock:
            if (GameClock* clock = the<GameClock>())
                clock->reset();
            break;
        }
    }
}

// The sequence is split in two so that afterUnits runs once the units are placed but before the
// pools are warmed up and the HUD is built. The second part names no levels file because the
// levels are already loaded.
void PlayStateSceneHandler::runCommonStartSteps(const std::string& levelsFile, const std::function<void()>& afterUnits)
{
    GameModeRules::stopRigUpdates();
    runStartSteps({StartStep::LoadPlanets, StartStep::CreatePlayers, StartStep::LoadLevels,
                   StartStep::AttachPlayersToScene, StartStep::StartGoals, StartStep::SendSecondGoalEvent,
                   StartStep::PlacePlayerUnits},
                  levelsFile);
    // Calling an empty std::function throws, so a mode with nothing to add may pass an empty one.
    if (afterUnits)
        afterUnits();
    runStartSteps({StartStep::WarmUpPools, StartStep::BuildHud, StartStep::PlaceGlyphSprite, StartStep::StartHud,
                   StartStep::BuildSpaceBackdrop, StartStep::RecentreWorld, StartStep::ResetClock});
}

// firstSteps has to cover what the fixed list leaves out, above all creating the players and
// starting the goals, since the fixed list begins with the second goal event and then places
// units.
void PlayStateSceneHandler::runTwoColourStartSteps(std::initializer_list<StartStep> firstSteps)
{
    GameModeRules::setModeKeepsBackups(false);
    appendFadeIn(3.0f);
    GameModeRules::stopRigUpdates();
    GameModeRules::applySessionMarkerColours();
    runStartSteps(firstSteps);
    // Unlike in the common sequence, the players are attached after the warm-up. That is still
    // ahead of StartHud, which needs the camera rig.
    runStartSteps({StartStep::SendSecondGoalEvent, StartStep::PlacePlayerUnits, StartStep::WarmUpPools,
                   StartStep::AttachPlayersToScene, StartStep::BuildHud, StartStep::PlaceGlyphSprite,
                   StartStep::StartHud, StartStep::BuildSpaceBackdrop, StartStep::RecentreWorld,
                   StartStep::ResetClock});
}

// The record is completed first, so the target refresh and the handler already see the record that
// the mission advanced to. A null handler is allowed.
void PlayStateSceneHandler::sendStartGoalEvent(int code, void (GoalManager::*handler)())
{
    completeWaitingRecord(code);
    if (GoalManager* goals = the<GoalManager>())
    {
        goals->refreshTargets();
        if (handler)
            (goals->*handler)();
    }
}

// Completes at most one record per call, and only if it is the current one, is waiting and carries
// this notice. With notice 0, a current record that waits for 4 is left alone; the later call with
// 4 completes it.
void PlayStateSceneHandler::completeWaitingRecord(int notice)
{
    GoalManager* goals = the<GoalManager>();
    MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    if (record && record->goalNotice == notice && record->isWaiting())
    {
        record->status = 3;
        goals->missionManager.advance();
    }
}

void PlayStateSceneHandler::placePlayerUnitAtStart()
{
    const SessionManager* session = the<SessionManager>();
    const GoalManager* goals = the<GoalManager>();
    if (!session || !goals || !session->playerUnit)
        return;
    session->playerUnit->setPosition(goals->playerStartPosition);
    session->playerUnit->setOrientation(goals->startOrientation);
    // A zero vector has no heading, so in that case the orientation set above stands. Otherwise
    // the direction is applied last, on top of it.
    if (!goals->startDirection.isZeroLength())
        session->playerUnit->setDirection(goals->startDirection);
}

bool PlayStateSceneHandler::firstGoalPosition(Ogre::Vector3& goal)
{
    // On false the caller's goal is left unwritten, so the result has to be tested before the
    // position counts for anything.
    const GoalManager* goals = the<GoalManager>();
    if (!goals || goals->mode < 0)
        return false;
    // The boss trial's goal is its boss; versus fights over the arena's middle, where the
    // rounds' goals stand; the other modes follow the mission's target.
    goal = goals->mode == 2 ? trialBossEntry() : goals->getGoalPosition();
    return true;
}

Ogre::Vector3 PlayStateSceneHandler::trialBossEntry()
{
    const GoalManager* goals = the<GoalManager>();
    const SessionManager* session = the<SessionManager>();
    const UnitManager* units = the<UnitManager>();
    // The answer comes from the first source that can give one: the boss in play, then the
    // computed spawn point, with getTrialBossPosition if there is no record or no ship to compute
    // from. The zero vector means there is no goal manager or session.
    if (!goals || !session)
        return Ogre::Vector3::ZERO;
    // A boss in play is where it stands. Until then it waits hidden where it was built, and the
    // quota spawner brings it in ahead of the ship, on the way to the trial's mission record.
    if (units && units->countUnitsOfType(session->adversaryPlayer, 16) > 0)
        if (const Unit* boss = units->findUnitOfType(16))
        {
            Ogre::Vector3 position;
            boss->getPosition(position);
            return position;
        }
    const MissionRecord* record = goals->missionManager.getCurrentRecord();
    if (!record || !session->playerUnit)
        return goals->getTrialBossPosition();
    // The spawn point is worked out from where the ship is now, so the ship must already stand at
    // its start.
    Ogre::Vector3 start;
    session->playerUnit->getPosition(start);
    return PopulationController::quotaSpawnPoint(start, record->worldPosition);
}

// Collects the volumes of both ships first and clears them afterwards. It relies on the ships
// being placed and the field being built, since it can only remove what is already there.
void PlayStateSceneHandler::clearStartVolumes()
{
    const SessionManager* session = the<SessionManager>();
    if (!session)
        return;
    Ogre::Vector3 goal;
    const bool hasGoal = firstGoalPosition(goal);
    std::vector<StartVolume> volumes;
    for (Unit* unit : {session->playerUnit, session->secondPlayerUnit})
    {
        if (!unit)
            continue;
        Ogre::Vector3 position;
        unit->getPosition(position);
        const Ogre::Vector3 toGoal = goal - position;
        // A goal inside the start radius needs no way of its own, as the start volume is around
        // the ship anyway. The test also keeps a zero-length vector out of the angle and direction
        // calls when ship and goal coincide.
        if (hasGoal && toGoal.length() > StartVolume::radius)
        {
            // The ship starts facing its goal, and the way there is open: a level's blocks or the
            // field's asteroids on that line stopped a new player short of the first goal.
            if (unit->getDirection().angleBetween(toGoal) > Ogre::Degree(1.0f))
            {
                // Reached only if the heading is off by more than one degree; at half a degree the
                // ship keeps the direction it was given.
                unit->setDirection(toGoal);
                if (UnitHuman* human = unit->asUnitHuman())
                    human->resetReferenceDirection();
            }
            volumes.emplace_back(position, goal, StartVolume::wayRadius);
        }
        // The direction is read after the possible turn, so the volume follows the new heading.
        // Two ships with a distant goal give four volumes in all, two for each.
        volumes.emplace_back(position, unit->getDirection());
    }
    // Each volume is handed the whole list, so clearing can start only when the volumes of both
    // ships are known.
    int cleared = 0;
    for (const StartVolume& volume : volumes)
        cleared += volume.clear(volumes);
    if (cleared > 0)
        logLine("Play state: " + std::to_string(cleared) +
                    " blocks and asteroids cleared from the start volume and the way to the first goal",
                2);
}

// Covers the human units that the unit manager collects, not just the session's player unit. Each
// ends with 4 armour out of 4, whether it had 2 or 9 before, and with seven seconds of
// invulnerability.
void PlayStateSceneHandler::prepareHumanUnits()
{
    UnitManager* units = the<UnitManager>();
    if (!units)
        return;
    std::vector<Unit*> all;
    units->collectUnits(all);
    HudManager* hud = the<HudManager>();
    for (Unit* unit : all)
    {
        UnitHuman* human = unit ? unit->asUnitHuman() : nullptr;
        if (!human)
            continue;
        human->armourMaximum = humanArmour;
        human->armourCount = std::min(human->armourCount, static_cast<unsigned>(humanArmour));
        human->armourCount = human->armourMaximum;
        if (human->armourMaximum != 0)
        {
            human->startInvulnerability(startInvulnerableSeconds);
            if (hud)
                hud->setSpiritState(1);
        }
    }
}

// Expects the units to be placed, since the compass is tied to the player's unit, and the rig to
// be attached, since the view mode is written to it.
void PlayStateSceneHandler::startHudWith(bool startTexts)
{
    if (AltarBackdrop* backdrop = the<AltarBackdrop>())
        backdrop->update();
    SessionManager* session = the<SessionManager>();
    HudManager* hud = the<HudManager>();
    const AreaCatalogue* catalogue = the<AreaCatalogue>();
    // A compass that already exists is kept with its unit and colour, so a second call does not
    // replace it.
    if (hud && !hud->compass)
    {
        const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
        hud->compass = new Compass(session ? session->playerUnit : nullptr, colour);
        hud->rebuildCompass();
    }
    if (EventPresenter* presenter = the<EventPresenter>())
    {
        // The three views are used without a test, so the presenter must have them before this
        // step.
        presenter->mapView->buildLocations();
        presenter->crystalView->buildMarkers();
        presenter->globeView->build();
    }
    if (ShrineManager* shrines = the<ShrineManager>())
        shrines->resetShrines();
    HumanPlayer* human = session && session->player ? session->player->asHumanPlayer() : nullptr;
    // A rig can only be found through the session's player, so the session is known to exist on
    // the next line.
    if (CameraRig* rig = human ? human->getCameraRig() : nullptr)
        rig->getHandler(0)->viewKind = session->viewMode;
    if (UnitHuman* unit = session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr)
        unit->refillArmour();
    if (hud)
    {
        HudManager::ScorePopup popup;
        const ScoreManager* score = the<ScoreManager>();
        popup.score = score ? score->score : 0;
        popup.multiplier = 1;
        popup.values[0] = 0.0f;
        popup.values[1] = -1.0f;
        popup.values[2] = 1.0f;
        hud->addScorePopup(popup);
    }
    // With startTexts false the HUD is ready at this point and no opening message is shown or
    // queued.
    if (!startTexts || !hud)
        return;
    hud->setPrompterCharacterHeight(HudManager::messagePrompter, 0.2f);
    hud->setPrompterText(HudManager::messagePrompter, gameText(startText), 0.0f, 0.2f, true, 0.4f);
    hud->messageFrom = Ogre::Vector3(0.0f, 0.0f, 3.0f);
    hud->messageTo = Ogre::Vector3(0.0f, 0.0f, 2.5f);
    hud->messageProgress = 0.0f;
    hud->messageGlideSeconds = 1.0f;
    // The start of the glide is kept in milliseconds of game time, while its length above is in
    // seconds.
    hud->messageGlideStart = GameClock::currentGameMs();
    // The text was already set directly above, so with the six queued copies it comes up seven
    // times before the closing text.
    for (int repeat = 0; repeat < startTextRepeats; ++repeat)
        hud->queueMessageText(gameText(startText), 0.0f, 0.2f, true);
    hud->queueMessageText(gameText(startClosingText), 0.0f, 3.0f, true);
}
