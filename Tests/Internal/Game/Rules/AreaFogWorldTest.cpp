// An area's fog on the current scene: applied as it stands, blended toward black and opened up,
// left alone when the area asks for none, and cleared.

#include "Game/Rules/Area.h"
#include "Game/Rules/ColourScaling.h"
#include "GameEngine/Scene/Scene.h"

#include "Internal/GameEngine/Support/ModelObjectFixture.h"

#include <OgreSceneManager.h>

namespace
{
using AreaFogWorldTest = ModelObjectFixture;

TEST_F(AreaFogWorldTest, FogFollowsTheAreaAndItsBlend)
{
    Area area(Ogre::ColourValue(0.8f, 0.4f, 0.2f, 1.0f));
    area.fogStart = 1000.0f;
    area.fogEnd = 5000.0f;
    Ogre::ColourValue dark = area.mainColour;
    scaleColourToBrightness(dark, 0.04f);
    struct Case
    {
        float blend;
        int mode;
        float density, start, end, colourFactor;
    };
    const Case cases[] = {
        {-1.0f, Ogre::FOG_LINEAR, 0.0f, 1000.0f, 5000.0f, 1.0f},
        {0.5f, Ogre::FOG_EXP2, 0.5f, 500.0f, 2550.0f, 0.5f},
        {1.0f, Ogre::FOG_EXP2, 1.0f, 0.0f, 100.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        area.applyFog(c.blend);
        EXPECT_EQ(scene->fogMode, c.mode) << c.blend;
        EXPECT_NEAR(scene->fogDensity, c.density, 1e-5f) << c.blend;
        EXPECT_NEAR(scene->fogStart, c.start, 1e-3f) << c.blend;
        EXPECT_NEAR(scene->fogEnd, c.end, 1e-3f) << c.blend;
        EXPECT_NEAR(scene->fogColour.r, dark.r * c.colourFactor, 1e-5f) << c.blend;
        EXPECT_FLOAT_EQ(scene->fogColour.a, 1.0f) << c.blend;
    }
    // An area without fog values leaves the scene's fog as it is with a negative blend.
    Area clear(Ogre::ColourValue::White);
    ASSERT_FALSE(clear.hasFog());
    scene->fogEnd = 123.0f;
    clear.applyFog(-1.0f);
    EXPECT_FLOAT_EQ(scene->fogEnd, 123.0f);
    clear.clearFog();
    EXPECT_EQ(scene->getSceneManager()->getFogMode(), Ogre::FOG_NONE);
    EXPECT_FLOAT_EQ(scene->getSceneManager()->getFogEnd(), 1.0f);
}
} // namespace
