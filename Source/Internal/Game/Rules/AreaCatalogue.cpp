#include "Game/Rules/AreaCatalogue.h"

#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/Singleton.h"

namespace
{
Ogre::ColourValue sessionColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->sessionColour : Ogre::ColourValue::White;
}
}

Ogre::ColourValue AreaCatalogue::getCurrentColour() const
{
    return sessionColour();
}

Ogre::ColourValue AreaCatalogue::getLimbusColour() const
{
    Ogre::ColourValue colour = sessionColour();
    scaleColourToBrightness(colour, 0.7f);
    return colour;
}
