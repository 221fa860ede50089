#include "Game/Rules/GameRulesLayer.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/OverlayManager.h"

void GameRulesLayer::createRecordManagers()
{
    Singleton<BackupManager>::create();
    Singleton<ScoreManager>::create();
    Singleton<SessionManager>::create();
}

void GameRulesLayer::destroyScoreManager()
{
    if (Singleton<ScoreManager>::instance)
        Singleton<ScoreManager>::destroy();
}

void GameRulesLayer::destroyBackupManager()
{
    if (Singleton<BackupManager>::instance)
        Singleton<BackupManager>::destroy();
}

void GameRulesLayer::destroySessionManager()
{
    if (Singleton<SessionManager>::instance)
        Singleton<SessionManager>::destroy();
}

void GameRulesLayer::buildPreloadList(PreloadList&)
{
    // Nothing to preload until the game's own meshes and textures exist.
}

void GameRulesLayer::initialiseIndicators()
{
    BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups)
        return;
    // Each flag is shown only once feedback is on, so the overlay ends with both set.
    backups->backupIndicator = true;
    if (backups->feedbackIndicator)
        backups->showFeedback();
    backups->savingIndicator = true;
    if (backups->feedbackIndicator)
        backups->showFeedback();
    backups->feedbackIndicator = true;
    backups->showFeedback();

    // The overlay texts take the session's colour at full brightness with their next change.
    const SessionManager* session = Singleton<SessionManager>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (session && graphics && graphics->overlayManager)
    {
        Ogre::ColourValue colour = session->sessionColour;
        scaleColourToBrightness(colour, 1.0f);
        graphics->overlayManager->setPendingTextColour(colour);
    }
}

StateSceneHandler* GameRulesLayer::createStateHandler(int stateId)
{
    return createStateSceneHandler(stateId);
}

void GameRulesLayer::setTestLevelsFlag()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->testLevels = true;
}

void GameRulesLayer::setGameStarted()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->gameStarted = true;
}

bool GameRulesLayer::isAttractLoopRunning() const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session && session->attractLoop;
}

void GameRulesLayer::endAttractLoop()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->endAttractLoop();
}

void GameRulesLayer::clearPlayTimeFields()
{
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->clearPlayTimeFields();
}
