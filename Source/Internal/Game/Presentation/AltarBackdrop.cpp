#include "Game/Presentation/AltarBackdrop.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

void AltarBackdrop::follow(ModelObject* object)
{
    followed = object;
    hasPoint = false;
}

void AltarBackdrop::update()
{
    readCamera();
    if (!followed)
        return;
    const Ogre::Vector3 point = followed->getWorldPosition();
    const GameClock* clock = Singleton<GameClock>::instance;
    const uint32_t now = clock ? clock->gameMs : 0;
    // The object may move only on some passes: the velocity spans the game time since it last moved.
    if (hasPoint && point != followedPoint && now != lastMoveMs)
        setVelocity((point - followedPoint) / (static_cast<float>(now - lastMoveMs) / 1000.0f));
    if (!hasPoint || point != followedPoint)
        lastMoveMs = now;
    followedPoint = secondPoint = point;
    hasPoint = true;
}

void AltarBackdrop::place(const Ogre::Vector3& point, const Ogre::Vector3& velocity)
{
    followedPoint = secondPoint = point;
    hasPoint = true;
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
