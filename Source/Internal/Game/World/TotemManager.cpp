/*
 * Records a collected key's element, null included, and logs whether it has something to open.
 */
#include "Game/World/TotemManager.h"

#include "Game/ShellLog.h"

void TotemManager::collectKey(Element* keyedElement)
{
    collectedKeys.push_back(keyedElement);
    logShellCall("Totem manager", "collectKey(" + describe(keyedElement) +
                                      (keyedElement ? ")" : "): nothing to open"));
}
