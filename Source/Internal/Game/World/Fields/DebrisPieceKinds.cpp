/*
 * Gives each debris class its motion on top of the shared piece: scatter and puff models fly out
 * along drawn directions, shells grow in place, and flashes turn to the camera. The curves of
 * DebrisFamilies give distance, scale and alpha from the life fraction, so those do not build up
 * errors from frame to frame. Rotation is the exception: it accumulates by the scaled frame step
 * and stops when the time scale is 0.
 */
#include "Game/World/Fields/DebrisPieceKinds.h"

#include "Game/World/Fields/DebrisFamilies.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

Ogre::Quaternion firstRigOrientation()
{
    // Each link may be missing, for instance before a scene exists, and the chain then ends in the
    // identity.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    return rig && rig->mount ? rig->mount->orientation : Ogre::Quaternion::IDENTITY;
}

DebrisScatter::DebrisScatter(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                             float spread, float scale, float duration)
    : DebrisScatter(meshNames, position, modelCount, spread, scale, duration, false)
{
}

DebrisScatter::DebrisScatter(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                             float spread, float scale, float duration, bool unitDirections)
    : DebrisPiece(meshNames, position, modelCount, spread, scale, duration), unitDirections(unitDirections)
{
    // The base constructor cannot reach this override, so the first draw happens here, once the
    // models exist and unitDirections is set.
    drawModelValues(false);
}

void DebrisScatter::drawModelValues(bool restarting)
{
    RandomGenerator& random = RandomGenerator::shared();
    directions.resize(models.size());
    spins.resize(models.size());
    for (size_t i = 0; i < models.size(); ++i)
    {
        Ogre::Vector3 direction = random.randomVector(1.0f);
        // A zero draw stays zero, and its model then remains at the centre of the burst.
        if (direction.length() > 0.0f)
            direction.normalise();
        if (!unitDirections)
            direction *= random.uniform(1.0f, 1.5f);
        directions[i] = direction;
        // A restarted piece spins faster on average than a freshly built one: 2 to 4 against 1 to
        // 3.
        spins[i] = restarting ? random.uniform(2.0f, 4.0f) : random.uniform(1.0f, 3.0f);
    }
}

void DebrisScatter::animate(float t, float step, float timeScale)
{
    const float d = DebrisFamilies::travel(spread, t, timeScale);
    const float alpha = DebrisFamilies::scatterAlpha(t);
    for (size_t i = 0; i < models.size(); ++i)
    {
        // Places are computed from the centre, not from the last place: with d at 10, a direction
        // of length 1.2 puts the model 12 away. While d is 0 the models keep their places, which
        // shiftOrigin has already moved with the centre.
        if (d > 0.0f)
            placeModel(i, position + directions[i] * d);
        models[i]->roll(spins[i] * step);
        models[i]->pitch(spins[i] * step);
        models[i]->setAlpha(alpha);
    }
}

DebrisPuff::DebrisPuff(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                       float spread, float scale, float duration)
    : DebrisScatter(meshNames, position, modelCount, spread, scale, duration, true)
{
}

void DebrisPuff::animate(float t, float step, float timeScale)
{
    const float d = DebrisFamilies::travel(spread, t, timeScale);
    const Ogre::Vector3 size(DebrisFamilies::puffScale(scale, t));
    for (size_t i = 0; i < models.size(); ++i)
    {
        // The directions have length 1, so the models lie on a sphere of radius d, apart from one
        // whose draw was zero.
        if (d > 0.0f)
            placeModel(i, position + directions[i] * d);
        // The spin draws are shared with scatter, so a restarted puff rolls at 5 to 10 per scaled
        // second.
        models[i]->roll(2.5f * spins[i] * step);
        models[i]->setLocalScale(size);
        models[i]->setAlpha(DebrisFamilies::puffAlpha(t, static_cast<int>(i)));
    }
}

DebrisShell::DebrisShell(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                         float spread, float scale, float duration)
    : DebrisPiece(meshNames, position, modelCount, spread, scale, duration)
{
}

void DebrisShell::drawModelValues(bool)
{
    RandomGenerator& random = RandomGenerator::shared();
    // The constructor needs no such draw, since the base already gives new models random
    // orientations.
    for (ModelObject* model : models)
        model->setNodeOrientation(random.randomOrientation());
}

void DebrisShell::animate(float t, float step, float)
{
    for (size_t i = 0; i < models.size(); ++i)
    {
        const int index = static_cast<int>(i);
        // Spread feeds the scale here instead of a distance: the models stay at the centre, and
        // their index sets them apart in size and alpha.
        models[i]->setLocalScale(Ogre::Vector3(DebrisFamilies::shellScale(scale, spread, t, index)));
        models[i]->pitch(0.1f * step);
        models[i]->yaw(0.1f * step);
        models[i]->roll(0.1f * step);
        models[i]->setAlpha(DebrisFamilies::shellAlpha(t, index));
    }
}

DebrisFlash::DebrisFlash(const std::vector<std::string>& meshNames, const Ogre::Vector3& position, int modelCount,
                         float spread, float scale, float duration)
    : DebrisPiece(meshNames, position, modelCount, spread, scale, duration)
{
}

void DebrisFlash::animate(float t, float step, float)
{
    const Ogre::Quaternion facing = firstRigOrientation();
    const Ogre::Vector3 facingAxis = facing * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 size(DebrisFamilies::flashScale(scale, spread, t));
    const float alpha = DebrisFamilies::flashAlpha(t);
    for (ModelObject* model : models)
    {
        // Without a target the camera's orientation is copied each frame, which leaves no roll of
        // the model's own.
        if (!target)
            model->setNodeOrientation(facing);
        else
        {
            // A following flash is turned only as far as needed to bring its +Z onto the camera's
            // axis. Copying the camera's orientation would wipe out the roll gathered over earlier
            // frames. The Y axis serves as the turning axis when the two directions are opposite.
            const Ogre::Quaternion current = model->getNodeOrientation();
            const Ogre::Quaternion turn =
                (current * Ogre::Vector3::UNIT_Z).getRotationTo(facingAxis, Ogre::Vector3::UNIT_Y);
            model->setNodeOrientation(turn * current);
            model->roll(2.0f * step);
        }
        model->setLocalScale(size);
        model->setAlpha(alpha);
    }
}
