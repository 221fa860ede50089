/*
 * Connects the game object to the record managers, the session fields and the state factory. The
 * managers are singletons made together but destroyed one by one, and the other methods look them
 * up at each call. Where a manager is absent, the call that needs it does nothing or returns a
 * plain default. The preload list and the indicators therefore depend on the managers having been
 * created first.
 */
#include "Game/Rules/GameRulesLayer.h"

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/RecordText.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/StateFactory.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/OverlayManager.h"

void GameRulesLayer::createRecordManagers()
{
    // fopen makes no folders: the backup, picture and ranking folders are made here, once, so
    // that the first save of a fresh installation can be written.
    RecordText::makeFolder("..//XML//Rankings//");
    // The manager must exist before its folders can be made, since that call goes through the
    // instance.
    Singleton<BackupManager>::create();
    Singleton<BackupManager>::instance->makeFolders();
    Singleton<ScoreManager>::create();
    Singleton<SessionManager>::create();
}

void GameRulesLayer::destroyScoreManager()
{
    // Testing the instance lets this be called when the manager was not created; the two methods
    // below do the same.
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

void GameRulesLayer::buildPreloadList(PreloadList& list)
{
    // The game's own meshes and pictures are not carried in the program yet; the backup
    // pictures, the colour texture and the invisible materials are.
    PreloadList::ColourTexture backupTexture;
    backupTexture.brightness = 0.0f;
    backupTexture.colour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
    backupTexture.materialName = "Backup";
    list.colourTextures.push_back(backupTexture);
    const BackupManager* backups = Singleton<BackupManager>::instance;
    // Without a backup manager, or with backups disabled, no picture is listed, but the colour
    // texture and the two materials still are.
    if (backups && backups->enabled)
        for (int slot = 0; slot < BackupManager::slotCount; ++slot)
            for (int backup = 0; backup < BackupManager::backupsPerSlot; ++backup)
            {
                const std::string picture = backups->picturePath(slot, backup);
                PreloadList::FileTexture texture;
                texture.filtering = 0;
                texture.folder = backups->getPictureFolder();
                // This relies on the picture path beginning with the folder: cutting off the
                // folder's length leaves the bare file name. The material name then drops the last
                // four characters, a dot and a three-letter extension, so "abc.png" would give
                // "abc".
                texture.fileName = picture.substr(texture.folder.size());
                texture.materialName = texture.fileName.substr(0, texture.fileName.size() - 4);
                list.fileTextures.push_back(texture);
            }
    for (const char* name : {"Invisible", "AltarInvisible"})
    {
        PreloadList::MaterialAlpha material;
        material.alpha = 0.0f;
        material.materialName = name;
        list.materialAlphas.push_back(material);
    }
    list.forgetMaterials = true;
}

void GameRulesLayer::initialiseIndicators()
{
    BackupManager* backups = Singleton<BackupManager>::instance;
    // Leaving here also skips the text colour below, so without a backup manager the overlay keeps
    // the colour it has.
    if (!backups)
        return;
    backups->indicatorsShown = true;
    backups->showFeedback();

    // The overlay texts take the session's colour at full brightness with their next change.
    const SessionManager* session = Singleton<SessionManager>::instance;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (session && graphics && graphics->overlayManager)
    {
        // A copy is scaled because the scaling writes in place; the session's own colour must keep
        // its brightness.
        Ogre::ColourValue colour = session->primeColour;
        scaleColourToBrightness(colour, 1.0f);
        graphics->overlayManager->setPendingTextColour(colour);
    }
}

StateSceneHandler* GameRulesLayer::createStateHandler(int stateId)
{
    return createStateSceneHandler(stateId);
}

int GameRulesLayer::stateInPlaceOf(int stateId)
{
    return stateInPlaceOfMissingScreen(stateId);
}

void GameRulesLayer::setTestLevelsFlag()
{
    // Without a session the flag is not remembered, so the managers have to be created before this
    // call.
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->storyFlag = true;
}

void GameRulesLayer::setGameStarted()
{
    // GoalManager reads this flag when a story starts, to choose the area the unit is taken from.
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->startupDone = true;
}

bool GameRulesLayer::isAttractLoopRunning() const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Without a session the loop counts as not running.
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
