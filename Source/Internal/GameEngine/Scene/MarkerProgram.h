#pragma once
// A row of small marker models attached to an object, which light up in patterns. This is the
// shell that components build from their "MarkersSet" blocks: it reads the forced program and the
// markers and builds the marker models; the patterns come with the world elements. The marker
// registry owns every program.

#include "GameEngine/Managers/MarkerRegistry.h"

#include <OgreVector.h>

#include <string>
#include <vector>

class ModelObject;
class XmlElement;

class MarkerProgram : public MarkerObject
{
public:
    // Reads the set element and builds one marker model per entry, attached to owner.
    MarkerProgram(XmlElement* setElement, ModelObject* owner);
    ~MarkerProgram() override;

    MarkerProgram(const MarkerProgram&) = delete;
    MarkerProgram& operator=(const MarkerProgram&) = delete;

    // Every marker model's reset.
    virtual void resetMarkers();
    // Appends "ProgramData" with the forced program and the markers to parent.
    virtual void saveData(XmlElement* parent);

    const std::vector<ModelObject*>& getMarkers() const { return markers; }
    int getForcedKind() const { return forcedKind; }

private:
    std::vector<std::string> modelNames;
    std::vector<Ogre::Vector3> localPositions;
    std::vector<ModelObject*> markers; // owned
    int forcedKind = -1;
    float forcedCycleSeconds = 1.0f;
    int forcedSpeed = 1;
};
