#pragma once
// The warm and cool colour lists ("..//XML//Colours//ColoursWarm.xml", "ColoursCool.xml"): each
// colour scaled to brightness 0.55, with the ship file that goes with it.

#include <OgreColourValue.h>

#include <string>
#include <vector>

class XmlDocument;

struct ColourName
{
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::string unitFileName;
};

namespace ColourList
{
// Reads the "COLOURS" list of a parsed document: "Number" colours from the "COLOUR" elements in
// order. A list that ends early or a "COLOUR" without "ColourData" stops the reading there (the
// colours read so far are kept). Returns the colours read.
std::vector<ColourName> read(const XmlDocument& document);
// Loads and reads a colour file; an empty list (and one log line) when it cannot be read.
std::vector<ColourName> load(const std::string& path);
} // namespace ColourList
