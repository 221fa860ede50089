#include "Game/Rules/AreaCatalogue.h"

#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "Game/ShellLog.h"
#include "GameEngine/Foundation/Singleton.h"

#include <string>

namespace
{
Ogre::ColourValue sessionColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->sessionColour : Ogre::ColourValue::White;
}
}

bool AreaCatalogue::isAreaLimbus(int index) const
{
    return index >= 0 && index < getAreaCount() && areas[static_cast<size_t>(index)].limbus;
}

Ogre::ColourValue AreaCatalogue::getCurrentColour() const
{
    return sessionColour();
}

Ogre::ColourValue AreaCatalogue::getCurrentMainColour() const
{
    if (currentArea >= 0 && currentArea < getAreaCount())
        return areas[static_cast<size_t>(currentArea)].mainColour;
    return sessionColour();
}

Ogre::ColourValue AreaCatalogue::getAreaMainColour(int index) const
{
    if (index >= 0 && index < getAreaCount())
        return areas[static_cast<size_t>(index)].mainColour;
    return getCurrentMainColour();
}

Ogre::ColourValue AreaCatalogue::getLimbusColour() const
{
    for (const Area& area : areas)
        if (area.limbus)
            return area.mainColour;
    Ogre::ColourValue colour = sessionColour();
    scaleColourToBrightness(colour, 0.7f);
    return colour;
}

void AreaCatalogue::setPendingHandOver(int area)
{
    pendingHandOver = area;
    logShellCall("Area catalogue", "pending hand-over of area " + std::to_string(area));
}
