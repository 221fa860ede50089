/*
 * Derives a scene's background, ambient light and four directional lights from one colour by
 * scaling copies of it to fixed brightnesses, and separately aims the sun's light at the player.
 * Applying a colour stores it at once, while the scene may follow later through a deferred change.
 * Both deferred changes carry their values with them and look the current scene up again when they
 * run.
 */
#include "Game/Presentation/SharedColour.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/SceneChange.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreSceneManager.h>

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace
{
constexpr float backgroundBrightness = 0.04f;
constexpr float sunBrightness = 0.2f;
constexpr float fillBrightness = 0.15f;
// The ambient light: a neutral grey, so that parts of every hue keep their colour, lifted
// towards the area's colour.
constexpr float ambientGrey = 0.5f;
constexpr float ambientTintBrightness = 0.25f;
const Ogre::Vector3 farSunPoint(1000000.0f, 0.0f, 0.0f);

// The colour comes in by value, so the scaling works on a copy and the caller's colour stays as it
// was.
Ogre::ColourValue atBrightness(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

}

Ogre::ColourValue SharedColour::ambientFor(const Ogre::ColourValue& colour)
{
    const Ogre::ColourValue tint = atBrightness(colour, ambientTintBrightness);
    // Each channel is the grey plus its tint, capped at 1: a tint channel of 0.25 gives 0.75, and
    // one above 0.5 stops at 1. The given alpha is dropped for 1.
    return Ogre::ColourValue(std::min(1.0f, ambientGrey + tint.r), std::min(1.0f, ambientGrey + tint.g),
                             std::min(1.0f, ambientGrey + tint.b), 1.0f);
}

Ogre::ColourValue SharedColour::backgroundFor(const Ogre::ColourValue& colour)
{
    return atBrightness(colour, backgroundBrightness);
}

SharedColour::LightSetting SharedColour::lightFor(int index, const Ogre::ColourValue& colour)
{
    // Any index other than 0 to 2 yields the fourth light. The names are string literals, so the
    // returned pointer stays valid after the call.
    switch (index)
    {
    case 0:
    {
        // The sun's light takes the complement, so that a coloured area is lit from the sun in the
        // opposite hue.
        const auto complement = [](float component) {
            // Channels outside 0 to 1 are cut off, so 1.5 gives 0 and not a negative value. A
            // colour of (1, 0.25, 0) becomes (0, 0.75, 1) before it is scaled.
            return component >= 1.0f ? 0.0f : component <= 0.0f ? 1.0f : 1.0f - component;
        };
        Ogre::ColourValue k(complement(colour.r), complement(colour.g), complement(colour.b), colour.a);
        return {"DirectionalLight0", Ogre::Vector3(0.0f, -1.0f, 0.0f), atBrightness(k, sunBrightness)};
    }
    case 1:
        return {"DirectionalLight1", Ogre::Vector3(1.0f, 1.0f, 1.0f), atBrightness(colour, fillBrightness)};
    case 2:
        return {"DirectionalLight2", Ogre::Vector3(1.0f, 1.0f, -1.0f), atBrightness(colour, fillBrightness)};
    default:
        return {"DirectionalLight3", Ogre::Vector3(-1.0f, 1.0f, 0.0f), atBrightness(colour, fillBrightness)};
    }
}

void SharedColour::rebuildLights(Scene& scene, const Ogre::ColourValue& colour)
{
    // Without a scene manager the whole rebuild is skipped, the background included, so the scene
    // never gets half of a new colour.
    if (!scene.getSceneManager())
        return;
    scene.setBackgroundColour(backgroundFor(colour));
    // The four lights alone leave the game's lit materials nearly black: the ambient term keeps
    // every body readable on the side away from the sun.
    scene.getSceneManager()->setAmbientLight(ambientFor(colour));
    // The old lights must go first, because the new ones are created under the same four names.
    scene.destroyLights();
    for (int index = 0; index < lightCount; ++index)
    {
        const LightSetting light = lightFor(index, colour);
        scene.createDirectionalLight(light.name, light.direction, light.colour);
    }
    char line[160];
    std::snprintf(line, sizeof(line), "Shared colour: the scene's four lights rebuilt from (%.2f, %.2f, %.2f)", colour.r,
                  colour.g, colour.b);
    logLine(line, 2);
}

void SharedColour::applyToLights(const Ogre::ColourValue& value)
{
    // The colour is kept even when there is no scene to tint, so that readers of the field see the
    // latest value.
    colour = value;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene)
        return;
    // The deferred change may run after this object has taken another colour, so it gets a copy of
    // its own and does not read the member.
    const Ogre::ColourValue stored = colour;
    changeSceneNowOrLater(this, [stored] {
        GraphicsManager* manager = Singleton<GraphicsManager>::instance;
        if (Scene* current = manager ? manager->getCurrentScene() : nullptr)
            SharedColour::rebuildLights(*current, stored);
    });
}

Ogre::Vector3 sunLightDirection(const Ogre::Vector3& sunPoint, const Ogre::Vector3& playerPoint)
{
    Ogre::Vector3 direction = playerPoint - sunPoint;
    if (direction.length() > 0.0f)
        direction.normalise();
    return direction;
}

void updateSunLightDirection()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the call counts as a render step.
    if (clock && !clock->renderStep)
        return;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    const Element* player = hudPlayerUnit();
    if (!scene || !player)
        return;
    // This point stands unless an active planet overwrites it. With the player at the origin it
    // gives the direction (-1, 0, 0).
    Ogre::Vector3 sunPoint = farSunPoint;
    if (const PlanetManager* planets = Singleton<PlanetManager>::instance; planets && !planets->getPool().getActive().empty())
        planets->getPool().getActive().front().object->getPosition(sunPoint);
    Ogre::Vector3 playerPoint;
    player->getPosition(playerPoint);
    const Ogre::Vector3 direction = sunLightDirection(sunPoint, playerPoint);
    // Only the finished direction is captured, so the change needs neither the planet nor the
    // player when it runs.
    changeSceneNowOrLater(scene, [direction] {
        GraphicsManager* manager = Singleton<GraphicsManager>::instance;
        if (Scene* current = manager ? manager->getCurrentScene() : nullptr)
            current->setSunDirection(direction);
    });
}
