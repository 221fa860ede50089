/*
 * Runs the shots that capture or use up what they touch. Contacts come in through onHit and timed
 * ends through expire, which collapses the singularity and makes the white hole and its load
 * burst. The singularity and the white hole each keep one affector linked both ways: the shot
 * holds the pointer and the affector knows its holder, so letting go clears both sides, while
 * dropAffector clears the shot's side alone. The unstoppable shot lives by a charge count that arm
 * fills and that contacts, destroy or vanish empty. Where startShot is defined, it must run before
 * a reused object flies again.
 */
#include "Game/World/Projectiles/ProjectileCapturingKinds.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/LevelStructures/Totem.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Scene/Prompter.h"

namespace
{
// Pays a soul in the colour to a totem with souls left; false for any other element.
bool consumeTotemSoul(Element* other, const Ogre::ColourValue& colour)
{
    Totem* totem = other ? other->asTotem() : nullptr;
    if (!totem || totem->getSoulsRemaining() <= 0)
        return false;
    totem->consumeSoul(colour);
    return true;
}

// Does nothing while no population controller exists. Callers take their charges off before
// calling, so those stay spent either way.
void requestUnits(int count, float value, const Ogre::Vector3& position)
{
    if (PopulationController* population = Singleton<PopulationController>::instance)
        population->requestSpawn(count, ProjectileUnstoppable::spawnedUnitType, value, position, 0);
}

// A shot without an owner gets white, so callers need no null check of their own.
Ogre::ColourValue colourOf(const Player* player)
{
    return player ? Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3])
                  : Ogre::ColourValue::White;
}

// Lets a held affector go: it stops following and fades out; the affector manager recycles it.
void letGo(Affector* affector, AffectorHolder* holder, float fadeSeconds)
{
    // The link is cleared only while it still names this holder; an affector that has since passed
    // to another holder keeps that one.
    if (affector->getHolder() == holder)
        affector->setHolder(nullptr);
    if (!affector->isDead())
    {
        affector->stopFollowing();
        affector->vanish(fadeSeconds);
    }
}
}

// Singularity.

ProjectileSingularity::ProjectileSingularity(Compound* launcher, const std::string& path,
                                             const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                             float power)
    : Projectile(launcher, path, position, orientation, power), startTime(gameTime())
{
}

// Clears the back link, so the affector is not left naming a destroyed object as its holder.
ProjectileSingularity::~ProjectileSingularity()
{
    if (affector && affector->getHolder() == this)
        affector->setHolder(nullptr);
}

void ProjectileSingularity::startShot()
{
    // An affector still held from the last flight stays linked until the next collapse.
    if (affector)
        affector->stopFollowing();
    // Restarts the flight phase for a reused object; with collapsed false again, update ignores an
    // old affector and times the flight first.
    startTime = gameTime();
    life = phaseSeconds;
    collapsed = false;
}

void ProjectileSingularity::update()
{
    Element::update();
    const uint32_t now = gameTime();
    // Milliseconds become seconds, and the unsigned subtraction stays right when the counter
    // wraps. A start at 5000 and a present time of 8100 give 3.1 s, which is past the 3 s phase.
    const float t = static_cast<float>(now - startTime) * 0.001f;
    if (!collapsed)
    {
        if (t > life)
        {
            expire();
            // The same clock and life now time the hold. Without this restart the next update
            // would find the phase already over and release the new affector at once.
            startTime = now;
        }
        return;
    }
    if (affector)
    {
        // Releasing empties the pointer, so later updates fall through to the range check below. A
        // collapse that got no affector goes there from the next update.
        if (t > life)
            releaseAffector();
        return;
    }
    // Once its hold is over, a collapsed singularity is ended by the range limit like any
    // free projectile, releasing what it bound, rather than staying until the pool is recycled.
    const float range = getRangeLimit();
    // The limit is compared with a squared distance: a value of 250000 ends the shot beyond 500
    // units from the followed point, and 0 turns the check off.
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    if (range != 0.0f && !isDead() && !isDestroyed() && backdrop &&
        position().squaredDistance(backdrop->getFollowedPoint()) > range)
        destroy(true);
}

// Needs a held affector, which both callers check first. The pointer is emptied before anything
// else, so a dropAffector call arriving during the release finds no match.
void ProjectileSingularity::releaseAffector()
{
    Affector* held = affector;
    affector = nullptr;
    if (held->getHolder() == this)
        held->setHolder(nullptr);
    held->stopFollowing();
    held->vanish(0.0f);
    if (AffectorManager* manager = Singleton<AffectorManager>::instance)
        manager->getPool().release(held, affectorType);
}

// Ends the flight and starts the hold. It leaves the clock alone; update restarts it after calling
// expire.
void ProjectileSingularity::collapse()
{
    collapsed = true;
    stop();
    // startShot only stops an old affector from following, so one from an earlier flight can still
    // be held here. It has to go back to the pool before the request below overwrites the pointer.
    if (affector)
        releaseAffector();
    affector = requestAffector(launcher, 1, affectorType, position(), getMeanScale(), 2.0f * power, true);
    // The request can come back empty; the singularity is then collapsed without a pull.
    if (affector)
    {
        affector->setHolder(this);
        affector->follow(this, false);
    }
}

// The comparison protects a newer affector: word about one that was already replaced changes
// nothing.
void ProjectileSingularity::dropAffector(Affector* dropped)
{
    if (dropped == affector)
        affector = nullptr;
}

void ProjectileSingularity::setColour(const Ogre::ColourValue& value, bool apply)
{
    Element::setColour(value, apply);
    if (affector)
        affector->setColour(value, apply);
}

// There is no test of the phase, so elements are bound during the flight as well as after the
// collapse.
bool ProjectileSingularity::onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                                  const Ogre::Vector3&)
{
    if (!other->isSwallowable() || other->getRootOwner() == getRootOwner())
        return true;
    attach(other, true, true, true, findOwnHull(ownPart), other->findHull(otherPart));
    // This sets the life and does not cap it: with a maximum of 100, an element at 90 goes down to
    // 60 and one at 30 goes up to 60. The white hole, in contrast, only lowers it.
    other->setLife(0.6f * other->getMaximumLife());
    other->blendColour(Ogre::ColourValue::White, 0.4f, false);
    other->flashLife();
    return true;
}

// White-hole load.

bool ProjectileWhiteHoleLoad::canSwallow(Element* other)
{
    return other != this && other->isSwallowable() && other->getRootOwner() != getRootOwner();
}

bool ProjectileWhiteHoleLoad::onHit(btCollisionShape*, Element* other, btCollisionShape*, const Ogre::Vector3&)
{
    if (!canSwallow(other))
        return true;
    other->blendColour(ownColour(), 1.0f, false);
    other->destroyAfter(0.0f);
    return true;
}

void ProjectileWhiteHoleLoad::burst()
{
    // Scale and position are read before the swallowed elements are detached, so the blast and
    // debris use the values from before the release.
    const float mean = getMeanScale();
    const Ogre::Vector3 here = position();
    detachAll(true);
    requestAffector(nullptr, 0, 0, here, 5.0f * mean, burstPower() / 10.0f, true);
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    // Without an area catalogue the debris takes the shot's own colour.
    const Ogre::ColourValue limbus = areas ? areas->getLimbusColour() : ownColour();
    requestDebris(2, here, 2.0f, 150.0f * mean, 0.5f * mean, limbus);
    destroy(true);
}

// White hole.

ProjectileWhiteHole::ProjectileWhiteHole(Compound* launcher, const std::string& path,
                                         const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                         float power)
    : ProjectileWhiteHoleLoad(launcher, path, position, orientation, power)
{
    // A white hole that builds no hull is discarded by its factory at once: an affector started
    // here would be left following freed memory.
    if (isBuilt())
        startAffector();
    const Ogre::ColourValue colour = colourOf(owner);
    // The corners of a 2 by 2 square, shifted by 0.7 along negative z, so four trails run in
    // parallel.
    const Ogre::Vector3 offsets[] = {Ogre::Vector3(1.0f, 1.0f, -0.7f), Ogre::Vector3(-1.0f, 1.0f, -0.7f),
                                     Ogre::Vector3(-1.0f, -1.0f, -0.7f), Ogre::Vector3(1.0f, -1.0f, -0.7f)};
    for (const Ogre::Vector3& offset : offsets)
        addTrail(1, 128, 200.0f, 0.3f, colour, offset, true);
}

ProjectileWhiteHole::~ProjectileWhiteHole()
{
    // destroy and expire have already emptied the pointer; the rest is for a white hole deleted
    // while it still holds its affector.
    if (!affector)
        return;
    if (affector->getHolder() == this)
        affector->setHolder(nullptr);
    // As when it lets go: the affector must not go on following this projectile.
    if (affector->getFollowed() == this)
        affector->stopFollowing();
}

// Sets the life and asks for the affector together. The old affector must be gone before this
// runs, because the pointer is overwritten unchecked.
void ProjectileWhiteHole::startAffector()
{
    destroyAfter(lifeSeconds);
    affector = requestAffector(launcher, 1, 8, position(), getMeanScale(), 60.0f * power, true);
    if (affector)
    {
        affector->setHolder(this);
        affector->follow(this, false);
    }
}

// Can be called again at no cost, since the pointer is emptied first. An ending white hole relies
// on this: expire releases, then burst reaches destroy, which releases again.
void ProjectileWhiteHole::releaseAffector()
{
    Affector* held = affector;
    affector = nullptr;
    if (held)
        letGo(held, this, 0.5f);
}

void ProjectileWhiteHole::dropAffector(Affector* dropped)
{
    if (dropped == affector)
        affector = nullptr;
}

void ProjectileWhiteHole::startShot()
{
    releaseAffector();
    startAffector();
}

void ProjectileWhiteHole::update()
{
    Projectile::update();
    // Kept from the last update so that onHit can put back the motion from before a contact. The
    // momentum is simply spin times mass, without an inertia tensor.
    storedVelocity = getLinearVelocity();
    storedAngularMomentum = getAngularVelocity() * getMass();
}

void ProjectileWhiteHole::destroy(bool withEffects)
{
    releaseAffector();
    Compound::destroy(withEffects);
}

void ProjectileWhiteHole::setColour(const Ogre::ColourValue& value, bool apply)
{
    Element::setColour(value, apply);
    if (affector)
        affector->setColour(value, apply);
}

void ProjectileWhiteHole::setQueryFlags(uint32_t flags)
{
    Compound::setQueryFlags(flags);
    if (affector)
        affector->setQueryFlags(flags);
}

void ProjectileWhiteHole::setAlphaTarget(float a)
{
    Element::setAlphaTarget(a);
    if (affector)
        affector->setAlphaTarget(a);
}

void ProjectileWhiteHole::setMaterialParameters(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                                const std::vector<std::string>* names, bool resnapshot)
{
    Compound::setMaterialParameters(diffuse, emissive, names, resnapshot);
    if (affector)
        affector->setMaterialParameters(diffuse, emissive, names, resnapshot);
}

void ProjectileWhiteHole::setMaterialColour(float factor, float red, float green, float blue,
                                            const std::vector<std::string>* names, bool skipDiffuse,
                                            bool skipEmissive)
{
    Compound::setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
    if (affector)
        affector->setMaterialColour(factor, red, green, blue, names, skipDiffuse, skipEmissive);
}

// Swallows only through one of its own hulls and only by the other element's main hull. Refused
// contacts return before anything is changed, except that a touch on a side part still stops the
// other element.
bool ProjectileWhiteHole::onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                                const Ogre::Vector3&)
{
    if (!other->hasContactResponse())
        return false;
    if (!canSwallow(other))
        return true;
    Component* ownHull = findOwnHull(ownPart);
    // The cast turns this into the same base pointer type that getOwner returns, so the addresses
    // can be compared.
    if (!ownHull || ownHull->getOwner() != static_cast<ComponentOwner*>(this))
        return true;
    other->stop();
    Component* otherHull = other->findOwnHull(otherPart);
    if (otherHull && otherHull == other->getMainHull())
    {
        if (Structure* hulls = other->builtStructure())
            hulls->disconnectLinks(false);
        attach(other, true, true, true, ownHull, otherHull);
        // A cap at 0.4 of the maximum: with a maximum of 100, an element at 70 drops to 40 and is
        // tinted, while one at 30 keeps its life and colour.
        const float limit = 0.4f * other->getMaximumLife();
        if (other->getLife() > limit)
        {
            other->setLife(limit);
            other->blendColour(ownColour(), 0.6f, false);
        }
        other->flashLife();
        // Swallowing does not slow it down, and its angular momentum is kept.
        setLinearVelocity(storedVelocity);
        const float mass = getMass();
        // Dividing by the mass after the attach slows the spin as the load grows: mass 10 at spin
        // 2 stores 20, and a mass of 15 then gives about 1.33. The test above avoids dividing by
        // zero.
        if (mass > 0.0f)
            setAngularVelocity(storedAngularMomentum / mass);
    }
    return true;
}

void ProjectileWhiteHole::expire()
{
    releaseAffector();
    burst();
}

// Unstoppable.

void ProjectileUnstoppable::startTrails()
{
    Component* main = getMainHull();
    if (!main)
        return;
    // The offsets grow with the shot: at a mean scale of 2 the trails start 20 units from the
    // hull's centre line.
    const float m = getMeanScale();
    const Ogre::ColourValue colour = colourOf(owner);
    const Ogre::Vector3 offsets[] = {Ogre::Vector3(10.0f * m, 0.0f, 0.0f), Ogre::Vector3(-10.0f * m, 0.0f, 0.0f),
                                     Ogre::Vector3(0.0f, 10.0f * m, 0.0f), Ogre::Vector3(0.0f, -10.0f * m, 0.0f)};
    for (const Ogre::Vector3& offset : offsets)
        main->addTrail(1, 20, 200.0f, 6.0f, colour, offset, true);
}

void ProjectileUnstoppable::showCharges()
{
    if (prompter)
        prompter->setText(0.0f, -1.0f, toGlyphNumeral(static_cast<int>(charges)), true, 0.0f);
}

// Must run before the shot can spend anything: charges start at 0, and a contact then does damage
// but calls up nothing.
void ProjectileUnstoppable::arm()
{
    destroyAfter(lifeSeconds);
    charges = fullCharges;
    showCharges();
}

void ProjectileUnstoppable::startShot()
{
    arm();
}

bool ProjectileUnstoppable::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart,
                                  const Ogre::Vector3& point)
{
    // The launcher is spared the damage only; touching it still costs a charge below.
    if (!isLauncher(other))
        damage(other, otherPart, power);
    Projectile::sparkAt(point);
    if (charges > 0)
    {
        // The test above keeps the unsigned count from wrapping below 0. A totem with souls left
        // pays with one of them, and any other contact calls up one unit at a quarter of the
        // scale.
        --charges;
        if (!consumeTotemSoul(other, ownColour()))
            requestUnits(1, 0.25f * getMeanScale(), position());
        showCharges();
        // With no charges left, the destroy that follows finds nothing to report and calls up no
        // further units.
        if (charges == 0)
            destroyAfter(0.0f);
    }
    refreshColour();
    return true;
}

void ProjectileUnstoppable::reportKillFirst()
{
    if (charges == 0)
        return;
    // With 7 charges left this asks for 7 units at twice the mean scale, against a quarter for a
    // unit called up by a contact.
    const int count = static_cast<int>(charges);
    // Spent here, so a second destroy or kill report calls up nothing more.
    charges = 0;
    requestUnits(count, 2.0f * getMeanScale(), position());
}

void ProjectileUnstoppable::vanish(float seconds)
{
    // Emptied before the base call, so a destroy that comes later finds no charges to turn into
    // units.
    charges = 0;
    Projectile::vanish(seconds);
}

void ProjectileUnstoppable::destroy(bool withEffects)
{
    // Runs first, so the units are requested with the position and scale the shot has before it is
    // torn down.
    reportKillFirst();
    Compound::destroy(withEffects);
}
