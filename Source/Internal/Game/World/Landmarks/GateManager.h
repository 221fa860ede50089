#pragma once
// Owns the gates of the current level: gates that lead to the next gate of the level and exit
// gates that lead to another area or level. It reads a mission's gates, builds and colours them,
// chains nearby plain gates into routes, lays marker totems in front of exit gates, and answers
// the queries of the compass, the goals and the area catalogue about gates and seals.

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class Gate;
class XmlElement;

class GateManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 40;
    // Plain gates closer than this are chained into a route.
    static constexpr float chainDistance = 1000.0f;
    static constexpr float markerSpacing = 55.0f;
    static constexpr int openMarkerTotem = 72;
    static constexpr int completedMarkerTotem = 73;

    GateManager() : PooledElementManager(poolCapacity) {}

    // The template of a type ("..//XML//Gates//Gate" + digit + ".xml"; no digit outside 0..3).
    static std::string templatePath(int type);
    // The centre c of a row of n markers: n / 2 for odd n, n / 2 + 0.5 for even n.
    static float markerRowCentre(int n);

    // The "GateData" children of a mission's "GATES" element, up to its "Number".
    void readGates(XmlElement* gates, const Ogre::Vector3& position, const Ogre::Quaternion& orientation, float scale,
                   bool markers);
    // Whether travel through a gate of these indices would enter the area catalogue's current level
    // again (false for a gate within the level, or with no current level).
    static bool leadsToCurrentLevel(int areaIndex, int levelIndex);
    // A pooled gate of the type placed again, or a new one from its template; chained to the
    // previous gate, coloured by its area, with its area markers. Null when the template builds
    // no gate (logged).
    Gate* createGate(int type, bool sealDisabled, int areaIndex, int levelIndex, const Ogre::Vector3& position,
                     const Ogre::Quaternion& orientation, bool markers = false);
    // Brings up the route behind an opened gate.
    void activateLinkedGates(Gate* gate);
    Gate* findSealedGate(int areaIndex) const;
    Gate* unsealGate(int areaIndex);
    // Seals every active gate that leads to an area or level: the end of the story closes the
    // ways out. A gate without a seal model stays passable (it has nothing to close with).
    void sealExitGates();
    Gate* findCompassGate() const;
    Gate* findExitGate() const;
    Gate* findGateToAreaOne() const;
    Ogre::Vector3 getAveragePosition(int areaLeftOut) const;
    bool noneFlagged() const;
    // The first active gate with a travel under way; null when none.
    Gate* findTravellingGate() const;
    // Hides and frees every gate that leads nowhere or is faded out; placed exit gates stay.
    void recycleInLevelGates();

    // Gate travel: moves the element through the gate, to the next gate of its route, the
    // previous plain gate of the level (cyclically), or another area and level; clears what it
    // leaves behind and remembers the pose 200 units before the gate it entered by.
    void travel(Element* element, Gate* gate);
    // Moves the element into another area and level without a gate (a negative area stays in
    // the current one, a negative level enters level 0), clearing the level left behind; the
    // return pose is where it left from.
    void travelToArea(Element* element, int areaIndex, int levelIndex);
    // A travel of the session's player unit to the area and level, done at the manager's next
    // update: an area marker is taken inside a contact, while the item pool that travel clears
    // is being stepped.
    void requestAreaTravel(int areaIndex, int levelIndex);
    bool hasAreaTravelRequest() const { return requestedArea >= 0; }
    // Serves a requested area travel, then steps the gates.
    void update() override;
    // The gate a travel through gate leads to inside the level (the gate itself when none).
    Gate* findTravelDestination(Gate* gate);
    // Where a unit lands in front of a gate: max(0.2 x size, 100) along its z axis.
    static Ogre::Vector3 landingPosition(const Gate* gate);
    // The units, projectiles, debris, asteroids and ether of the level left behind.
    void recycleForTravel();
    // Every level object left behind on a change of level.
    void clearForTravel();

    void clear() override;
    void shiftOrigin(const Ogre::Vector3& offset) override;

    Ogre::Vector3 returnPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion returnOrientation = Ogre::Quaternion::IDENTITY;
    // The gate the unsealing presentation shows; outside the limbus the compass guides to it
    // first. Null when none (and after a clear).
    Gate* pendingGate = nullptr;
    // Set by every travel (read by whoever waits for it, as the session's travel-done flag).
    bool travelDone = false;
    // The asteroid field travel refills around the arrival where the area catalogue has no
    // current level (a level's own field wins); no count: no refill.
    struct AsteroidSettings
    {
        uint32_t count = 0;
        float radius = 0.0f;
        float respawnBand = 0.0f;
        float scaleBase = 0.0f;
    };
    AsteroidSettings levelAsteroids;
    // Refills the asteroid field with the current level's settings, tints it with the current
    // area's colour, and shifts the clouds and the ether by the travel's shift.
    void repopulateAsteroids(const Ogre::Vector3& shift);
    // Requests, for whoever watches the manager (tests, sandboxes).
    int gateRequests = 0;
    int lastType = -1;

private:
    int requestedArea = -1;
    int requestedLevel = 0;

    // The change of area and level shared by exit travel and travel to an area: the level left
    // behind cleared, the catalogue's current area and level set, the element landed.
    void changeLevel(Element* element, int areaIndex, int levelIndex);
    void colourGate(Gate* gate);
    void buildAreaMarkers(Gate* gate);
    std::vector<Gate*> activeGates() const;
};
