/*
 * Runs the per-frame cycle of a camera mode: position, orientation, shake, then the write to the
 * mount. Derived classes fill in the first two steps, while the pose fields carry the result from
 * step to step. The clock and input reads fall back to neutral values when their singleton does
 * not exist, so a handler can exist without them.
 */
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/Controller.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Scene/CameraMount.h"

#include <cmath>

CameraHandler::CameraHandler(CameraMount* mount) : mount(mount)
{
}

// Without a clock no pass counts as a render step, so steps guarded by this stand still.
bool CameraHandler::isRenderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && clock->renderStep;
}

float CameraHandler::renderStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds : 0.0f;
}

float CameraHandler::timeScale()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->timeScale : 1.0f;
}

float CameraHandler::generalActionValue(int k)
{
    InputManager* input = Singleton<InputManager>::instance;
    return input ? input->action(k).getValue() : 0.0f;
}

void CameraHandler::resetGeneralAction(int k)
{
    if (InputManager* input = Singleton<InputManager>::instance)
        input->action(k).reset();
}

// Writes the initial pose at once, without waiting for a render step.
void CameraHandler::activate()
{
    initPosition();
    initOrientation();
    applyToCamera();
}

void CameraHandler::reset()
{
    resetPose();
    viewKind = 0;
}

void CameraHandler::resetKeepingView()
{
    resetPose();
}

// Changes only the handler's own fields; the mount keeps its last pose until applyToCamera runs.
void CameraHandler::resetPose()
{
    orientation = Ogre::Quaternion::IDENTITY;
    position = Ogre::Vector3::ZERO;
    velocity = Ogre::Vector3::ZERO;
    angularVelocity = Ogre::Vector3::ZERO;
    shakeAmount = 0.0f;
    shakeTimer = 0.0f;
}

void CameraHandler::update()
{
    updatePosition();
    updateOrientation();
    // Follows updateOrientation, as a mode that computes its orientation anew would overwrite the
    // shake.
    updateShake();
    applyToCamera();
}

void CameraHandler::startShake(float amount, float seconds)
{
    shakeAmount = amount;
    shakeTimer = seconds;
}

// With the defaults of startShake and a time scale of 1, the view shakes for 0.5 seconds, then
// shakeAmount fades from 1 to 0 over another second without turning the view.
void CameraHandler::updateShake()
{
    if (shakeAmount <= 0.0f || !isRenderStep())
        return;
    shakeTimer -= timeScale() * renderStepSeconds();
    // The clamp makes the amount below end at exactly 0, which stops later calls at the first
    // test.
    if (shakeTimer < -1.0f)
        shakeTimer = -1.0f;
    if (shakeTimer <= 0.0f)
        shakeAmount = shakeTimer + 1.0f;
    if (shakeTimer > 0.0f)
    {
        const Ogre::Vector3 axis = RandomGenerator::shared().randomDirection();
        // A quaternion holds half the angle, so each shaken frame turns the view by 0.02 radians,
        // about 1.1 degrees, around a random axis.
        const float s = std::sin(0.01f);
        const Ogre::Quaternion turn(std::cos(0.01f), s * axis.x, s * axis.y, s * axis.z);
        orientation = turn * orientation;
    }
}

void CameraHandler::applyToCamera()
{
    if (mount)
        mount->applyPose(position, orientation);
}

// A set controller replaces the general actions entirely; equal values on both sides cancel out.
float CameraHandler::axis(int controllerPlus, int controllerMinus, int generalPlus, int generalMinus) const
{
    if (controller)
        return controller->getValue(controllerPlus) - controller->getValue(controllerMinus);
    return generalActionValue(generalPlus) - generalActionValue(generalMinus);
}

float CameraHandler::getTurnAxisX() const
{
    // The two pairs are numbered separately: 14 and 15 are controller positions here, while
    // general actions 14 and 15 belong to the Y axis.
    return axis(14, 15, 12, 13);
}

float CameraHandler::getTurnAxisY() const
{
    return axis(16, 17, 14, 15);
}

float CameraHandler::getTurnAxisZ() const
{
    return axis(18, 19, 16, 17);
}

float CameraHandler::getZoomAxis() const
{
    return axis(6, 7, 18, 19);
}
