/*
 * Gives the HUD code its colour, clock and frame calculations as free functions. The clock
 * functions look up the GameClock on each call and fall back to fixed values when there is none,
 * so callers need no check of their own. The placement functions work in the parent's frame,
 * because node positions and orientations are relative to the parent, and they treat a zero
 * orientation as no turn.
 */
#include "Game/Presentation/HudPlacement.h"

#include "Game/Rules/ColourScaling.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

namespace HudPlacement
{
Ogre::ColourValue atBrightness(const Ogre::ColourValue& colour, float brightness)
{
    // A copy, because scaleColourToBrightness() changes its argument in place.
    Ogre::ColourValue scaled = colour;
    scaleColourToBrightness(scaled, brightness);
    return scaled;
}

const std::vector<std::string>* altarLight()
{
    // Static, so the returned pointer stays valid after the call; it is not the caller's to
    // delete.
    static const std::vector<std::string> names{"AltarLight"};
    return &names;
}

const std::vector<std::string>* altarGlyph()
{
    static const std::vector<std::string> names{"AltarGlyph"};
    return &names;
}

void tint(ModelObject* model, const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
          const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool children)
{
    if (!model)
        return;
    model->setPassColours(diffuse, emissive, ambient, names, false);
    // Follows children whose parent link points back to this model; an entry that hangs elsewhere
    // keeps its colours.
    if (children)
        for (ModelObject* child : model->getChildren())
            if (child && child->getParent() == model)
                tint(child, diffuse, emissive, ambient, names, true);
}

void tintHud(ModelObject* model, const Ogre::ColourValue& colour, const std::vector<std::string>* names)
{
    const Ogre::ColourValue scaled = atBrightness(colour, 0.8f);
    tint(model, scaled, scaled, Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), names);
}

uint32_t gameNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

bool renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // No clock counts as a render step, yet renderSeconds() then gives 0.
    return !clock || clock->renderStep;
}

float renderSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && clock->renderStep ? clock->renderStepSeconds : 0.0f;
}

float timeScale()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->timeScale : 1.0f;
}

float scaledStep()
{
    // A step of 0.02 s at time scale 0.5 gives 0.01.
    return renderSeconds() * timeScale();
}

void setAlphaOf(ModelObject* model, float alpha)
{
    if (model)
        model->setAlpha(alpha);
}

Ogre::Vector3 intoParentFrame(const ModelObject* model, const Ogre::Vector3& worldPoint)
{
    const ModelObject* parent = model ? model->getParent() : nullptr;
    if (!parent)
        return worldPoint;
    Ogre::Quaternion turn = parent->getWorldOrientation();
    // Ogre's inverse of a zero quaternion is zero, which would collapse the result to the parent's
    // origin.
    if (turn.Norm() == 0.0f)
        turn = Ogre::Quaternion::IDENTITY;
    return turn.Inverse() * (worldPoint - parent->getWorldPosition());
}

Ogre::Vector3 towards(const ModelObject* model, const Ogre::Vector3& worldPoint, float distance)
{
    const ModelObject* parent = model ? model->getParent() : nullptr;
    // With an unturned parent, a point 50 ahead and distance 20 give a place 20 ahead. A point on
    // the parent's own position gives the zero vector.
    Ogre::Vector3 direction = worldPoint - (parent ? parent->getWorldPosition() : Ogre::Vector3::ZERO);
    if (direction.length() > 0.0f)
        direction.normalise();
    Ogre::Quaternion turn = parent ? parent->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    if (turn.Norm() == 0.0f)
        turn = Ogre::Quaternion::IDENTITY;
    return turn.Inverse() * direction * distance;
}

void turnZOnto(ModelObject* model, const Ogre::Vector3& worldDirection)
{
    if (!model || worldDirection.isZeroLength())
        return;
    const ModelObject* parent = model->getParent();
    Ogre::Quaternion parentTurn = parent ? parent->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    if (parentTurn.Norm() == 0.0f)
        parentTurn = Ogre::Quaternion::IDENTITY;
    // Both vectors must be in the parent's frame before the arc between them is taken; `axis`
    // already is, through the node's own orientation.
    const Ogre::Vector3 local = parentTurn.Inverse() * worldDirection;
    const Ogre::Vector3 axis = model->getNodeOrientation() * Ogre::Vector3::UNIT_Z;
    model->rotate(axis.getRotationTo(local, Ogre::Vector3::UNIT_Y));
}
}
