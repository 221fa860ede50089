#pragma once
// The shots that take hold of what they touch: the singularity flies 3 s, collapses into a pulling
// affector for 3 s and binds whatever it touches; the white hole carries such an affector for its
// 10 s flight and swallows what it touches without slowing down; the white-hole load tints and
// removes what it touches; the unstoppable shot spends one of its ten charges on each contact to
// drain a totem's soul or call up a unit, and calls up the rest when its 2 s end.

#include "Game/World/Fields/Affector.h"
#include "Game/World/Projectiles/Projectile.h"

class ProjectileSingularity : public Projectile, public AffectorHolder
{
public:
    static constexpr float phaseSeconds = 3.0f;
    static constexpr int affectorType = 8;

    ProjectileSingularity(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                          const Ogre::Quaternion& orientation, float power);
    ~ProjectileSingularity() override;

    // Replaces the projectile update: the flight, the collapse and the hold are timed here.
    void update() override;
    bool isSwallowable() override { return true; }
    void setColour(const Ogre::ColourValue& colour, bool apply) override;
    void startShot() override;
    // Binds a swallowable element of another root to itself at 0.6 of its maximum life.
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void expire() override { collapse(); }
    void collapse();
    void dropAffector(Affector* dropped) override;

    Affector* getAffector() const { return affector; }
    bool isCollapsed() const { return collapsed; }

private:
    void releaseAffector();

    Affector* affector = nullptr;
    uint32_t startTime = 0;
    float life = phaseSeconds;
    bool collapsed = false;
};

class ProjectileWhiteHoleLoad : public Projectile
{
public:
    using Projectile::Projectile;

    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void expire() override { burst(); }

protected:
    // Swallowed elements released and destroyed, a blast, a debris burst, then destroyed.
    void burst();
    // Not itself, swallowable and of another root.
    bool canSwallow(Element* other);
};

class ProjectileWhiteHole : public ProjectileWhiteHoleLoad, public AffectorHolder
{
public:
    static constexpr float lifeSeconds = 10.0f;

    ProjectileWhiteHole(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, float power);
    ~ProjectileWhiteHole() override;

    void update() override;
    void destroy(bool withEffects) override;
    // Forwards: the own operation, then the same on the held affector.
    void setColour(const Ogre::ColourValue& colour, bool apply) override;
    void setQueryFlags(uint32_t flags) override;
    void setAlphaTarget(float a) override;
    void setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                               const std::vector<std::string>* names, bool resnapshot) override;
    void setMaterialColour(float factor, float red, float green, float blue, const std::vector<std::string>* names,
                           bool skipDiffuse, bool skipEmissive) override;
    void startShot() override;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void expire() override;
    void releaseAffector();
    void dropAffector(Affector* dropped) override;

    Affector* getAffector() const { return affector; }

private:
    void startAffector();

    Affector* affector = nullptr;
    Ogre::Vector3 storedVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 storedAngularMomentum = Ogre::Vector3::ZERO;
};

class ProjectileUnstoppable : public Projectile
{
public:
    static constexpr unsigned fullCharges = 10;
    static constexpr float lifeSeconds = 2.0f;
    static constexpr int spawnedUnitType = 9;

    using Projectile::Projectile;

    // Calls up the charges left, once.
    void reportKillFirst() override;
    // Taken out of play (a pool recycling it): its charges go unused and call up nothing.
    void vanish(float seconds) override;
    void destroy(bool withEffects) override;
    void startShot() override;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void startTrails();
    // Ten charges, a 2 s life and the count on the prompter.
    void arm();

    unsigned getCharges() const { return charges; }

private:
    void showCharges();

    unsigned charges = 0;
};
