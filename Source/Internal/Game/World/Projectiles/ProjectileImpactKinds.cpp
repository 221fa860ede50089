#include "Game/World/Projectiles/ProjectileImpactKinds.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Structure.h"

#include <algorithm>

bool ProjectileImpact::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart,
                             const Ogre::Vector3& point)
{
    if (hitFlag)
        return true;
    if (!isLauncher(other))
        damage(other, otherPart, power);
    refreshColour();
    if (isHumanOwned())
    {
        sparkAt(point);
        setLifetime(1.2f);
        // The spent bolt flies on as it glanced off and fades, but pushes nothing any more: a
        // bolt glancing back off a close target (the dream's altar, an asteroid ahead) struck its
        // own ship and knocked it round by tens of degrees. Its contacts are still reported, and
        // the hit flag makes them do nothing; a reused bolt gets its response back at launch.
        setNoContactResponse();
    }
    else
        burstAt(position());
    return true;
}

void ProjectileImpactSoft::sparkAt(const Ogre::Vector3& point)
{
    const float mean = getMeanScale();
    requestDebris(7, point, 0.5f, 6.0f * mean, 8.0f * mean);
}

bool ProjectileExplosive::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    if (hitFlag)
        return true;
    if (!isLauncher(other))
        damage(other, otherPart, power);
    explodeAt(position());
    return true;
}

bool ProjectileBlackHole::onHit(btCollisionShape*, Element* other, btCollisionShape*, const Ogre::Vector3&)
{
    if (other->isSwallowable())
        other->destroyAfter(0.0f);
    return true;
}

ProjectileIntangible::ProjectileIntangible(Compound* launcher, const std::string& path,
                                           const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                           float power)
    : Projectile(launcher, path, position, orientation, power)
{
    startBeam();
}

void ProjectileIntangible::startShot()
{
    startBeam();
}

void ProjectileIntangible::startBeam()
{
    fade = 1.0f;
    fadeRate = startFadeRate;
    // Bodies pass through the beam while its contacts are still reported.
    if (hasContactResponse())
        if (Structure* hulls = builtStructure())
            hulls->setNoContactResponse();
}

void ProjectileIntangible::update()
{
    Projectile::update();
    if (fade <= 0.0f && !isDestroyed())
        destroyAfter(0.0f);
}

void ProjectileIntangible::updateVisuals()
{
    Projectile::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    fade = std::clamp(fade - clock->timeScale * fadeRate * clock->renderStepSeconds, 0.0f, 1.0f);
    setAlphaTarget(fade * fade * 0.4f);
}

bool ProjectileIntangible::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart,
                                 const Ogre::Vector3& point)
{
    if (other->asUnitHuman() && other == launcher)
        return false;
    const float amount = power * fade * logicStepSeconds();
    if (amount > 0.0f)
        damage(other, otherPart, amount);
    sparkAt(point);
    refreshColour();
    if (!other->asProjectile())
        fade = std::clamp(fade - fadeRate * 40.0f * logicStepSeconds(), 0.0f, 1.0f);
    return true;
}

void ProjectileIntangible::sparkAt(const Ogre::Vector3& point)
{
    const float mean = getMeanScale();
    requestDebris(7, point, 0.15f, mean, 0.6f * mean);
}
