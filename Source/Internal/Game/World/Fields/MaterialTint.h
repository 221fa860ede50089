#pragma once
// Tints a shared material by name: on every pass of every technique, the first texture unit
// modulates the current colour by a manual colour. Used by the cloud layer and the star dust,
// whose materials are fixed-function so that this operation acts. The change is made while the
// render thread is idle, else queued for the next render step.

#include <OgreColourValue.h>

#include <string>
#include <vector>

// A missing material is skipped; a pass without a texture unit is left alone. The owner's
// destructor may drop the queued change.
void tintFirstTextureUnits(const void* owner, const std::vector<std::string>& materialNames,
                           const Ogre::ColourValue& colour);
