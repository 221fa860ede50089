#include "Game/Presentation/AltarBackdrop.h"

#include "Game/Rules/SessionManager.h"
#include "Game/ShellLog.h"
#include "Game/Units/Core/Unit.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

void AltarBackdrop::update()
{
    if (attached)
        followPlayers();
    readCamera();
}

void AltarBackdrop::build()
{
    logShellCall("AltarBackdrop", "build()");
}

void AltarBackdrop::attachToScene()
{
    attached = true;
    logShellCall("AltarBackdrop", "attachToScene()");
}

void AltarBackdrop::followPlayers()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (!session)
        return;
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    Ogre::Vector3 velocitySum = Ogre::Vector3::ZERO;
    int count = 0;
    for (Unit* unit : {session->playerUnit, session->secondPlayerUnit})
    {
        if (!unit)
            continue;
        Ogre::Vector3 position;
        unit->getPosition(position);
        sum += position;
        velocitySum += unit->getLinearVelocity();
        ++count;
    }
    if (count == 0)
        return;
    followedPoint = secondPoint = sum / static_cast<float>(count);
    // The heading is the direction in which the followed point moves: the asteroid field puts
    // what falls behind back ahead along it. Left at zero, every asteroid came back on the world's
    // +Z side, behind a player flying the other way.
    setVelocity(velocitySum / static_cast<float>(count));
}

void AltarBackdrop::place(const Ogre::Vector3& point, const Ogre::Vector3& velocity)
{
    followedPoint = secondPoint = point;
    setVelocity(velocity);
}

void AltarBackdrop::shiftOrigin(const Ogre::Vector3& offset)
{
    followedPoint += offset;
    secondPoint += offset;
    viewpoint += offset;
    originOffset += offset;
}

void AltarBackdrop::setVelocity(const Ogre::Vector3& velocity)
{
    travelVelocity = velocity;
    travelDirection = velocity.isZeroLength() ? Ogre::Vector3::ZERO : velocity.normalisedCopy();
}

void AltarBackdrop::readCamera()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    if (!rig || !rig->mount)
        return;
    viewpoint = rig->mount->position;
    viewAxis = rig->mount->orientation * Ogre::Vector3::UNIT_Z;
}
