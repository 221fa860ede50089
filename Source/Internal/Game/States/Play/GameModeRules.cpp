#include "Game/States/Play/GameModeRules.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/RoundFrame.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/SharedColour.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/Level.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/EtherField.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace GameModeRules
{
namespace
{
// The backup indicators follow the enabled flag when they are shown at all.
void showBackupFeedback(BackupManager& backups)
{
    if (backups.indicatorsShown)
        backups.showFeedback();
}

Scene* currentScene()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}

Ogre::ColourValue scaled(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

Ogre::ColourValue firstColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->firstColour : Ogre::ColourValue::White;
}

// The player manager's pool owns the player from here on.
void addToPools(Player* player)
{
    Singleton<PlayerManager>::instance->getPool().add(player, 0);
}

void buildEtherAndClouds(const Ogre::ColourValue& colour)
{
    if (EtherField* ether = Singleton<EtherField>::instance)
    {
        ether->build();
        ether->setColour(colour);
    }
    if (CloudLayer* clouds = Singleton<CloudLayer>::instance)
    {
        clouds->build();
        clouds->setColour(colour);
    }
}
} // namespace

void trace(const char* step)
{
    if (PlayStateSceneHandler::traceHook)
        PlayStateSceneHandler::traceHook(step);
}

void stopRigUpdates()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->updateRigsInFrame = false;
}

void startScoredRun()
{
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
    {
        score->resetRun();
        score->difficulty = 1;
        score->extendedWeaponry = 2;
    }
}

void turnBackupsOff()
{
    if (BackupManager* backups = Singleton<BackupManager>::instance)
    {
        backups->enabled = false;
        showBackupFeedback(*backups);
    }
}

void turnBackupsOn()
{
    if (BackupManager* backups = Singleton<BackupManager>::instance)
    {
        backups->enabled = true;
        showBackupFeedback(*backups);
    }
}

void turnBackupsOnWhenOff()
{
    BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups || backups->enabled)
        return;
    backups->enabled = true;
    showBackupFeedback(*backups);
}

void setModeKeepsBackups(bool kept)
{
    if (BackupManager* backups = Singleton<BackupManager>::instance)
        backups->modeKeepsBackups = kept;
}

void setArcadeRun(bool arcade)
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->arcadeFlag = arcade;
}

bool isSubState(int value)
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return goals && goals->subState == value;
}

void requestState(int stateId)
{
    if (Game* game = Game::getSingletonPtr())
        game->requestedStateId = stateId;
}

int homeState()
{
    const Game* game = Game::getSingletonPtr();
    return game ? game->homeStateId : GameState::home;
}

int secondHomeState()
{
    const Game* game = Game::getSingletonPtr();
    return game ? game->secondHomeStateId : 9;
}

void leaveTo(int stateId)
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->resetScreenEffects();
    requestState(stateId);
}

void applyStartAreaRule()
{
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    SessionManager* session = Singleton<SessionManager>::instance;
    if (!catalogue || !session)
        return;
    if (catalogue->unitAreaSaved)
    {
        session->startArea = catalogue->savedUnitArea;
        catalogue->unitAreaSaved = false;
        catalogue->savedUnitArea = 1;
    }
    else
        session->startArea = catalogue->unitArea;
}

int rankingState()
{
    ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!score)
        return stageSelectState;
    score->loadCurrentTable();
    return score->tryEnterScore() ? rankingEntryState : stageSelectState;
}

void showTickerMessage()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    if (!session || !session->tickerMessagePending)
        return;
    session->tickerMessagePending = false;
    HudManager* hud = Singleton<HudManager>::instance;
    GameLanguage* language = Singleton<GameLanguage>::instance;
    if (hud && hud->ticker.size() < HudManager::tickerCapacity)
        hud->appendTicker(language ? language->getText(141) : Ogre::UTFString());
}

HumanPlayer* addHumanPlayer(const std::string& name, int index, int team, int controllerIndex,
                            const Ogre::ColourValue& colour)
{
    if (!Singleton<PlayerManager>::instance)
        return nullptr;
    auto* player = new HumanPlayer(name, index, team, 0, controllerIndex);
    setPlayerColour(player, colour);
    addToPools(player);
    return player;
}

Player* addAdversary(const std::string& name, int index, int team, const Ogre::ColourValue& colour)
{
    if (!Singleton<PlayerManager>::instance)
        return nullptr;
    auto* player = new ComputerPlayer(name, index, team, 1);
    player->createControllers();
    setPlayerColour(player, colour);
    addToPools(player);
    PopulationController* population = Singleton<PopulationController>::instance;
    if (population && player->getUnitGroupManager())
        population->getPlayers().push_back(player);
    return player;
}

void setPlayerColour(Player* player, const Ogre::ColourValue& colour)
{
    if (!player)
        return;
    player->colour[0] = colour.r;
    player->colour[1] = colour.g;
    player->colour[2] = colour.b;
    player->colour[3] = colour.a;
}

void addTwoColourPlayers(bool secondHuman)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    if (!session)
        return;
    session->player = addHumanPlayer("Dravik", 0, 0, 0, session->firstColour);
    int adversary = 1;
    if (secondHuman)
        session->secondHumanPlayer = addHumanPlayer("Corvel", adversary++, 1, 1, session->secondColour);
    session->adversaryPlayer = addAdversary("Enigma", adversary, adversary, session->secondColour);
}

bool placeFirstPlayerShip(ShipMaker make)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    UnitManager* units = Singleton<UnitManager>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!session || !units || !goals)
        return false;
    setPlayerColour(session->player, session->firstColour);
    session->playerUnit =
        (units->*make)(session->player, goals->playerStartPosition, goals->startOrientation, goals->startDirection, "");
    return true;
}

void applySessionMarkerColours()
{
    const Ogre::ColourValue colour = firstColour();
    const Ogre::ColourValue half(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, colour.a);
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->routeAnimator)
        for (RouteAnimator::Marker& marker : graphics->routeAnimator->markers)
            marker.setColours(colour, half);
    applyOverlayTextColour(colour);
}

void applyOverlayTextColour(const Ogre::ColourValue& colour)
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->overlayManager)
        graphics->overlayManager->setPendingTextColour(scaled(colour, 1.0f));
}

void attachPlayersInPlayerColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    if (session && session->player)
    {
        const float* c = session->player->colour;
        colour = Ogre::ColourValue(c[0], c[1], c[2], c[3]);
    }
    Scene* scene = currentScene();
    // A camera rig for each human player, as every mode gives them.
    if (PlayerManager* players = Singleton<PlayerManager>::instance; players && scene)
        for (const auto& entry : players->getPool().getActive())
            if (HumanPlayer* human = entry.object->asHumanPlayer())
                if (CameraRig* rig = scene->addCameraRig(human->getName() + "Rig", 0))
                    human->setCameraRig(rig, true);
    if (SharedColour* shared = Singleton<SharedColour>::instance)
        shared->applyToLights(colour);
    if (scene)
    {
        // A density above 0 makes the scene's fog exponential-squared; with the full glow on the
        // scene manager takes it at once. Its density is the world's, in units: a thing 1000 units
        // off keeps three quarters of its own colour and the fog closes in beyond 2000, as an
        // area's fog does. At 1.0 anything 2 units from the camera was fog, so with the glow on
        // the arena, the ship and its foes were flat grey shapes.
        float density = fogDensity;
        float start = 0.0f;
        float end = 1000.0f;
        scene->setFog(scaled(colour, 0.175f), density, start, end);
    }
    if (EtherField* ether = Singleton<EtherField>::instance)
        ether->setColour(colour);
    if (CloudLayer* clouds = Singleton<CloudLayer>::instance)
        clouds->setColour(colour);
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
    {
        backdrop->build();
        backdrop->setGlyphColour(colour);
        backdrop->attachToScene();
        backdrop->setLightColour(colour);
    }
}

void buildBackdropInFirstColour()
{
    const Ogre::ColourValue colour = firstColour();
    buildEtherAndClouds(colour);
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
    {
        // The arena's own field: 300 asteroids within 2000 units, with the level field's fixed
        // values.
        asteroids->populate(300, 2000.0f, 10.0f, 10.0f);
        asteroids->tintAsteroids(colour);
    }
    const std::vector<int32_t> kinds = {5, 6};
    if (DebrisManager* debris = Singleton<DebrisManager>::instance)
        debris->spawnBurst(&kinds);
}

void buildBackdrop(const Ogre::ColourValue& colour, const std::vector<int32_t>* debrisKinds)
{
    buildEtherAndClouds(colour);
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
    {
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        if (const Level* level = catalogue ? catalogue->getCurrentLevel() : nullptr)
            asteroids->populate(static_cast<uint32_t>(std::max(0, level->maxAsteroids)), level->asteroidDistance,
                                level->asteroidFixedA, level->asteroidScaleBase);
        asteroids->tintAsteroids(colour);
    }
    if (DebrisManager* debris = Singleton<DebrisManager>::instance)
        debris->spawnBurst(debrisKinds);
}

void applyPlayerScreens(const Ogre::ColourValue& colour, float brightness)
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics)
        return;
    static const char* const names[] = {"HumanPlayerScreen0", "HumanPlayerScreen1", "HumanPlayerScreen2"};
    if (graphics->materialColourManager)
        for (const char* name : names)
            graphics->materialColourManager->createColourTexture(name, colour, brightness);
    if (graphics->screenEffects)
    {
        graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, names[0]);
        graphics->screenEffects->setPanelMaterial(4, names[1]);
        graphics->screenEffects->setPanelMaterial(5, names[2]);
    }
}

int sessionCameraView()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->viewMode : 0;
}

void giveBackdropRoundFrame()
{
    AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    if (backdrop && !backdrop->getRoundFrame())
        backdrop->setRoundFrame(new RoundFrame());
}

void setPlayerCameraView(int view)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    HumanPlayer* human = session && session->player ? session->player->asHumanPlayer() : nullptr;
    CameraRig* rig = human ? human->getCameraRig() : nullptr;
    if (rig)
        rig->getHandler(0)->viewKind = view;
}
} // namespace GameModeRules
