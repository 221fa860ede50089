/*
 * Gives the close-combat projectiles their hits, marker patterns and endings. Blades, spikes and
 * the pendulum damage on contact, are watched by update until they slow down after a hit, and end
 * in the burst of expire. The sword instead strikes once and runs out its lifetime. The shield
 * reacts to its own body alpha, which starts the marker flourish.
 */
#include "Game/World/Projectiles/ProjectileMeleeKinds.h"

#include "Game/Rules/ColourScaling.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"

void ProjectileMelee::startShot()
{
    startMarkers();
}

bool ProjectileMelee::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart,
                            const Ogre::Vector3& point)
{
    // False tells the caller that touching the launcher was no hit; no damage or spark follows.
    if (isLauncher(other))
        return false;
    // hitFlag is not tested here, unlike in the sword, so a further contact does damage again.
    damage(other, otherPart, power);
    sparkAt(point);
    return true;
}

void ProjectileMelee::update()
{
    // Rest is judged on the squared speed, which saves a root: 22500 is 150 squared, so a piece at
    // 149 (22201) counts as resting and one at 150 does not.
    Projectile::update();
    // A piece that struck something and comes to rest goes 3 s later; the own expiry then set
    // makes it dying, so this happens once.
    if (!isAttached() && hitFlag && !isDying() && !isDead() &&
        getLinearVelocity().squaredLength() < restSquaredSpeed)
        destroyAfter(restSeconds);
}

void ProjectileMelee::expire()
{
    const float p = burstPower();
    const float mean = getMeanScale();
    // Attachments come off first and destroy comes last, since the steps between still read
    // position and scale. With p = 100 and a mean scale of 2 the affectors get (0, 10, 10) and (2,
    // 4, 25).
    detachAll(true);
    burstAffector(0, 5.0f * mean, p / 10.0f);
    burstAffector(2, 2.0f * mean, p * 0.25f);
    scatterDebris();
    destroy(true);
}

void ProjectileBlade::scatterDebris()
{
    const float mean = getMeanScale();
    requestDebris(3, position(), 1.5f, 100.0f * mean, 0.5f * mean);
}

void ProjectileSpike::startMarkers()
{
    Projectile::startMarkers(16, 0.0f, -1, 2, 1);
}

void ProjectilePendulum::startTrails()
{
    // A pendulum without an owner gets white trails.
    const Ogre::ColourValue colour =
        owner ? Ogre::ColourValue(owner->colour[0], owner->colour[1], owner->colour[2], owner->colour[3])
              : Ogre::ColourValue::White;
    const Ogre::Vector3 offsets[] = {Ogre::Vector3(5.0f, 0.0f, 0.0f), Ogre::Vector3(-5.0f, 0.0f, 0.0f),
                                     Ogre::Vector3(0.0f, 5.0f, 0.0f), Ogre::Vector3(0.0f, -5.0f, 0.0f)};
    for (const Ogre::Vector3& offset : offsets)
        addTrail(1, 20, 40.0f, 20.0f, colour, offset, true);
}

void ProjectileSword::startMarkers()
{
    Projectile::startMarkers(15, 0.0f, -1, 8, 1);
}

void ProjectileSword::startShot()
{
    startMarkers();
}

bool ProjectileSword::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart,
                            const Ogre::Vector3& point)
{
    // After the first strike further contacts are still answered with true but do no damage and do
    // not renew the lifetime.
    if (hitFlag)
        return true;
    damage(other, otherPart, power);
    sparkAt(point);
    refreshColour();
    setLifetime(1.2f);
    return true;
}

void ProjectileSword::sparkAt(const Ogre::Vector3& point)
{
    const float mean = getMeanScale();
    requestDebris(7, point, 0.1f, 0.1f * mean, 0.1f * mean);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(50, point, 0.5f, 0.08f);
}

void ProjectileShield::startMarkers()
{
    // The first two programs are the flourish's own.
    Projectile::startMarkers(15, 0.0f, -1, 4, 1, 2);
}

void ProjectileShield::startShot()
{
    startMarkers();
}

void ProjectileShield::updateVisuals()
{
    // Must be read before the base call, which may change the alpha; the flourish depends on
    // comparing the two values.
    const float before = getBodyAlpha();
    Projectile::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Passes only on the step that reaches full opacity: 0.9 to 1 flourishes, 1 to 1 does not, so
    // an opaque shield does not restart its markers every frame.
    if (!clock || !clock->renderStep || !(before < 1.0f) || getBodyAlpha() != 1.0f)
        return;
    Component* main = getMainHull();
    if (!main)
        return;
    const std::vector<MarkerProgram*>& programs = main->getMarkers();
    ++flourishes;
    if (!programs.empty())
    {
        // A copy is brightened, so the shield's own colour is unchanged.
        Ogre::ColourValue bright = ownColour();
        scaleColourToBrightness(bright, 1.0f);
        programs[0]->setMaterialParameters(bright, bright, nullptr, false);
        programs[0]->start(0.1f, 1, 6, 4);
    }
    if (programs.size() > 1)
        programs[1]->start(0.1f, 1, -1, 1);
}
