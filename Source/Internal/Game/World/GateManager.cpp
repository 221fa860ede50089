/*
 * Logs a gate request and keeps its type and position, with a running count, so that requests can
 * be inspected although no gate results.
 */
#include "Game/World/GateManager.h"

#include "Game/ShellLog.h"

#include <string>

Element* GateManager::createGate(int type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                 bool sealed, int area, int level)
{
    ++gateRequests;
    lastType = type;
    lastPosition = position;
    logShellCall("Gate manager", "createGate(" + std::to_string(type) + ", " + describe(position) + ", " +
                                     describe(orientation) + ", " + (sealed ? "sealed" : "open") + ", " +
                                     std::to_string(area) + ", " + std::to_string(level) + ")");
    // Every request ends here, so callers must handle a null gate.
    return nullptr;
}
