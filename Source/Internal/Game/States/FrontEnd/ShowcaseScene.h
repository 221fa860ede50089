#pragma once
// What the showcase screens (colour, credits, timed text, level selection) do alike when they
// build their scenes: the background, the white flash material, the first rig's camera, and the
// clock's times (the rig and the tint themselves are the screens' shared set-up steps). Free functions over the
// singletons; each does nothing when its singleton does not exist (a game run without a window).
// Logic thread only.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class CameraHandler;

namespace ShowcaseScene
{
// The current scene's background.
void setBackground(const Ogre::ColourValue& colour);
// The current handler of the current scene's first rig; null without one.
CameraHandler* firstRigHandler();
// The first rig's camera's near-clip distance (0.1 without a camera).
float nearClipDistance();
// "WhiteFlashMaterial" gets a white one-colour texture and goes on the "Flash" panel.
void useWhiteFlash();
// The dark showcase screens' scene: a black background, the white flash, a bare rig of the name
// five units behind the origin and the "AltarLight" tint.
void prepareDarkScene(const std::string& rigName);
// The material gets a one-colour texture of the colour at the brightness.
void createColourTexture(const std::string& material, const Ogre::ColourValue& colour, float brightness);
// The render window's width in pixels (1280 without a window).
int windowWidth();
uint32_t gameMs();
uint32_t realMs();
// Whether this pass is a render step (always without a clock).
bool renderStep();
// The render step's length times the time scale.
float scaledRenderSeconds();
}
