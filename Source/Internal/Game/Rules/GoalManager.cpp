#include "Game/Rules/GoalManager.h"

#include "Game/ShellLog.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include <string>

Ogre::Vector3 GoalManager::getTargetPosition(Ogre::Vector3& out)
{
    out = targetPosition;
    logShellCall("Goal manager", "getTargetPosition() -> " + describe(out));
    return out;
}

void GoalManager::onEvent(int code)
{
    events.push_back(code);
    if (code == 43)
        ++event43Count;
    // A soul spent (the soul launcher spends ten a shot).
    if (code == 2005 && currentSoulsCounter > 0)
        --currentSoulsCounter;
    logShellCall("Goal manager", "onEvent(" + std::to_string(code) + ")");
}

bool GoalManager::isColumnTimeout() const
{
    return columnsReached == 0 || GameClock::currentGameMs() - columnTimerStart >= 2000;
}

void GoalManager::reachColumn()
{
    ++columnsReached;
    columnTimerStart = GameClock::currentGameMs();
}

void GoalManager::refreshTargets()
{
    ++targetRefreshes;
    logShellCall("Goal manager", "refreshTargets()");
}

void GoalManager::startBossFight(int unitType)
{
    bossFights.push_back(unitType);
    logShellCall("Goal manager", "startBossFight(" + std::to_string(unitType) + ")");
}

void GoalManager::completeMissionStep(int notice)
{
    MissionRecord* record = missionManager.getCurrentRecord();
    if (record && record->goalNotice == notice && (record->state == 1 || record->state == 2))
    {
        record->state = 3;
        missionManager.advance();
    }
    refreshTargets();
}

void GoalManager::onBossDefeated(int unitType)
{
    handlerCalls.push_back("onBossDefeated " + std::to_string(unitType));
    logShellCall("Goal manager", "onBossDefeated(" + std::to_string(unitType) + ")");
}

void GoalManager::onFinalBossDefeated()
{
    handlerCalls.push_back("onFinalBossDefeated");
    logShellCall("Goal manager", "onFinalBossDefeated()");
}

void GoalManager::onTrialBossDefeated()
{
    handlerCalls.push_back("onTrialBossDefeated");
    logShellCall("Goal manager", "onTrialBossDefeated()");
}

void GoalManager::onSecondaryLevelExit()
{
    handlerCalls.push_back("onSecondaryLevelExit");
    logShellCall("Goal manager", "onSecondaryLevelExit()");
}

void MissionManager::advance()
{
    ++currentIndex;
    logShellCall("Mission manager", "advance() -> record " + std::to_string(currentIndex));
}

bool MissionManager::readGoals(const std::string& path, const std::function<int(const std::string&)>& typeOf)
{
    std::vector<MissionRecord> list;
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, "MISSIONS");
    XmlElement* mission = root ? root->firstChildElement("MISSION") : nullptr;
    XmlElement* goals = mission ? mission->firstChildElement("GOALS") : nullptr;
    if (!goals)
    {
        logShellCall("Mission manager", "no goals in \"" + path + "\"");
        setRecords(list);
        return false;
    }
    int number = 0;
    goals->queryIntAttribute("Number", &number);
    XmlElement* goal = goals->firstChildElement("Goal");
    for (int index = 0; index < number && goal; ++index, goal = goal->nextSiblingElement("Goal"))
    {
        MissionRecord record;
        record.goalNotice = -1;
        if (XmlElement* target = goal->firstChildElement("TargetData"))
            target->queryIntAttribute("GoalNotice", &record.goalNotice);
        for (XmlElement* enemies = goal->firstChildElement("EnemiesData"); enemies;
             enemies = enemies->nextSiblingElement("EnemiesData"))
        {
            std::string name;
            int count = 0;
            enemies->queryStringAttribute("FileName", &name);
            enemies->queryIntAttribute("Number", &count);
            record.enemies.emplace_back(typeOf(name), count);
        }
        list.push_back(record);
    }
    setRecords(list);
    currentIndex = 0;
    logShellCall("Mission manager", "read " + std::to_string(list.size()) + " goals from \"" + path + "\"");
    return true;
}

MissionGroup* MissionManager::findMission(const std::string& goalsFile)
{
    for (MissionGroup& group : groups)
        if (group.goalsFile == goalsFile)
            return &group;
    return nullptr;
}
