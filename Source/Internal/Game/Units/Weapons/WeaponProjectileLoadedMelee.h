#pragma once
// A blade on a loaded weapon. Its volley launches a blade that is not let go but held at the
// cannon and swept through SwingAngle degrees about the cannon's up axis in SwingTime seconds,
// eased so that it starts fast and settles. Rays along the blade find what it cuts through:
// those objects are pushed (the players' ships excepted) and damaged. The blade fades in and
// out and draws a trail of 20 points behind it; the players' ships show a translucent range
// mesh at each cannon while the weapon is not swinging.

#include "Game/Units/Weapons/WeaponProjectileLoaded.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"

#include <OgreColourValue.h>

#include <memory>
#include <vector>

class ModelObject;

class WeaponProjectileLoadedMelee : public WeaponProjectileLoaded
{
public:
    static constexpr int trailPointCount = 20;
    // Radians per second the blade spins about its own length while it swings.
    static constexpr float bladeSpin = 10.0f;
    static constexpr float rangeAlphaAtReset = 0.4f;
    static constexpr float rangeAlphaAtRest = 0.2f;
    // After this many seconds without a shot the cannons start again from the first turn.
    static constexpr float turnResetSeconds = 5.0f;
    // Rays one blade may test in one step; a blade so long that its sweep would need more tests
    // them spread evenly instead, so a step never stalls on a huge blade.
    static constexpr int maximumRaysPerStep = 1024;

    WeaponProjectileLoadedMelee(XmlElement* element, ComponentOwner* owner);
    ~WeaponProjectileLoadedMelee() override;

    void reset() override;
    void setActive(bool withEffects) override;
    void saveWeaponData(XmlElement* element) override { saveMeleeData(element); }
    void animateMobileObjects() override;
    void step() override;
    void frameStep() override;
    void refresh() override;
    bool isEngaged() override { return swingState != 0; }
    void whilePulled() override;
    void onPull() override;
    void resetState() override { endSwing(); }
    void prepareVolley() override;
    void setUpLaunched(Element* object) override;
    Ogre::Quaternion getHeldOrientation(int cannon) override;
    // The component's look, passed on to the range meshes (the alpha multiplies theirs).
    void setAlpha(float a) override;
    void setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                    const std::vector<std::string>* names, bool makeDefault) override;
    void blendColours(float t, float red, float green, float blue, const std::vector<std::string>* names,
                      bool skipDiffuse, bool skipEmissive) override;

    virtual void dropSwing();
    virtual void endSwing();
    virtual void saveMeleeData(XmlElement* element);

    // Reads "WeaponProjectileLoadedMeleeData".
    void loadMeleeData(XmlElement* element);

    // The eased swing progress after the given share of the swing time.
    static float easedProgress(float timeShare);
    // The blade's angle in degrees at eased progress p of a swing through angle degrees.
    static float swingDegrees(float angle, float p);
    // The blade's alpha at eased progress p: in over the first tenth, out after 0.4.
    static float bladeAlpha(float p);
    // The angle between two hit rays of a blade of length zScale: its tip moves about one unit.
    static float sweepStepFor(float zScale);

    float getSwingTime() const { return swingTime; }
    float getSwingAngle() const { return swingAngle; }
    float getSwingProgress() const { return swingProgress; }
    float getSweepStep() const { return sweepStep; }
    float getSweepAngle() const { return sweepAngle; }
    int getSwingState() const { return swingState; }
    uint32_t getLastHitEffect() const { return lastHitEffect; }
    Projectile* getSwungProjectile(int cannon) const;
    const std::vector<std::unique_ptr<ModelObject>>& getRangeMeshes() const { return rangeMeshes; }
    const std::vector<int>& getTrailChains() const { return trailChains; }
    const std::vector<ChainElement>& getTrailPoints(int cannon) const { return trailPoints[static_cast<size_t>(cannon)]; }
    // The rays tested so far in this swing (for the tests and the benchmark).
    int getRaysTested() const { return raysTested; }

protected:
    // The muzzle orientation of the cannon turned about its own up axis by angle radians.
    Ogre::Quaternion turnedMuzzle(int cannon, float angle);
    void setUpTrails();
    void releaseTrails();
    // One ray of a blade: pushes and damages what it hits.
    void castRay(Projectile* blade, const Ogre::Vector3& from, const Ogre::Vector3& ray, float logicSeconds);
    void updateTrail(int cannon, Projectile* blade, const Ogre::ColourValue& colour);

    float swingTime = 0.0f;
    float swingAngle = 0.0f; // degrees
    float swingProgress = 0.0f;
    float sweepStep = 0.0f;  // radians
    float sweepAngle = 0.0f; // radians
    uint32_t swingStart = 0;
    uint32_t lastHitEffect = 0;
    int32_t swingState = 0;
    int32_t swingTurn = 0;
    int32_t trailChainSet = 0;
    int32_t trailLength = trailPointCount;
    Ogre::ColourValue ownerColour = Ogre::ColourValue::White;
    float bladeAlphaNow = 0.0f;
    int raysTested = 0;
    std::vector<Projectile*> swungProjectiles; // pooled by the projectile manager
    std::vector<std::unique_ptr<ModelObject>> rangeMeshes;
    std::vector<int> trailChains;
    std::vector<std::vector<ChainElement>> trailPoints;
};
