#pragma once
// Helpers the HUD pieces, the backdrop and the tour views share: colour scaling and tints over a
// model and its children, the clock's step values, a model's alpha, and placing or turning a
// model towards a world point in its parent's frame.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;

namespace HudPlacement
{
// The colour with red, green and blue scaled to the weighted brightness (alpha kept).
Ogre::ColourValue atBrightness(const Ogre::ColourValue& colour, float brightness);
// The material names the HUD tints by their first letters.
const std::vector<std::string>* altarLight();
const std::vector<std::string>* altarGlyph();
// Diffuse, emissive and ambient on the model's passes whose materials begin with one of the
// names (every material without names); with children, on its attached children too.
void tint(ModelObject* model, const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
          const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool children = false);
// The HUD tint: the colour at brightness 0.8 as diffuse and emissive, black ambient.
void tintHud(ModelObject* model, const Ogre::ColourValue& colour, const std::vector<std::string>* names);

// The game clock's milliseconds (0 without a clock), whether this pass is a render step, the
// render step's length in seconds times the time scale (0 on other passes) and the time scale.
uint32_t gameNow();
uint32_t realNow();
bool renderStep();
float renderSeconds();
float scaledStep();
float timeScale();
// Seconds from a game-clock stamp to now (unsigned milliseconds, so a wrap still counts right).
inline float secondsSince(uint32_t now, uint32_t stamp) { return static_cast<float>(now - stamp) * 0.001f; }
// The ease-out 1 - (1 - t)^4.
inline float easeOut(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}

// The model's alpha (nothing without a model).
void setAlphaOf(ModelObject* model, float alpha);

// The world point taken into the frame of the model's parent: its offset from the parent's
// world position turned by the inverse of the parent's orientation (the point itself without a
// parent).
Ogre::Vector3 intoParentFrame(const ModelObject* model, const Ogre::Vector3& worldPoint);
// The unit direction (unchanged when zero) from the parent towards the point, in the parent's
// frame, times the distance: placing a model "toward" a point.
Ogre::Vector3 towards(const ModelObject* model, const Ogre::Vector3& worldPoint, float distance);
// Turns the model's Z axis onto a world direction by the shortest arc (fallback axis Y).
void turnZOnto(ModelObject* model, const Ogre::Vector3& worldDirection);
}
