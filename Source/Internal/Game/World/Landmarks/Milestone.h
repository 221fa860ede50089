#pragma once
// The progress wheel that stands in a shrine and in the globe view of the tours: a centre model
// with gears and one spoke per primary level (every level of a non-limbus area that is not
// secondary), one model per goal of the level. A show runs through phases: the gears fade in,
// the spokes' models light up one after the other in their area's colour as far as each area is
// complete, and the wheel spins up and keeps spinning. A wheel built with its final show (the
// shrine's) then adds, once every area is complete, a swarm of asteroids and light rays aimed
// from the player's ship, a ring burst when the ship comes near, a whirl of rising arms and
// sparks, and the hand-over to the final boss fight.
//
// Not a world element: a plain object that owns its models and animates them on render steps.
// While the event presenter shows an event of kind 9 or 15 (game time frozen) it times itself by
// the real clock.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ModelObject;

class Milestone
{
public:
    enum Phase
    {
        Idle = 0,
        Gears = 1,
        Lighting = 2,
        SpinUp = 3,
        Spinning = 4
    };

    static constexpr float gearSeconds = 2.0f;
    static constexpr float secondsPerModel = 0.035f;
    // A level's outermost model, when all its models light, takes this many times longer.
    static constexpr float completingFactor = 28.0f;
    static constexpr float spinUpSeconds = 4.5f;
    static constexpr int sparkCount = 12;
    static constexpr int armCount = 40;
    static constexpr int swarmAsteroidCount = 20;
    static constexpr int rayCount = 20;
    // The ship sets off the burst strictly nearer than this.
    static constexpr float burstDistance = 4000.0f;
    // The rays show fully up to the near distance and fade out to the far one.
    static constexpr float rayNearDistance = 3700.0f;
    static constexpr float rayFarDistance = 5000.0f;
    static constexpr float whirlSecondsToBoss = 10.0f;
    static constexpr int bossUnitType = 16;
    static constexpr int finalGoalNotice = 27;
    // The whirl's arms climb to this local height, spaced this far apart below each other.
    static constexpr float whirlTop = 20.0f;
    static constexpr float armSpacing = 0.5f;
    // Sounds: the wheel spun up during a presentation, the bang that starts the whirl, a spark.
    static constexpr int wheelSound = 91;
    static constexpr int bangSound = 66;
    static constexpr int sparkSound = 52;
    static constexpr int burstAffectorType = 2;

    // owner: the model the wheel stands on (the shrine's main hull), or null (the globe view);
    // position local to the owner.
    Milestone(ModelObject* owner, const Ogre::Vector3& position, bool finalShowEnabled);
    virtual ~Milestone();
    Milestone(const Milestone&) = delete;
    Milestone& operator=(const Milestone&) = delete;

    // Every model back to its state before a show; phase, pending value and times are kept.
    void refresh();
    // The per-frame step; nothing unless the clock marks a render step.
    void update();
    // Queues the wheel's presentation on the event presenter; nothing unless idle.
    void queuePresentation();
    // Moves the rays and both anchors by an offset (the floating origin); the centre model
    // follows its owner.
    void translate(const Ogre::Vector3& offset);
    // Sets the phase with both start times now (starting a show, a reset).
    void setPhase(int newPhase);

    virtual void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                       const std::vector<std::string>* names, bool resnapshot);
    virtual void setMaterialColour(float factor, float red, float green, float blue,
                                   const std::vector<std::string>* names, bool skipDiffuse, bool skipEmissive);
    virtual void setScale(const Ogre::Vector3& scale);
    virtual void setQueryFlags(uint32_t flags);
    virtual void setAlpha(float a);
    virtual void setRenderLayer(int layer, bool depthCheck);

    // The final show's operations.
    void scatterSwarm();
    void stepSwarm();
    void startWhirl();
    void stepWhirl();

    // Written from outside: the phase with its start times, the pending value.
    int32_t phase = Idle;
    // 0 until the final show sets off the boss fight; 1 for the moment of that step, then 2.
    int32_t pendingValue = 0;
    int32_t phaseStartGameMs = 0;
    int32_t phaseStartRealMs = 0;

    ModelObject* getCentreModel() const { return centreModel; }
    ModelObject* getAnchorA() const { return anchorA; }
    ModelObject* getAnchorB() const { return anchorB; }
    const std::vector<ModelObject*>& getGears() const { return gears; }
    const std::vector<std::vector<ModelObject*>>& getSpokes() const { return spokes; }
    const std::vector<ModelObject*>& getSparks() const { return sparks; }
    const std::vector<ModelObject*>& getArms() const { return arms; }
    const std::vector<ModelObject*>& getAsteroids() const { return asteroids; }
    const std::vector<ModelObject*>& getRays() const { return rays; }
    const std::vector<ModelObject*>& getLitQueue() const { return litQueue; }
    const std::vector<bool>& getLitFlags() const { return litFlags; }
    const std::vector<std::string>& getGoalsFiles() const { return goalsFiles; }
    const std::vector<int32_t>& getAreaIndices() const { return areaIndices; }
    const std::vector<float>& getPhaseDurations() const { return phaseDurations; }
    float getGearFactor() const { return gearFactor; }
    float getWhirlState() const { return whirlState; }
    float getSwarmState() const { return swarmState; }
    bool isFinalShowEnabled() const { return finalShowEnabled; }

    // The gear alpha over phase 1's progress t: up to 1 at t = 0.3, then down to 0.3 at t = 1.
    static float gearAlpha(float t);
    // A ray's alpha over its pulse value v in [1, 2]: up over the first half, down over the second.
    static float rayAlpha(float v);
    // A whirl arm's alpha over its height z in [0, 20]: in over the first 2 units, out over the last 2.
    static float armAlpha(float z);
    // A swarm asteroid's alpha over its size: up to 1 at 40, back to 0 at 120.
    static float swarmAlpha(float size);
    // The rays' distance fade: 1 up to the near distance, 0 from the far one.
    static float rayDistanceFade(float distance);
    // The seconds the presentation of a wheel is expected to take with lit models and complete
    // levels in total.
    static float presentationSeconds(int litModels, int completeLevels);

private:
    void build();
    void buildFinalShow();
    void destroyVisuals();
    using Visit = std::function<void(ModelObject*)>;
    // Calls the first visit on the centre model, the second on every gear, the third on every
    // spoke model and the fourth on every model of the final show; or one visit on them all.
    void forEachModel(const Visit& centre, const Visit& gear, const Visit& spoke, const Visit& show);
    void forEachModel(const Visit& visit) { forEachModel(visit, visit, visit, visit); }
    void stepGears();
    void stepLighting();
    void stepSpinUp();
    void stepSpin();
    void turnWheel(float w);
    void fillLitQueue();
    // Whether the event presenter shows an event of kind 9 or 15 (game time frozen).
    static bool onRealTime();
    // Seconds since a start (ms pair), on the real clock while the presenter runs an event of
    // kind 9 or 15, else on the game clock.
    static float elapsedSince(int32_t startGameMs, int32_t startRealMs);
    // The frame step: unscaled frame seconds during those events, else scaled by the time scale.
    static float frameStep();
    // The wheel's place in the world.
    Ogre::Vector3 targetPosition() const;
    // The position of the session's player unit; false (out unchanged) without one.
    static bool findPlayerPosition(Ogre::Vector3& out);
    // Stands the ray at from, its long z axis turned onto direction (left as it is when the
    // direction has no length).
    static void aimRay(ModelObject* ray, const Ogre::Vector3& from, const Ogre::Vector3& direction);
    // One pass of the swarm's asteroids and rays; answers whether every one is at alpha 0.
    bool stepAsteroids(float d);
    bool stepRays(float d);
    void stepSparks(float e, float d);
    void stepArms(float d);
    // Closes the running final mission record and hands over to the boss fight.
    static void startFinalBossFight();

    std::vector<float> phaseDurations;
    ModelObject* owner;
    Ogre::Vector3 position;
    ModelObject* anchorA = nullptr;
    ModelObject* anchorB = nullptr;
    ModelObject* centreModel = nullptr;
    float gearFactor = 0.0f;
    std::vector<ModelObject*> gears;
    bool finalShowEnabled;
    float whirlState = -1.0f;
    int32_t whirlStartGameMs = 0;
    int32_t whirlStartRealMs = 0;
    std::vector<ModelObject*> sparks;
    std::vector<ModelObject*> arms;
    float swarmState = -1.0f;
    std::vector<ModelObject*> asteroids;
    std::vector<ModelObject*> rays;
    std::vector<Ogre::ColourValue> levelColours;
    std::vector<std::string> goalsFiles;
    std::vector<int32_t> areaIndices;
    std::vector<std::vector<ModelObject*>> spokes;
    std::vector<ModelObject*> litQueue;
    std::vector<Ogre::ColourValue> litColours;
    std::vector<bool> litFlags;
};
