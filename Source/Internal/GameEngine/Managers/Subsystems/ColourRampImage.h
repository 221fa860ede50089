#pragma once
// The small placeholder picture writer: a 16 x 16 image whose rows ramp from black to the
// colour (or to light grey for the all-zero colour).

#include <string>

namespace Ogre
{
class ColourValue;
}

// Writes the ramp to fileName (format from the extension). Returns false, with a log line, when
// the file cannot be written. Needs OGRE's root with an image codec.
bool saveColourRampImage(const std::string& fileName, const Ogre::ColourValue& colour);
// Whether the file is a PNG picture of the ramp's size: a placeholder, not a saved moment (every
// screenshot is larger). Reads only the file's header; false for a file that is no PNG.
bool isColourRampImage(const std::string& fileName);

// Saves 4-byte A8R8G8B8 pixels (width x height) to fileName as the extension says; false and a
// log line on failure. Shared by the screenshots and the ramp writer.
bool saveArgbImage(const std::string& fileName, const void* pixels, unsigned width, unsigned height);
