/*
 * Prepares what a menu screen needs before it shows: tinted altar materials, a camera at a fixed
 * pose and the colours for the effect textures. Colours are read from the session at each call,
 * with fixed fallbacks when there is none, so a later change of the session's colours shows only
 * after another call.
 */
#include "Game/States/FrontEnd/ScreenSetUp.h"

#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/MenuScreen.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
constexpr int bareCameraHandler = 5;
}

Ogre::ColourValue ScreenSetUp::playerColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
}

Ogre::ColourValue ScreenSetUp::scaledColour(Ogre::ColourValue colour, float brightness)
{
    // The alpha is put back after scaling, so only red, green and blue can differ from the input.
    const float alpha = colour.a;
    scaleColourToBrightness(colour, brightness);
    colour.a = alpha;
    return colour;
}

Ogre::ColourValue ScreenSetUp::secondColourOf(const std::vector<Ogre::ColourValue>& list)
{
    if (list.size() > 1)
        return list[1];
    return list.empty() ? Ogre::ColourValue::White : list.front();
}

void ScreenSetUp::tintAltarLight()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics || !graphics->materialColourManager)
        return;
    MaterialColourManager* materials = graphics->materialColourManager;
    // The material is selected first because the two colour calls below name none themselves.
    materials->setColouredMaterials({"AltarLight"});
    const Ogre::ColourValue diffuse = scaledColour(playerColour(), 0.7f);
    materials->setDiffuseColour(diffuse.r, diffuse.g, diffuse.b, 1.0f, false);
    // Scaled from a fresh copy of the player colour, not from the diffuse colour already brought
    // to 0.7.
    const Ogre::ColourValue emissive = scaledColour(playerColour(), 0.35f);
    materials->setEmissiveColour(emissive.r, emissive.g, emissive.b);
}

CameraRig* ScreenSetUp::addBareRig(const std::string& name, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->addCameraRig(name, 1) : nullptr;
    // Callers must expect null when there is no scene.
    if (!rig)
        return nullptr;
    rig->getHandler(bareCameraHandler)->reset();
    rig->setCameraHandler(bareCameraHandler);
    rig->getCurrentHandler()->position = position;
    // The pose is written through getCurrentHandler, so the bare handler has to be reset and made
    // current beforehand; otherwise another handler would receive it.
    rig->getCurrentHandler()->orientation = orientation;
    return rig;
}

void ScreenSetUp::makeMenuColourTextures()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Without a session the empty list makes both colours white.
    const std::vector<Ogre::ColourValue> none;
    const Ogre::ColourValue cool = secondColourOf(session ? session->coolColours : none);
    const Ogre::ColourValue warm = secondColourOf(session ? session->warmColours : none);
    ScreenSteps::prepareMenuScene(&cool, &warm);
}
