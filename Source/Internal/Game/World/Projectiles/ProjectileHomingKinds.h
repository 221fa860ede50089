#pragma once
// The shots that steer through the AI movement of their element file: the missile, which locks
// again every step onto the nearest unit in its cone and trails behind; the hook, which lives
// 1.5 s, locks only on near units and hands its hit to the hook weapon that fired it; and the
// mine, which hovers in front of the nearest enemy, unfolds its links and expires after 10 s.

#include "Game/World/Projectiles/Projectile.h"

class ProjectileMissile : public Projectile
{
public:
    // Cones of the lock search (half angles in radians).
    static constexpr float aiCone = 0.785398f;
    static constexpr float humanCone = 0.174533f;
    static constexpr float facingLimit = 1.5707964f;

    ProjectileMissile(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                      const Ogre::Quaternion& orientation, float power);
    ~ProjectileMissile() override;

    void update() override;
    void destroy(bool withEffects) override;
    // The movement target: markers answer a new lock (kind 11) and a lost one (kind 12).
    void setMovementTarget(Element* newTarget, float a, float b) override;
    void startShot() override;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void explodeAt(const Ogre::Vector3& point) override;

    virtual void startTrail();
    // The trails take the element's damping and drift with 0.4 of its velocity.
    void updateTrails();

protected:
    struct NoStart
    {
    };
    // For kinds whose manager runs the start steps itself.
    ProjectileMissile(NoStart, Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                      const Ogre::Quaternion& orientation, float power);
    // Keeps a living target hull locked; a dead one is dropped and the shot flies straight on.
    // False when there is no target.
    bool followTarget();
    void lock(Component* hull);
    void explodeWith(const Ogre::Vector3& point, const Ogre::ColourValue& affectorColour);
};

class ProjectileHook : public ProjectileMissile
{
public:
    static constexpr float lifeSeconds = 1.5f;
    static constexpr float lockSquaredRange = 250000.0f;

    ProjectileHook(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                   const Ogre::Quaternion& orientation, float power);

    void update() override;
    void startShot() override;
    bool onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
               const Ogre::Vector3& point) override;
    void explodeAt(const Ogre::Vector3& point) override;
    void startTrail() override;
    // Trail, straight flight and the 1.5 s life: after construction and after every launch.
    void start();
};

class ProjectileMine : public Projectile
{
public:
    static constexpr float lifeSeconds = 10.0f;
    static constexpr float firstDeploy = 0.6f;
    static constexpr float secondDeploy = 1.1f;

    using Projectile::Projectile;

    void startShot() override;
    void update() override;
    void updateVisuals() override;
    bool onHit(btCollisionShape*, Element*, btCollisionShape*, const Ogre::Vector3&) override { return true; }
    float applyHit(Element*, float, btCollisionShape*, const Ogre::ColourValue*, int) override { return 0.0f; }
    void start();

    float getDeployTime() const { return deployTime; }

private:
    void hover(const Ogre::Vector3& destination, const Ogre::Vector3& velocity);

    uint32_t startTime = 0;
    float deployTime = 0.0f;
};
