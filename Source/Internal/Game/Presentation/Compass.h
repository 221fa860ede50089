#pragma once
// The HUD's ticker in front of the camera: it types the HUD's notification texts one after
// another in a prompter, serving its requests strictly one at a time (idle, show the next text,
// typing, done). It also carries its ticker models (top and bottom plates, two arrows, the vermis
// sign, one marker and one pending marker per mission goal of codes 2000 and 3000), which it
// builds, tints, places and keeps hidden. It hangs on the first camera rig's panel anchor, so it
// moves with the camera. Without a scene it keeps its queue and phases and builds nothing.

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class Element;
class ModelObject;
class Prompter;

class Compass
{
public:
    static constexpr size_t tickerCapacity = 10;
    enum Phase : uint32_t
    {
        Idle = 0,
        Done = 2,
        ShowNext = 5,
        Typing = 6
    };
    // The goal events whose goals get a marker.
    static constexpr int markerEvent = 2000;
    static constexpr int pendingEvent = 3000;

    // The owner is the element the compass is carried by (the player's unit), not owned.
    Compass(Element* owner, const Ogre::ColourValue& colour);
    virtual ~Compass();
    Compass(const Compass&) = delete;
    Compass& operator=(const Compass&) = delete;

    virtual void setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                            const std::vector<std::string>& prefixes, bool remember);
    virtual void setScale(const Ogre::Vector3& scale);
    virtual void setVisible(bool on);
    virtual float getAlpha() const { return alpha; }
    virtual void setAlpha(float value);

    // Once per pass, on render steps while enabled: placement, then one phase step.
    void update();
    // Idle, nothing queued, the top plate at its parent's origin, hidden, the prompter cleared.
    void reset();
    // Tints "Compass" and "AltarLight" with the colour and tops the markers up to the number of
    // mission goals with codes 2000 and 3000.
    void refreshMarkers();
    // Queues a text while fewer than 10 wait; true when queued.
    bool queueText(const Ogre::UTFString& text);
    bool isIdle() const { return phase == Idle; }

    void setColour(const Ogre::ColourValue& value) { colour = value; }
    Element* getOwner() const { return owner; }
    const Ogre::ColourValue& getColour() const { return colour; }
    Prompter* getPrompter() const { return prompter; }
    const std::vector<ModelObject*>& getMarkers() const { return markers; }
    const std::vector<ModelObject*>& getPendings() const { return pendings; }
    // The number of mission goals that carry a marker (codes 2000 and 3000).
    static int countMarkedGoals();

    bool enabled = true;
    uint32_t phase = Idle;
    std::vector<int32_t> requests;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    std::vector<Ogre::UTFString> texts;
    // The texts shown so far, in order (the last few; for the log and tests).
    std::vector<Ogre::UTFString> shownTexts;

private:
    void tintMaterials();
    void forEachPart(void (*function)(ModelObject*, const void*), const void* argument);

    float alpha = 0.0f;
    Ogre::ColourValue colour;
    Element* owner;
    ModelObject* top = nullptr;
    ModelObject* bottom = nullptr;
    ModelObject* leftArrow = nullptr;
    ModelObject* rightArrow = nullptr;
    ModelObject* vermis = nullptr;
    std::vector<ModelObject*> markers;
    std::vector<ModelObject*> pendings;
    Prompter* prompter = nullptr;
    // The node the prompter's text hangs on, placed at position (a camera-facing text takes its
    // own offset in the camera's frame).
    ModelObject* textCarrier = nullptr;
};
