#include "Game/Units/Core/TargetLock.h"

#include "Game/ShellLog.h"

void TargetLock::startSearch()
{
    searching = true;
    ++searchesStarted;
    logShellCall("Target lock " + describe(this), "startSearch()");
}

void TargetLock::stopSearch()
{
    if (searching)
        logShellCall("Target lock " + describe(this), "stopSearch()");
    searching = false;
}

Component* TargetLock::getLocked(int index) const
{
    return index >= 0 && index < getCount() ? locked[static_cast<size_t>(index)] : nullptr;
}
