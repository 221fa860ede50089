#pragma once
// The one colour that tints the scene's four directional lights and its background, set by the
// area entry, the modes and the screens and read by the HUD pieces. The first of the four lights
// is the sun's: once per render step the play state turns the lights so that it shines from the
// first planet towards the player.

#include <OgreColourValue.h>
#include <OgreVector.h>

class Scene;

class SharedColour
{
public:
    static constexpr int lightCount = 4;

    SharedColour() = default;

    // Stores the colour and rebuilds the current scene's background and lights from it (now, or
    // on the next render step while the render thread may draw).
    void applyToLights(const Ogre::ColourValue& colour);

    // The background and the four lights a colour gives (names "DirectionalLight0" to 3).
    struct LightSetting
    {
        const char* name;
        Ogre::Vector3 direction;
        Ogre::ColourValue colour;
    };
    static Ogre::ColourValue backgroundFor(const Ogre::ColourValue& colour);
    static Ogre::ColourValue ambientFor(const Ogre::ColourValue& colour);
    static LightSetting lightFor(int index, const Ogre::ColourValue& colour);
    // Rebuilds the scene's background and lights from the colour at once.
    static void rebuildLights(Scene& scene, const Ogre::ColourValue& colour);

    Ogre::ColourValue colour = Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
};

// The direction the sun light takes: from the sun point to the player point, normalised when it
// has a length (the zero vector stays as it is).
Ogre::Vector3 sunLightDirection(const Ogre::Vector3& sunPoint, const Ogre::Vector3& playerPoint);

// Turns the current scene's lights so that the first one shines from the sun (the first active
// planet, else a point far along X) towards the session's player unit. Render steps only; nothing
// without a player unit in play.
void updateSunLightDirection();
