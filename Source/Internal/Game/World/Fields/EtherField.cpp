/*
 * Keeps a fixed set of rays around the followed point and reuses those that fall behind. build
 * creates them hidden, setColour tints the ones that exist by then, and update resizes, turns and
 * fades them by the current travel speed. rayPositions mirrors the nodes, and distances are
 * measured from it, so any code that moves a ray has to change both.
 */
#include "Game/World/Fields/EtherField.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/AmbientRules.h"
#include "Game/World/Fields/MaterialTint.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/SubEntitySet.h"
#include "GameEngine/SceneChange.h"

EtherField::EtherField()
{
    // The rays near the viewpoint are whole and alike: they draw through one shared material.
    SubEntitySet::shareWhenOpaque("Ether");
    rays.reserve(rayCount);
    rayPositions.reserve(rayCount);
}

EtherField::~EtherField()
{
    // Calls still queued under this field are dropped before the rays are deleted, so that none
    // runs for a field that is gone.
    if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
        queue->discardFor(this);
    for (ModelObject* ray : rays)
        delete ray;
}

void EtherField::build()
{
    changeSceneNowOrLater(this, [] {
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        if (MaterialColourManager* colours = graphics ? graphics->materialColourManager : nullptr)
        {
            colours->setColouredMaterials({"Ether"});
            colours->setDiffuseColour(1.0f, 1.0f, 1.0f, 1.0f, false);
        }
    });
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    const Ogre::Vector3 point = backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
    RandomGenerator& random = RandomGenerator::shared();
    // Rays start anywhere in a cube reaching 20 units each way from the point. Each call appends
    // rayCount rays, so a second call would double the field.
    for (int index = 0; index < rayCount; ++index)
    {
        const Ogre::Vector3 offset(random.uniform(-20.0f, 20.0f), random.uniform(-20.0f, 20.0f),
                                   random.uniform(-20.0f, 20.0f));
        ModelObject* ray = new ModelObject("etherray.mesh", Ogre::Vector3(1.0f, 1.0f, 3.0f), nullptr, point + offset,
                                           Ogre::Quaternion::IDENTITY);
        ray->setAlpha(0.0f);
        rays.push_back(ray);
        rayPositions.push_back(point + offset);
    }
}

void EtherField::setColour(const Ogre::ColourValue& colour)
{
    tintFirstTextureUnits(this, {"StarDust0", "StarDust1", "StarDust2"}, colour);
    // Colour (0.8, 0.4, 0.2, 1) gives diffuse (0.6, 0.3, 0.15, 0.75) and an emissive half as
    // strong, (0.3, 0.15, 0.075), with the same alpha of 0.75.
    const Ogre::ColourValue diffuse(0.75f * colour.r, 0.75f * colour.g, 0.75f * colour.b, 0.75f * colour.a);
    const Ogre::ColourValue emissive(0.375f * colour.r, 0.375f * colour.g, 0.375f * colour.b, 0.75f * colour.a);
    for (ModelObject* ray : rays)
        ray->setColours(diffuse, emissive, nullptr, true);
}

void EtherField::reset()
{
    // Positions are kept, and the next update sets every alpha again.
    for (ModelObject* ray : rays)
        ray->setAlpha(0.0f);
}

void EtherField::update()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!backdrop || !clock)
        return;
    const Ogre::Vector3 velocity = backdrop->getTravelVelocity();
    const Ogre::Vector3 normal = backdrop->getTravelDirection();
    const float speed = velocity.length();
    const AmbientRules::EtherSizes sizes = AmbientRules::etherSizes(speed);
    // The region is centred half the outer radius along the view axis instead of on the followed
    // point itself.
    const Ogre::Vector3 centre = backdrop->getFollowedPoint() + backdrop->viewAxis * 0.5f * sizes.outer;
    // Turns the rays' long Z axis onto the travel direction; the Y axis is the turning axis when
    // travel runs straight along -Z.
    const Ogre::Quaternion orientation = Ogre::Vector3::UNIT_Z.getRotationTo(normal, Ogre::Vector3::UNIT_Y);
    const float budget = AmbientRules::etherBudget(clock->renderStepSeconds, speed, sizes.outer);
    const float outer2 = sizes.outer * sizes.outer;
    movedCount = 0;
    for (size_t index = 0; index < rays.size(); ++index)
    {
        ModelObject* ray = rays[index];
        float d2 = centre.squaredDistance(rayPositions[index]);
        // The count is compared before the move, so a budget of 0 still allows one ray and 2.5
        // allows three. Rays beyond the budget wait for a later frame, lower indices going first.
        // Squared distances spare a root per ray.
        if (budget >= static_cast<float>(movedCount) && d2 > outer2)
        {
            const Ogre::Vector3 v = randomAxisBiasedDirection() * sizes.outer;
            rayPositions[index] = AmbientRules::mirrorAhead(centre, v, normal);
            ray->setNodePosition(rayPositions[index]);
            ++movedCount;
            // Measured again so that the alpha below fits the ray's new place, not the one it
            // left.
            d2 = centre.squaredDistance(rayPositions[index]);
        }
        ray->setLocalScale(sizes.rayScale);
        ray->setNodeOrientation(orientation);
        ray->setAlpha(AmbientRules::etherAlpha(d2, sizes.inner, sizes.outer));
    }
}

void EtherField::shiftOrigin(const Ogre::Vector3& offset)
{
    for (size_t index = 0; index < rays.size(); ++index)
    {
        // Node and stored position shift by the same offset; otherwise the next update would
        // measure false distances and move rays that are still in range.
        rays[index]->translate(offset);
        rayPositions[index] += offset;
    }
}
