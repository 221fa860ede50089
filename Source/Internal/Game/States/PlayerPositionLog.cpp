#include "Game/States/PlayerPositionLog.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdio>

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
    // The heading is the ship's nose (its local Z axis), so the log shows the aim turning too.
    const Ogre::Vector3 heading = orientation.zAxis();
    char line[160];
    std::snprintf(line, sizeof(line), "Player unit at (%.1f, %.1f, %.1f), heading (%.3f, %.3f, %.3f)", position.x,
                  position.y, position.z, heading.x, heading.y, heading.z);
    logLine(line, 2);
}

void PlayerPositionLog::updateForSessionPlayer()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    update(session ? session->playerUnit : nullptr);
}
