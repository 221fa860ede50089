#pragma once
// A beam weapon. Pulling the trigger warms the beam up, then it fires for at most
// MaximumFireTime and cools down after a release or at the end of its fire time; only then can
// it fire again. While it fires, every firing cannon casts a ray up to FireDistance: what it
// hits takes FireDamage per second and, unless it is a human unit, a push. The beams are pooled
// billboard chains whose elements are rewritten every frame, sparks flash at the hit points,
// rings run out of the muzzles and a looping sound follows the beam; a human owner sees the
// beam on its gauges. States: 0 idle, 1 warming up, 3 firing, 2 cooling down.

#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>

#include <cstdint>
#include <memory>
#include <vector>

class Element;

class WeaponLaser : public WeaponWithCannons
{
public:
    enum State : int32_t
    {
        idle = 0,
        warmingUp = 1,
        coolingDown = 2,
        firing = 3,
    };
    // The short ribbon kind of the billboard-chain pool, and the elements of each beam.
    static constexpr int chainSet = 0;
    static constexpr int beamElements = 20;
    static constexpr int sparksPerCannon = 14;
    static constexpr int ringsPerCannon = 6;
    static constexpr int loopSound = 99;
    // A hit point shows at most one new spark per this many seconds.
    static constexpr float sparkPause = 0.05f;

    WeaponLaser(XmlElement* element, ComponentOwner* owner);
    ~WeaponLaser() override;

    void reset() override;
    void setActive(bool withEffects) override;
    void saveWeaponData(XmlElement* element) override;
    void setAlpha(float a) override;
    void animateMobileObjects() override;
    void step() override;
    void frameStep() override { updateBeams(); }
    void refresh() override;
    float getReloadProgress() override;
    float getChargeProgress(int kind) override;
    bool isEngaged() override { return state == warmingUp || state == firing; }
    bool isReady() override;
    float getRange() override { return fireDistance; }
    void whilePulled() override { onPull(); }
    void onPull() override;
    void onRelease() override;
    void fire() override;
    void playLaunchSound(const Ogre::Vector3& position) override;
    void resetState() override;

    virtual void startWarmUp();
    virtual void beginCoolDown();
    virtual void startBeam();
    virtual void finishCoolDown();

    // Each rendered frame: the beams' elements (once per game millisecond), then the effects.
    void updateBeams();
    // Reads "WeaponLaserData".
    void loadLaserData(XmlElement* element);

    // One muzzle's beam: where it ends, what it hit, and its pooled chain.
    struct Beam
    {
        Ogre::Vector3 end = Ogre::Vector3::ZERO;
        bool hitting = false;
        // What the sparks need of the element hit, taken while it is hit: the element itself
        // may leave play (or be deleted) before the next frame draws the spark.
        float hitSize = 1.0f;
        bool hitHuman = false;
        uint32_t lastSpark = 0;
        int chain = -1;
        std::vector<ChainElement> elements;
    };
    // A hit spark or a muzzle ring: its model and where its animation stands.
    struct Flash
    {
        std::unique_ptr<ModelObject> model;
        float progress = 1.0f;
        float size = 1.0f;
    };

    int32_t getState() const { return state; }
    float getBeamStrength() const { return beamStrength; }
    float getWarmUpProgress() const { return warmUpProgress; }
    bool isReleaseRequested() const { return releaseRequested; }
    int getLoopingSlot() const { return loopingSlot; }
    const std::vector<Beam>& getBeams() const { return beams; }
    const std::vector<Flash>& getSparks() const { return sparks; }
    const std::vector<Flash>& getRings() const { return rings; }
    float getFireDamage() const { return fireDamage; }
    float getWarmUpTime() const { return warmUpTime; }
    float getCoolDownTime() const { return coolDownTime; }
    float getMinimumFireTime() const { return minimumFireTime; }
    float getMaximumFireTime() const { return maximumFireTime; }
    float getWidth() const { return width; }

    // The beam's visual level at warm-up progress p (clamped to 0..1).
    static float visualLevel(float p);
    // The push on what a beam hits in one logic step: an impulse along the beam of
    // FireDamage x 0.1 / the step's seconds.
    static float pushImpulse(float damage, float logicSeconds);

private:
    void buildBeams();
    void releaseBeams();
    void createEffects();
    void resetEffects();
    void updateEffects();
    void updateSparks(float d);
    void updateRings(float d);
    void updateGauges();
    // The ray of cannon i, and on a firing beam the damage and push of what it hits.
    void castBeam(int cannon, float logicSeconds);

    float fireDistance = 0.0f;
    float fireDamage = 0.0f;
    float warmUpTime = 1.0f;
    float coolDownTime = 1.0f;
    float minimumFireTime = 0.0f;
    float maximumFireTime = 1.0f;
    float width = 1.0f;
    float warmUpBase = 0.0f;
    float coolDownLevel = 0.0f;
    float warmUpProgress = 0.0f;
    float beamStrength = 0.0f;
    uint32_t warmUpStart = 0;
    uint32_t coolDownStart = 0;
    uint32_t fireStart = 0;
    uint32_t lastFrame = 0;
    int32_t state = idle;
    int loopingSlot = -1;
    bool releaseRequested = false;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    std::vector<Beam> beams;     // one per cannon
    std::vector<Flash> sparks;   // a queue: the next spark is taken at nextSpark
    size_t nextSpark = 0;
    std::vector<Flash> rings;    // ringsPerCannon per cannon, cannon by cannon
};
