#pragma once
// The game layer as the game object sees it: the record managers, the session fields and the
// state factory. The program installs one with Game::setGameLayer before creating the game.

#include "GameEngine/GameLayer.h"

class GameRulesLayer : public GameLayer
{
public:
    void createRecordManagers() override;
    void destroyScoreManager() override;
    void destroyBackupManager() override;
    void destroySessionManager() override;
    void buildPreloadList(PreloadList& list) override;
    void initialiseIndicators() override;
    StateSceneHandler* createStateHandler(int stateId) override;
    int stateInPlaceOf(int stateId) override;
    void setTestLevelsFlag() override;
    void setGameStarted() override;
    bool isAttractLoopRunning() const override;
    void endAttractLoop() override;
    void clearPlayTimeFields() override;
};
