/*
 * Carries a weapon's shot from launch to end on top of the compound it is built from. A launch
 * takes the owner from the launcher, clears what the previous shot left and runs the kind's own
 * start. Each update then drives the expiry clock and the range check, both ending in the virtual
 * expire, while contacts go to the kind's onHit. The remaining helpers are for the kinds to call:
 * bursts that scale with the capped power, affector and debris requests sent through one
 * redirectable place, ownership tests, and marker starts.
 */
#include "Game/World/Projectiles/Projectile.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/Affector.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <algorithm>

std::vector<std::string> Projectile::partNames;
// Shared by all projectiles and not deleted here, so whoever sets it must keep it alive until it
// is set back to null.
ProjectileEffects* Projectile::effects = nullptr;

// The kind's startShot is not run here: during base construction a virtual call would reach only
// the empty base version.
Projectile::Projectile(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, float power)
    : Compound(launcher ? launcher->getOwner() : nullptr, path, &position, &orientation), launcher(launcher),
      power(power)
{
    // A file that gave no hulls leaves nothing to reset.
    if (isBuilt())
        resetShot();
}

// Launcher, weapon and target are borrowed pointers, so nothing is freed for them.
Projectile::~Projectile() = default;

// An ownExpiry of 0 means no clock is running; a value left from the last shot would make a
// relaunched one count as dying and soon expire.
void Projectile::resetShot()
{
    target = nullptr;
    hitFlag = false;
    setAlpha(1.0f);
    enableSimulation(isUnitOrProjectile());
    clearCollisionFlags();
    ownExpiry = 0;
}

// The order matters: the launcher is set first because the owner comes from it, and startShot runs
// last so that a lifetime or target it sets is not wiped by resetShot. Power is not touched, so a
// pooled shot keeps its old value unless setPower is called.
void Projectile::launch(Compound* newLauncher, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    launcher = newLauncher;
    weapon = nullptr;
    Compound::reset(launcher ? launcher->getOwner() : nullptr, &position, &orientation);
    resetShot();
    startShot();
}

void Projectile::saveData(XmlElement* root)
{
    Compound::saveData(root);
    if (root)
        root->linkEndChild(new XmlElement("ProjectileData"));
}

uint32_t Projectile::gameTime()
{
    return GameClock::currentGameMs();
}

float Projectile::logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}

Ogre::Vector3 Projectile::position() const
{
    Ogre::Vector3 out;
    getPosition(out);
    return out;
}

Ogre::ColourValue Projectile::ownColour() const
{
    Ogre::ColourValue out;
    getColour(out);
    return out;
}

void Projectile::update()
{
    Compound::update();
    if (hasActiveWeapon())
    {
        UnitManager* units = Singleton<UnitManager>::instance;
        // A shot without an owner searches as team -1; without a unit manager the target is
        // cleared.
        setWeaponryTarget(units ? units->findNearestUnitElement(owner ? owner->getTeam() : -1, position()) : nullptr);
    }
    if (!isDead() && ownExpiry != 0 && gameTime() > ownExpiry)
    {
        expire();
        // Stopping the clock keeps expire from being called again by it on the next update.
        ownExpiry = 0;
    }
    // The limit is a squared distance, compared without a root: 250000 means 500 units from the
    // point the backdrop follows. Zero means no limit.
    const float range = getRangeLimit();
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    if (range != 0.0f && !isDead() && backdrop && position().squaredDistance(backdrop->getFollowedPoint()) > range)
        expire();
}

// An attached shot has no limit. An override must also return a squared distance, since update
// compares it with one.
float Projectile::getRangeLimit()
{
    if (isAttached())
        return 0.0f;
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getSquaredRange() : 0.0f;
}

// A shot counts as dying as soon as its clock is set, even though it still updates and takes
// contacts until the time is up.
bool Projectile::isDying()
{
    return Compound::isDying() || ownExpiry != 0;
}

bool Projectile::canHit(Element* other)
{
    return launcher ? launcher->canHit(other) : true;
}

// Zero seconds ends the shot within this call. Otherwise 1.5 s at game time 20000 sets the clock
// to 21500, and the first update later than that expires it. Seconds must not be negative, as the
// conversion to unsigned is undefined for such values.
void Projectile::destroyAfter(float seconds)
{
    if (seconds == 0.0f)
    {
        expire();
        return;
    }
    ownExpiry = gameTime() + static_cast<uint32_t>(seconds * 1000.0f);
}

int Projectile::onContact(btCollisionShape* ownPart, ContactElement* other, btCollisionShape* otherPart,
                          const Ogre::Vector3& point)
{
    Element* element = dynamic_cast<Element*>(other);
    if (!element || !element->hasContactResponse())
        return 0;
    // The flag is sticky: onHit runs for each counted contact, and a later false does not clear an
    // earlier hit. The contact counts as 1 whatever onHit returns.
    hitFlag |= onHit(ownPart, element, otherPart, point);
    return 1;
}

// The fade and the clock share one duration, so the shot turns transparent as it expires. Unlike
// destroyAfter, zero seconds still waits for an update with a later game time.
void Projectile::setLifetime(float seconds)
{
    fadeAlpha(1.0f, 0.0f, seconds);
    ownExpiry = gameTime() + static_cast<uint32_t>(seconds * 1000.0f);
}

void Projectile::expire()
{
    destroy(true);
}

// A power of 800 counts as 500, giving 20 for a spark, 12.5 for an explosion or burst and 50 for a
// flash.
float Projectile::burstPower() const
{
    return std::min(power, burstPowerCap);
}

// The shot lives on after a spark, and no new affector is asked for when none is free; the three
// bursts below ask for one and then vanish.
void Projectile::sparkAt(const Ogre::Vector3& point)
{
    requestAffector(launcher, 0, 1, point, getSmallestScale(), burstPower() * 0.04f, false);
}

void Projectile::explodeAt(const Ogre::Vector3& point)
{
    requestAffector(launcher, 2, 0, point, getSmallestScale(), burstPower() * 0.025f, true);
    vanish(0.0f);
}

void Projectile::burstAt(const Ogre::Vector3& point)
{
    requestAffector(launcher, 2, 11, point, getSmallestScale(), burstPower() * 0.025f, true);
    vanish(0.0f);
}

void Projectile::flashAt(const Ogre::Vector3& point)
{
    requestAffector(launcher, 2, 7, point, getSmallestScale(), burstPower() * 0.1f, true);
    vanish(0.0f);
}

Affector* Projectile::requestAffector(Element* requester, int mode, int type, const Ogre::Vector3& point,
                                      float startScale, float affectorPower, bool create)
{
    return requestAffector(requester, mode, type, point, startScale, affectorPower, create, ownColour());
}

// The request holds pointers to the caller's point and tint, which may be temporaries, so they are
// good only during the call. Returns null when there is neither a recorder nor a manager.
Affector* Projectile::requestAffector(Element* requester, int mode, int type, const Ogre::Vector3& point,
                                      float startScale, float affectorPower, bool create,
                                      const Ogre::ColourValue& tint)
{
    AffectorRequest request;
    request.requester = requester;
    request.exclusionMode = mode;
    request.type = type;
    request.position = &point;
    request.orientation = &Ogre::Quaternion::IDENTITY;
    request.startScale = startScale;
    request.power = affectorPower;
    request.colour = &tint;
    request.createWhenNoneFree = create;
    if (effects)
        return effects->createAffector(request);
    AffectorManager* manager = Singleton<AffectorManager>::instance;
    return manager ? manager->createAffector(request) : nullptr;
}

DebrisPiece* Projectile::requestDebris(int family, const Ogre::Vector3& point, float duration, float spread,
                                       float pieceScale)
{
    return requestDebris(family, point, duration, spread, pieceScale, ownColour());
}

DebrisPiece* Projectile::requestDebris(int family, const Ogre::Vector3& point, float duration, float spread,
                                       float pieceScale, const Ogre::ColourValue& tint)
{
    DebrisRequest request;
    request.reuseOnly = true;
    request.family = family;
    request.position = &point;
    request.duration = duration;
    request.spread = spread;
    request.scale = pieceScale;
    request.colour = &tint;
    request.tint = true;
    if (effects)
        return effects->spawnPiece(request);
    DebrisManager* manager = Singleton<DebrisManager>::instance;
    return manager ? manager->spawnPiece(request) : nullptr;
}

void Projectile::burstAffector(int type, float startScale, float affectorPower)
{
    requestAffector(nullptr, 0, type, position(), startScale, affectorPower, true);
}

// A launcher that is not a human unit gives false even when it is the other element.
bool Projectile::isLauncher(Element* other)
{
    return other && other->asUnitHuman() && other == launcher;
}

// Without a launcher the shot's own owner is compared. Two missing owners compare equal, so an
// ownerless shot matches an ownerless element.
bool Projectile::isSamePlayer(Element* other)
{
    const Player* shooter = launcher ? launcher->getOwner() : owner;
    return other && shooter == other->getOwner();
}

bool Projectile::isHumanOwned() const
{
    return owner && owner->getAdversary() == 0;
}

void Projectile::refreshColour()
{
    const Ogre::ColourValue own = ownColour();
    setMaterialParameters(own, own, &partNames, false);
}

float Projectile::damage(Element* other, btCollisionShape* otherPart, float amount)
{
    return hitTarget(other, otherPart, amount);
}

void Projectile::fireForward()
{
    setMovementTarget(nullptr, 1.0f, 0.0f);
    // With another kind of movement, or none, only the clearing of the target takes effect.
    if (auto* ai = dynamic_cast<ModuleMovementAI*>(movement))
        ai->moveTo(position() + 10000.0f * getDirection(), Ogre::Vector3::ZERO, 1, 0);
}

void Projectile::startMarkers(int kind, float cycle, int runs, int parameter, int level, size_t firstProgram,
                              int parameterFew)
{
    Component* main = getMainHull();
    if (!main)
        return;
    const std::vector<MarkerProgram*>& programs = main->getMarkers();
    for (size_t index = firstProgram; index < programs.size(); ++index)
    {
        MarkerProgram* program = programs[index];
        const int forced = program->getForcedKind();
        // A forced kind outside 0 to highestKind counts as not forced, so such a program is
        // started too.
        if (forced >= 0 && forced <= MarkerProgram::highestKind && forced != kind)
            continue;
        // With parameter 2 and parameterFew 20, a program of one marker starts with 20 and one of
        // three markers with 2.
        const bool few = parameterFew >= 0 && program->getMarkers().size() < 2;
        program->start(cycle, kind, runs, few ? parameterFew : parameter);
        program->setAllMarkers(level);
    }
}

void Projectile::startMarkerProgram16()
{
    startMarkers(16, 0.0f, -1, 2, 1, 0, 20);
}
