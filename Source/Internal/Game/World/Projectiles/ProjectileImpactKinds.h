#pragma once
// The plain shots: bolts that damage what they strike and then spark and fade (human) or burst
// (AI), the soft bolts that spray debris instead of sparks, explosive bolts, the black-hole shot
// that removes what it touches, and the intangible beam that passes through its targets and
// damages them while it fades.

#include "Game/World/Projectiles/Projectile.h"

class ProjectileImpact : public Projectile
{
public:
    using Projectile::Projectile;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
};

class ProjectileImpactSoft : public ProjectileImpact
{
public:
    using ProjectileImpact::ProjectileImpact;
    // A reused debris spray in place of the spark.
    void sparkAt(const Ogre::Vector3& point) override;
};

class ProjectileExplosive : public Projectile
{
public:
    using Projectile::Projectile;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
};

class ProjectileBlackHole : public Projectile
{
public:
    using Projectile::Projectile;
    bool isSwallowable() override { return true; }
    // Every swallowable element it touches is destroyed at once, hit flag or not.
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
};

class ProjectileIntangible : public Projectile
{
public:
    static constexpr float startFadeRate = 0.2f;

    ProjectileIntangible(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                         const Ogre::Quaternion& orientation, float power);

    void startShot() override;
    void update() override;
    void updateVisuals() override;
    bool isAffectable() override { return false; }
    // Nothing switches the beam's contact response back on.
    void clearCollisionFlags() override {}
    void setNoContactResponse() override {}
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void sparkAt(const Ogre::Vector3& point) override;

    float getFade() const { return fade; }
    float getFadeRate() const { return fadeRate; }

private:
    void startBeam();

    float fade = 1.0f;
    float fadeRate = startFadeRate;
};
