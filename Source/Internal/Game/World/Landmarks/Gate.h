#pragma once
// A static world element through which the player's ship leaves its place: to another area or
// level, to the next gate of a chain of linked gates, or, for a one-way gate that leads nowhere,
// forward along a route strewn with bonus items. Attached to its main hull it shows a pulsing
// marker, particles whose look tells whether the destination area is complete, a tour route that
// lights up toward the next linked gate, and an optional seal that closes the gate.

#include "Game/World/Elements/StaticElement.h"

#include <string>
#include <vector>

class ModelObject;

class Gate : public StaticElement
{
public:
    // Far from the viewpoint (squared) nothing animates unless the route glows.
    static constexpr float farSquared = 60000000.0f;
    // The most particles a gate template may ask for.
    static constexpr int maximumParticles = 64;
    static constexpr float pushSpeed = 600.0f;
    static constexpr float pushReach = 400.0f;
    static constexpr float bonusStep = 100.0f;
    static constexpr float sealRate = 0.75f;
    static constexpr float doorAlpha = 0.2f;
    static constexpr int travelSound = 90;

    Gate(const std::string& path, bool sealDisabled, int areaIndex, int levelIndex, const Ogre::Vector3* position,
         const Ogre::Quaternion* orientation);
    ~Gate() override;

    // Reuse from the pool: reset, the destination, and the gate's state.
    void placeGate(Player* owner, bool sealDisabled, int areaIndex, int levelIndex, const Ogre::Vector3* position,
                   const Ogre::Quaternion* orientation);
    bool leadsElsewhere() const { return areaIndex != -1 || levelIndex != -1; }
    // Turns toward the target and stretches the tour route halfway to it.
    void aimAt(const Ogre::Vector3& target);
    // Starts the passage of the unit (only while idle): game time stops, input is locked, the
    // travel sound plays; the phases then run on real milliseconds from the frame update.
    void beginTravel(Element* unit);
    // The field-of-view correction of the passage by the camera's aspect ratio.
    static float fieldOfViewFactor(float aspect);
    // The widening view of a passage's opening at t (0..1): the saved field of view plus 2 t,
    // corrected for the aspect ratio, held below half a turn. Past it (1.1 x pi at 16:9 without
    // the hold) the camera's frustum turns inside out and the renderer stops on it.
    static float openingFieldOfView(float aspect, float savedFieldOfView, float t);
    // The flash over the camera flight at its progress p of a flight of the given seconds.
    static float routeFlash(float p, float seconds);
    // Whether the camera flight of the passage is still under way.
    bool isRouteFlying() const;
    void setPartMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                   const Ogre::ColourValue& ambient, const std::vector<std::string>* names, bool flag);

    void saveTemplate(const std::string& path) override;
    void saveData(XmlElement* root) override;
    void updateVisuals() override;
    int onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                  const Ogre::Vector3& point) override;
    Gate* asGate() override { return this; }
    void setQueryFlags(uint32_t flags) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void applyAlpha(float a) override;

    // The particle alpha over a particle's growth from 0.1 to 0.5: 0 at both ends, 1 at 0.3.
    static float particleAlpha(float scale);
    // The number of bonus steps a one-way gate lays: from twice the size times the route's
    // stretch over 100, one less above 1, and at least 3.
    static int bonusSteps(float size, float routeStretch);
    // Sets the door material's alpha (nothing without a door material).
    void setDoorAlpha(float alpha);

    // What the gate manager and the passage read and set.
    int travelPhase = 0;
    Element* traveller = nullptr;
    int areaIndex = -1;
    int levelIndex = -1;
    std::string doorMaterialName;
    bool hasSeal = false;
    bool sealed = false;
    float sealLevel = 0.0f;
    float routeGlow = 0.0f;
    bool oneWay = false;
    int particleCount = 0;
    bool linkedFollower = false;
    Gate* nextLinkedGate = nullptr;
    Ogre::Vector3 offsetToNext = Ogre::Vector3::ZERO;
    bool firstPass = true;
    uint32_t lastContactMs = 0;
    uint32_t phaseStartMs = 0;
    float savedTimeScale = 1.0f;
    float savedFieldOfView = 0.0f;
    int savedCameraHandler = -1;
    bool routeStarted = false;
    bool presenterEventQueued = false;
    bool travellerIsPlayerUnit = false;
    int travelRequests = 0;
    // The camera flight: from the gate to the traveller's new place, straight, on real time.
    Ogre::Vector3 routeFrom = Ogre::Vector3::ZERO;
    Ogre::Vector3 routeTo = Ogre::Vector3::ZERO;
    Ogre::Quaternion routeFromOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion routeToOrientation = Ogre::Quaternion::IDENTITY;
    float routeSeconds = 0.0f;
    uint32_t routeStartMs = 0;

    ModelObject* getMarker() const { return marker; }
    bool isMarkerRising() const { return markerRising; }
    const std::vector<ModelObject*>& getParticles() const { return particles; }
    ModelObject* getSeal() const { return seal; }
    ModelObject* getTourRoute() const { return tourRoute; }

private:
    void loadGateData(XmlElement* root);
    void buildVisuals();
    void buildSeal();
    void resetState(bool sealDisabled);
    void resetVisuals();
    void resetSeal();
    void animateSeal(float step);
    void animateVisuals(float dt);
    void pushThrough(Element* unit);
    void runTravelPhase();
    void passAtOnce();
    void travelOpening();
    void travelJump();
    void travelCameraRoute();
    void travelClosing();
    void travelOneiricFinish();
    void resumeTime();
    float routeProgress() const;
    float frameStep() const;

    std::string markerFileName;
    std::string particleFileName;
    std::string sealFileName;
    ModelObject* marker = nullptr;     // owned
    bool markerRising = true;
    std::vector<ModelObject*> particles; // owned
    ModelObject* seal = nullptr;       // owned
    ModelObject* tourRoute = nullptr;  // owned
};
