#pragma once
// The close-combat pieces: blades, the spike family and the pendulum damage on every counted
// contact and burst 3 s after they come to rest following a hit; the sword strikes once, sparks
// and fades; the shield only blocks and flourishes its markers whenever it turns fully opaque.
// Their marker programs light up in fixed patterns at every launch.

#include "Game/World/Projectiles/Projectile.h"

// What blades, spikes and the pendulum share: the melee hit and the rest test.
class ProjectileMelee : public Projectile
{
public:
    static constexpr float restSquaredSpeed = 22500.0f;
    static constexpr float restSeconds = 3.0f;

    using Projectile::Projectile;

    void update() override;
    bool isAffectable() override { return false; }
    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override { return 0.0f; }
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void startShot() override;
    // The spike burst: two affectors, then destroyed; blades add debris.
    void expire() override;
    // The marker start of the kind, run after construction and after every launch.
    virtual void startMarkers() = 0;

protected:
    virtual void scatterDebris() {}
};

class ProjectileBlade : public ProjectileMelee
{
public:
    using ProjectileMelee::ProjectileMelee;
    void startMarkers() override { startMarkerProgram16(); }

protected:
    void scatterDebris() override;
};

class ProjectileSpike : public ProjectileMelee
{
public:
    using ProjectileMelee::ProjectileMelee;
    void startMarkers() override;
};

class ProjectilePendulum : public ProjectileSpike
{
public:
    using ProjectileSpike::ProjectileSpike;
    // Four trails, added once when the pendulum is built.
    void startTrails();
};

class ProjectileSword : public Projectile
{
public:
    using Projectile::Projectile;

    void startShot() override;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    // A fine debris spark and the strike sound.
    void sparkAt(const Ogre::Vector3& point) override;
    void startMarkers();
};

class ProjectileShield : public Projectile
{
public:
    using Projectile::Projectile;

    void updateVisuals() override;
    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override { return 0.0f; }
    void startShot() override;
    bool onHit(btCollisionShape*, Element*, btCollisionShape*, const Ogre::Vector3&) override { return true; }
    void startMarkers();
    // Marker flourishes so far (one each time the body turns fully opaque).
    int getFlourishes() const { return flourishes; }

private:
    int flourishes = 0;
};
