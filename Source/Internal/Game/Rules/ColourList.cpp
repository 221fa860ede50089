/*
 * Builds a list of scaled colours, each with its ship file name, from a colour file. Loading
 * parses the file and passes the document on to the reader, which walks the "COLOUR" elements in
 * order, clamps their components, scales them and appends them. A file that does not load or has
 * no root gives an empty list and a log line, while a fault further down shortens the list but
 * keeps the colours already read.
 */
#include "Game/Rules/ColourList.h"

#include "Game/Rules/ColourScaling.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <algorithm>

namespace ColourList
{
namespace
{
// A vector attribute read component by component, stopping at the first missing one.
void readVector(const XmlElement& element, const std::string& name, float* values)
{
    // Leaving at the first gap keeps the caller's values for the components after it: if "RGBY" is
    // missing, blue stays as it was even when "RGBZ" is there.
    static const char* const suffixes[] = {"X", "Y", "Z"};
    for (int index = 0; index < 3; ++index)
        if (element.queryFloatAttribute(name + suffixes[index], &values[index]) == XmlElement::queryMissing)
            return;
}
} // namespace

std::vector<ColourName> read(const XmlDocument& document)
{
    std::vector<ColourName> list;
    const XmlElement* root = document.firstChildElement("COLOURS");
    if (!root)
    {
        logFileLine(document.firstChildElementAny(), "a colour list without its root \"COLOURS\"; the list stays empty");
        return list;
    }
    int number = 0;
    root->queryIntAttribute("Number", &number);
    int found = 0;
    // The elements are counted first so that a mismatch is logged before reading. With "Number" 5
    // and 3 elements, 3 are read; a negative "Number" reads none.
    for (const XmlElement* colour = root->firstChildElement("COLOUR"); colour;
         colour = colour->nextSiblingElement("COLOUR"))
        ++found;
    if (number != found)
        logFileLine(root, "the colour list names " + std::to_string(number) + " colours but holds " +
                              std::to_string(found) + "; " + std::to_string(std::max(0, std::min(number, found))) +
                              " are read");
    const XmlElement* colour = root->firstChildElement("COLOUR");
    for (int index = 0; index < number && colour; ++index, colour = colour->nextSiblingElement("COLOUR"))
    {
        // This stop writes no log line, and the colours after it are dropped even if they are
        // complete.
        const XmlElement* data = colour->firstChildElement("ColourData");
        if (!data)
            break;
        // These starting values make a colour without attributes opaque black.
        float alpha = 1.0f;
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        data->queryFloatAttribute("Alpha", &alpha);
        readVector(*data, "RGB", rgb);
        // Colours are light: a component below 0 (or not a number) is none, one above 1 full.
        for (float* component : {&rgb[0], &rgb[1], &rgb[2], &alpha})
            if (!(*component >= 0.0f && *component <= 1.0f))
            {
                // A value that is not a number fails both comparisons of the negated test above
                // and then the one here, so it becomes 0; 1.7 becomes 1 and -0.2 becomes 0.
                const float kept = *component > 1.0f ? 1.0f : 0.0f;
                logFileLine(data, "colour " + std::to_string(index) + " has a component of " +
                                      std::to_string(*component) + ", taken as " + std::to_string(kept));
                *component = kept;
            }
        ColourName entry;
        entry.colour = Ogre::ColourValue(rgb[0], rgb[1], rgb[2], alpha);
        // Scaling works in both directions: pure red of 0.1 rises to 0.55, and white falls to
        // about 0.31 in each component. It comes after the clamping, so the weighted length is
        // taken from valid components.
        scaleColourToBrightness(entry.colour, 0.55f);
        data->queryStringAttribute("AssociatedUnitFileName", &entry.unitFileName);
        list.push_back(entry);
    }
    return list;
}

std::vector<ColourName> load(const std::string& path)
{
    XmlDocument document;
    if (!document.loadFile(path))
    {
        logLine("Colour list \"" + path + "\" could not be read: " + document.errorDesc() + "; the list stays empty");
        return {};
    }
    return read(document);
}
} // namespace ColourList
