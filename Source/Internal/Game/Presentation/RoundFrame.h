#pragma once
// The versus round frame: a frame midway between the two players' cameras, turned towards the
// second, that lights one marker per round won in each player's row. The altar backdrop owns it
// and updates it once per pass.

#include <OgreVector.h>

#include <vector>

class ModelObject;

class RoundFrame
{
public:
    RoundFrame();
    ~RoundFrame();
    RoundFrame(const RoundFrame&) = delete;
    RoundFrame& operator=(const RoundFrame&) = delete;

    // Render steps only: follows the first two camera rigs and lights the rounds won.
    void update();
    // The floating-origin shift of the (unparented) frame.
    void translate(const Ogre::Vector3& offset);

    ModelObject* getFrame() const { return frame; }
    const std::vector<ModelObject*>& getMainMarkers() const { return mainMarkers; }
    const std::vector<ModelObject*>& getAntagonistMarkers() const { return antagonistMarkers; }

private:
    ModelObject* frame = nullptr;                 // owned
    std::vector<ModelObject*> mainMarkers;        // owned, children of the frame
    std::vector<ModelObject*> antagonistMarkers;  // owned, children of the frame
};
