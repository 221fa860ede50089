#pragma once
// The test levels' show of world elements: the ship, a human unit built as a compound from
// "..//XML//Sandbox//Ship.xml" with its caption, and beside it a target of two hulls joined by a
// rope ("..//XML//Sandbox//RopePair.xml"). Both materialise (hidden for two physics steps, then
// fading in); a timer has the ship hit the target until it dies, and after its destruction delay
// the target vanishes; a little later it materialises again and the show repeats. The effect
// managers stand in as shells that log the masks' requests.

#include <OgreVector.h>

#include <memory>

class AffectorManager;
class DebrisManager;
class Element;
class ModelObject;
class Player;
class UnitHuman;

class ElementSandbox
{
public:
    static constexpr float firstHitSeconds = 4.0f;
    static constexpr float hitIntervalSeconds = 1.5f;
    static constexpr float hitAmount = 42.0f;
    static constexpr float restartSeconds = 3.0f; // after the target has faded

    ElementSandbox(const Ogre::Vector3& shipPlace = Ogre::Vector3::ZERO,
                   const Ogre::Vector3& targetPlace = Ogre::Vector3(-8.0f, 4.5f, 12.0f));
    ~ElementSandbox();
    ElementSandbox(const ElementSandbox&) = delete;
    ElementSandbox& operator=(const ElementSandbox&) = delete;

    // One logic step: both elements' steps and the timer.
    void fixedUpdate();
    // Every pass: both elements' frame work.
    void update();

    UnitHuman* getShip() const { return ship.get(); }
    // The ship's main hull, for cameras and rays; null when the ship file could not be read.
    ModelObject* getShipHull() const;
    Element* getTarget() const { return target.get(); }
    int getHits() const { return hits; }
    int getRestarts() const { return restarts; }

private:
    void placeTarget();

    std::unique_ptr<Player> player;
    std::unique_ptr<UnitHuman> ship;
    std::unique_ptr<Element> target;
    std::unique_ptr<AffectorManager> ownAffectors; // the shells, when no play state made them
    std::unique_ptr<DebrisManager> ownDebris;
    Ogre::Vector3 targetPlace;
    float seconds = 0.0f;
    float nextHit = firstHitSeconds;
    float finishedAt = -1.0f;
    int hits = 0;
    int restarts = 0;
};
