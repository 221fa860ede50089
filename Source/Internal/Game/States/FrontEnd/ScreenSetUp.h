#pragma once
// Set-up steps the front-end screens share: the "AltarLight" materials tinted with the session's
// player colour, a bare camera rig at a fixed pose, and the one-colour textures of the menus'
// screen-effect materials. Each does nothing without a window. Logic thread only.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class CameraRig;

namespace ScreenSetUp
{
// The session's player colour (a pale blue without a session).
Ogre::ColourValue playerColour();
// The colour scaled to a weighted brightness, its alpha kept.
Ogre::ColourValue scaledColour(Ogre::ColourValue colour, float brightness);
// The list's second colour (its first when it has one only, white when empty).
Ogre::ColourValue secondColourOf(const std::vector<Ogre::ColourValue>& list);
// "AltarLight" becomes the one coloured material: diffuse the player colour at brightness 0.7
// (alpha 1), emissive at brightness 0.35.
void tintAltarLight();
// A rig of the given name (layout 1) on the current scene, its bare handler current at the pose.
CameraRig* addBareRig(const std::string& name, const Ogre::Vector3& position,
                      const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY);
// Black background; "Colour0Material" from the cool list's second colour, "Colour1Material" from
// the warm list's, "WhiteFlashMaterial" and "AdBackgroundMaterial" white; the white flash
// material on the flash overlay.
void makeMenuColourTextures();
}
