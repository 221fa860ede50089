/*
 * Answers each HUD query by walking from an engine singleton down to the wanted object on every
 * call, keeping nothing in between. A missing link on the way ends the walk with null or a fixed
 * fallback, so callers must test the pointers they get but always receive a usable width and font
 * name.
 */
#include "Game/Presentation/HudSupport.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreRenderWindow.h>


Element* hudPlayerUnit()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!session || !session->playerUnit || !units)
        return nullptr;
    const Element* wanted = session->playerUnit;
    // The session's pointer serves only as an address to compare and is never followed; the result
    // comes from a pool's active entries.
    for (const ElementPool& pool : units->getPools())
        for (const ElementPool::Entry& entry : pool.getActive())
            if (entry.object == wanted)
                return entry.object;
    return nullptr;
}

ModelObject* hudAnchor(int node)
{
    if (node < 1 || node > 4)
        return nullptr;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    const CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    if (!rig || !rig->mount)
        return nullptr;
    // Nodes count from 1 and the array from 0, so node 4 reads index 3.
    return rig->mount->anchors[static_cast<size_t>(node - 1)];
}

int hudWindowWidth()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // A window reporting zero width counts as none, so the result is never zero.
    if (!graphics || !graphics->renderWindow || graphics->renderWindow->getWidth() == 0)
        return 1280;
    return static_cast<int>(graphics->renderWindow->getWidth());
}

Ogre::UTFString hudText(int id, const char* fallback)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    Ogre::UTFString text = language ? language->getText(id) : Ogre::UTFString();
    return text.empty() ? Ogre::UTFString(fallback) : text;
}

std::string hudFont()
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    // An empty font name gives "Latin" as well.
    return language && !language->getFontName().empty() ? language->getFontName() : std::string("Latin");
}
