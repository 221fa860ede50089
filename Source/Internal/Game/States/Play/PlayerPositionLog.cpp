#include "Game/States/Play/PlayerPositionLog.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdio>
#include <cstring>

void PlayerPositionLog::update(const Element* unit)
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !unit)
        return;
    // Real time: the line keeps coming while the game is paused or presenting.
    const uint32_t now = clock->realMs;
    if (!started)
    {
        started = true;
        lastMs = now;
        return;
    }
    if (now - lastMs < intervalMs)
        return;
    lastMs = now;
    Ogre::Vector3 position;
    unit->getPosition(position);
    Ogre::Quaternion orientation;
    unit->getOrientation(orientation);
    // The heading is the ship's nose (its local Z axis), so the log shows the aim turning too; with
    // its up (local Y) axis the line gives the ship's whole orientation, so that a run driven from
    // outside can tell where any point lies from the ship.
    const Ogre::Vector3 heading = orientation.zAxis();
    const Ogre::Vector3 up = orientation.yAxis();
    char line[640];
    int length = std::snprintf(line, sizeof(line),
                               "Player unit at (%.1f, %.1f, %.1f), heading (%.3f, %.3f, %.3f), up (%.3f, %.3f, %.3f)",
                               position.x, position.y, position.z, heading.x, heading.y, heading.z, up.x, up.y, up.z);
    // The nearest unit of another team, so that a run driven from outside can tell that enemies
    // came to the player, and its direction in the ship's own axes (side, up, nose), so that such
    // a run can turn the ship towards it.
    const UnitManager* units = Singleton<UnitManager>::instance;
    const Player* owner = unit->getOwner();
    if (const Element* enemy = units && owner ? units->findNearestUnitElement(owner->getTeam(), position) : nullptr)
    {
        Ogre::Vector3 enemyPosition;
        enemy->getPosition(enemyPosition);
        if (length > 0 && static_cast<size_t>(length) < sizeof(line))
        {
            const Ogre::Vector3 direction = (orientation.Inverse() * (enemyPosition - position)).normalisedCopy();
            std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length),
                          ", nearest enemy %.1f away, in the ship's axes (%.3f, %.3f, %.3f)",
                          position.distance(enemyPosition), direction.x, direction.y, direction.z);
        }
    }
    // Where the compass points (the current goal), as an offset from the ship and as a direction
    // in the ship's own axes, so that a run driven from outside can steer for it.
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (goals && (goals->mode == 0 || goals->mode == 1))
    {
        const Ogre::Vector3 goal = goals->getGoalPosition() - position;
        const Ogre::Vector3 direction = (orientation.Inverse() * goal).normalisedCopy();
        const size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof(line) - used,
                      ", goal offset (%.1f, %.1f, %.1f), goal in the ship's axes (%.3f, %.3f, %.3f)", goal.x, goal.y,
                      goal.z, direction.x, direction.y, direction.z);
    }
    // In the story the compass leads on past the goals (to the gate that opened, to the trial
    // boss's place): where it points, so that a run driven from outside can follow it as a player
    // follows the compass.
    const auto* human = goals && goals->mode == 0 ? dynamic_cast<const UnitHuman*>(unit) : nullptr;
    if (Ogre::Vector3 target; human)
    {
        bool bossMark = false;
        human->findGuidanceTarget(target, bossMark);
        const Ogre::Vector3 offset = target - position;
        const Ogre::Vector3 direction = (orientation.Inverse() * offset).normalisedCopy();
        const size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof(line) - used,
                      ", compass offset (%.1f, %.1f, %.1f), compass in the ship's axes (%.3f, %.3f, %.3f)", offset.x,
                      offset.y, offset.z, direction.x, direction.y, direction.z);
    }
    // The game clock closes the line: a run driven from outside measures its play in game time.
    const size_t used = std::strlen(line);
    std::snprintf(line + used, sizeof(line) - used, ", game clock %.2f s", clock->gameMs * 0.001);
    logLine(line, 2);
}

void PlayerPositionLog::updateForSessionPlayer()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const void* current = catalogue ? catalogue->getCurrentLevel() : nullptr;
    const GameClock* clock = Singleton<GameClock>::instance;
    if (started && current != level && clock)
        lastMs = clock->realMs - intervalMs;
    level = current;
    const SessionManager* session = Singleton<SessionManager>::instance;
    update(session ? session->playerUnit : nullptr);
}
