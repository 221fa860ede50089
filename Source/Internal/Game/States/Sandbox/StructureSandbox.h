#pragma once
// The test levels' show of structures: the test element of "..//XML//TestLevels//Structure0.xml"
// turns in place while its arms swing, its rotor spins and pulses, its slide runs counted swings,
// ropes hang from it, its markers chase and its eyes blink. A timer hits the two vital hulls of
// layer 2 (which opens layer 1, whose core then beats), wounds and then kills the layer-1 hull: the
// element is finished, its links break and the pieces drift apart, and a little later the whole
// structure is put back together in place and the show starts again.

#include <OgreVector.h>

#include <memory>
#include <string>

class Element;
class Structure;

class StructureSandbox
{
public:
    static constexpr float breakSeconds = 16.0f;
    static constexpr float restartSeconds = 5.0f; // after the element is finished

    explicit StructureSandbox(const std::string& path = "..//XML//TestLevels//Structure0.xml",
                              const Ogre::Vector3& place = Ogre::Vector3(-6.0f, 5.0f, 14.0f));
    ~StructureSandbox();

    StructureSandbox(const StructureSandbox&) = delete;
    StructureSandbox& operator=(const StructureSandbox&) = delete;

    // One logic step: the structure's links, the turn, and the timer.
    void fixedUpdate();
    // Every frame: cores, markers, mobile objects and ropes.
    void update();

    Structure* getStructure() const;
    Element* getElement() const;
    // Completed shows (restarts).
    int getRestarts() const { return restarts; }

private:
    // Everything back in place, alive and visible.
    void restart();
    void hitHull(int index, float amount);

    std::unique_ptr<Element> attacker;
    std::unique_ptr<Element> element;
    Ogre::Vector3 place;
    float seconds = 0.0f;
    int nextEvent = 0;
    int restarts = 0;
};
