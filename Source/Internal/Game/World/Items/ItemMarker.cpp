#include "Game/World/Items/ItemMarker.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemRules.h"
#include "Game/World/Landmarks/GateManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/SoundManager.h"

namespace
{
Ogre::UTFString gameText(int index)
{
    GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getText(index) : Ogre::UTFString();
}

// Where the limbus leads back to: the area it was entered from, when that is an area of its own
// (-1 otherwise).
int limbusReturnArea(const AreaCatalogue& areas)
{
    if (!areas.isCurrentAreaLimbus())
        return -1;
    const int from = areas.getPreviousAreaIndex();
    return from >= 0 && from < areas.getAreaCount() && !areas.isAreaLimbus(from) ? from : -1;
}

// The level a marker out of the limbus enters: where the story stands in the area the limbus was
// entered from (the level it left while that is unfinished, else the next one still to fly: a
// finished level would be flown again from its first goal), else the area's first.
int returnLevel(const AreaCatalogue& areas, int area)
{
    if (area != limbusReturnArea(areas))
        return 0;
    return areas.areas[static_cast<size_t>(area)].findStoryLevel(areas.getPreviousLevelIndex());
}
}

ItemMarker::ItemMarker(Player* owner, const std::string& path, const Ogre::Vector3* position,
                       const Ogre::Quaternion* orientation)
    : Item(owner, path, position, orientation)
{
    startStep();
}

void ItemMarker::reset(Player* newOwner, const Ogre::Vector3* position, const Ogre::Quaternion* orientation)
{
    Item::reset(newOwner, position, orientation);
    startStep();
}

void ItemMarker::startStep()
{
    startPrograms14To13();
    targetArea = -1;
    respawns = true;
    attracted = false;
    marksArea = false;
}

void ItemMarker::setTargetArea(int area, bool respawning)
{
    targetArea = area;
    respawns = respawning;
    for (size_t index = 0; index < markerProgramCount(); ++index)
    {
        if (index == 0)
            startMarkerProgram(index, 14, 3, 1);
        else if (index == 1)
            startMarkerProgram(index, 14, 2, 1);
        else
            startMarkerProgram(index, 8, 2, 2);
    }
}

void ItemMarker::assignNextArea()
{
    int alternatives = 0;
    if (const GoalManager* goals = Singleton<GoalManager>::instance)
    {
        const MissionManager& missions = goals->missionManager;
        for (size_t index = 0; index < missions.records.size() && static_cast<int>(index) <= missions.currentIndex;
             ++index)
            if (missions.records[index].goalNotice == 3000)
                ++alternatives;
    }
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    // In the limbus the marker leads back where the ship came from: the walk over the areas would
    // lead from the limbus into the limbus again, or into an area the player never saw.
    const int back = areas ? limbusReturnArea(*areas) : -1;
    const int area = back >= 0  ? back
                     : areas ? ItemRules::nextArea(alternatives, areas->getAreaCount(), areas->currentArea)
                             : 0;
    const Ogre::ColourValue colour = areas ? areas->getAreaMainColour(area) : Ogre::ColourValue::White;
    ItemManager::applyKindColour(*this, colour);
    setTargetArea(area, true);
}

void ItemMarker::onCollected(Element* collector, btCollisionShape*)
{
    if (!isSessionPlayerUnit(collector))
        return;
    if (targetArea < 0)
        sendGoalEvent(2000);
    else
    {
        AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
        if (marksArea && areas && !areas->hasPendingHandOver())
            areas->setPendingHandOver(areas->currentArea);
        const SessionManager* session = Singleton<SessionManager>::instance;
        if (UnitHuman* unit = session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr)
            unit->areaIndex = targetArea;
        if (areas && areas->isAreaLimbus(targetArea))
        {
            Ogre::Vector3 position;
            getPosition(position);
            if (SoundManager* sound = Singleton<SoundManager>::instance)
                sound->playEffect(61, position, 2.0f, 0.09f);
            HudManager* hud = Singleton<HudManager>::instance;
            if (hud)
                hud->startSpiritSparks();
            const GoalManager* goals = Singleton<GoalManager>::instance;
            if (hud && goals && goals->hintCounter < 2 && areas->countAllCompletedLevels() == 0)
            {
                hud->addNotification(gameText(450), false);
                hud->addNotification(gameText(451), false);
            }
        }
        if (respawns)
            startRespawn();
        sendGoalEvent(3000);
        // A marker into the limbus takes the ship there, as the limbus's messages say, and the
        // limbus's own marker takes it back; markers between other areas only hand the ship over.
        GateManager* gates = Singleton<GateManager>::instance;
        if (areas && gates && targetArea != areas->currentArea &&
            areas->isAreaLimbus(targetArea) != areas->isCurrentAreaLimbus())
            gates->requestAreaTravel(targetArea, areas->isAreaLimbus(targetArea) ? 0 : returnLevel(*areas, targetArea));
    }
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const int64_t cycles = goals ? goals->missionManager.cycles : 0;
    registerScore((cycles + 1) * 100);
}
